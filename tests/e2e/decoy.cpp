// A program that must never run: it stands where Windows would look first if
// an interpreter path with a blank were split at the blank. It leaves a mark.
#include <cstdio>

int main() {
  if (std::FILE* mark = std::fopen("decoy.log", "ab")) {
    std::fputs("decoy ran\n", mark);
    std::fclose(mark);
  }
  return 0;
}
