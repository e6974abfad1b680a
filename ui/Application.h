#pragma once
// The application object: title, the hidden top-level window that owns the forms, the message
// pump and the default error box for failures that a handler does not catch.
#include <windows.h>

#include <string>

namespace ui {

void InitializeApplication(const std::wstring& sTitle);
const std::wstring& ApplicationTitle();
// The framework's top-level window that owns the main window (not the main window itself).
HWND ApplicationWindow();

// Dispatches every message that is waiting, then returns.
void ProcessMessages();
// Runs until the main window is closed; returns the exit code.
int RunMessageLoop();

// Call inside a catch block: shows the failure in the default error box and carries on; in an
// unattended run (below) writes it to standard error and ends the process instead.
void ShowException();
// For a run that nobody watches, from this call on: no failure waits for a person at a box. A failure
// that escapes a handler is written to standard error (when the process has one) and ends the process
// with exitCode.
void SetUnattended(UINT exitCode);

// Runs f; a failure that escapes it is shown in the default error box.
template <class F>
void Guarded(F&& f) {
  try {
    f();
  } catch (...) {
    ShowException();
  }
}

}  // namespace ui
