// Writes the prepared day file to the path given, for the test that opens its report in a
// browser.
#include <cstdio>

#include "prepared_day.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prepared_day FILE\n");
    return 2;
  }
  const std::string text = replaytest::PreparedDay().text("\r\n");
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
