// The floor of any scan: reads every byte of the named files in 1 MiB blocks
// and does nothing else.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  std::vector<char> block(1 << 20);
  unsigned long long total = 0;
  for (int i = 1; i < argc; ++i) {
    const int fd = ::open(argv[i], O_RDONLY);
    if (fd < 0) {
      std::perror(argv[i]);
      return 1;
    }
    ssize_t got = 0;
    while ((got = ::read(fd, block.data(), block.size())) > 0)
      total += static_cast<unsigned long long>(got);
    ::close(fd);
  }
  return total == 0 && argc > 1 ? 1 : 0;
}
