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

enum class MailState { NotConfigured, Idle, Sending, Sent, Failed };

// What the reporter knows about the report being shown and its mail.
struct Reporter {
  std::mutex lock;
  std::condition_variable mailDone;
  std::set<std::string> reportedIds;
  std::string reportPath;
  std::string screenshotPath;
  std::string sentIdsPath;
  std::string savedNote;  // how saving went, for the status line
  std::string report;     // the current report, mailed alone when it could not be saved
  std::string screenshot;  // of this report, when it could not be kept on disk
  std::optional<MailSettings> settings;
  MailState mail = MailState::NotConfigured;
  std::string mailError;
  bool sendHint = false;
  std::thread sender;
};

Reporter& State() {
  static Reporter* reporter = new Reporter;  // never destroyed: reports may come during exit
  return *reporter;
}

std::function<void(const std::string&)> sayInstead;  // set: no dialog, say what happened
std::mutex fileLock;  // the report file, shared by the dialog's thread and the mail thread
std::atomic<bool> reporting{false};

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
    text += " " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
            " build " + std::to_string(version.dwBuildNumber);
    if (version.szCSDVersion[0] != '\0') text += std::string(" ") + version.szCSDVersion;
  }
  using WineVersion = const char*(__cdecl*)();
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (const auto wine = reinterpret_cast<WineVersion>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))) {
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

std::string StatusLine() {
  Reporter& r = State();
  const std::lock_guard<std::mutex> hold(r.lock);
  std::string text;
  switch (r.mail) {
    case MailState::NotConfigured:
      text = r.savedNote;
      if (r.sendHint) text += " Sending is not set up on this workstation (" + std::string(kMailSettingsFileName) + ").";
      break;
    case MailState::Idle:
      text = r.savedNote;
      break;
    case MailState::Sending:
      text = "Sending the bug report to " + r.settings->recipient + "...";
      break;
    case MailState::Sent:
      text = "The bug report was sent to " + r.settings->recipient + ".";
      break;
    case MailState::Failed:
      // Where the report is comes first: it is what the user needs when sending failed.
      text = r.savedNote + " Sending the bug report failed: " + r.mailError + ".";
      break;
  }
  return text;
}

void MailInBackground() {
  Reporter& r = State();
  MailSettings settings;
  std::string content;
  std::string screenshot;
  {
    const std::lock_guard<std::mutex> hold(r.lock);
    settings = *r.settings;
    screenshot = r.screenshot;
  }
  {
    // What waits on disk goes, the screenshot kept with it included; the report in memory
    // only when nothing could be saved.
    const std::lock_guard<std::mutex> hold(fileLock);
    if (!ReadWholeFile(r.reportPath, content) || content.empty()) content = r.report;
    std::string kept;
    if (ReadWholeFile(r.screenshotPath, kept) && !kept.empty()) screenshot = kept;
  }
  const std::string error = SendCrashMail(settings, content, screenshot);
  if (error.empty()) {
    // Sent reports leave the file; a report saved while the mail was on its way stays.
    // Their ids are kept, so that the same errors are not mailed again in later runs.
    const std::lock_guard<std::mutex> hold(fileLock);
    std::string sentIds;
    if (!ReadWholeFile(r.sentIdsPath, sentIds)) sentIds.clear();
    try {
      ReplaceFileContents(r.sentIdsPath, RememberSentIds(sentIds, ErrorIds(content)));
    } catch (const FileWriteError&) {
      // Without the list a later run may mail the same error once more; nothing is lost.
    }
    std::string current;
    if (ReadWholeFile(r.reportPath, current)) {
      const std::string rest = RemoveSentReports(current, content);
      if (rest.empty()) {
        DeleteFileA(r.reportPath.c_str());
        DeleteFileA(r.screenshotPath.c_str());
      } else {
        try {
          ReplaceFileContents(r.reportPath, rest);
        } catch (const FileWriteError&) {
          // The reports stay in the file and go out again with the next mail.
        }
      }
    }
  }
  {
    const std::lock_guard<std::mutex> hold(r.lock);
    r.mail = error.empty() ? MailState::Sent : MailState::Failed;
    r.mailError = error;
  }
  r.mailDone.notify_all();
  NotifyCrashDialog();
}

void SendNow() {
  Reporter& r = State();
  std::unique_lock<std::mutex> hold(r.lock);
  if (r.mail == MailState::NotConfigured) {
    r.sendHint = true;
    return;
  }
  if (r.mail == MailState::Sending || r.mail == MailState::Sent) return;
  r.mail = MailState::Sending;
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
  if (CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process)) {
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

  std::string savedNote;
  const std::string path = folder + kReportFileName;
  const std::string screenshotPath = folder + kScreenshotFileName;
  // The screen as the error left it, for the mail: taken before the dialog covers it.
  const std::string screenshot = settings ? CaptureScreenPng() : std::string();
  bool keptScreenshot = false;
  const std::string sentIdsPath = folder + kSentIdsFileName;
  bool known = false;
  {
    const std::lock_guard<std::mutex> hold(fileLock);
    std::string saved;
    if (!ReadWholeFile(path, saved)) saved.clear();
    std::string sentIds;
    if (!ReadWholeFile(sentIdsPath, sentIds)) sentIds.clear();
    if (HoldsErrorId(saved, id)) {
      known = true;
      savedNote = "This error was reported before; its report is in " + path + ".";
    } else if (WasSent(sentIds, id)) {
      known = true;
      savedNote = "This error was reported before and its report was sent.";
    } else {
      try {
        ReplaceFileContents(path, AppendReport(saved, text));
        savedNote = "The bug report was saved to " + path + ".";
        if (!screenshot.empty()) {
          try {
            ReplaceFileContents(screenshotPath, screenshot);
            keptScreenshot = true;
          } catch (const FileWriteError&) {
            // The mail of this run still carries it; a later one goes without.
          }
        }
      } catch (const FileWriteError& e) {
        savedNote = std::string("The bug report could not be saved: ") + e.what() + ".";
      }
    }
  }

  {
    const std::lock_guard<std::mutex> hold(r.lock);
    r.reportPath = path;
    r.screenshotPath = screenshotPath;
    r.sentIdsPath = sentIdsPath;
    r.savedNote = savedNote;
    r.report = text;
    r.settings = settings;
    r.sendHint = false;
    r.mail = settings ? MailState::Idle : MailState::NotConfigured;
    r.screenshot = known || keptScreenshot ? std::string() : screenshot;
  }
  // A known error is not mailed again; "send bug report" still sends what waits in the file.
  if (settings && !known) SendNow();

  if (sayInstead) {
    FinishCrashReporter();  // the mail goes (or fails) before the program ends
    sayInstead("Erro inesperado: " + report.exceptionClass + ": " + report.message);
    sayInstead(StatusLine());
    return CrashChoice::Close;
  }
  const CrashDialogHooks hooks{StatusLine, SendNow};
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
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
    default: return "structured exception";
  }
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pointers) {
  if (reporting.exchange(true)) return EXCEPTION_CONTINUE_SEARCH;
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
    std::snprintf(text, sizeof text, "Exception %08lX at address %08llX", static_cast<unsigned long>(record->ExceptionCode),
                  static_cast<unsigned long long>(where));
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
  if (reporting.exchange(true)) return;  // an error while reporting is not reported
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
  reporting = false;
  Conclude(choice);
}

void ReportWithoutDialog(std::function<void(const std::string&)> say) { sayInstead = std::move(say); }

void FinishCrashReporter() noexcept {
  Reporter& r = State();
  std::unique_lock<std::mutex> hold(r.lock);
  r.mailDone.wait_for(hold, std::chrono::seconds(kMailSessionSeconds + 15),
                      [&r] { return r.mail != MailState::Sending; });
  if (r.sender.joinable()) {
    if (r.mail != MailState::Sending) {
      hold.unlock();
      r.sender.join();
    } else {
      r.sender.detach();  // still hanging past the mail's own limit; the process ends without it
    }
  }
}

}  // namespace kestrin::crash
