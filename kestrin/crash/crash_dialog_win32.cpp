#include "crash/crash_dialog_win32.h"

#include <windows.h>

#include <atomic>
#include <thread>

#include "crash/crash_dialog_ids.h"

namespace kestrin::crash {
namespace {

constexpr UINT kStatusChanged = WM_APP + 41;

std::atomic<HWND> openDialog{nullptr};

struct DialogState {
  std::string title;
  std::string report;
  const CrashDialogHooks* hooks;
  bool expanded;
};

void ShowStatus(HWND dialog, const DialogState& state) {
  const std::string status = state.hooks->status ? state.hooks->status() : std::string();
  SetDlgItemTextA(dialog, IDC_CRASH_STATUS, status.c_str());
}

void Expand(HWND dialog, DialogState& state) {
  if (state.expanded) return;
  state.expanded = true;
  const HWND edit = GetDlgItem(dialog, IDC_CRASH_REPORT);
  RECT editBox;
  GetWindowRect(edit, &editBox);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&editBox), 2);
  RECT window;
  GetWindowRect(dialog, &window);
  RECT client;
  GetClientRect(dialog, &client);
  const int grow = editBox.bottom + (editBox.left - client.left) - client.bottom;
  const int width = window.right - window.left;
  const int height = window.bottom - window.top + grow;
  // Centred again, so that the taller dialog stays on the screen.
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;
  SetWindowPos(dialog, nullptr, left, top > work.top ? top : work.top, width, height, SWP_NOZORDER);
  SetWindowTextA(edit, state.report.c_str());
  ShowWindow(edit, SW_SHOW);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<DialogState*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SetWindowTextA(dialog, state->title.c_str());
      SendDlgItemMessageA(dialog, IDC_CRASH_ICON, STM_SETICON,
                          reinterpret_cast<WPARAM>(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_ERROR))), 0);
      ShowStatus(dialog, *state);
      openDialog = dialog;
      SetForegroundWindow(dialog);
      SetFocus(GetDlgItem(dialog, IDC_CRASH_CONTINUE));
      return FALSE;  // the focus is set: on the default button
    }
    case kStatusChanged:
      ShowStatus(dialog, *state);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CRASH_SEND:
          if (state->hooks->send) state->hooks->send();
          ShowStatus(dialog, *state);
          return TRUE;
        case IDC_CRASH_SHOW:
          Expand(dialog, *state);
          return TRUE;
        case IDOK:
        case IDCANCEL:
        case IDC_CRASH_CONTINUE:
          EndDialog(dialog, static_cast<INT_PTR>(CrashChoice::Continue));
          return TRUE;
        case IDC_CRASH_RESTART:
          EndDialog(dialog, static_cast<INT_PTR>(CrashChoice::Restart));
          return TRUE;
        case IDC_CRASH_CLOSE:
          EndDialog(dialog, static_cast<INT_PTR>(CrashChoice::Close));
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      openDialog = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

CrashChoice ShowCrashDialog(const std::string& title, const std::string& report, const CrashDialogHooks& hooks) {
  DialogState state{title, report, &hooks, false};
  // The dialog runs on a thread of its own while the failed thread waits, so that none of
  // the failed thread's messages (a timer, a posted quit) run before the user has chosen.
  INT_PTR choice = -1;
  std::thread dialog([&] {
    choice = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CRASH), nullptr, DialogProc,
                             reinterpret_cast<LPARAM>(&state));
  });
  dialog.join();
  // Without its dialog resource the program cannot ask; ending it is the safe answer.
  if (choice <= 0) return choice == 0 ? CrashChoice::Continue : CrashChoice::Close;
  return static_cast<CrashChoice>(choice);
}

void NotifyCrashDialog() {
  const HWND dialog = openDialog;
  if (dialog != nullptr) PostMessageA(dialog, kStatusChanged, 0, 0);
}

}  // namespace kestrin::crash
