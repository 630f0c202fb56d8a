/*
 * Runs the child over two anonymous pipes that become its standard input and output, while its
 * errors go where the test's own go. The constructor keeps this side's ends and the process handle
 * in Handles, and a null member means there is nothing to close or wait for. Kill clears the
 * process handle, so the destructor does not wait for it again.
 */
#include <windows.h>

#include <vector>

#include "tests/log_sharing/child_process.h"

namespace velpra::testing {

struct ChildProcess::Handles {
  HANDLE process = nullptr;
  HANDLE input = nullptr;
  HANDLE output = nullptr;
};

namespace {
std::string FolderOfThisProgram() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string text(path, length);
  return text.substr(0, text.find_last_of("\\/"));
}
}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : handles_(new Handles) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE childInput = nullptr, childOutput = nullptr;
  if (!CreatePipe(&childInput, &handles_->input, &inherit, 0)) return;
  if (!CreatePipe(&handles_->output, &childOutput, &inherit, 0)) {
    CloseHandle(childInput);
    return;
  }
  // The test's own ends stay out of the child, or its input would never end.
  SetHandleInformation(handles_->input, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(handles_->output, HANDLE_FLAG_INHERIT, 0);
  std::string command = "\"" + FolderOfThisProgram() + "\\" + program + ".exe\"";
  // The quotes keep an argument with spaces, such as a folder path, in one piece.
  for (const std::string& argument : arguments) command += " \"" + argument + "\"";
  // CreateProcessA takes a writable, null-terminated buffer, hence the copy.
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  // The child has its own copies by now. If this side kept childOutput open, ReadLine would block
  // instead of ending when the child does.
  CloseHandle(childInput);
  CloseHandle(childOutput);
  if (started_) {
    handles_->process = process.hProcess;
    CloseHandle(process.hThread);
  }
}

ChildProcess::~ChildProcess() {
  if (handles_->input != nullptr) CloseHandle(handles_->input);
  if (handles_->output != nullptr) CloseHandle(handles_->output);
  if (handles_->process != nullptr) {
    // Waits at most a minute, so a child that hangs cannot hold up the test run for good.
    WaitForSingleObject(handles_->process, 60000);
    CloseHandle(handles_->process);
  }
  delete handles_;
}

bool ChildProcess::Send(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  return WriteFile(handles_->input, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

std::string ChildProcess::ReadLine() {
  std::string line;
  char c;
  DWORD got = 0;
  while (ReadFile(handles_->output, &c, 1, &got, nullptr) && got == 1) {
    if (c == '\n') return line;
    // A carriage return is dropped wherever it stands, so "ok\r\n" from a text-mode stdout reads
    // as "ok".
    if (c != '\r') line += c;
  }
  return line;
}

void ChildProcess::Kill() {
  if (handles_->process == nullptr) return;
  TerminateProcess(handles_->process, 9);
  // TerminateProcess only starts the ending; after the wait the caller can count on the process
  // being gone.
  WaitForSingleObject(handles_->process, 60000);
  CloseHandle(handles_->process);
  handles_->process = nullptr;
}

}  // namespace velpra::testing
