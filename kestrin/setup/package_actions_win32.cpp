// The package's two custom actions (kestrin-setup.dll in the package's Binary table, run
// by Windows Installer, never installed):
//   CheckKestrinValues  immediate, before anything is installed: refuses SERVIDOR, CHAVE and
//                       CHAVEVAZIA as package_values.h says, and settings files that Kestrin
//                       could not replace (read-only, locked, a folder that takes no new
//                       file), with the reason in the log; hands the values to
//                       ConfigureKestrin through its action data.
//   ConfigureKestrin    deferred, once the files are in place: starts Kestrin with
//                       /silencioso /entrada and writes the values to its standard input, so
//                       no value passes through a command line and its quoting; Kestrin's
//                       messages go into the installer's log, its exit status decides.
// Properties are read as UTF-16 and handed on as UTF-8, so that Kestrin sees every
// character as given and refuses what Windows-1252 cannot hold.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>

#include "core/settings.h"
#include "core/settings_store.h"
#include "setup/package_values.h"

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::wstring Wide(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::wstring Property(MSIHANDLE install, const wchar_t* name) {
  DWORD size = 0;
  wchar_t none[1] = {};
  if (MsiGetPropertyW(install, name, none, &size) != ERROR_MORE_DATA) return std::wstring();
  std::wstring value(static_cast<std::size_t>(size) + 1, L'\0');
  ++size;
  if (MsiGetPropertyW(install, name, value.data(), &size) != ERROR_SUCCESS) return std::wstring();
  value.resize(size);
  return value;
}

// One line in the installer's log (Windows-1252 text, as Kestrin's messages are).
void Log(MSIHANDLE install, const std::string& text) {
  const MSIHANDLE record = MsiCreateRecord(1);
  if (record == 0) return;
  const std::wstring line = L"Velpra: " + Wide(text, 1252);
  MsiRecordSetStringW(record, 0, line.c_str());
  MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
  MsiCloseHandle(record);
}

bool WriteAll(HANDLE pipe, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(pipe, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr)) {
      return false;
    }
    done += written;
  }
  return true;
}

// Kestrin's output, line by line into the log.
void LogLines(MSIHANDLE install, const std::string& output) {
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) Log(install, "Kestrin: " + line);
    start = end + 1;
  }
}

// Runs `program` with the arguments, `input` on its standard input; its output into the log.
// Returns its exit status, or -1 when it could not be started.
long RunWithInput(MSIHANDLE install, const std::wstring& program, const std::string& input) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
  if (!CreatePipe(&inputRead, &inputWrite, &inherit, 0)) return -1;
  if (!CreatePipe(&outputRead, &outputWrite, &inherit, 0)) {
    CloseHandle(inputRead);
    CloseHandle(inputWrite);
    return -1;
  }
  // Only the child's ends are inherited.
  SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outputRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inputRead;
  startup.hStdOutput = outputWrite;
  startup.hStdError = outputWrite;
  std::wstring commandLine = L"\"" + program + L"\" /silencioso /entrada";
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process);
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  if (!started) {
    CloseHandle(inputWrite);
    CloseHandle(outputRead);
    return -1;
  }
  // Kestrin reads all of its input before it writes a line, so the input is written whole
  // first; a Kestrin that stopped reading breaks the pipe and is judged by its status.
  WriteAll(inputWrite, input);
  CloseHandle(inputWrite);
  std::string output;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(outputRead, buffer, sizeof buffer, &n, nullptr) && n > 0) output.append(buffer, n);
  CloseHandle(outputRead);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  LogLines(install, output);
  return static_cast<long>(status);
}

// Why Kestrin could not replace its files in `folder`, or nothing. An upgrade whose Kestrin
// fails after the new files are copied relies on Windows Installer's rollback to put the
// older files back; a file that cannot be replaced is better found before anything is
// installed. Opening for writing and deleting changes nothing.
std::string WhyNotWritable(const std::wstring& folder) {
  if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return std::string();  // a new folder
  for (const char* name : {kestrin::kConfigFileName, kestrin::kLocalParametersFileName, kestrin::kServersFileName}) {
    const std::wstring path = folder + Wide(name, CP_UTF8);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      return std::string(name) +
             " n\xE3o pode ser substitu\xED"
             "do (erro " +
             std::to_string(GetLastError()) + ")";
    }
    CloseHandle(file);
  }
  for (unsigned attempt = GetTickCount() & 0xFFFF, tries = 0; tries < 100; ++attempt, ++tries) {
    const std::wstring path = folder + Wide(kestrin::TemporaryName(attempt), CP_UTF8);
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      return std::string();
    }
    if (GetLastError() != ERROR_FILE_EXISTS) {
      return "a pasta n\xE3o aceita arquivos novos (erro " + std::to_string(GetLastError()) + ")";
    }
  }
  return std::string();
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall CheckKestrinValues(MSIHANDLE install) {
  const kestrin::PackageValues values = kestrin::DecidePackageValues(
      Utf8(Property(install, L"SERVIDOR")), Utf8(Property(install, L"CHAVE")), Utf8(Property(install, L"CHAVEVAZIA")));
  if (!values.problem.empty()) {
    Log(install, values.problem + " Nada foi instalado.");
    return ERROR_INSTALL_FAILURE;
  }
  if (values.configure) {
    const std::wstring folder = Property(install, L"SETUPDIR");
    const std::string problem = WhyNotWritable(folder);
    if (!problem.empty()) {
      Log(install, "Os arquivos do Kestrin em " + kestrin::Windows1252FromUtf8(Utf8(folder)) + ": " + problem +
                       ". Nada foi instalado.");
      return ERROR_INSTALL_FAILURE;
    }
  }
  // The data goes through an action data property named after the deferred action;
  // MsiHiddenProperties keeps it out of the log. Without values it stays empty: nothing to
  // configure.
  const std::wstring data =
      values.configure ? Wide(kestrin::JoinActionData(Utf8(Property(install, L"SETUPDIR")), values.input), CP_UTF8)
                       : std::wstring();
  if (MsiSetPropertyW(install, L"ConfigureKestrin", data.c_str()) != ERROR_SUCCESS) return ERROR_INSTALL_FAILURE;
  Log(install, values.configure ? "SERVIDOR e CHAVE aceitos; o Kestrin grava os arquivos depois da c\xF3pia."
                                : "Sem SERVIDOR e CHAVE: o Kestrin n\xE3o \xE9 executado.");
  return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) UINT __stdcall ConfigureKestrin(MSIHANDLE install) {
  std::string folder;
  std::string input;
  const std::string data = Utf8(Property(install, L"CustomActionData"));
  if (data.empty()) return ERROR_SUCCESS;
  if (!kestrin::SplitActionData(data, folder, input)) {
    Log(install, "Dados da a\xE7\xE3o ConfigureKestrin incompletos.");
    return ERROR_INSTALL_FAILURE;
  }
  const std::wstring program = Wide(folder, CP_UTF8) + L"kestrin.exe";
  const long status = RunWithInput(install, program, input);
  if (status == 0) return ERROR_SUCCESS;
  Log(install, status < 0 ? "O Kestrin n\xE3o p\xF4"
                            "de ser iniciado."
                          : "O Kestrin terminou com " + std::to_string(status) + "; a instala\xE7\xE3o \xE9 desfeita.");
  return ERROR_INSTALL_FAILURE;
}
