/*
 * Wraps Win32 controls in small classes that hold a handle and an id, and adds three window
 * classes of its own: pictures, bevels and containers. Per-window settings (text colour, hand
 * cursor, background, picture, sheet mark) live in window properties, which the container's window
 * procedure reads when it answers colour and cursor requests for its children. Messages a
 * container does not handle itself go on to its form through ForwardToForm, so control
 * notifications reach the form's handlers. Labels measure their drawn text and widen themselves,
 * and the page control keeps one container per tab and shows the one of the selected tab.
 */
#include "ui/Controls.h"

#include <algorithm>
#include <vector>

#include "sys/Handles.h"
#include "ui/Form.h"

namespace ui {

namespace {
constexpr const wchar_t* TextColorProp = L"TarvikTextColor";  // colour + HasColor, so that black is not "none"
constexpr const wchar_t* HandCursorProp = L"TarvikHandCursor";
constexpr const wchar_t* BackgroundProp = L"TarvikBackground";
constexpr const wchar_t* PictureProp = L"TarvikPicture";
constexpr const wchar_t* SheetProp = L"TarvikSheet";
constexpr INT_PTR HasColor = 0x01000000;

// Packs a colour into a property value: RGB(0, 0, 128), that is 0x800000, becomes 0x01800000, and
// ColorFromHandle masks it back to 0x800000. A null property means no colour was set.
HANDLE ColorHandle(COLORREF color) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(color) | HasColor); }
bool ColorFromHandle(HANDLE h, COLORREF& color) {
  if (!h) return false;
  color = static_cast<COLORREF>(reinterpret_cast<INT_PTR>(h) & 0xFFFFFF);
  return true;
}

// Marks the face as found and returns 0 to stop the enumeration at the first match.
int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM lParam) {
  *reinterpret_cast<bool*>(lParam) = true;
  return 0;
}

void RegisterClassOnce(const wchar_t* sName, WNDPROC proc) {
  HINSTANCE hInstance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{sizeof(wc)};
  // Already registered: later controls of the same class reuse it instead of trying to register it
  // again.
  if (GetClassInfoExW(hInstance, sName, &wc)) return;
  // Cleared again so that nothing the failed lookup wrote into the structure is registered.
  wc = WNDCLASSEXW{sizeof(wc)};
  wc.lpfnWndProc = proc;
  wc.hInstance = hInstance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = sName;
  RegisterClassExW(&wc);
}

}  // namespace

std::wstring WindowText(HWND hwnd) {
  // One extra character for the terminator; the result is then cut to the number of characters
  // actually copied, which is smaller when the text shrank in between.
  std::wstring s(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(hwnd, s.data(), static_cast<int>(s.size()))));
  return s;
}

bool FontFaceExists(const wchar_t* sFace) {
  LOGFONTW lf{};
  // DEFAULT_CHARSET lists the face in any character set; the face name is cut to LF_FACESIZE
  // characters, terminator included.
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, sFace, LF_FACESIZE);
  bool found = false;
  TWindowDc dc(nullptr);
  EnumFontFamiliesExW(dc.Get(), &lf, FoundFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

HFONT CreateUiFont(const wchar_t* sFace, int height, int weight, bool bUnderline) {
  std::wstring face = sFace;
  if (!FontFaceExists(face.c_str())) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    face = FontFaceExists(L"Tahoma") ? L"Tahoma" : ncm.lfMessageFont.lfFaceName;
  }
  // A negative height asks GDI for that character height rather than cell height, so 11 means
  // glyphs 11 pixels tall without internal leading.
  return CreateFontW(-height, 0, 0, 0, weight, FALSE, bUnderline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str());
}

void SetBackgroundColor(HWND hwnd, COLORREF color) { SetPropW(hwnd, BackgroundProp, ColorHandle(color)); }

COLORREF BackgroundColorOf(HWND hwnd) {
  COLORREF color;
  return ColorFromHandle(GetPropW(hwnd, BackgroundProp), color) ? color : GetSysColor(COLOR_BTNFACE);
}

LRESULT ColorControl(HWND hParent, HWND hCtl, HDC dc) {
  COLORREF text;
  // The text colour is set only when the control has one; otherwise the DC keeps its default text
  // colour.
  if (ColorFromHandle(GetPropW(hCtl, TextColorProp), text)) ::SetTextColor(dc, text);
  COLORREF bg = BackgroundColorOf(hParent);
  SetBkColor(dc, bg);
  SetDCBrushColor(dc, bg);
  // The stock DC brush takes the colour set on this DC, so no brush is created or has to be freed
  // for each message.
  return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
}

