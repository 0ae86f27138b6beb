// Owning and borrowed input file handles.
#include "records/input_file.hpp"

#include <cerrno>
#include <utility>

#include "records/file_io.hpp"
#include "records/run_fault.hpp"

namespace tkcell {

InputFile InputFile::open(const std::string& name) {
  const int fd = io::open_for_reading(name);
  if (fd < 0) {
    const int error_number = errno;
    throw RunFault(exit_refused,
                   "cannot open " + name + " for reading: " + io::describe_errno(error_number));
  }
  return InputFile(fd, name, true);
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
