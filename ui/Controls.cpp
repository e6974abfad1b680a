#include "ui/Controls.h"

#include "ui/Form.h"

namespace ui {

namespace {
constexpr const wchar_t* TextColorProp = L"TarvikTextColor";
constexpr const wchar_t* HasTextColorProp = L"TarvikHasTextColor";
constexpr const wchar_t* HandCursorProp = L"TarvikHandCursor";
constexpr const wchar_t* BackgroundProp = L"TarvikBackground";
}  // namespace

std::wstring WindowText(HWND hwnd) {
  std::wstring s(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(hwnd, s.data(), static_cast<int>(s.size()))));
  return s;
}

void TControl::Create(const wchar_t* sClass, const std::wstring& sText, DWORD style, DWORD exStyle, HWND hParent,
                      int id, int left, int top, int width, int height, HFONT hFont) {
  Id = id;
  Handle = CreateWindowExW(exStyle, sClass, sText.c_str(), style | WS_CHILD | WS_VISIBLE, left, top, width, height,
                           hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
  if (hFont) SetFont(hFont);
}

void TControl::SetTextColor(COLORREF color) {
  SetPropW(Handle, TextColorProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(color)));
  SetPropW(Handle, HasTextColorProp, reinterpret_cast<HANDLE>(1));
}

void TControl::SetHandCursor() { SetPropW(Handle, HandCursorProp, reinterpret_cast<HANDLE>(1)); }

void TCheckBox::SetChecked(bool b) {
  if (Checked() == b) return;
  SendMessageW(Handle, BM_SETCHECK, b ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(GetAncestor(Handle, GA_ROOT), WM_COMMAND, MAKEWPARAM(Id, BN_CLICKED), reinterpret_cast<LPARAM>(Handle));
}

std::wstring TComboBox::Item(int i) const {
  LRESULT len = SendMessageW(Handle, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
  if (len == CB_ERR) return {};
  std::wstring s(static_cast<size_t>(len) + 1, L'\0');
  len = SendMessageW(Handle, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(len == CB_ERR ? 0 : static_cast<size_t>(len));
  return s;
}

void TProgressBar::SetMarquee(bool b) {
  LONG_PTR style = GetWindowLongPtrW(Handle, GWL_STYLE);
  SetWindowLongPtrW(Handle, GWL_STYLE, b ? (style | PBS_MARQUEE) : (style & ~static_cast<LONG_PTR>(PBS_MARQUEE)));
  SendMessageW(Handle, PBM_SETMARQUEE, b ? TRUE : FALSE, 0);
  if (!b) SendMessageW(Handle, PBM_SETPOS, 0, 0);
  InvalidateRect(Handle, nullptr, TRUE);
}

void TListView::AddColumn(const std::wstring& sCaption, int width) {
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = width;
  col.pszText = const_cast<wchar_t*>(sCaption.c_str());
  int n = Header_GetItemCount(ListView_GetHeader(Handle));
  SendMessageW(Handle, LVM_INSERTCOLUMNW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&col));
}

void TListView::SetColumnCaption(int i, const std::wstring& s) {
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = const_cast<wchar_t*>(s.c_str());
  SendMessageW(Handle, LVM_SETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
}

int TListView::AddItem(const std::wstring& sCaption, const std::wstring& sSub0, const std::wstring& sSub1) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = Count();
  item.pszText = const_cast<wchar_t*>(sCaption.c_str());
  int i = static_cast<int>(SendMessageW(Handle, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (i < 0) return i;
  SetItemText(i, 1, sSub0);
  SetItemText(i, 2, sSub1);
  SetChecked(i, false);
  return i;
}

bool TListView::Checked(int i) const {
  UINT state = static_cast<UINT>(SendMessageW(Handle, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK));
  return (state >> 12) == 2;
}

void TListView::SetChecked(int i, bool b) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(b ? 2 : 1);
  SendMessageW(Handle, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}

void TListView::EndUpdate() {
  SendMessageW(Handle, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Handle, nullptr, TRUE);
}

std::wstring TListView::ItemText(int i, int column) const {
  for (size_t size = 512;; size *= 4) {
    std::wstring s(size, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = s.data();
    item.cchTextMax = static_cast<int>(size);
    LRESULT n = SendMessageW(Handle, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    if (static_cast<size_t>(n) + 1 < size || size >= (1u << 20)) {
      s.resize(static_cast<size_t>(n));
      return s;
    }
  }
}

void TListView::SetItemText(int i, int column, const std::wstring& s) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = const_cast<wchar_t*>(s.c_str());
  SendMessageW(Handle, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}

void TTimer::SetEnabled(bool b) {
  enabled_ = b;
  if (b)
    SetTimer(Owner, static_cast<UINT_PTR>(Id), Interval, nullptr);
  else
    KillTimer(Owner, static_cast<UINT_PTR>(Id));
}

namespace {

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(reinterpret_cast<INT_PTR>(GetPropW(hwnd, BackgroundProp))));
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels take their own text colour and the container's background.
      HWND hCtl = reinterpret_cast<HWND>(lParam);
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (GetPropW(hCtl, HasTextColorProp))
        ::SetTextColor(dc, static_cast<COLORREF>(reinterpret_cast<INT_PTR>(GetPropW(hCtl, TextColorProp))));
      COLORREF bg = static_cast<COLORREF>(reinterpret_cast<INT_PTR>(GetPropW(hwnd, BackgroundProp)));
      SetBkColor(dc, bg);
      SetDCBrushColor(dc, bg);
      return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
    }
    case WM_SETCURSOR:
      if (GetPropW(reinterpret_cast<HWND>(wParam), HandCursorProp)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_NCDESTROY:
      RemovePropW(hwnd, BackgroundProp);
      break;
  }
  bool handled = false;
  LRESULT r = ForwardToForm(hwnd, msg, wParam, lParam, handled);
  return handled ? r : DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND CreateContainer(HWND hParent, int left, int top, int width, int height, COLORREF background) {
  HINSTANCE hInstance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{sizeof(wc)};
  if (!GetClassInfoExW(hInstance, L"TarvikContainer", &wc)) {
    wc = WNDCLASSEXW{sizeof(wc)};
    wc.lpfnWndProc = ContainerProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"TarvikContainer";
    RegisterClassExW(&wc);
  }
  HWND h = CreateWindowExW(WS_EX_CONTROLPARENT, L"TarvikContainer", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, left,
                           top, width, height, hParent, nullptr, hInstance, nullptr);
  SetPropW(h, BackgroundProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(background)));
  return h;
}

}  // namespace ui
