/*
 * Runs one Linux printer process per test object and exchanges everything with it through files in
 * a fresh folder. The constructor writes the control file, launches the process and polls for a
 * marker file that tells whether it listens; the destructor asks for the end through another
 * marker and removes the folder last. The wait methods poll the counts in the state file, and the
 * getters read whatever is published at the time of the call, so a test waits first and reads
 * after. The free functions read back a job's JSON and PNG, the latter with external programs run
 * by a native script.
 */
#include "tests/support/vprinter_peer/vprinter_peer.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/native_tool/native_tool.h"
#include "tests/support/temp_folder.h"

namespace velpra::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Settings at their defaults add no word, so default settings give an empty text, and replacing
// the file with it clears earlier faults. A closeAfter of 0 is written, because -1 is its off
// value.
std::string ControlText(const PeerSettings& s) {
  std::string words;
  if (s.coverOpen) words += "cover-open\n";
  if (s.paperNearEnd) words += "near-end\n";
  if (s.paperEnd) words += "paper-end\n";
  if (s.drawerHigh) words += "drawer-high\n";
  if (s.silent) words += "no-answer\n";
  if (s.answerDelayMs > 0) words += "answer-delay=" + std::to_string(s.answerDelayMs) + "\n";
  if (s.closeAfter >= 0) words += "close-after=" + std::to_string(s.closeAfter) + "\n";
  return words;
}

// The printer reads its control file at every status request, so a new one is put in
// place whole.
void ReplaceFile(const std::string& path, const std::string& bytes) {
  WriteFile(path + ".part", bytes);
  std::error_code ignored;
  std::filesystem::rename(path + ".part", path, ignored);
}

