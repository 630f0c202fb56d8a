#include "app/main_form.h"

#include <commctrl.h>

#include <vector>

#include "core/settings.h"
#include "core/settings_store.h"
#include "crash/crash_reporter.h"
#include "crash/program_win32.h"

namespace kestrin {
namespace {

constexpr char kClassName[] = "TF0Principal";
constexpr char kCaption[] = "Configurar Conex\xE3o";
constexpr int kClientWidth = 230;
constexpr int kClientHeight = 138;
constexpr int kLabelSpacing = 3;                                        // between a labeled edit's label and the edit
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;  // single border, no border icons
constexpr DWORD kExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

enum ControlId { kHostId = 101, kKeyId = 102, kOkId = 103 };

std::string TextOf(HWND control) {
  std::vector<char> text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1);
  const int n = GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
  return std::string(text.data(), static_cast<std::size_t>(n > 0 ? n : 0));
}

// An edit entered from the keyboard or by the program has its text selected, so that
// typing replaces it; a click places the caret where it was clicked.
LRESULT CALLBACK AutoSelectEdit(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
  if (message == WM_SETFOCUS && GetKeyState(VK_LBUTTON) >= 0) SendMessageA(edit, EM_SETSEL, 0, -1);
  return result;
}

}  // namespace

bool MainForm::Create(HINSTANCE instance, std::string& problem) {
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExA(&windowClass)) {
    problem = "RegisterClassEx falhou (erro " + std::to_string(GetLastError()) + ")";
    return false;
  }

  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN) + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2;
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN) + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2;
  window_ = CreateWindowExA(kExStyle, kClassName, kCaption, kStyle, left, top, width, height, nullptr, nullptr,
                            instance, this);
  if (window_ == nullptr) {
    problem = "CreateWindowEx falhou (erro " + std::to_string(GetLastError()) + ")";
    return false;
  }
  return true;
}

void MainForm::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetFocus(host_);
}

void MainForm::CreateControls() {
  // Tahoma at 8 points: a height of -11 pixels at 96 pixels per inch.
  font_ = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  SendMessageA(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // Creation order is tab order: edtHost, edtChave, btnOK.
  host_ = AddLabeledEdit("Servidor:", L"IP ou Nome do Servidor", 11, 23, kHostId);
  key_ = AddLabeledEdit("Chave de Acesso:", L"Chave ou C\u00f3digo do IBGE", 11, 63, kKeyId);
  // Not the default button: Enter on it moves on rather than pressing it.
  ok_ = CreateWindowExA(0, WC_BUTTONA, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 72, 104, 75, 25,
                        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOkId)), nullptr, nullptr);
  SendMessageA(ok_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
}

HWND MainForm::AddLabeledEdit(const char* label, const wchar_t* cue, int left, int top, int id) {
  // The label sits above its edit, as wide as its text.
  const HDC dc = GetDC(window_);
  const HGDIOBJ previous = SelectObject(dc, font_);
  SIZE text = {};
  GetTextExtentPoint32A(dc, label, lstrlenA(label), &text);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(window_, dc);
  const int labelHeight = metrics.tmHeight;
  const HWND caption =
      CreateWindowExA(0, WC_STATICA, label, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, left,
                      top - labelHeight - kLabelSpacing, text.cx, labelHeight, window_, nullptr, nullptr, nullptr);
  SendMessageA(caption, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  const HWND edit =
      CreateWindowExA(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, left, top,
                      206, 21, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // The cue text is shown while the edit is empty and has no focus.
  SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(cue));
  SetWindowSubclass(edit, AutoSelectEdit, 1, 0);
  return edit;
}

bool MainForm::Owns(HWND window) const { return window == window_ || IsChild(window_, window); }

bool MainForm::PreviewKey(const MSG& message) {
  if (window_ == nullptr || !Owns(message.hwnd)) return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
    // Past the dialog manager, which would turn Enter into a default-button press, so that
    // it becomes the character the preview below sees.
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
  }
  if (message.message == WM_CHAR && message.wParam == '\r') {
    const HWND next = GetNextDlgTabItem(window_, GetFocus(), FALSE);
    if (next != nullptr) SetFocus(next);
    DispatchMessageA(&message);
    return true;
  }
  return false;
}

void MainForm::OkClick() {
  const std::string host = TextOf(host_);
  if (IsBlankAddress(host)) {
    MessageBoxA(window_, kBlankAddressMessage, "", MB_OK | MB_ICONINFORMATION);
    SetFocus(host_);
    return;
  }
  const std::string key = TextOf(key_);
  // The dialog closes whatever happens while the files are written; an error goes on to
  // the crash reporter once the dialog is out of the way.
  closed_ = true;
  ShowWindow(window_, SW_HIDE);
  SaveSettings(ProgramFolder(), host, key);
}

LRESULT CALLBACK MainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    form = static_cast<MainForm*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  if (form == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // No exception may unwind through the system's frames that called us.
  try {
    return form->Handle(message, wParam, lParam);
  } catch (...) {
    crash::ReportCurrentException();
    return 0;
  }
}

LRESULT MainForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kOkId && HIWORD(wParam) == BN_CLICKED) {
        OkClick();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The focus comes back to the control that had it when the form was left.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus)) focused_ = focus;
      } else if (!closed_) {
        SetFocus(focused_ != nullptr ? focused_ : host_);
      }
      return 0;
    case WM_CLOSE:
      // The dialog has no way out but OK (no border icons); Alt+F4 and the task bar's
      // close do nothing.
      return 0;
    case WM_DESTROY:
      if (font_ != nullptr) DeleteObject(font_);
      font_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace kestrin
