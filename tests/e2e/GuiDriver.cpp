/*
 * Drives another process's controls from outside the process. Messages whose argument is a
 * structure get it through a TRemoteMemory block allocated in the target process, with the
 * structure at offset 0 and its text buffer right after it, so one allocation serves one call.
 * Window lookups walk EnumWindows with a small context struct that the callback fills in. The
 * registry guards read a value's type and bytes when they are built and write them back, or delete
 * the value, when they are destroyed. Both screen captures and drawn text pass through a top-down
 * 32-bit DIB and are reduced to TInk flags, so the two can be compared pixel for pixel.
 */
#include "tests/e2e/GuiDriver.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "sys/Handles.h"

namespace e2e {

// Commits read-write pages in hProcess. On failure Address stays null and the test is marked
// failed, but it carries on.
TRemoteMemory::TRemoteMemory(HANDLE hProcess, size_t size) : process_(hProcess) {
  Address = VirtualAllocEx(hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!Address) ADD_FAILURE() << "VirtualAllocEx failed: " << GetLastError();
}

// MEM_RELEASE needs size 0 and frees the whole block that the constructor reserved.
TRemoteMemory::~TRemoteMemory() {
  if (Address) VirtualFreeEx(process_, Address, 0, MEM_RELEASE);
}

// offset counts bytes from Address. Callers put a structure at 0 and its text buffer after it.
void TRemoteMemory::Write(const void* data, size_t size, size_t offset) {
  SIZE_T done = 0;
  WriteProcessMemory(process_, static_cast<char*>(Address) + offset, data, size, &done);
}

void TRemoteMemory::Read(void* data, size_t size, size_t offset) const {
  SIZE_T done = 0;
  ReadProcessMemory(process_, static_cast<char*>(Address) + offset, data, size, &done);
}

TPlace PlaceOf(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  // With no source window the points are screen coordinates. The RECT is read as its two corner
  // POINTs, and both move into the parent's client coordinates.
  MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
  // Example: a window rect of 110,220 to 190,244 under a parent whose client origin is at 100,200
  // gives 10, 20, 80 x 24.
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::string Describe(const TPlace& p) {
  return std::to_string(p.Left) + ", " + std::to_string(p.Top) + ", " + std::to_string(p.Width) + " x " +
         std::to_string(p.Height);
}

std::wstring TextOf(HWND h) {
  // The extra character is for the terminator that GetWindowTextW writes. The string is then cut
  // to the count actually copied, which can be shorter than the length first reported.
  std::wstring s(static_cast<size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
  return s;
}

namespace {


// Context for FindAny: the process and class to look for, and the first window that matches.
struct TFindAny {
  DWORD Pid;
  const wchar_t* Class;
  HWND Found;
};

// Returning FALSE stops EnumWindows at the first match. Visibility is never checked, so hidden
// windows count too.
BOOL CALLBACK FindAny(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<TFindAny*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (pid == f->Pid && lstrcmpW(cls, f->Class) == 0) {
    f->Found = h;
    return FALSE;
  }
  return TRUE;
}

// Context for CollectPids: windows match by class and, when Title is non-null, by exact title.
// First keeps the earliest match and Pids the distinct processes.
struct TCollect {
  const wchar_t* Class;
  const wchar_t* Title;
  std::set<DWORD> Pids;
  HWND First = nullptr;
};

// Always returns TRUE, so every top-level window is seen. The std::set makes a process with
// several matching windows appear once.
BOOL CALLBACK CollectPids(HWND h, LPARAM lp) {
  auto* c = reinterpret_cast<TCollect*>(lp);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (lstrcmpW(cls, c->Class) == 0 && (!c->Title || TextOf(h) == c->Title)) {
    if (!c->First) c->First = h;
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    c->Pids.insert(pid);
  }
  return TRUE;
}

}  // namespace

HWND FindAnyProcessWindow(DWORD pid, const wchar_t* sClass) {
  TFindAny f{pid, sClass, nullptr};
  EnumWindows(FindAny, reinterpret_cast<LPARAM>(&f));
  return f.Found;
}

// The tab control writes the caption through pszText, so that pointer and the TCITEMW itself must
// live in the target process. The item sits at offset 0 with the 1024-character buffer after it.
std::wstring TabCaption(HANDLE hProcess, HWND hTab, int index) {
  constexpr size_t TextChars = 1024;
  TRemoteMemory mem(hProcess, sizeof(TCITEMW) + TextChars * sizeof(wchar_t));
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = reinterpret_cast<wchar_t*>(mem.At(sizeof(TCITEMW)));
  item.cchTextMax = TextChars;
  mem.Write(&item, sizeof(item));
  // A zero result means there is no tab at this index.
  if (!SendMessageW(hTab, TCM_GETITEMW, static_cast<WPARAM>(index), mem.At())) return L"<no tab>";
  std::wstring s(TextChars, L'\0');
  mem.Read(s.data(), TextChars * sizeof(wchar_t), sizeof(TCITEMW));
  // Building the result from c_str() stops it at the first null, dropping the rest of the
  // 1024-character buffer.
  return s.c_str();
}

// Uses the same layout as TabCaption, with an LVCOLUMNW in place of the TCITEMW.
std::wstring ColumnCaption(HANDLE hProcess, HWND hList, int column) {
  constexpr size_t TextChars = 1024;
  TRemoteMemory mem(hProcess, sizeof(LVCOLUMNW) + TextChars * sizeof(wchar_t));
  LVCOLUMNW col{};
  col.mask = LVCF_TEXT;
  col.pszText = reinterpret_cast<wchar_t*>(mem.At(sizeof(LVCOLUMNW)));
  col.cchTextMax = TextChars;
  mem.Write(&col, sizeof(col));
  if (!SendMessageW(hList, LVM_GETCOLUMNW, static_cast<WPARAM>(column), mem.At())) return L"<no column>";
  std::wstring s(TextChars, L'\0');
  mem.Read(s.data(), TextChars * sizeof(wchar_t), sizeof(LVCOLUMNW));
  return s.c_str();
}

// The row goes in wParam and the column in iSubItem. The control copies up to 4096 characters into
// the remote buffer, and the result is cut at the first null.
std::wstring RowText(HANDLE hProcess, HWND hList, int row, int column) {
  constexpr size_t TextChars = 4096;
  TRemoteMemory mem(hProcess, sizeof(LVITEMW) + TextChars * sizeof(wchar_t));
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(mem.At(sizeof(LVITEMW)));
  item.cchTextMax = TextChars;
  mem.Write(&item, sizeof(item));
  SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), mem.At());
  std::wstring s(TextChars, L'\0');
  mem.Read(s.data(), TextChars * sizeof(wchar_t), sizeof(LVITEMW));
  return s.c_str();
}

int RowCount(HWND hList) { return static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)); }

