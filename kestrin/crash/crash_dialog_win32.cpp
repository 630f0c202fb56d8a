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

RECT ClientBox(HWND control, HWND dialog) {
  RECT box;
  GetWindowRect(control, &box);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
  return box;
}

int LineHeight(HWND control) {
  const HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return metrics.tmHeight > 0 ? metrics.tmHeight : 13;
}

// Gives the status text the lines it wraps into: the text grows downwards and everything
// below it (the buttons, the report) moves down with it, the dialog growing by as much. On
// a screen too small for all of it the text gets a scroll bar instead.
void FitStatus(HWND dialog) {
  const HWND status = GetDlgItem(dialog, IDC_CRASH_STATUS);
  const RECT box = ClientBox(status, dialog);
  const int lineHeight = LineHeight(status);
  const int lines = static_cast<int>(SendMessageA(status, EM_GETLINECOUNT, 0, 0));
  RECT window;
  GetWindowRect(dialog, &window);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int oldHeight = box.bottom - box.top;
  const int rest = (window.bottom - window.top) - oldHeight;
  const int fitting = ((work.bottom - work.top) - rest) / lineHeight;
  const bool scroll = lines > fitting;
  const int shown = scroll ? (fitting > 1 ? fitting : 1) : (lines > 1 ? lines : 1);
  const int height = shown * lineHeight + 2;
  ShowScrollBar(status, SB_VERT, scroll);
  const int grow = height - oldHeight;
  if (grow == 0) return;
  SetWindowPos(status, nullptr, 0, 0, box.right - box.left, height, SWP_NOMOVE | SWP_NOZORDER);
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const RECT at = ClientBox(child, dialog);
    if (child == status || at.top < box.bottom) continue;
    SetWindowPos(child, nullptr, at.left, at.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  const int width = window.right - window.left;
  const int total = window.bottom - window.top + grow;
  // Kept where it is unless it would leave the screen at the bottom.
  int top = window.top;
  if (top + total > work.bottom) top = work.bottom - total;
  if (top < work.top) top = work.top;
  SetWindowPos(dialog, nullptr, window.left, top, width, total, SWP_NOZORDER);
  InvalidateRect(dialog, nullptr, TRUE);
}

void ShowStatus(HWND dialog, const DialogState& state) {
  const std::string status = state.hooks->status ? state.hooks->status() : std::string();
  SetDlgItemTextA(dialog, IDC_CRASH_STATUS, status.c_str());
  FitStatus(dialog);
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
