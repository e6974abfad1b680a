/*
 * Keeps the application's title and a hidden owner window, pumps messages for the forms, and turns
 * a failure that escapes a handler into either an error box or, once SetUnattended has been
 * called, a line on standard error followed by the end of the process. InitializeApplication
 * registers the common control classes, so it has to run before list views, tabs or progress bars
 * are made.
 */
#include "ui/Application.h"

#include <commctrl.h>

#include <exception>

#include "sys/Errors.h"
#include "sys/TextFile.h"
#include "ui/MessageBox.h"

namespace ui {

namespace {

// Built on first use, so the title can be read or set at any point of start-up.
std::wstring& Title() {
  static std::wstring title;
  return title;
}

HWND g_hApplication = nullptr;
bool g_unattended = false;
UINT g_unattendedExitCode = 0;

std::wstring Widen(const char* s) {
  // With a length of -1 the count includes the terminator: "abc" gives 4, and the trailing null is
  // popped to leave 3 characters.
  int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), n);
  if (!w.empty()) w.pop_back();
  return w;
}

// Call inside a catch block: the message of the failure being handled.
std::wstring ExceptionMessage() {
  try {
    throw;
  } catch (const EError& e) {
    return e.Message;
  } catch (const std::exception& e) {
    return Widen(e.what());
  } catch (...) {
    return L"Unknown error";
  }
}

}  // namespace

void InitializeApplication(const std::wstring& sTitle) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                           ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  Title() = sTitle;
  // A second call only renames the existing window; the class is registered and the window made
  // once.
  if (g_hApplication) {
    SetWindowTextW(g_hApplication, sTitle.c_str());
    return;
  }
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TarvikApplication";
  RegisterClassExW(&wc);
  // Never shown: it has no WS_VISIBLE and no size, and the tool-window style keeps it off the
  // taskbar.
  g_hApplication = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, sTitle.c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                                   nullptr, wc.hInstance, nullptr);
}

const std::wstring& ApplicationTitle() { return Title(); }

HWND ApplicationWindow() { return g_hApplication; }

void ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the main loop
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

int RunMessageLoop() {
  MSG msg;
  // GetMessage gives -1 on failure and 0 on WM_QUIT, and both end the loop. IsDialogMessage on the
  // message's top-level window gives tab and arrow-key movement between the controls of every
  // form.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    HWND hTop = GetAncestor(msg.hwnd, GA_ROOT);
    if (hTop && IsDialogMessageW(hTop, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

void ShowException() {
  const std::wstring message = ExceptionMessage();
  if (g_unattended) {
    if (HANDLE err = StandardError()) {
      // A failure while writing is dropped, so the process still ends with the chosen exit code.
      try {
        WriteAnsiLine(err, message);
      } catch (...) {
      }
    }
    ExitProcess(g_unattendedExitCode);
  }
  ShowMessageBox(message, Title(), MB_OK | MB_ICONERROR);
}

void SetUnattended(UINT exitCode) {
  g_unattended = true;
  g_unattendedExitCode = exitCode;
}

}  // namespace ui
