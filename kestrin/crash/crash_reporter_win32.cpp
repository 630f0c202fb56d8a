#include "crash/crash_reporter.h"

#include <windows.h>

#include <cxxabi.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <typeinfo>

#include "core/settings.h"
#include "core/settings_store.h"
#include "crash/crash_dialog_win32.h"
#include "crash/crash_reporter_core.h"
#include "crash/mail_settings.h"
#include "crash/mail_win32.h"
#include "crash/program_win32.h"
#include "crash/report_file.h"
#include "crash/screenshot_win32.h"
#include "crash/stack_win32.h"

#ifndef KESTRIN_VERSION
#define KESTRIN_VERSION "unknown"
#endif

// The stack of the newest C++ throw on each thread, taken inside __cxa_throw (the linker
// sends every throw through the wrapper below), because by the time a handler sees the
// exception the throwing frames are gone.
namespace {
struct ThrowSite {
  const void* object = nullptr;
  std::size_t count = 0;
  std::array<std::uintptr_t, 48> frames{};
};
thread_local ThrowSite lastThrow;
}  // namespace

extern "C" [[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*));

extern "C" [[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
  lastThrow.object = object;
  lastThrow.count = kestrin::crash::CaptureFrames(lastThrow.frames.data(), lastThrow.frames.size());
  __real___cxa_throw(object, type, destroy);
}

namespace kestrin::crash {
namespace {

// Everything the reporter knows, in one place: the report being shown, its mail, and how the
// program asked to be told. Reports may come from any thread, the mail runs on its own.
struct Reporter {
  std::mutex lock;                     // everything below but the files
  std::mutex fileLock;                 // the files, shared by the dialog's thread and the mail thread
  std::condition_variable mailDone;    // the mail ended, well or not
  std::atomic<bool> reporting{false};  // a report is being made: an error in it is not reported
  std::set<std::string> reportedIds;   // errors this run has reported
  ReportFiles files;
  std::string report;      // the current report, mailed alone when it could not be saved
  std::string screenshot;  // of this report, when it could not be kept on disk
  std::optional<MailSettings> settings;
  ReporterStatus status;
  std::thread sender;
  std::function<void(const std::string&)> sayInstead;  // set once at start: no dialog, say what happened
};

Reporter& State() {
  static Reporter* reporter = new Reporter;  // never destroyed: reports may come during exit
  return *reporter;
}

std::string Now() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

std::string SystemDescription() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  std::string text = "Windows";
  if (GetVersionExA(&version)) {
    text += " " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + " build " +
            std::to_string(version.dwBuildNumber);
    if (version.szCSDVersion[0] != '\0') text += std::string(" ") + version.szCSDVersion;
  }
  using WineVersion = const char*(__cdecl*)();
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (const auto wine =
          reinterpret_cast<WineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))) {
    text += std::string(" (Wine ") + wine() + ")";
  }
  return text;
}

CrashReport NewReport() {
  CrashReport report;
  report.time = Now();
  report.program = ProgramPath();
  report.version = KESTRIN_VERSION;
  report.system = SystemDescription();
  return report;
}

void AddStack(CrashReport& report, const std::uintptr_t* frames, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) report.stack.push_back(DescribeAddress(frames[i]));
  if (count > 0) report.address = report.stack.front();
}

std::string CurrentStatusLine() {
  Reporter& r = State();
  const std::lock_guard<std::mutex> hold(r.lock);
  return StatusLine(r.status);
}

void MailInBackground() {
  Reporter& r = State();
  MailSettings settings;
  std::string report;
  std::string screenshot;
  {
    const std::lock_guard<std::mutex> hold(r.lock);
    settings = *r.settings;
    report = r.report;
    screenshot = r.screenshot;
  }
  MailContent content;
  {
    const std::lock_guard<std::mutex> hold(r.fileLock);
    content = MailContentFor(r.files, report, screenshot);
  }
  const std::string error = SendCrashMail(settings, content.reports, content.screenshot);
  if (error.empty()) {
    const std::lock_guard<std::mutex> hold(r.fileLock);
    ForgetMailedReports(r.files, content.reports);
  }
  {
    const std::lock_guard<std::mutex> hold(r.lock);
    r.status.mail = error.empty() ? MailState::Sent : MailState::Failed;
    r.status.mailError = error;
  }
  r.mailDone.notify_all();
  NotifyCrashDialog();
}

void SendNow() {
  Reporter& r = State();
  std::unique_lock<std::mutex> hold(r.lock);
  if (r.status.mail == MailState::NotConfigured) {
    r.status.sendHint = true;
    return;
  }
  if (r.status.mail == MailState::Sending || r.status.mail == MailState::Sent) return;
  r.status.mail = MailState::Sending;
  if (r.sender.joinable()) {
    hold.unlock();
    r.sender.join();
    hold.lock();
  }
  r.sender = std::thread(MailInBackground);
}