// One remote block serves all four messages: the LVITEMW at offset 0 and the text after it, both
// rewritten before each send.
int AddRow(HANDLE hProcess, HWND hList, const std::wstring& sFile, const std::wstring& sAction,
           const std::wstring& sReg) {
  constexpr size_t TextChars = 1024;
  TRemoteMemory mem(hProcess, sizeof(LVITEMW) + TextChars * sizeof(wchar_t));
  auto setText = [&](int row, int column, const std::wstring& s, UINT msg) {
    // Texts are cut to 1023 characters so that the text and its null fit the 1024-character
    // buffer.
    std::wstring text = s.substr(0, TextChars - 1);
    mem.Write(text.c_str(), (text.size() + 1) * sizeof(wchar_t), sizeof(LVITEMW));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(mem.At(sizeof(LVITEMW)));
    mem.Write(&item, sizeof(item));
    return static_cast<int>(SendMessageW(hList, msg, static_cast<WPARAM>(row), mem.At()));
  };
  // Inserting at the current count appends the row. The index the control returns, not the count,
  // is used for the subitems and the state.
  int row = setText(RowCount(hList), 0, sFile, LVM_INSERTITEMW);
  setText(row, 1, sAction, LVM_SETITEMTEXTW);
  setText(row, 2, sReg, LVM_SETITEMTEXTW);
  LVITEMW state{};
  state.stateMask = LVIS_STATEIMAGEMASK;
  // State image 1 is the unticked box of a check-box list view. Only the state-image bits are
  // changed, because of the mask.
  state.state = INDEXTOSTATEIMAGEMASK(1);
  mem.Write(&state, sizeof(state));
  SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), mem.At());
  return row;
}

void SelectRow(HANDLE hProcess, HWND hList, int row) {
  TRemoteMemory mem(hProcess, sizeof(LVITEMW));
  LVITEMW item{};
  // Marks the row both selected and focused, as a click leaves it.
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  mem.Write(&item, sizeof(item));
  SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), mem.At());
}

