#include <windows.h>

#include <vector>

#include "tests/support/native_tool/native_tool.h"
#include "tests/support/native_tool/native_tool_launch.h"

namespace velpra::testing {

bool LaunchShell(const std::string& nativeScriptPath) {
  // Wine runs a Unix program given by its Unix path, but hands back no handle to wait on;
  // RunNativeScript waits for the script's status file instead.
  std::string command = "/bin/sh \"" + nativeScriptPath + "\"";
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  // For a Unix program Wine gives no process handle and leaves a stray value as the thread
  // handle (6 here): closing that closes handle 4, whatever it is (the library's socket, in
  // a test that runs a tool with a port open). Both are closed only when both are real.
  if (process.hProcess != nullptr) {
    CloseHandle(process.hProcess);
    if (process.hThread != nullptr) CloseHandle(process.hThread);
  }
  return true;
}

std::string NativePath(const std::string& path) {
  // Wine's own export; absent on Windows itself, where these tests do not run.
  using UnixName = char*(CDECL*)(const WCHAR*);
  const auto toUnix = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) return path;
  const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::vector<WCHAR> wide(static_cast<size_t>(length > 0 ? length : 1));
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
  char* unixName = toUnix(wide.data());
  if (unixName == nullptr) return path;
  std::string result = unixName;
  HeapFree(GetProcessHeap(), 0, unixName);
  return result;
}

}  // namespace velpra::testing
