// Kestrin's crash reporter: unhandled errors are shown in the crash dialog, saved to
// bugreport.txt beside the program and, when the installation set up crash mail, mailed
// in the background with a screenshot. An error already reported is not reported again.
#pragma once

namespace kestrin::crash {

// Takes over structured exceptions that nothing handles and C++ exceptions that would end
// the program. Call once at start.
void InstallCrashReporter();

// Reports the C++ exception being handled. Call it inside catch (...) wherever an
// exception would otherwise leave a window procedure or the message loop; it returns
// when the user chose to continue and ends the process otherwise.
void ReportCurrentException() noexcept;

// Waits, at most about a minute, for a crash mail still on its way. Call before the
// program ends.
void FinishCrashReporter() noexcept;

}  // namespace kestrin::crash
