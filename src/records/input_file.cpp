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
int regular_or_refused(const std::string& name, int fd) {
  if (const char* kind = io::special_file_kind(fd)) {
    io::close_fd(fd);
    refused(name, std::string("it is ") + kind + ", not a regular file");
  }
  return fd;
}

}  // namespace

InputFile InputFile::open(const std::string& name) {
  const int fd = io::open_for_reading(name);
  if (fd < 0) refused(name, errno);
  return InputFile(regular_or_refused(name, fd), name, true);
}

std::optional<InputFile> InputFile::open_if_exists(const std::string& name) {
  const int fd = io::open_plain(name);
  if (fd >= 0) return InputFile(regular_or_refused(name, fd), name, true);
  const int error_number = errno;
  if (io::names_nothing(error_number)) return std::nullopt;
  refused(name, error_number);
}

InputFile InputFile::borrow(int fd, std::string name) {
  return InputFile(fd, std::move(name), false);
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)), owned_(other.owned_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    owned_ = other.owned_;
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
