/*
 * Builds crash reports as text and edits the contents of the report file and the sent list as
 * strings; reading and writing the files is left to the caller. FormatReport prints an error's
 * hash id behind a fixed label, and the lookups search for that same label. Appending, listing ids
 * and removing mailed reports cut the text at header lines through SplitReports, so the header and
 * label constants tie writing and reading together.
 */
#include "crash/report_file.h"

#include <cstdint>
#include <cstdio>

namespace kestrin::crash {
namespace {

const std::string kBegin = "==== bug report ====";
const std::string kEnd = "==== end of report ====";
const std::string kIdLabel = "error id          : ";
const std::string kCut = "\r\n[report cut to fit the file]\r\n";

std::uint32_t Fnv1a(std::uint32_t hash, const std::string& text) {
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // A separator, so that ("ab", "c") and ("a", "bc") differ.
  hash ^= 0xFFu;
  hash *= 16777619u;
  return hash;
}

// Line breaks inside a field would break the layout of the report.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

// The reports of a file, each from its header line to the next one. Text in front of the
// first header (not written by us) counts as one block of its own.
std::vector<std::string> SplitReports(const std::string& saved) {
  // Offset 0 starts the first block because a header on the very first line has no line break
  // before it and the search misses it. Joined in order, the blocks give back the saved text
  // exactly; empty text gives none.
  std::vector<std::size_t> starts{0};
  const std::string header = "\n" + kBegin;
  for (std::size_t at = saved.find(header); at != std::string::npos; at = saved.find(header, at + 1)) {
    starts.push_back(at + 1);
  }
  starts.push_back(saved.size());
  std::vector<std::string> blocks;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    if (starts[i] < starts[i + 1]) blocks.push_back(saved.substr(starts[i], starts[i + 1] - starts[i]));
  }
  return blocks;
}

}  // namespace

// Time, program path, version and system are not hashed, so a difference in those alone keeps the
// id. Changing what is hashed, or its order, stops ids already saved or listed as sent from
// matching.
std::string ErrorId(const CrashReport& report) {
  std::uint32_t hash = 2166136261u;
  hash = Fnv1a(hash, report.exceptionClass);
  hash = Fnv1a(hash, report.message);
  hash = Fnv1a(hash, report.address);
  for (const std::string& frame : report.stack) hash = Fnv1a(hash, frame);
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hash));
  return text;
}

std::string FormatReport(const CrashReport& report, const std::string& errorId) {
  std::string text = kBegin + "\r\n";
  auto field = [&text](const std::string& label, const std::string& value) { text += label + OneLine(value) + "\r\n"; };
  field("date/time         : ", report.time);
  field(kIdLabel, errorId);
  field("program           : ", report.program);
  field("version           : ", report.version);
  field("operating system  : ", report.system);
  field("exception class   : ", report.exceptionClass);
  field("exception message : ", report.message);
  field("exception address : ", report.address);
  text += "\r\nstack trace:\r\n";
  if (report.stack.empty()) text += "  (not available)\r\n";
  // The indent and OneLine keep a frame from starting a line with the report header, which
  // SplitReports would take for a new report.
  for (const std::string& frame : report.stack) text += "  " + OneLine(frame) + "\r\n";
  text += kEnd + "\r\n\r\n";
  return text;
}

std::string AppendReport(const std::string& saved, const std::string& report, std::size_t limit) {
  if (report.size() >= limit) {
    // One byte is held back to stay below the limit: with 100000 and the 32-byte notice, 99967
    // bytes of the report are kept and 99999 returned. The saved reports are all dropped here.
    const std::size_t keep = limit > kCut.size() + 1 ? limit - kCut.size() - 1 : 0;
    return report.substr(0, keep) + kCut.substr(0, limit - 1 - keep);
  }
  std::vector<std::string> blocks = SplitReports(saved);
  std::size_t size = saved.size();
  // With limit 100, blocks of 40 and 30 bytes and a report of 35, 70 + 35 is too much, so the
  // first block goes; 30 + 35 fits and the loop stops.
  std::size_t first = 0;
  while (first < blocks.size() && size + report.size() >= limit) size -= blocks[first++].size();
  std::string result;
  for (std::size_t i = first; i < blocks.size(); ++i) result += blocks[i];
  return result + report;
}

bool HoldsErrorId(const std::string& saved, const std::string& errorId) {
  return !errorId.empty() && saved.find(kIdLabel + errorId + "\r\n") != std::string::npos;
}

std::vector<std::string> ErrorIds(const std::string& saved) {
  std::vector<std::string> ids;
  for (const std::string& block : SplitReports(saved)) {
    const std::size_t at = block.find(kIdLabel);
    if (at == std::string::npos) continue;
    const std::size_t start = at + kIdLabel.size();
    ids.push_back(block.substr(start, block.find('\r', start) - start));
  }
  return ids;
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string RememberSentIds(const std::string& list, const std::vector<std::string>& ids, std::size_t kept) {
  std::vector<std::string> all;
  // An id mailed again moves to the end and counts as newest: A, B, C with ids A and D becomes B,
  // C, A, D, and keeping 3 leaves C, A, D.
  for (const std::string& id : Lines(list)) {
    bool again = false;
    for (const std::string& added : ids) again = again || added == id;
    if (!again) all.push_back(id);
  }
  for (const std::string& id : ids) {
    bool twice = false;
    for (const std::string& known : all) twice = twice || known == id;
    if (!twice) all.push_back(id);
  }
  const std::size_t first = all.size() > kept ? all.size() - kept : 0;
  std::string text;
  for (std::size_t i = first; i < all.size(); ++i) text += all[i] + "\r\n";
  return text;
}

bool WasSent(const std::string& list, const std::string& errorId) {
  for (const std::string& id : Lines(list)) {
    if (id == errorId) return true;
  }
  return false;
}

std::string RemoveSentReports(const std::string& saved, const std::string& sent) {
  const std::vector<std::string> mailed = SplitReports(sent);
  std::string result;
  for (const std::string& block : SplitReports(saved)) {
    bool wasMailed = false;
    // Whole blocks are compared, not ids, so a later report of the same error with another time
    // stays in the file.
    for (const std::string& m : mailed) wasMailed = wasMailed || m == block;
    if (!wasMailed) result += block;
  }
  return result;
}

}  // namespace kestrin::crash
