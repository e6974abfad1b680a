/*
 * Wraps a Win32 top-level window in a TForm object. CreateForm passes this as the creation
 * parameter, and StaticWndProc stores it in GWLP_USERDATA at WM_NCCREATE, then routes every later
 * message to WndProc. WndProc lets a derived HandleMessage answer first, then runs handlers bound
 * by id, opens attached popups, or falls back to DefWindowProcW. Exceptions from handlers stop in
 * StaticWndProc. ForwardToForm lets child containers pass control messages up to the root form.
 */
#include "ui/Form.h"

#include <commctrl.h>

#include "ui/Application.h"

namespace ui {

TForm::~TForm() {
  if (Handle) {
    // With the pointer cleared, WM_DESTROY and later messages go to DefWindowProcW, so no virtual
    // call reaches the object being torn down and no quit message is posted.
    SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
    DestroyWindow(Handle);
  }
}

void TForm::CreateForm(const wchar_t* sClassName, DWORD style, DWORD exStyle, int clientWidth, int clientHeight,
                       HICON hIcon, HWND hOwner) {
  HINSTANCE hInstance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{sizeof(wc)};
  // A class name is registered once; later forms of that class keep the first form's icon.
  if (!GetClassInfoExW(hInstance, sClassName, &wc)) {
    wc = WNDCLASSEXW{sizeof(wc)};
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = sClassName;
    wc.hIcon = hIcon;
    wc.hIconSm = hIcon;
    RegisterClassExW(&wc);
  }
  RECT r{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  // lpCreateParams carries this to StaticWndProc, so Handle is already set when this call returns.
  CreateWindowExW(exStyle, sClassName, L"", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top,
                  hOwner ? hOwner : ApplicationWindow(), nullptr, hInstance, this);
}

void TForm::SetClientSize(int clientWidth, int clientHeight) {
  RECT window, client;
  GetWindowRect(Handle, &window);
  GetClientRect(Handle, &client);
  // Frame size plus wanted client size: window 416x339 with client 400x300, asking 500x400, gives
  // 516x439.
  int width = (window.right - window.left) - client.right + clientWidth;
  int height = (window.bottom - window.top) - client.bottom + clientHeight;
  SetWindowPos(Handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that wraps onto a second line takes more room once the width is known: measure again.
  GetClientRect(Handle, &client);
  // Example: client came out 380 high for a wanted 400, so the height grows by 20.
  if (client.bottom != clientHeight)
    SetWindowPos(Handle, nullptr, 0, 0, width, height + clientHeight - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetCaption(const std::wstring& sCaption) { SetWindowTextW(Handle, sCaption.c_str()); }

std::wstring TForm::Caption() const {
  // One extra character for the terminator GetWindowTextW writes; the resize keeps only the copied
  // count.
  std::wstring s(static_cast<size_t>(GetWindowTextLengthW(Handle)) + 1, L'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(Handle, s.data(), static_cast<int>(s.size()))));
  return s;
}

void TForm::SetFont(const wchar_t* sFace, int height) { font_.Reset(CreateUiFont(sFace, height)); }

void TForm::AttachPopupMenu(HWND hControl, HMENU hMenu, THandler onPopup) {
  popups_[hControl] = TPopup{hMenu, std::move(onPopup)};
}

void TForm::OpenPopup(HWND hControl, LPARAM lParam) {
  // at throws for a control with no popup; WndProc checks count before calling.
  const TPopup& popup = popups_.at(hControl);
  // The short casts keep negative coordinates of monitors left of or above the primary one.
  POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (lParam == -1) {  // from the keyboard: open at the control's corner
    RECT r;
    GetWindowRect(hControl, &r);
    pt = {r.left + 8, r.top + 8};
  }
  if (popup.OnPopup) popup.OnPopup();
  TrackPopupMenu(popup.Menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, Handle, nullptr);
}

void TForm::Show() {
  if (!shown_) {
    shown_ = true;
    if (OnShow) Guarded(OnShow);
  }
  ShowWindow(Handle, SW_SHOW);
  UpdateWindow(Handle);
}

int TForm::ShowModal(HWND hOwner) {
  // An owner that was already disabled is left alone and stays disabled afterwards.
  HWND hDisabled = (hOwner && IsWindowEnabled(hOwner)) ? hOwner : nullptr;
  if (hDisabled) EnableWindow(hDisabled, FALSE);
  modal_ = true;
  Show();
  SetActiveWindow(Handle);
  MSG msg;
  // Ends when WM_CLOSE clears modal_ or the form is hidden or destroyed.
  while (modal_ && IsWindowVisible(Handle)) {
    int rc = GetMessageW(&msg, nullptr, 0, 0);
    if (rc <= 0) {
      // WM_QUIT is posted again so the outer message loop also ends; an error (-1) just leaves.
      if (rc == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // IsDialogMessageW gives Tab and arrow-key movement between the form's controls.
    if (IsDialogMessageW(Handle, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  modal_ = false;
  // The owner is enabled before the form hides, so activation can return to it.
  if (hDisabled) EnableWindow(hDisabled, TRUE);
  ShowWindow(Handle, SW_HIDE);
  if (hOwner) SetActiveWindow(hOwner);
  return IDCANCEL;
}

namespace {
void MoveCentredIn(HWND hwnd, const RECT& area) {
  RECT r;
  GetWindowRect(hwnd, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // A window larger than the area gets a negative offset and overhangs both sides equally; area
  // 0..1920 with width 800 puts it at 560.
  SetWindowPos(hwnd, nullptr, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2,
               0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

void TForm::CenterOnScreen() {
  // The whole primary screen, taskbar included.
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  MoveCentredIn(Handle, work);
}

void TForm::CenterOver(HWND hOther) {
  RECT r;
  GetWindowRect(hOther, &r);
  MoveCentredIn(Handle, r);
}

void TForm::Fire(int id) {
  auto it = commands_.find(id);
  if (it != commands_.end() && it->second) it->second();
}

bool TForm::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT CALLBACK TForm::StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages before WM_NCCREATE find no pointer and go to DefWindowProcW.
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->Handle = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!form) return DefWindowProcW(hwnd, msg, wParam, lParam);
  try {
    return form->WndProc(msg, wParam, lParam);
  } catch (...) {
    ShowException();
    // Every message whose handler throws is answered with 0.
    return 0;
  }
}

LRESULT TForm::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // A derived class sees each message before the built-in cases and can override them.
  if (HandleMessage(msg, wParam, lParam, result)) return result;
  switch (msg) {
    case WM_COMMAND: {
      auto it = commands_.find(LOWORD(wParam));
      if (it != commands_.end() && it->second) {
        WORD code = HIWORD(wParam);
        // Menu items and accelerators (code 0/1 with no control), button clicks, list selection changes.
        if (lParam == 0 || code == BN_CLICKED || code == CBN_SELCHANGE || code == STN_CLICKED) it->second();
        // Other notifications from a bound control, such as edit changes, are swallowed here.
        return 0;
      }
      break;
    }
    case WM_TIMER:
      // Timer ids share commands_ with control ids, so a timer whose id is bound runs that handler
      // on each tick.
      Fire(static_cast<int>(wParam));
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->code == TCN_SELCHANGE) {
        // Any tab control switches its sheet here, bound or not.
        TPageControl::ShowSelectedSheet(hdr->hwndFrom);
        return 0;
      }
      if (hdr->code == LVN_ENDLABELEDITW)  // an edited caption is kept; a cancelled edit gives no text
        return reinterpret_cast<NMLVDISPINFOW*>(lParam)->item.pszText != nullptr;
      break;
    }
    case WM_CONTEXTMENU:
      // wParam is the window that was right-clicked.
      if (popups_.count(reinterpret_cast<HWND>(wParam))) {
        OpenPopup(reinterpret_cast<HWND>(wParam), lParam);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ColorControl(Handle, reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR:
      if (SetHandCursorFor(reinterpret_cast<HWND>(wParam))) return TRUE;
      break;
    case WM_CLOSE:
      if (closeHides_) {
        // Clearing modal_ ends ShowModal's loop.
        modal_ = false;
        ShowWindow(Handle, SW_HIDE);
        return 0;
      }
      DestroyWindow(Handle);
      return 0;
    case WM_DESTROY:
      // Destroying a non-hiding form ends the program's message loop.
      if (!closeHides_) PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(Handle, msg, wParam, lParam);
}

LRESULT ForwardToForm(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CONTEXTMENU:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
      handled = true;
      // SendMessageW returns the root form's answer to the control; WM_DRAWITEM reaches only the
      // form's HandleMessage or DefWindowProcW.
      return SendMessageW(GetAncestor(hwnd, GA_ROOT), msg, wParam, lParam);
  }
  return 0;
}

}  // namespace ui
