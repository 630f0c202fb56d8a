// One program of the two-process log tests: the library's code linked in, a clock the test
// sets, and the log's files behind a journal that can hold this program just before a
// chosen step. Driven by lines on its standard input, it answers "ok" after each:
//   time Y M D h m s       the local time the library reads from now on
//   folder PATH            Habilita_Log(1, PATH)
//   calls TAG FIRST COUNT  COUNT calls Define1NVBitmap("TAG nnnnnn"), numbered from FIRST
//   hold STEP              before the next step STEP of the log's files (lock, commit, ...),
//                          print "held NAME" and wait for a line "go"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "tests/support/log_files_journal.h"
#include "velpra.h"
#include "velpra/log/clock.h"

namespace velpra {
namespace {
LocalTime gNow{2026, 5, 5, 10, 0, 0};
}  // namespace

LocalTime ReadLocalTime() { return gNow; }
int64_t ReadCalendarSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace velpra

namespace {

bool ReadCommand(std::string& line) {
  char buffer[2048];
  if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return false;
  line = buffer;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

void Answer(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main() {
  velpra::testing::LogFilesJournal journal;
  std::string holdAt;
  journal.before = [&](const std::string& step, const std::string& name) {
    if (holdAt.empty() || step != holdAt) return;
    holdAt.clear();
    Answer("held " + name);
    std::string go;
    ReadCommand(go);
  };
  std::string line;
  while (ReadCommand(line)) {
    char word[16] = {};
    std::sscanf(line.c_str(), "%15s", word);
    const std::string command = word;
    const char* rest = line.c_str() + command.size() + (line.size() > command.size() ? 1 : 0);
    if (command == "time") {
      velpra::LocalTime& t = velpra::gNow;
      if (std::sscanf(rest, "%d %d %d %d %d %d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second) != 6) {
        Answer("bad time");
        continue;
      }
    } else if (command == "folder") {
      Habilita_Log(1, rest);
    } else if (command == "calls") {
      char tag[32] = {};
      int first = 0, count = 0;
      if (std::sscanf(rest, "%31s %d %d", tag, &first, &count) != 3) {
        Answer("bad calls");
        continue;
      }
      for (int i = first; i < first + count; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %06d", tag, i);
        Define1NVBitmap(text);
        journal.Clear();
      }
    } else if (command == "hold") {
      holdAt = rest;
    } else {
      Answer("unknown " + command);
      continue;
    }
    journal.Clear();
    Answer("ok");
  }
  return 0;
}
