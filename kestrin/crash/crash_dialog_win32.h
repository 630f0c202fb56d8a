// The crash dialog: the program's name as its title, the fixed message, a status line for
// the report and mail, and the five buttons.
#pragma once
#include <functional>
#include <string>

namespace kestrin::crash {

enum class CrashChoice { Continue = 1, Restart, Close };

struct CrashDialogHooks {
  std::function<std::string()> status;  // the status line, read again on every notification
  std::function<void()> send;           // "send bug report" was pressed
};

// Shows the dialog until one of "continue application", "restart application" or "close
// application" is chosen (closing the window counts as continue). "show bug report"
// opens the report text below the buttons.
CrashChoice ShowCrashDialog(const std::string& title, const std::string& report, const CrashDialogHooks& hooks);

// Makes an open crash dialog read its status line again. Any thread may call it.
void NotifyCrashDialog();

}  // namespace kestrin::crash
