// F0Principal, the one dialog of Kestrin (window class TF0Principal): the server address,
// the access key and OK. OK with a blank address asks again; otherwise it writes the three
// files and the dialog closes, also when writing failed (the error then goes on to the
// crash reporter).
#pragma once
#include <windows.h>

#include <string>

namespace kestrin {

class MainForm {
 public:
  // Creates the window, centred on the desktop and hidden. On failure returns false and
  // puts in `problem` which call failed and the system's error number, for the log.
  bool Create(HINSTANCE instance, std::string& problem);
  void Show();
  HWND handle() const { return window_; }
  // True once OK has run: the message loop then ends and destroys the window.
  bool closed() const { return closed_; }
  // The form's key preview, run on every queued message before it is dispatched: Enter in
  // any of the form's controls moves the focus to the next control in tab order and then
  // still reaches the control it was typed in. Returns true when it dispatched the message.
  bool PreviewKey(const MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  HWND AddLabeledEdit(const char* label, const wchar_t* cue, int left, int top, int id);
  void OkClick();
  bool Owns(HWND window) const;

  HWND window_ = nullptr;
  HWND host_ = nullptr;  // edtHost
  HWND key_ = nullptr;   // edtChave
  HWND ok_ = nullptr;    // btnOK
  HWND focused_ = nullptr;
  HFONT font_ = nullptr;
  bool closed_ = false;
};

}  // namespace kestrin