// The condition is tested before the clock, so a timeout of zero still succeeds when it already
// holds. The wait can overrun the timeout by one sleep and one test.
template <typename Ready>
bool WaitUntil(std::chrono::milliseconds timeout, Ready ready) {
  const auto deadline = Clock::now() + timeout;
  while (!ready()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A fresh folder per peer, kept apart from the TempFolder of the test so that stopping the
// printer and removing its folder happen in that order.
std::string NewFolder() {
  const std::string folder = CreateFreshFolder("velpra-peer");
  std::filesystem::create_directory(std::filesystem::path(folder) / "jobs");
  return folder;
}

}  // namespace

VprinterPeer::VprinterPeer(std::string address, const PeerSettings& settings)
    : address_(std::move(address)), folder_(NewFolder()) {
  // Written before the launch, so the first connection already meets these settings.
  ReplaceFile(file("control"), ControlText(settings));
  // The script runs on the Linux side and needs native paths; folder_ keeps the form this binary
  // opens.
  const std::string native = NativePath(folder_);
  // The host runs in the background, with its input and output detached from the script, so the
  // script can end while the printer lives on. Status 0 therefore tells of the launch alone, which
  // is why the marker files are awaited below. The pid is kept for the destructor.
  const NativeRun run = RunNativeScript(
      "[ -x " + ShellQuote(VPRINTER_PEER_HOST) + " ] || { echo 'not built (the native build makes it)'; exit 1; }\n" +
      ShellQuote(VPRINTER_PEER_HOST) + " " + ShellQuote(address_) + " 9100 " + ShellQuote(native) + " </dev/null >" +
      ShellQuote(native + "/host.log") + " 2>&1 &\necho $! >" + ShellQuote(native + "/pid"));
  if (run.status != 0) {
    error_ = "could not start " VPRINTER_PEER_HOST ": " + run.output;
    return;
  }
  // A host that cannot listen writes its reason to "failed" and ends, so waiting for that too
  // reports the error at once instead of after ten seconds.
  const bool answered = WaitUntil(std::chrono::seconds(10), [&] {
    return FileExists(file("ready")) || FileExists(file("failed")) || FileExists(file("stopped"));
  });
  listening_ = FileExists(file("ready"));
  if (!listening_) {
    error_ = answered ? address_ + ":9100: " + ReadFile(file("failed")) + ReadFile(file("host.log"))
                      : "the printer did not start within ten seconds: " + ReadFile(file("host.log"));
  }
}

VprinterPeer::~VprinterPeer() {
  WriteFile(file("stop"), "");
  // Without a pid file no host was launched, and the wait ends immediately.
  if (!WaitUntil(std::chrono::seconds(5), [&] { return FileExists(file("stopped")) || !FileExists(file("pid")); })) {
    const std::string pid = ReadFile(file("pid"));
    // The text goes into a shell command, so it must consist of digits and line ends.
    if (!pid.empty() && pid.find_first_not_of("0123456789\n") == std::string::npos) RunNativeScript("kill " + pid);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void VprinterPeer::set(const PeerSettings& settings) { ReplaceFile(file("control"), ControlText(settings)); }

std::string VprinterPeer::file(const std::string& name) const {
  return (std::filesystem::path(folder_) / name).string();
}

// The state is a line of word and number pairs: from "closed 1 jobs 2 bytes 90 exchanges 3",
// "jobs" gives 2. A word that is not found gives -1, which keeps even a wait for a count of 0 from
// succeeding.
long long VprinterPeer::stateValue(const std::string& word) const {
  std::istringstream in(ReadFile(file("state")));
  std::string key;
  long long value = 0;
  while (in >> key >> value)
    if (key == word) return value;
  return -1;
}

bool VprinterPeer::waitForClosed(int count, std::chrono::milliseconds timeout) const {
  return WaitUntil(timeout, [&] { return stateValue("closed") >= count; });
}

bool VprinterPeer::waitForJobs(int count, std::chrono::milliseconds timeout) const {
  return WaitUntil(timeout, [&] { return stateValue("jobs") >= count; });
}

bool VprinterPeer::waitForBytes(size_t count, std::chrono::milliseconds timeout) const {
  // The count is made signed because in a 64-bit comparison with size_t the -1 of a missing state
  // would turn into a huge number and end the wait at once.
  return WaitUntil(timeout, [&] { return stateValue("bytes") >= static_cast<long long>(count); });
}

int VprinterPeer::jobCount() const { return static_cast<int>(stateValue("jobs")); }

std::vector<uint8_t> VprinterPeer::received() const { return ReadBytes(file("received.bin")); }

std::vector<StatusExchange> VprinterPeer::exchanges() const {
  std::vector<StatusExchange> list;
  std::istringstream in(ReadFile(file("exchanges.txt")));
  StatusExchange e;
  while (in >> e.n >> e.reply) list.push_back(e);
  return list;
}

std::vector<int> VprinterPeer::requests() const {
  std::vector<int> list;
  for (const StatusExchange& e : exchanges()) list.push_back(e.n);
  return list;
}

std::string VprinterPeer::jobFile(int number, const std::string& extension) const {
  // The name ends in the dot, so the extension comes without one: 7 and "png" give job-007.png.
  // Numbers above 999 simply grow wider.
  char name[32];
  std::snprintf(name, sizeof name, "job-%03d.", number);
  return (std::filesystem::path(folder_) / "jobs" / (name + extension)).string();
}

std::vector<uint8_t> VprinterPeer::jobBytes(int number) const { return ReadBytes(jobFile(number, "bin")); }

std::string VprinterPeer::jobJson(int number) const { return ReadFile(jobFile(number, "json")); }

std::vector<DrawnArea> DrawnAreas(const std::string& jobJson, const std::string& op) {
  // One event a line, as the printer writes its event list.
  std::vector<DrawnArea> areas;
  std::istringstream lines(jobJson);
  std::string line;
  // The closing quote is part of the pattern, so an operation whose name merely begins with op
  // does not match.
  const std::string wanted = "\"op\": \"" + op + "\"";
  while (std::getline(lines, line)) {
    const size_t drawn = line.find("\"drawn\": {");
    if (line.find(wanted) == std::string::npos || drawn == std::string::npos) continue;
    DrawnArea a;
    // An area counts when all four numbers were read, in exactly this key order.
    if (std::sscanf(line.c_str() + drawn, "\"drawn\": {\"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d", &a.x, &a.y,
                    &a.width, &a.height) == 4)
      areas.push_back(a);
  }
  return areas;
}

Decoded DecodeSymbol(const std::string& png, SymbolReader reader) {
  TempFolder work;
  const std::string in = ShellQuote(NativePath(png));
  const std::string out = ShellQuote(NativePath(work.file("data")));
  std::string script;
  if (reader == SymbolReader::Zbar) {
    // UPC-A and UPC-E would otherwise come back as EAN-13; -Sbinary leaves the bytes as they are.
    script = "zbarimg --quiet --raw -Sbinary -Supca.enable=1 -Supce.enable=1 " + in + " >" + out;
  } else {
    // The border adds 30 pixels on each side, and && keeps the reader from running when convert
    // failed.
    const std::string bordered = ShellQuote(NativePath(work.file("bordered.png")));
    script = "convert " + in + " -bordercolor white -border 30 " + bordered + " && ZXingReader -format PDF417 -bytes " +
             bordered + " >" + out;
  }
  const NativeRun run = RunNativeScript(script);
  Decoded decoded;
  // The decoded bytes are read from a file, apart from the messages in run.output, and before work
  // goes out of scope.
  decoded.data = ReadFile(work.file("data"));
  decoded.ok = run.status == 0 && !decoded.data.empty();
  decoded.output = "exit " + std::to_string(run.status) + ": " + run.output;
  return decoded;
}

std::vector<uint8_t> ReadPngPixels(const std::string& png, int x, int y, int width, int height, std::string* why) {
  TempFolder work;
  const std::string geometry =
      std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
  const NativeRun run = RunNativeScript("convert " + ShellQuote(NativePath(png)) + " -crop " + geometry +
                                        " +repage -depth 8 gray:" + ShellQuote(NativePath(work.file("pixels"))));
  const std::string gray = ReadFile(work.file("pixels"));
  // The gray format is one byte per pixel without a header, so an 8 by 4 area must give 32 bytes.
  // A rectangle reaching past the image edge yields fewer and is refused.
  if (run.status != 0 || gray.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    if (why)
      *why = "convert gave " + std::to_string(gray.size()) + " pixels, exit " + std::to_string(run.status) + ": " +
             run.output;
    return {};
  }
  std::vector<uint8_t> pixels(gray.size());
  // Without the cast, white (255) would be -1 where char is signed, and count as black. 127 is
  // still black, 128 is white.
  for (size_t i = 0; i < gray.size(); ++i) pixels[i] = static_cast<uint8_t>(gray[i]) < 128 ? 1 : 0;
  return pixels;
}

}  // namespace velpra::testing