bool SetHandCursorFor(HWND hCtl) {
  // Any non-null property marks the control; its value is not read.
  if (!GetPropW(hCtl, HandCursorProp)) return false;
  SetCursor(LoadCursorW(nullptr, IDC_HAND));
  return true;
}

void TControl::Create(const wchar_t* sClass, const std::wstring& sText, DWORD style, DWORD exStyle, HWND hParent,
                      int id, int left, int top, int width, int height, HFONT hFont) {
  Id = id;
  // Every control is a visible child; the id goes in the menu parameter, as child windows expect,
  // and comes back with each WM_COMMAND.
  Handle = CreateWindowExW(exStyle, sClass, sText.c_str(), style | WS_CHILD | WS_VISIBLE, left, top, width, height,
                           hParent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
  if (hFont) SetFont(hFont);
}

// Takes effect only where the parent answers WM_CTLCOLORSTATIC or WM_CTLCOLORBTN through
// ColorControl, as containers do.
void TControl::SetTextColor(COLORREF color) { SetPropW(Handle, TextColorProp, ColorHandle(color)); }

void TControl::SetHandCursor() { SetPropW(Handle, HandCursorProp, reinterpret_cast<HANDLE>(1)); }

namespace {

// The width of a one-line text as it is drawn in the font: its advance, or more where the font engine
// draws glyphs beyond it (Wine draws some sizes of its bold Tahoma from bitmaps that are wider than
// the font's own metrics). The text is drawn into a picture with room to spare and the last column
// with ink is found.
int DrawnTextWidth(HWND hCtl, HFONT hFont, const std::wstring& sText) {
  TWindowDc dc(hCtl);
  TSelection font(dc.Get(), hFont);
  RECT extent{0, 0, 0, 0};
  const int length = static_cast<int>(sText.size());
  DrawTextW(dc.Get(), sText.c_str(), length, &extent, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // Twice the advance plus one text height leaves room for ink past the advance: a text 100 pixels
  // wide and 13 high is drawn into a 213 by 13 picture.
  const int width = 2 * extent.right + extent.bottom, height = extent.bottom;
  if (width <= 0 || height <= 0) return extent.right;
  BITMAPINFO info{};
  // A negative height makes the DIB top-down, so row y starts at y times width in the pixel array.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  TGdiObject picture(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  TMemoryDc memory(CreateCompatibleDC(dc.Get()));
  if (!picture || !memory || !bits) return extent.right;
  TSelection onPicture(memory.Get(), picture.Get()), inFont(memory.Get(), hFont);
  // White text on black: any pixel with a nonzero colour is ink, whatever smoothing the font uses.
  PatBlt(memory.Get(), 0, 0, width, height, BLACKNESS);
  ::SetTextColor(memory.Get(), RGB(255, 255, 255));
  SetBkMode(memory.Get(), TRANSPARENT);
  RECT place{0, 0, width, height};
  DrawTextW(memory.Get(), sText.c_str(), length, &place, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  // GDI may batch drawing; flushing makes the text land in the bits before they are read.
  GdiFlush();
  const auto* pixels = static_cast<const DWORD*>(bits);
  int inked = 0;  // columns up to the last one with ink
  // Each row's scan starts at the widest ink found so far, since columns to its left cannot raise
  // the result.
  for (int y = 0; y < height; ++y)
    for (int x = inked; x < width; ++x)
      if (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF)
        inked = x + 1;
  return std::max(static_cast<int>(extent.right), inked);
}

}  // namespace

void TLabel::Create(const std::wstring& sText, HWND hParent, int id, int left, int top, int width, int height,
                    HFONT hFont) {
  // SS_NOTIFY makes the static control send STN_CLICKED, and no word wrap keeps the text on one
  // line.
  TControl::Create(L"STATIC", sText, SS_LEFTNOWORDWRAP | SS_NOTIFY | SS_NOPREFIX, 0, hParent, id, left, top, width, height, hFont);
  // A text wider than the label's place (another font stands in, say) widens the label instead of
  // being cut. It is measured in the label's own font, bold or not, as the label draws it.
  constexpr int Margin = 1;  // a column of background after the last glyph
  HFONT font = hFont ? hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const int needed = DrawnTextWidth(Handle, font, sText) + Margin;
  // Only widens, never shrinks, and keeps the given height: with a width of 133 and a measured
  // 140, the label becomes 141 pixels wide.
  if (needed > width)
    SetWindowPos(Handle, nullptr, 0, 0, needed, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

LRESULT CALLBACK ImageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // The paint handler fills the whole client area, so erasing first would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      SetDCBrushColor(dc, BackgroundColorOf(GetParent(hwnd)));
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      if (auto picture = static_cast<HBITMAP>(GetPropW(hwnd, PictureProp))) {
        BITMAP bm{};
        GetObjectW(picture, sizeof(bm), &bm);
        TMemoryDc memory(CreateCompatibleDC(dc));
        TSelection onPicture(memory.Get(), picture);
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        // AC_SRC_ALPHA blends with the bitmap's own alpha, which needs premultiplied colours as
        // LoadAlphaBitmap makes them; the picture is drawn at its own size from the top-left
        // corner.
        GdiAlphaBlend(dc, 0, 0, bm.bmWidth, bm.bmHeight, memory.Get(), 0, 0, bm.bmWidth, bm.bmHeight, blend);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Capture keeps the button-up coming here even when the mouse is released outside, so a
      // press that leaves the picture does not count as a click.
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      if (GetCapture() != hwnd) return 0;
      ReleaseCapture();
      // The coordinates are signed: under capture, the release point can lie left of or above the
      // control.
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT r;
      GetClientRect(hwnd, &r);
      if (PtInRect(&r, pt))
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
      return 0;
    }
    case WM_NCDESTROY:
      // Only the property is removed; the bitmap belongs to whoever loaded it.
      RemovePropW(hwnd, PictureProp);
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void TImage::Create(HWND hParent, int id, int left, int top, int width, int height, HBITMAP hPicture) {
  RegisterClassOnce(L"TarvikImage", ImageProc);
  TControl::Create(L"TarvikImage", L"", 0, 0, hParent, id, left, top, width, height, nullptr);
  SetPropW(Handle, PictureProp, hPicture);
  // The window is already visible when the picture property is set, so it is repainted to show the
  // picture.
  InvalidateRect(Handle, nullptr, TRUE);
}

HBITMAP LoadAlphaBitmap(int resourceId) {
  // A DIB section gives direct access to the pixel bits, which the loop below rewrites.
  auto bitmap = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), IMAGE_BITMAP,
                                                0, 0, LR_CREATEDIBSECTION));
  DIBSECTION dib{};
  // A bitmap that failed to load, is not 32 bits per pixel or has no bits comes back untouched.
  if (!bitmap || GetObjectW(bitmap, sizeof(dib), &dib) != sizeof(dib) || dib.dsBm.bmBitsPixel != 32 ||
      !dib.dsBm.bmBits)
    return bitmap;
  // Drawing with per-pixel alpha wants each colour already multiplied by its alpha.
  auto* px = static_cast<BYTE*>(dib.dsBm.bmBits);
  size_t count = static_cast<size_t>(dib.dsBm.bmWidth) * static_cast<size_t>(dib.dsBm.bmHeight);
  for (size_t i = 0; i < count; ++i, px += 4)
    for (int c = 0; c < 3; ++c) px[c] = static_cast<BYTE>((px[c] * px[3] + 127) / 255);
  return bitmap;
}

namespace {

// A lowered line: the shadow colour above, the highlight below, on the parent's background.
LRESULT CALLBACK BevelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      SetDCBrushColor(dc, BackgroundColorOf(GetParent(hwnd)));
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      RECT line{r.left, r.top, r.right, r.top + 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
      line = {r.left, r.top + 1, r.right, r.top + 2};
      FillRect(dc, &line, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCHITTEST:
      // The line lets mouse input pass through to the window beneath it.
      return HTTRANSPARENT;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void TBevel::Create(HWND hParent, int id, int left, int top, int width, int height) {
  RegisterClassOnce(L"TarvikBevel", BevelProc);
  TControl::Create(L"TarvikBevel", L"", 0, 0, hParent, id, left, top, width, height, nullptr);
}

void TCheckBox::SetChecked(bool b) {
  // No change, no event: the click handler runs only when the state really changes.
  if (Checked() == b) return;
  SendMessageW(Handle, BM_SETCHECK, b ? BST_CHECKED : BST_UNCHECKED, 0);
  // Sends BN_CLICKED to the parent, as a user's click would, so the handler bound to Id runs.
  SendMessageW(GetParent(Handle), WM_COMMAND, MAKEWPARAM(Id, BN_CLICKED), reinterpret_cast<LPARAM>(Handle));
}

std::wstring TComboBox::Item(int i) const {
  LRESULT len = SendMessageW(Handle, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
  // An index out of range gives CB_ERR and an empty string.
  if (len == CB_ERR) return {};
  std::wstring s(static_cast<size_t>(len) + 1, L'\0');
  len = SendMessageW(Handle, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(len == CB_ERR ? 0 : static_cast<size_t>(len));
  return s;
}

void TProgressBar::SetMarquee(bool b) {
  LONG_PTR style = GetWindowLongPtrW(Handle, GWL_STYLE);
  // The marquee style is set before PBM_SETMARQUEE, which only animates a bar that has it; turning
  // it off also sets the position back to 0.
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
  // The header's item count is the number of columns, so the new column goes last.
  int n = Header_GetItemCount(ListView_GetHeader(Handle));
  SendMessageW(Handle, LVM_INSERTCOLUMNW, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(&col));
}

void TListView::SetColumnCaption(int i, const std::wstring& s) {
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = const_cast<wchar_t*>(s.c_str());
  SendMessageW(Handle, LVM_SETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
}

std::wstring TListView::ColumnCaption(int i) const {
  // Captions longer than 4095 characters come back cut.
  std::vector<wchar_t> buffer(4096, L'\0');
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = buffer.data();
  col.cchTextMax = static_cast<int>(buffer.size());
  if (!SendMessageW(Handle, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col))) return {};
  // The control may point pszText at its own copy of the text, so the result is read through the
  // pointer it returns.
  return col.pszText ? col.pszText : L"";
}

int TListView::AddItem(const std::wstring& sCaption, const std::wstring& sSub0, const std::wstring& sSub1) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // Inserting at the current count appends the row.
  item.iItem = Count();
  item.pszText = const_cast<wchar_t*>(sCaption.c_str());
  int i = static_cast<int>(SendMessageW(Handle, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // -1 when the insert failed; no sub-items are set in that case.
  if (i < 0) return i;
  SetItemText(i, 1, sSub0);
  SetItemText(i, 2, sSub1);
  // Gives the row state image 1, the unchecked box, so a new row shows an empty check box rather
  // than none.
  SetChecked(i, false);
  return i;
}

bool TListView::Checked(int i) const {
  UINT state = static_cast<UINT>(SendMessageW(Handle, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK));
  // The state image index sits in bits 12 to 15: 2 is the checked box, 1 the unchecked one, 0 no
  // box.
  return (state >> 12) == 2;
}

void TListView::SetChecked(int i, bool b) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(b ? 2 : 1);
  SendMessageW(Handle, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}

void TListView::SelectRow(int i) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Index -1 applies to every row: state 0 clears selection and focus everywhere before row i gets
  // both.
  SendMessageW(Handle, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  if (i < 0) return;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Handle, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
}

void TListView::EndUpdate() {
  // Turning redraw back on does not repaint by itself, so the whole list is invalidated.
  SendMessageW(Handle, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Handle, nullptr, TRUE);
}

std::wstring TListView::ItemText(int i, int column) const {
  // The buffer grows 512, 2048, 8192 and so on until the text fits; from 2097152 characters on,
  // the text is returned cut.
  for (size_t size = 512;; size *= 4) {
    std::wstring s(size, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = s.data();
    item.cchTextMax = static_cast<int>(size);
    LRESULT n = SendMessageW(Handle, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    // A count of size - 1 may mean the text was cut, so only a smaller count is taken as complete:
    // a 600-character text gives 511 at 512 and 600 at 2048.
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

void TPageControl::Create(HWND hParent, int id, int left, int top, int width, int height, int tabHeight,
                          HFONT hFont) {
  TControl::Create(WC_TABCONTROLW, L"", WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP, WS_EX_CONTROLPARENT, hParent,
                   id, left, top, width, height, hFont);
  // Sets the tab height given to Create.
  SendMessageW(Handle, TCM_SETITEMSIZE, 0, MAKELPARAM(0, tabHeight));
}

namespace {

// The sheets are the tab control's children that carry the sheet mark, in child order;
// ShowSelectedSheet pairs the i-th of them with tab i.
std::vector<HWND> SheetsOf(HWND hTab) {
  std::vector<HWND> sheets;
  for (HWND h = GetWindow(hTab, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetPropW(h, SheetProp)) sheets.push_back(h);
  return sheets;
}

}  // namespace

HWND TPageControl::AddSheet(const std::wstring& sCaption) {
  int index = static_cast<int>(SendMessageW(Handle, TCM_GETITEMCOUNT, 0, 0));
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(sCaption.c_str());
  SendMessageW(Handle, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  RECT page;
  GetClientRect(Handle, &page);
  // FALSE turns the control's client rectangle into the display area below the tabs.
  SendMessageW(Handle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  HWND sheet = CreateContainer(Handle, page.left, page.top, page.right - page.left, page.bottom - page.top,
                               GetSysColor(COLOR_BTNFACE));
  // This mark is what SheetsOf looks for; other children of the tab control are not treated as
  // pages.
  SetPropW(sheet, SheetProp, reinterpret_cast<HANDLE>(1));
  for (HWND h : SheetsOf(Handle))  // a new row of tabs moves every page
    SetWindowPos(h, nullptr, page.left, page.top, page.right - page.left, page.bottom - page.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // Hides the new page unless its tab is the selected one.
  ShowSelectedSheet(Handle);
  return sheet;
}

void TPageControl::SetTabCaption(int index, const std::wstring& sCaption) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(sCaption.c_str());
  SendMessageW(Handle, TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

std::wstring TPageControl::TabCaption(int index) const {
  std::vector<wchar_t> buffer(4096, L'\0');
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer.data();
  item.cchTextMax = static_cast<int>(buffer.size());
  if (!SendMessageW(Handle, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return {};
  return item.pszText ? item.pszText : L"";
}

void TPageControl::SetActivePage(int index) {
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page is switched here directly.
  SendMessageW(Handle, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowSelectedSheet(Handle);
}

void TPageControl::ShowSelectedSheet(HWND hTab) {
  // With no tab selected (-1), every page is hidden.
  int selected = static_cast<int>(SendMessageW(hTab, TCM_GETCURSEL, 0, 0));
  std::vector<HWND> sheets = SheetsOf(hTab);
  HWND focus = GetFocus();
  for (int i = 0; i < static_cast<int>(sheets.size()); ++i) {
    bool bShow = i == selected;
    // The focus does not stay behind on a page that is being hidden.
    if (!bShow && focus && (focus == sheets[i] || IsChild(sheets[i], focus))) SetFocus(hTab);
    ShowWindow(sheets[i], bShow ? SW_SHOW : SW_HIDE);
  }
}

void TTimer::SetEnabled(bool b) {
  enabled_ = b;
  // SetTimer with an id already in use restarts that timer with the new interval; with no
  // callback, the ticks arrive as WM_TIMER on Owner.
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
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetDCBrushColor(dc, BackgroundColorOf(hwnd));
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      // The background is painted here, in the window's own colour, or the button face when it has
      // none.
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ColorControl(hwnd, reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR:
      // wParam is the window under the mouse, which is the child when the mouse is over one.
      if (SetHandCursorFor(reinterpret_cast<HWND>(wParam))) return TRUE;
      break;
    case WM_NCDESTROY:
      RemovePropW(hwnd, BackgroundProp);
      RemovePropW(hwnd, SheetProp);
      break;
  }
  bool handled = false;
  // Anything not answered above goes to the form's handlers, so commands and notifications from
  // controls on a panel or page reach them; the default procedure runs only when the form did not
  // handle the message.
  LRESULT r = ForwardToForm(hwnd, msg, wParam, lParam, handled);
  return handled ? r : DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND CreateContainer(HWND hParent, int left, int top, int width, int height, COLORREF background) {
  RegisterClassOnce(L"TarvikContainer", ContainerProc);
  // WS_EX_CONTROLPARENT lets the tab key move into the container's controls; the container itself
  // has no id.
  HWND h = CreateWindowExW(WS_EX_CONTROLPARENT, L"TarvikContainer", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, left,
                           top, width, height, hParent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetBackgroundColor(h, background);
  return h;
}

}  // namespace ui
