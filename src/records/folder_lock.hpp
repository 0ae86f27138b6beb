// The lock a batch run holds on its output folder, so that two runs never
// write their files in one folder at once: a lock on a file there, which
// holds the number of the process that has it and goes when the run ends.
#pragma once

#include <string>

namespace tkcell {

class FolderLock {
 public:
  // Takes the lock of the file `name`, creating it. When another process
  // holds it, the fault (refused-operation status) names that process.
  explicit FolderLock(std::string name);
  // Removes the file, then lets the lock go.
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  std::string name_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace tkcell
