// libFuzzer entry for the call log's line composition with hostile arguments: texts full of
// printf directives, line ends, no terminating zero within the count, negative and huge
// counts, and hex dumps of any run.
// The first byte chooses the shape: 0 a text argument (IniciaPorta's line), 1 a counted run
// (ComandoTX's line, whose bytes need not hold a zero), 2 a hex dump (what a port log
// writes); the next four bytes are the count. Besides what the sanitizers catch, it checks
// that every entry is appended whole, ends in CR LF, and, for a text of one line, holds
// exactly that text cut at the line buffer, with no directive expanded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fake_clock.h"
#include "tests/support/library_state.h"
#include "tests/support/temp_folder.h"
#include "velpra/api/call_frame.h"
#include "velpra/log/log_channel.h"

namespace {

void Fail(const char* why) {
  std::fprintf(stderr, "log line fuzz: %s\n", why);
  std::abort();
}

struct Folder {
  velpra::testing::TempFolder folder;
  std::string dayFile;
  long runs = 0;
  Folder() {
    velpra::fake::SetLocalTime(velpra::LocalTime{2026, 12, 17, 10, 30, 0});
    velpra::testing::ResetLogState();
    velpra::gCallLog.mode = 1;
    velpra::SetFolder(velpra::gCallLog.channel, folder.path().c_str());
    dayFile = folder.file("tvlog_17.txt");
  }
};

std::string ReadFrom(const std::string& path, long offset) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  std::fseek(file, offset, SEEK_SET);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

long SizeOf(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folder state;
  // The day file is started afresh now and then, so it stays small.
  if (++state.runs % 2000 == 0) std::remove(state.dayFile.c_str());
  if (size < 5) return 0;
  const uint8_t shape = data[0] % 3;
  int32_t count = 0;
  std::memcpy(&count, data + 1, 4);
  // Exactly the bytes given, no zero after them; never a null pointer (that is logged as
  // "(null)", whatever the count).
  std::vector<char> run(size - 5 + 1);
  std::memcpy(run.data(), data + 5, size - 5);
  run.pop_back();
  const long before = SizeOf(state.dayFile);

  std::string expected;
  if (shape == 0) {
    const std::string text(run.begin(), run.end());
    const velpra::LoggedText t = velpra::ShowText(text.c_str());
    velpra::LogCallArgs("HLI {\"%.*s\"}", t.length, t.text);
    expected = "HLI {\"" + std::string(text.c_str()) + "\"}";
  } else if (shape == 1) {
    // The caller guarantees `count` readable bytes; a count beyond the run is not a caller
    // that keeps its word, so it is held to the run.
    const int32_t limit = count > static_cast<int32_t>(run.size()) ? static_cast<int32_t>(run.size()) : count;
    const velpra::LoggedText t = velpra::ShowText(run.data(), limit);
    if (t.length < 0 || t.length > (limit > 0 ? limit : 0)) Fail("a shown length outside the count");
    velpra::LogCallArgs("HLI {\"%.*s\", \"%d\"}", t.length, t.text, limit);
    const std::string shown(run.data(), static_cast<size_t>(t.length));
    expected = "HLI {\"" + shown + "\", \"" + std::to_string(limit) + "\"}";
  } else {
    const int32_t limit = count > static_cast<int32_t>(run.size()) ? static_cast<int32_t>(run.size()) : count;
    velpra::WriteBytes(velpra::gCallLog.channel, "LLO", reinterpret_cast<const uint8_t*>(run.data()), limit, 1);
  }

  const std::string added = ReadFrom(state.dayFile, before < 0 ? 0 : before);
  if (added.size() < 2 || added.compare(added.size() - 2, 2, "\r\n") != 0) Fail("an entry that does not end in CR LF");
  for (size_t i = 0; i < added.size(); ++i) {
    if (added[i] == '\n' && (i == 0 || added[i - 1] != '\r')) Fail("a bare line feed in the file");
  }
  if (before >= 0 && !expected.empty() && expected.find_first_of("\r\n") == std::string::npos) {
    const std::string line = expected.substr(0, velpra::kFormatBufferSize - 1);
    if (added != "10:30:00  " + line + "\r\n") Fail("the entry is not the composed line");
  }
  return 0;
}
