#pragma once
// Drives the program's window from outside, as any Windows UI test does: finds its controls, reads
// and presses them with window messages, and passes structures through memory of the program's own.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/e2e/Harness.h"

namespace e2e {

// A block of memory inside another process, for messages whose argument points to a structure.
class TRemoteMemory {
public:
  TRemoteMemory(HANDLE hProcess, size_t size);
  ~TRemoteMemory();
  TRemoteMemory(const TRemoteMemory&) = delete;
  TRemoteMemory& operator=(const TRemoteMemory&) = delete;
  void* Address = nullptr;
  void Write(const void* data, size_t size, size_t offset = 0);
  void Read(void* data, size_t size, size_t offset = 0) const;
  LPARAM At(size_t offset = 0) const { return reinterpret_cast<LPARAM>(static_cast<char*>(Address) + offset); }

private:
  HANDLE process_;
};

// Left, top, width and height relative to the client area of the control's parent.
struct TPlace {
  int Left, Top, Width, Height;
  bool operator==(const TPlace&) const = default;
};
TPlace PlaceOf(HWND h);
std::string Describe(const TPlace& p);

std::wstring TextOf(HWND h);
// A top-level window of the process of this class, shown or hidden.
HWND FindAnyProcessWindow(DWORD pid, const wchar_t* sClass);
// Waits until pred() holds; false after timeoutMs.
template <class P>
bool WaitUntil(P pred, DWORD timeoutMs = 10000) {
  for (DWORD start = GetTickCount();; Sleep(20)) {
    if (pred()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
  }
}

// Tab control, list view and drop-down list of another process.
std::wstring TabCaption(HANDLE hProcess, HWND hTab, int index);
std::wstring ColumnCaption(HANDLE hProcess, HWND hList, int column);
std::wstring RowText(HANDLE hProcess, HWND hList, int row, int column);
int RowCount(HWND hList);
// Appends a row as the scan lists a finding (file, action, registry key), unticked.
int AddRow(HANDLE hProcess, HWND hList, const std::wstring& sFile, const std::wstring& sAction,
           const std::wstring& sReg);
// Selects the row and gives it the focus mark, as a click does.
void SelectRow(HANDLE hProcess, HWND hList, int row);
std::vector<std::wstring> ComboItems(HWND hCombo);
// The selected entry's text; "<none>" when nothing is selected.
std::wstring SelectedItem(HWND hCombo);
// Picks an entry as the user does: the list's selection changes and the list tells its window.
void PickComboItem(HWND hCombo, int index);

// Presses a button or check box without waiting for what it starts (a message box, say).
void Press(HWND hButton);
// Clicks a label or picture with the mouse.
void ClickControl(HWND h);
// Chooses a menu command of the window, as a click on the item does.
void ChooseCommand(HWND hTop, int id);

// A top-level window of any process with this class and, unless sTitle is null, this title.
HWND FindTopWindow(const wchar_t* sClass, const wchar_t* sTitle = nullptr);
// Ends every process that shows such a window (programs the tested one started).
int EndProgramsWithWindow(const wchar_t* sClass, const wchar_t* sTitle = nullptr);

// The settings key of the program in the current user's registry.
inline constexpr const wchar_t* SettingsKey = L"Software\\Quorvane\\OskelRemover";
// Saves the program's settings, empties them for the test and puts them back at the end.
class TSettingsGuard {
public:
  TSettingsGuard();
  ~TSettingsGuard();

private:
  struct TValue {
    std::wstring Name;
    bool Existed = false;
    DWORD Type = 0;
    std::vector<BYTE> Data;
  };
  std::vector<TValue> saved_;
};

// A registry value saved at the start and put back (or deleted again) at the end.
class TValueGuard {
public:
  TValueGuard(HKEY hRoot, std::wstring sKey, std::wstring sName);
  ~TValueGuard();

private:
  HKEY root_;
  std::wstring key_, name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

// A picture reduced to its ink: one flag per pixel, set where it differs from the background colour.
struct TInk {
  int Width = 0, Height = 0;
  std::vector<bool> Set;
  bool operator==(const TInk&) const = default;
  int Columns() const;  // up to the last column with ink; 0 without ink
};
// What a window shows on the screen.
TInk ScreenInk(HWND h, COLORREF background);
// A one-line text drawn as a label (a left-aligned static text without word wrap) draws it, in the
// font, from the top-left corner of a box of this size.
TInk DrawnInk(const std::wstring& sText, HFONT hFont, int width, int height, COLORREF background);

// Writes a language file: "[Language]" and the key=text lines, after the byte-order mark of the encoding.
enum class TEncoding { Utf16, Utf8 };
void WriteLanguageFile(const std::wstring& sPath, const std::vector<std::pair<std::wstring, std::wstring>>& texts,
                       TEncoding encoding = TEncoding::Utf16);

}  // namespace e2e
