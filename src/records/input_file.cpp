// Owning and borrowed input file handles.
#include "records/input_file.hpp"

#include <cerrno>
#include <utility>

#include "records/file_io.hpp"
#include "records/run_fault.hpp"

namespace tkcell {

namespace {
[[noreturn]] void refused(const std::string& name, int error_number) {
  throw RunFault(exit_refused,
                 "cannot open " + name + " for reading: " + io::describe_errno(error_number));
}
}  // namespace

InputFile InputFile::open(const std::string& name) {
  const int fd = io::open_for_reading(name);
  if (fd < 0) refused(name, errno);
  return InputFile(fd, name, true);
}

std::optional<InputFile> InputFile::open_if_exists(const std::string& name) {
  const int fd = io::open_plain(name);
  if (fd >= 0) return InputFile(fd, name, true);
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
