// A program of the test's own folder started as a child, driven a line at a time through
// its standard input and read a line at a time from its standard output.
#pragma once
#include <string>
#include <vector>

namespace velpra::testing {

class ChildProcess {
 public:
  // `program` is the name of an executable beside the test's own (without ".exe").
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~ChildProcess();  // closes its input and waits for it
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return started_; }
  bool Send(const std::string& line);
  // The next line of its output without the line end; "" once the output has ended.
  std::string ReadLine();
  // Ends it at once, as a power cut or the task manager would.
  void Kill();

 private:
  struct Handles;
  Handles* handles_;
  bool started_ = false;
};

}  // namespace velpra::testing
