#pragma once
// A top-level window whose procedure dispatches to handlers bound by control id.
// A failure that escapes a handler is shown in the default error box; the program goes on.
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "sys/Handles.h"
#include "ui/Controls.h"

namespace ui {

using THandler = std::function<void()>;

class TForm {
public:
  TForm() = default;
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle = nullptr;

  // Creates the (hidden) window with the given client size, owned by hOwner (by default the application
  // window).
  void CreateForm(const wchar_t* sClassName, DWORD style, DWORD exStyle, int clientWidth, int clientHeight, HICON hIcon,
                  HWND hOwner = nullptr);
  // Sizes the window so that its client area (below the menu bar, if any) has the given size.
  void SetClientSize(int clientWidth, int clientHeight);
  void SetCaption(const std::wstring& sCaption);
  std::wstring Caption() const;

  // The first showing runs OnShow inside the guard, then shows the window.
  void Show();
  // Shows the form modally: its owner takes no input until the form is closed (hidden).
  int ShowModal(HWND hOwner);
  void CenterOnScreen();
  void CenterOver(HWND hOther);

  THandler OnShow;
  // Handlers for WM_COMMAND by control or menu id (button clicks, check-box changes, menu items, ...).
  void Bind(int id, THandler handler) { commands_[id] = std::move(handler); }
  // Runs the handler bound to id, as a click would.
  void Fire(int id);

  // A popup menu that opens on a right-click in hControl (or its context-menu key); onPopup runs just
  // before it opens, so that it can enable and disable items.
  void AttachPopupMenu(HWND hControl, HMENU hMenu, THandler onPopup);

  HFONT Font() const { return static_cast<HFONT>(font_.Get()); }
  void SetFont(const wchar_t* sFace, int height);

protected:
  // Messages that the form does not handle itself; the default answers go to DefWindowProc.
  virtual bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  bool modal_ = false;
  bool closeHides_ = false;  // closing hides the form instead of destroying it

private:
  static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

  struct TPopup {
    HMENU Menu;
    THandler OnPopup;
  };
  void OpenPopup(HWND hControl, LPARAM lParam);

  std::map<int, THandler> commands_;
  std::map<HWND, TPopup> popups_;
  TGdiObject font_;
  bool shown_ = false;
};

// Forwards WM_COMMAND, WM_NOTIFY, WM_CONTEXTMENU and colour messages of a container (panel,
// tab sheet) to its top-level window, so that one form handles every control it holds.
LRESULT ForwardToForm(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

}  // namespace ui
