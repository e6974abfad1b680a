#pragma once
// Thin wrappers over the standard and common controls, attached to a window handle.
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace ui {

std::wstring WindowText(HWND hwnd);

// A font of the given face and character height in pixels. When the system has no font of that face,
// the platform's dialog font (Tahoma, then the system's message font) stands in for it.
HFONT CreateUiFont(const wchar_t* sFace, int height, int weight = FW_NORMAL, bool bUnderline = false);
// Whether the system has a font of this face.
bool FontFaceExists(const wchar_t* sFace);

// The colour a container or form paints its background in.
void SetBackgroundColor(HWND hwnd, COLORREF color);
COLORREF BackgroundColorOf(HWND hwnd);  // a window without its own colour: the button face
// Answers WM_CTLCOLORSTATIC / WM_CTLCOLORBTN for a control on hParent: the control's own text colour,
// the parent's background.
LRESULT ColorControl(HWND hParent, HWND hCtl, HDC dc);
// Answers WM_SETCURSOR for controls that show the hand cursor; false when hCtl is not one.
bool SetHandCursorFor(HWND hCtl);

class TControl {
public:
  HWND Handle = nullptr;
  int Id = 0;

  void Create(const wchar_t* sClass, const std::wstring& sText, DWORD style, DWORD exStyle, HWND hParent, int id,
              int left, int top, int width, int height, HFONT hFont);
  void SetEnabled(bool b) { EnableWindow(Handle, b ? TRUE : FALSE); }
  bool Enabled() const { return IsWindowEnabled(Handle) != FALSE; }
  void SetCaption(const std::wstring& s) { SetWindowTextW(Handle, s.c_str()); }
  std::wstring Caption() const { return WindowText(Handle); }
  void SetFont(HFONT hFont) { SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE); }
  // Text colour of a label or check box, and the hand cursor of a clickable label or picture.
  void SetTextColor(COLORREF color);
  void SetHandCursor();
};

// A label: static text on one line that reports clicks (STN_CLICKED) to its form. Its place is at
// least the size given; a text that needs more room widens it.
class TLabel : public TControl {
public:
  void Create(const std::wstring& sText, HWND hParent, int id, int left, int top, int width, int height, HFONT hFont);
};

// A picture drawn with its alpha channel over the parent's background, at the top-left corner of the
// control, uncut when the control is larger and clipped when it is smaller. A click reports STN_CLICKED.
class TImage : public TControl {
public:
  void Create(HWND hParent, int id, int left, int top, int width, int height, HBITMAP hPicture);
};
// Loads a 32-bit bitmap resource with alpha, ready to draw (premultiplied). The caller owns it.
HBITMAP LoadAlphaBitmap(int resourceId);

// A lowered bevel line.
class TBevel : public TControl {
public:
  void Create(HWND hParent, int id, int left, int top, int width, int height);
};

class TCheckBox : public TControl {
public:
  bool Checked() const { return SendMessageW(Handle, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // Its click handler runs whenever the state changes, also when the program changes it.
  void SetChecked(bool b);
};

class TComboBox : public TControl {
public:
  void Add(const std::wstring& s) { SendMessageW(Handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())); }
  int Count() const { return static_cast<int>(SendMessageW(Handle, CB_GETCOUNT, 0, 0)); }
  std::wstring Item(int i) const;
  int ItemIndex() const { return static_cast<int>(SendMessageW(Handle, CB_GETCURSEL, 0, 0)); }
  // Selecting from code raises no change event.
  void SetItemIndex(int i) { SendMessageW(Handle, CB_SETCURSEL, static_cast<WPARAM>(i), 0); }
  // The selected entry's text; empty when nothing is selected.
  std::wstring Text() const { return ItemIndex() < 0 ? std::wstring() : Item(ItemIndex()); }
};

class TProgressBar : public TControl {
public:
  void SetMarquee(bool b);
  bool Marquee() const { return (GetWindowLongPtrW(Handle, GWL_STYLE) & PBS_MARQUEE) != 0; }
};

class TListView : public TControl {
public:
  void AddColumn(const std::wstring& sCaption, int width);
  void SetColumnCaption(int i, const std::wstring& s);
  std::wstring ColumnCaption(int i) const;
  int Count() const { return static_cast<int>(SendMessageW(Handle, LVM_GETITEMCOUNT, 0, 0)); }
  // Appends a row: caption and sub-items; returns its index.
  int AddItem(const std::wstring& sCaption, const std::wstring& sSub0, const std::wstring& sSub1);
  std::wstring Caption(int i) const { return ItemText(i, 0); }
  void SetCaptionOf(int i, const std::wstring& s) { SetItemText(i, 0, s); }
  std::wstring SubItem(int i, int n) const { return ItemText(i, n + 1); }
  void SetSubItem(int i, int n, const std::wstring& s) { SetItemText(i, n + 1, s); }
  bool Checked(int i) const;
  void SetChecked(int i, bool b);
  void Clear() { SendMessageW(Handle, LVM_DELETEALLITEMS, 0, 0); }
  void BeginUpdate() { SendMessageW(Handle, WM_SETREDRAW, FALSE, 0); }
  void EndUpdate();
  // -1 when no row is selected / holds the focus mark.
  int SelectedIndex() const { return NextWith(LVNI_SELECTED); }
  int FocusedIndex() const { return NextWith(LVNI_FOCUSED); }
  // Selects row i and gives it the focus mark, as a click does; -1 clears both.
  void SelectRow(int i);

private:
  std::wstring ItemText(int i, int column) const;
  void SetItemText(int i, int column, const std::wstring& s);
  int NextWith(UINT flag) const {
    return static_cast<int>(SendMessageW(Handle, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), flag));
  }
};

// Tabbed pages: each page is a container inside the tab control's display area; the page of the
// selected tab is the one shown.
class TPageControl : public TControl {
public:
  void Create(HWND hParent, int id, int left, int top, int width, int height, int tabHeight, HFONT hFont);
  // Adds a tab with its page and returns the page.
  HWND AddSheet(const std::wstring& sCaption);
  void SetTabCaption(int index, const std::wstring& sCaption);
  std::wstring TabCaption(int index) const;
  int ActivePageIndex() const { return static_cast<int>(SendMessageW(Handle, TCM_GETCURSEL, 0, 0)); }
  void SetActivePage(int index);
  // Shows the page of the selected tab of a tab control made here; the form calls it on TCN_SELCHANGE.
  static void ShowSelectedSheet(HWND hTab);
};

// A one-shot or repeating timer of a form; its tick runs the handler bound to its id.
class TTimer {
public:
  HWND Owner = nullptr;
  int Id = 0;
  UINT Interval = 1000;
  void SetEnabled(bool b);
  bool Enabled() const { return enabled_; }

private:
  bool enabled_ = false;
};

// A child window that paints its own background colour and passes its controls' messages to the form:
// panels and tab sheets.
HWND CreateContainer(HWND hParent, int left, int top, int width, int height, COLORREF background);

}  // namespace ui
