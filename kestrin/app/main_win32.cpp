// Kestrin's start: where libraries come from, the crash reporter, then either the command
// line's work (unattended writing, usage) or the common controls, the dialog and its
// message loop.
#include <windows.h>

#include <commctrl.h>

#include "app/command_line_win32.h"
#include "app/main_form.h"
#include "app/system_libraries_win32.h"
#include "crash/crash_reporter.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  kestrin::LoadLibrariesFromSystemFolderOnly();
  kestrin::crash::InstallCrashReporter();
  const kestrin::Invocation invocation = kestrin::ReadCommandLine(kestrin::CommandLineArguments());
  if (invocation.mode != kestrin::Invocation::Mode::Dialog) return kestrin::RunFromCommandLine(invocation);

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  kestrin::MainForm form;
  std::string problem;
  if (!form.Create(instance, problem)) {
    // Nothing was shown, so nothing else would tell why the program ended.
    kestrin::Tell(
        "A janela n\xE3o p\xF4"
        "de ser criada: " +
        problem + ".");
    return kestrin::kExitUnexpectedError;
  }
  form.Show();
  MSG message;
  while (!form.closed()) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    try {
      if (form.PreviewKey(message)) continue;
      if (IsDialogMessageA(form.handle(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } catch (...) {
      kestrin::crash::ReportCurrentException();
    }
  }
  DestroyWindow(form.handle());
  kestrin::crash::FinishCrashReporter();
  return 0;
}
