#include "records/folder_lock.hpp"

#include <cerrno>
#include <string>
#include <utility>

#include "records/file_io.hpp"
#include "records/run_fault.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tkcell {

namespace {

[[noreturn]] void cannot_lock(const std::string& name, const std::string& why) {
  throw RunFault(exit_refused, "cannot lock the output folder with " + name + ": " + why);
}

[[noreturn]] void held_by(const std::string& name, std::string holder) {
  while (!holder.empty() && (holder.back() == '\n' || holder.back() == '\r')) holder.pop_back();
  const bool told = !holder.empty() && holder.find_first_not_of("0123456789") == std::string::npos;
  throw RunFault(exit_refused, "another tkcell run (" +
                                   (told ? "process " + holder : std::string("its process")) +
                                   ") is writing in this folder and holds " + name +
                                   "; wait for it to end");
}

#ifdef _WIN32
// The lock stands on a byte far past the process number, which a second run
// can then read: Windows locks keep other processes from reading the bytes
// they cover.
constexpr DWORD lock_offset = 0x40000000;
#endif

}  // namespace

#ifdef _WIN32

FolderLock::FolderLock(std::string name) : name_(std::move(name)) {
  const HANDLE handle = ::CreateFileA(name_.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) cannot_lock(name_, "the file cannot be opened");
  OVERLAPPED where{};
  where.Offset = lock_offset;
  if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
    char text[32] = {};
    DWORD got = 0;
    ::ReadFile(handle, text, sizeof text - 1, &got, nullptr);
    ::CloseHandle(handle);
    held_by(name_, std::string(text, got));
  }
  const std::string number = std::to_string(io::process_id()) + "\n";
  DWORD put = 0;
  ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
  ::SetEndOfFile(handle);
  ::WriteFile(handle, number.data(), static_cast<DWORD>(number.size()), &put, nullptr);
  handle_ = handle;
}

FolderLock::~FolderLock() {
  const HANDLE handle = static_cast<HANDLE>(handle_);
  // Opened with FILE_SHARE_DELETE: the file goes when the handle is closed.
  ::DeleteFileA(name_.c_str());
  OVERLAPPED where{};
  where.Offset = lock_offset;
  ::UnlockFileEx(handle, 0, 1, 0, &where);
  ::CloseHandle(handle);
}

#else

FolderLock::FolderLock(std::string name) : name_(std::move(name)) {
  for (;;) {
    const int fd = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) cannot_lock(name_, io::describe_errno(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error_number = errno;
      if (error_number != EWOULDBLOCK && error_number != EAGAIN) {
        ::close(fd);
        cannot_lock(name_, io::describe_errno(error_number));
      }
      char text[32] = {};
      const long got = io::read_some(fd, text, sizeof text - 1);
      ::close(fd);
      held_by(name_, std::string(text, got > 0 ? static_cast<std::size_t>(got) : 0));
    }
    // The run that held the lock may have removed the file between our open
    // and our lock: a lock on a removed file guards nothing, so take the new
    // one's.
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) != 0 || ::stat(name_.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
      ::close(fd);
      continue;
    }
    const std::string number = std::to_string(io::process_id()) + "\n";
    if (::ftruncate(fd, 0) != 0 || !io::write_all(fd, number.data(), number.size())) {
      const int error_number = errno;
      ::unlink(name_.c_str());
      ::close(fd);
      cannot_lock(name_, io::describe_errno(error_number));
    }
    fd_ = fd;
    return;
  }
}

FolderLock::~FolderLock() {
  // Removed while still locked, so that no run locks a file on its way out.
  ::unlink(name_.c_str());
  ::close(fd_);
}

#endif

}  // namespace tkcell