std::vector<std::wstring> ComboItems(HWND hCombo) {
  std::vector<std::wstring> items;
  int n = static_cast<int>(SendMessageW(hCombo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    LRESULT len = SendMessageW(hCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // CB_GETLBTEXTLEN returns a negative CB_ERR on failure, so the length is clamped to 0. One
    // character is added for the terminator that CB_GETLBTEXT writes.
    std::wstring s(static_cast<size_t>(len > 0 ? len : 0) + 1, L'\0');
    SendMessageW(hCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    items.push_back(s.c_str());
  }
  return items;
}

std::wstring SelectedItem(HWND hCombo) {
  LRESULT i = SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
  std::vector<std::wstring> items = ComboItems(hCombo);
  return i >= 0 && static_cast<size_t>(i) < items.size() ? items[static_cast<size_t>(i)] : L"<none>";
}

void PickComboItem(HWND hCombo, int index) {
  SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL does not send CBN_SELCHANGE. The notification a user's pick would produce is
  // therefore sent to the parent by hand, with the control's id and handle.
  SendMessageW(GetParent(hCombo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hCombo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(hCombo));
}

// Posted rather than sent, so the call returns even if the click opens a modal box.
void Press(HWND hButton) { PostMessageW(hButton, BM_CLICK, 0, 0); }

void ClickControl(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  // Clicks the centre of the client area, in client coordinates as mouse messages expect.
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(h, WM_LBUTTONUP, 0, at);
}

// Notification code 0 and no control handle is how a menu command arrives.
void ChooseCommand(HWND hTop, int id) { PostMessageW(hTop, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

HWND FindTopWindow(const wchar_t* sClass, const wchar_t* sTitle) {
  // A null title matches any title.
  TCollect c{sClass, sTitle, {}};
  EnumWindows(CollectPids, reinterpret_cast<LPARAM>(&c));
  return c.First;
}

int EndProgramsWithWindow(const wchar_t* sClass, const wchar_t* sTitle) {
  TCollect c{sClass, sTitle, {}};
  EnumWindows(CollectPids, reinterpret_cast<LPARAM>(&c));
  // Each distinct process is ended with exit code 1 and awaited for up to 5 seconds. Processes
  // that cannot be opened are skipped but still counted in the result.
  for (DWORD pid : c.Pids) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!h) continue;
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 5000);
    CloseHandle(h);
  }
  return static_cast<int>(c.Pids.size());
}

namespace {

// Uses two queries: the first asks only for the size, the second fills data. Returns false when
// the key cannot be opened for reading or the value is absent.
bool ReadValue(HKEY root, const std::wstring& key, const std::wstring& name, DWORD& type, std::vector<BYTE>& data) {
  HKEY k;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  DWORD size = 0;
  bool found = RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (found) {
    data.resize(size);
    RegQueryValueExW(k, name.c_str(), nullptr, &type, data.data(), &size);
  }
  RegCloseKey(k);
  return found;
}

// A value that did not exist is deleted rather than written, so the key is left as it was found.
// Otherwise the key is created if needed and the saved type and bytes are written back.
void PutValue(HKEY root, const std::wstring& key, const std::wstring& name, bool existed, DWORD type,
              const std::vector<BYTE>& data) {
  if (!existed) {
    DeleteValue(root, key, name);
    return;
  }
  HKEY k;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS) return;
  RegSetValueExW(k, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(k);
}

}  // namespace

// Each of the three values is saved, then deleted, so the program starts with none of them. The
// destructor puts all three back through PutValue.
TSettingsGuard::TSettingsGuard() {
  for (const wchar_t* name : {L"BackupFile", L"BackupReg", L"Lang"}) {
    TValue v;
    v.Name = name;
    v.Existed = ReadValue(HKEY_CURRENT_USER, SettingsKey, name, v.Type, v.Data);
    saved_.push_back(v);
    DeleteValue(HKEY_CURRENT_USER, SettingsKey, name);
  }
}

TSettingsGuard::~TSettingsGuard() {
  for (const TValue& v : saved_) PutValue(HKEY_CURRENT_USER, SettingsKey, v.Name, v.Existed, v.Type, v.Data);
}

// Reads the value at construction. The destructor writes the saved state back, deleting the value
// if it was absent.
TValueGuard::TValueGuard(HKEY hRoot, std::wstring sKey, std::wstring sName)
    : root_(hRoot), key_(std::move(sKey)), name_(std::move(sName)) {
  existed_ = ReadValue(root_, key_, name_, type_, data_);
}

TValueGuard::~TValueGuard() { PutValue(root_, key_, name_, existed_, type_, data_); }

namespace {

// A 32-bit picture of its own, selected into a memory device context.
class TPicture {
public:
  TPicture(int width, int height) : width_(width), height_(height) {
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down, so pixel i is at row i / width, column i %
    // width. That is the same order TInk::Set uses.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    TWindowDc screen(nullptr);
    bitmap_.Reset(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits_, nullptr, 0));
    dc_.Reset(CreateCompatibleDC(screen.Get()));
    if (!bitmap_ || !dc_ || !bits_) ADD_FAILURE() << "no picture of " << width << " x " << height;
    // The bitmap stays selected for the picture's whole life. selected_ is declared after bitmap_
    // and dc_, so it is destroyed first and deselects the bitmap before either is freed.
    selected_.emplace(dc_.Get(), bitmap_.Get());
  }
  HDC Dc() const { return dc_.Get(); }
  TInk Ink(COLORREF background) const {
    // GdiFlush makes pending GDI drawing reach bits_ before they are read.
    GdiFlush();
    TInk ink{width_, height_, std::vector<bool>(static_cast<size_t>(width_) * static_cast<size_t>(height_))};
    if (!bits_) return ink;
    // A pixel of the picture is 0x00RRGGBB; a COLORREF is 0x00BBGGRR.
    const DWORD back = RGB(GetBValue(background), GetGValue(background), GetRValue(background));
    const auto* pixels = static_cast<const DWORD*>(bits_);
    // The top byte is masked off so only colour counts. For example, background RGB(255,255,255)
    // gives back 0xFFFFFF, and a pixel 0x00FFFFFE is ink.
    for (size_t i = 0; i < ink.Set.size(); ++i) ink.Set[i] = (pixels[i] & 0xFFFFFF) != back;
    return ink;
  }

private:
  int width_, height_;
  void* bits_ = nullptr;
  TGdiObject bitmap_;
  TMemoryDc dc_;
  std::optional<TSelection> selected_;
};

}  // namespace

// Each row searches only right of the widest ink found so far. Example: width 5, ink at x=1 in row
// 0 and at x=3 in row 1, gives 2 and then 4.
int TInk::Columns() const {
  int columns = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = columns; x < Width; ++x)
      if (Set[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)]) columns = x + 1;
  return columns;
}

