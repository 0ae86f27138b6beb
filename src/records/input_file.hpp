// An input file opened by name and owned for the run or for one entry: the
// handle is closed when the object goes, on every path out of the run.
#pragma once

#include <optional>
#include <string>

#include "records/file_io.hpp"

namespace tkcell {

class InputFile {
 public:
  // Opens `name` for reading; a refused open (or a directory) is the fault
  // with the refused-operation exit status, naming the file.
  static InputFile open(const std::string& name);
  // Opens `name` when something of that name exists, without the directory
  // check; nothing when it does not exist. Any other refusal is the fault.
  static std::optional<InputFile> open_if_exists(const std::string& name);
  // Wraps a descriptor the process already has, such as standard input.
  static InputFile borrow(int fd, std::string name);

  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  int fd() const noexcept { return fd_; }
  const std::string& name() const noexcept { return name_; }
  // Which file it is, to tell it from the files a run writes.
  const io::FileIdentity& identity() const noexcept { return identity_; }

 private:
  InputFile(int fd, std::string name, bool owned, io::FileIdentity identity)
      : fd_(fd), name_(std::move(name)), owned_(owned), identity_(identity) {}
  void release() noexcept;

  int fd_ = -1;
  std::string name_;
  bool owned_ = false;
  io::FileIdentity identity_;
};

}  // namespace tkcell
