// A journal in front of the log's real files: while one lives, every file operation of the
// log channel and the rotation is written down (the step and the file's name, without the
// folder) and handed on to the real one. A test may run code of its own just before a step
// is handed on: to hold a process there, or to act as another program at that moment.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace velpra::testing {

class LogFilesJournal {
 public:
  LogFilesJournal();
  ~LogFilesJournal();
  LogFilesJournal(const LogFilesJournal&) = delete;
  LogFilesJournal& operator=(const LogFilesJournal&) = delete;

  // "lock tvlog.lock", "open tvlog_05.txt", "append tvlog_05.txt", "close tvlog_05.txt",
  // "unlock", "scratch NAME", "remove NAME", "stat NAME", "commit TEMP FINAL", "list".
  const std::vector<std::string>& steps() const { return steps_; }
  void Clear() { steps_.clear(); }
  // Runs before each step is handed on, with the step's first word and the file's name.
  std::function<void(const std::string& step, const std::string& name)> before;

  void Note(const std::string& step, const std::string& name);

 private:
  std::vector<std::string> steps_;
};

// The position of `step` in `steps`, or -1.
int StepIndex(const std::vector<std::string>& steps, const std::string& step);

}  // namespace velpra::testing
