// Writes a help file with a valid header and no topics.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: help_stub OUTPUT\n");
    return 2;
  }
  const unsigned char header[4] = {0xEC, 0x03, 15, 0};
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(header, 1, sizeof header, f) != sizeof header || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
