// Reads an open crash dialog back from another process, for the dialog tests: the status
// text and where each of its lines lies, the dialog's client area and every button, all in
// screen coordinates, one "key=value" a line.
//   dialog_reader TITLE [TEXT SECONDS]
// With TEXT it first waits, up to SECONDS, until such a dialog's status holds TEXT, and
// ends with 3 (saying what the status held last) if it never does. Waiting here, rather
// than starting the reader again and again, keeps a test's wait to one Wine process: each
// start costs a loaded machine seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "crash/crash_dialog_ids.h"

namespace {

void PrintBox(const char* name, RECT box) {
  std::printf("%s=%ld,%ld,%ld,%ld\n", name, box.left, box.top, box.right, box.bottom);
}

RECT ScreenBox(HWND window) {
  RECT box;
  GetWindowRect(window, &box);
  return box;
}

struct Search {
  const char* title;
  HWND found;
};

// The crash dialog is the window of that title with a status control: a program may have
// other windows of the same title (hidden ones among them).
BOOL CALLBACK FindDialog(HWND window, LPARAM lParam) {
  auto* search = reinterpret_cast<Search*>(lParam);
  char title[256] = "";
  GetWindowTextA(window, title, sizeof title);
  if (std::string(title) == search->title && GetDlgItem(window, IDC_CRASH_STATUS) != nullptr) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindCrashDialog(const char* title) {
  Search search{title, nullptr};
  EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// GetWindowText does not read a control of another process: the message does.
std::string ControlText(HWND control) {
  const auto length = static_cast<std::size_t>(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0));
  std::string text(length + 1, '\0');
  const auto got = static_cast<std::size_t>(
      SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(&text[0])));
  text.resize(got < length ? got : length);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: dialog_reader TITLE [TEXT SECONDS]\n");
    return 2;
  }
  // Unbuffered: should the program end early, what it read so far is in the test's output.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  HWND dialog = FindCrashDialog(argv[1]);
  if (argc == 4) {
    const DWORD limit = static_cast<DWORD>(std::atol(argv[3])) * 1000;
    const DWORD start = GetTickCount();
    std::string last = "(no dialog)";
    for (;;) {
      if (dialog != nullptr && IsWindow(dialog)) {
        last = ControlText(GetDlgItem(dialog, IDC_CRASH_STATUS));
        if (last.find(argv[2]) != std::string::npos) break;
      }
      if (GetTickCount() - start > limit) {
        std::printf("waited=%s\n", last.c_str());
        return 3;
      }
      Sleep(100);
      dialog = FindCrashDialog(argv[1]);
    }
  }
  if (dialog == nullptr) {
    std::fprintf(stderr, "no window titled %s\n", argv[1]);
    return 1;
  }
  RECT client;
  GetClientRect(dialog, &client);
  MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
  PrintBox("client", client);
  PrintBox("window", ScreenBox(dialog));

  const HWND status = GetDlgItem(dialog, IDC_CRASH_STATUS);
  std::printf("text=%s\n", ControlText(status).c_str());
  PrintBox("status", ScreenBox(status));
  std::printf("first_visible_line=%ld\n", static_cast<long>(SendMessageA(status, EM_GETFIRSTVISIBLELINE, 0, 0)));
  // Each line's top, from the position of its first character, in screen coordinates.
  const long lines = static_cast<long>(SendMessageA(status, EM_GETLINECOUNT, 0, 0));
  for (long i = 0; i < lines; ++i) {
    const LRESULT index = SendMessageA(status, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
    const LRESULT at = SendMessageA(status, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
    POINT top = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    ClientToScreen(status, &top);
    std::printf("line=%ld,%ld\n", top.x, top.y);
  }
  // The control's font belongs to the dialog's process; the line height is read from where
  // the control put its lines, or from the font only when it has just one.
  long lineHeight = 0;
  if (lines > 1) {
    const LRESULT first = SendMessageA(status, EM_POSFROMCHAR, 0, 0);
    const LRESULT second =
        SendMessageA(status, EM_POSFROMCHAR, static_cast<WPARAM>(SendMessageA(status, EM_LINEINDEX, 1, 0)), 0);
    lineHeight = static_cast<short>(HIWORD(second)) - static_cast<short>(HIWORD(first));
  } else {
    const HDC dc = GetDC(status);
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(status, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(status, dc);
    lineHeight = metrics.tmHeight;
  }
  std::printf("line_height=%ld\n", lineHeight);

  for (const int id : {IDC_CRASH_SEND, IDC_CRASH_SHOW, IDC_CRASH_CONTINUE, IDC_CRASH_RESTART, IDC_CRASH_CLOSE}) {
    const HWND button = GetDlgItem(dialog, id);
    if (button == nullptr || !IsWindowVisible(button)) continue;
    char name[64] = "";
    GetWindowTextA(button, name, sizeof name);
    std::printf("button=%s|", name);
    const RECT box = ScreenBox(button);
    std::printf("%ld,%ld,%ld,%ld\n", box.left, box.top, box.right, box.bottom);
  }
  return 0;
}
