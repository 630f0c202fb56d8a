/*
 * Runs the child with fork and execv over two pipes, one for each direction. The constructor
 * leaves this side's two ends in Handles, where Send and ReadLine block on them, and either Kill
 * or the destructor reaps the child. A member at -1 was never filled, or its child is already
 * reaped.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "tests/log_sharing/child_process.h"

namespace velpra::testing {

struct ChildProcess::Handles {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
};

namespace {
std::string FolderOfThisProgram() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string text(path, static_cast<size_t>(length));
  return text.substr(0, text.rfind('/'));
}
}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : handles_(new Handles) {
  const std::string path = FolderOfThisProgram() + "/" + program;
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return;
  if (pipe(fromChild) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    execv(path.c_str(), argv.data());
    // _exit skips the exit handlers and output buffers copied from the test. started() is still
    // true then, and ReadLine gives "".
    _exit(127);
  }
  // While this side kept a copy of the child's output end, ReadLine would never see the output
  // end.
  close(toChild[0]);
  close(fromChild[1]);
  handles_->pid = pid;
  handles_->input = toChild[1];
  handles_->output = fromChild[0];
  started_ = pid > 0;
}

// The input is closed before the wait, because a child that reads until its input ends would
// otherwise never finish.
ChildProcess::~ChildProcess() {
  if (handles_->input >= 0) close(handles_->input);
  if (handles_->output >= 0) close(handles_->output);
  if (handles_->pid > 0) waitpid(handles_->pid, nullptr, 0);
  delete handles_;
}

bool ChildProcess::Send(const std::string& line) {
  const std::string text = line + "\n";
  return write(handles_->input, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::string ChildProcess::ReadLine() {
  std::string line;
  char c;
  while (read(handles_->output, &c, 1) == 1) {
    if (c == '\n') return line;
    if (c != '\r') line += c;
  }
  return line;
}

void ChildProcess::Kill() {
  if (handles_->pid <= 0) return;
  kill(handles_->pid, SIGKILL);
  waitpid(handles_->pid, nullptr, 0);
  handles_->pid = -1;
}

}  // namespace velpra::testing
