#pragma once
// Planting look-alike infections in the test prefix for detection scenarios: files, folders and
// registry values that are all taken away (or put back) when the planting ends; and reading the
// rows of a scan report.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness.h"

namespace e2e {

extern const wchar_t* const RunKey;       // SOFTWARE\Microsoft\Windows\CurrentVersion\Run
extern const wchar_t* const WinlogonKey;  // SOFTWARE\Microsoft\Windows NT\CurrentVersion\Winlogon
// Registry paths as the report shows them, each ending in a backslash before the value name.
extern const std::wstring HKCU_Run, HKLM_Run;
extern const std::wstring UserinitPath;

class TPlanting {
public:
  TPlanting() = default;
  ~TPlanting();
  TPlanting(const TPlanting&) = delete;
  TPlanting& operator=(const TPlanting&) = delete;

  // A file (its folder must exist); the path must be free.
  void File(const std::wstring& sPath, const std::string& bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL);
  // A folder; the path must be free. Removed with whatever is left in it.
  void Folder(const std::wstring& sPath);
  // A registry value of any type; the value it replaces (or its absence) comes back at the end.
  void Value(HKEY root, const std::wstring& sKey, const std::wstring& sName, DWORD type, const std::string& data);
  void Text(HKEY root, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sText,
            DWORD type = REG_SZ);

private:
  struct TSaved {
    HKEY Root;
    std::wstring Key, Name;
    bool Existed;
    DWORD Type;
    std::string Data;
  };
  std::vector<std::wstring> files_, folders_;
  std::vector<TSaved> values_;
};

// A registry key that everybody may read and nobody may change, as a trojan guards its entries, for
// the life of the object; the key's own access list comes back at the end. Declare it after the
// planting of the key's values, so that the list is back before they are.
class TReadOnlyKey {
public:
  TReadOnlyKey(HKEY hRoot, std::wstring sKey);
  ~TReadOnlyKey();
  TReadOnlyKey(const TReadOnlyKey&) = delete;
  TReadOnlyKey& operator=(const TReadOnlyKey&) = delete;

private:
  HKEY root_;
  std::wstring key_;
  std::string saved_;  // the key's own access list
};

std::string Utf16(const std::wstring& s);  // with its terminating NUL
// An image of `size` bytes (at least 64) with "MZ" in front and "PE\0\0" at the offset stored at byte 60.
std::string PEImage(size_t size, unsigned peOffset = 128);
std::wstring ShortPathOf(const std::wstring& sPath);
// The value names of a key in the registry's enumeration order.
std::vector<std::wstring> ValueNamesOf(HKEY root, const std::wstring& sKey);

// One report row: the file and the registry path, as the report writes them.
using TRow = std::pair<std::wstring, std::wstring>;
std::string RowText(const TRow& row);
// Runs the program with "-log <report>" and gives the report's rows ("Nothing found." gives none).
// A run that does not end by itself, or shows a box, fails the test.
std::vector<std::string> ScanRows(const TInstall& install);
std::vector<std::string> RowTexts(const std::vector<TRow>& rows);

}  // namespace e2e
