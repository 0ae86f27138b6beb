// Owning and borrowed input file handles.
#include "records/input_file.hpp"

#include <cerrno>
#include <utility>

#include "records/file_io.hpp"
#include "records/run_fault.hpp"

namespace tkcell {

namespace {
[[noreturn]] void refused(const std::string& name, const std::string& why) {
  throw RunFault(exit_refused, "cannot open " + name + " for reading: " + why);
}

[[noreturn]] void refused(const std::string& name, int error_number) {
  refused(name, io::describe_errno(error_number));
}

// Devices, FIFOs and sockets never end or never answer: refused before any
// read.
void refuse_special(const std::string& name, const io::OpenedFile& opened) {
  if (opened.special_kind != nullptr) {
    io::close_fd(opened.fd);
    refused(name, std::string("it is ") + opened.special_kind + ", not a regular file");
  }
}

}  // namespace

InputFile InputFile::open(const std::string& name) {
  const io::OpenedFile opened = io::open_described(name);
  if (opened.fd < 0) refused(name, errno);
  if (opened.directory) {
    io::close_fd(opened.fd);
    refused(name, EISDIR);
  }
  refuse_special(name, opened);
  return InputFile(opened.fd, name, true, opened.identity);
}

// A directory is opened here and fails at its first read, with EISDIR: one
// check fewer for each of the many entry files.
std::optional<InputFile> InputFile::open_if_exists(const std::string& name) {
  const io::OpenedFile opened = io::open_described(name);
  if (opened.fd < 0) {
    const int error_number = errno;
    if (io::names_nothing(error_number)) return std::nullopt;
    refused(name, error_number);
  }
  refuse_special(name, opened);
  return InputFile(opened.fd, name, true, opened.identity);
}

InputFile InputFile::borrow(int fd, std::string name) {
  return InputFile(fd, std::move(name), false, {});
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      name_(std::move(other.name_)),
      owned_(other.owned_),
      identity_(other.identity_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    owned_ = other.owned_;
    identity_ = other.identity_;
  }
  return *this;
}

InputFile::~InputFile() {
  release();
}

void InputFile::release() noexcept {
  if (owned_ && fd_ >= 0) io::close_fd(fd_);
  fd_ = -1;
}

}  // namespace tkcell