void Restart() {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string path = ProgramPath();
  std::string commandLine = "\"" + path + "\"";
  if (CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

// Saves, mails and shows one report; returns the user's choice, or Continue at once for
// an error this run has already reported.
CrashChoice Report(CrashReport report) {
  Reporter& r = State();
  const std::string id = ErrorId(report);
  const std::string text = FormatReport(report, id);
  {
    const std::lock_guard<std::mutex> hold(r.lock);
    if (!r.reportedIds.insert(id).second) return CrashChoice::Continue;
  }
  FinishCrashReporter();  // a mail of an earlier report goes out first

  const std::string folder = ProgramFolder();
  std::string settingsText;
  std::optional<MailSettings> settings;
  if (ReadWholeFile(folder + kMailSettingsFileName, settingsText)) settings = ParseMailSettings(settingsText);
  // The screen as the error left it, for the mail: taken before the dialog covers it.
  const std::string screenshot = settings ? CaptureScreenPng() : std::string();
  const ReportFiles files = ReportFilesIn(folder);
  SavedReport saved;
  {
    const std::lock_guard<std::mutex> hold(r.fileLock);
    saved = SaveReport(files, id, text, screenshot);
  }
  {
    const std::lock_guard<std::mutex> hold(r.lock);
    r.files = files;
    r.report = text;
    r.settings = settings;
    r.screenshot = saved.known || saved.keptScreenshot ? std::string() : screenshot;
    r.status = ReporterStatus{settings ? MailState::Idle : MailState::NotConfigured, saved.note,
                              settings ? settings->recipient : std::string(), std::string(), false};
  }
  // A known error is not mailed again; "send bug report" still sends what waits in the file.
  if (settings && !saved.known) SendNow();

  if (r.sayInstead) {
    FinishCrashReporter();  // the mail goes (or fails) before the program ends
    r.sayInstead("Erro inesperado: " + report.exceptionClass + ": " + report.message);
    r.sayInstead(CurrentStatusLine());
    return CrashChoice::Close;
  }
  const CrashDialogHooks hooks{CurrentStatusLine, SendNow};
  return ShowCrashDialog(ProgramName(), text, hooks);
}

// Acts on the choice; returns only for "continue application".
void Conclude(CrashChoice choice) {
  if (choice == CrashChoice::Continue) return;
  if (choice == CrashChoice::Restart) Restart();
  FinishCrashReporter();
  ExitProcess(1);
}

std::string CodeName(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_IN_PAGE_ERROR:
      return "in-page error";
    default:
      return "structured exception";
  }
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  if (State().reporting.exchange(true)) return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  CrashReport report = NewReport();
  char text[160];
  std::snprintf(text, sizeof text, "%s (0x%08lX)", CodeName(record->ExceptionCode).c_str(),
                static_cast<unsigned long>(record->ExceptionCode));
  report.exceptionClass = text;
  const auto where = reinterpret_cast<std::uintptr_t>(record->ExceptionAddress);
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
    std::snprintf(text, sizeof text, "Access violation at address %08llX, %s address %08llX",
                  static_cast<unsigned long long>(where), record->ExceptionInformation[0] == 1 ? "writing" : "reading",
                  static_cast<unsigned long long>(record->ExceptionInformation[1]));
  } else {
    std::snprintf(text, sizeof text, "Exception %08lX at address %08llX",
                  static_cast<unsigned long>(record->ExceptionCode), static_cast<unsigned long long>(where));
  }
  report.message = text;
  std::uintptr_t frames[48];
  frames[0] = where;
  const std::size_t count = 1 + WalkFromContext(pointers->ContextRecord, frames + 1, 47);
  AddStack(report, frames, count);
  const CrashChoice choice = Report(report);
  // Code that faulted cannot go on: every choice but restart ends the process here.
  if (choice == CrashChoice::Restart) Restart();
  FinishCrashReporter();
  ExitProcess(1);
}

[[noreturn]] void OnTerminate() {
  if (std::current_exception()) ReportCurrentException();
  FinishCrashReporter();
  ExitProcess(3);
}

}  // namespace

void InstallCrashReporter() {
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::set_terminate(OnTerminate);
}

void ReportCurrentException() noexcept {
  Reporter& r = State();
  if (r.reporting.exchange(true)) return;  // an error while reporting is not reported
  CrashChoice choice = CrashChoice::Continue;
  try {
    CrashReport report = NewReport();
    const std::type_info* type = abi::__cxa_current_exception_type();
    report.exceptionClass = type != nullptr ? Demangle(type->name()) : "unknown exception";
    const void* object = nullptr;
    try {
      throw;
    } catch (const std::exception& e) {
      report.message = e.what();
      object = &e;
    } catch (...) {
      report.message = "(no message)";
    }
    // The throw's stack belongs to this exception when it is the same object, or when the
    // object cannot be told (exceptions not derived from std::exception).
    if (object == nullptr || object == lastThrow.object) AddStack(report, lastThrow.frames.data(), lastThrow.count);
    choice = Report(report);
  } catch (...) {
    // Reporting failed (no memory, most likely); the program goes on as it would have.
  }
  r.reporting = false;
  Conclude(choice);
}

// Called once at start, before anything can be reported.
void ReportWithoutDialog(std::function<void(const std::string&)> say) { State().sayInstead = std::move(say); }

void FinishCrashReporter() noexcept {
  Reporter& r = State();
  std::unique_lock<std::mutex> hold(r.lock);
  r.mailDone.wait_for(hold, std::chrono::seconds(kMailSessionSeconds + 15),
                      [&r] { return r.status.mail != MailState::Sending; });
  if (r.sender.joinable()) {
    if (r.status.mail != MailState::Sending) {
      hold.unlock();
      r.sender.join();
    } else {
      r.sender.detach();  // still hanging past the mail's own limit; the process ends without it
    }
  }
}

}  // namespace kestrin::crash