TInk ScreenInk(HWND h, COLORREF background) {
  RECT r;
  GetWindowRect(h, &r);
  // The picture has the window's full size, frame included, in screen pixels.
  TPicture picture(r.right - r.left, r.bottom - r.top);
  TWindowDc screen(nullptr);
  // This copies from the screen, so whatever lies on top of the window at that moment is captured
  // as well.
  BitBlt(picture.Dc(), 0, 0, r.right - r.left, r.bottom - r.top, screen.Get(), r.left, r.top, SRCCOPY);
  return picture.Ink(background);
}

TInk DrawnInk(const std::wstring& sText, HFONT hFont, int width, int height, COLORREF background) {
  TPicture picture(width, height);
  RECT box{0, 0, width, height};
  // The DC brush fills the box with the background colour, so Ink sees only the text as ink.
  SetDCBrushColor(picture.Dc(), background);
  FillRect(picture.Dc(), &box, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  TSelection font(picture.Dc(), hFont);
  SetBkMode(picture.Dc(), TRANSPARENT);
  // Glyphs are drawn in black, in transparent mode. Without DT_WORDBREAK a long line is clipped at
  // the box rather than wrapped.
  SetTextColor(picture.Dc(), RGB(0, 0, 0));
  DrawTextW(picture.Dc(), sText.c_str(), static_cast<int>(sText.size()), &box, DT_LEFT | DT_EXPANDTABS | DT_NOPREFIX);
  return picture.Ink(background);
}

void WriteLanguageFile(const std::wstring& sPath, const std::vector<std::pair<std::wstring, std::wstring>>& texts,
                       TEncoding encoding) {
  std::wstring text = L"\uFEFF[Language]\r\n";
  for (const auto& [key, value] : texts) text += key + L"=" + value + L"\r\n";
  if (encoding == TEncoding::Utf16) {
    WriteBytes(sPath, std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)));
    return;
  }
  // The first call only counts bytes. Because the length is given explicitly, no terminating null
  // is converted, and the BOM character becomes the UTF-8 byte-order mark.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  WriteBytes(sPath, bytes);
}

}  // namespace e2e
