// Kestrin's crash reporter: unhandled errors are shown in the crash dialog, saved to
// bugreport.txt beside the program and, when the installation set up crash mail, mailed
// in the background with a screenshot. An error already reported is not reported again.
#pragma once
#include <functional>
#include <string>

namespace kestrin::crash {

// Takes over structured exceptions that nothing handles and C++ exceptions that would end
// the program. Call once at start.
void InstallCrashReporter();

// Reports the C++ exception being handled. Call it inside catch (...) wherever an
// exception would otherwise leave a window procedure or the message loop; it returns
// when the user chose to continue and ends the process otherwise.
void ReportCurrentException() noexcept;

// From now on no dialog is shown: a report is saved and mailed as configured, `say` is
// told the error and what became of its report, and the program ends with status 1. For
// Kestrin run unattended, where nobody may be there to answer a dialog.
void ReportWithoutDialog(std::function<void(const std::string&)> say);

// Waits, at most about a minute, for a crash mail still on its way. Call before the
// program ends.
void FinishCrashReporter() noexcept;

}  // namespace kestrin::crash
