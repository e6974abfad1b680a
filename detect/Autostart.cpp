// The autostart entry checks: a Run value named "userinit", and GUID-named Run values that start a
// lone, small executable in the application-data folder.
#include <shlobj.h>

#include "app/Unit1.h"
#include "detect/Rules.h"
#include "sys/Handles.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "ui/Application.h"

// The key is opened read-only, and a missing key ends the check quietly.
void TForm1::CheckRunUserinitValue(const std::wstring& sKey, HKEY hRoot, const std::wstring& sValueName) {
  TRegAccessor reg(hRoot, KEY_READ);
  if (!reg.OpenKey(sKey, false)) return;
  // Only REG_SZ values count. A failed read leaves text empty, and the value is still listed.
  if (reg.GetDataType(sValueName) == TRegDataType::String && reg.ValueExists(sValueName)) {
    std::wstring text;
    try {
      text = reg.ReadString(sValueName);
    } catch (...) {
    }
    // The value itself is the finding, whatever it starts.
    AddToListView(LongPathOf(NormalizeCommandPath(text, IsWow64RunKey(hRoot, sKey))),
                  RootKeyName(hRoot) + sKey + L"\\" + sValueName);
  }
}

void TForm1::ScanGuidRunEntries(const std::wstring& sKey, HKEY hRoot) {
  const TRunCommands commands = RunCommands.Of(hRoot, sKey);  // a copy: the loop pumps messages
  for (const auto& [name, path] : commands) {
    ui::ProcessMessages();
    // The name only has to contain {, - and }: {1A2B-3C} passes, Updater does not.
    if (!ContainsText(name, L"{") || !ContainsText(name, L"-") || !ContainsText(name, L"}")) continue;
    // The path must contain the long form of the application-data folder somewhere in it.
    if (!ContainsText(path, LongPathOf(SpecialFolder(CSIDL_APPDATA)))) continue;
    // The file must be the only visible file in its folder.
    if (CountFiles(FolderPartOf(path), L"*.*") != 1) continue;
    if (!IsPEFile(path)) continue;
    // The file may be at most 2,000,000 bytes.
    if (FileSize64(path) > MaxGuidFileSize) continue;
    AddToListView(path, RootKeyName(hRoot) + sKey + L"\\" + name);
  }
}

int CountFiles(const std::wstring& sFolder, const std::wstring& sMask) {
  const std::wstring folder = IncludeTrailingBackslash(sFolder);
  WIN32_FIND_DATAW fd;
  TFindHandle search(FindFirstFileW((folder + sMask).c_str(), &fd));
  if (!search) return 0;
  int count = 0;
  do {
    // Folders (including . and ..), hidden files and system files are not counted.
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (FileExists(folder + fd.cFileName)) ++count;
  } while (FindNextFileW(search.Get(), &fd));
  return count;
}

namespace {

bool ReadExactly(HANDLE h, void* buffer, DWORD size) {
  DWORD got = 0;
  // A short read counts as failure, so a file under 64 bytes is never taken for an executable.
  return ReadFile(h, buffer, size, &got, nullptr) && got == size;
}

DWORD LittleEndian32(const unsigned char* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

}  // namespace

bool IsPEFile(const std::wstring& sPath) {
  if (!FileExists(sPath)) return false;
  TFileHandle file(CreateFileW(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  unsigned char dosHeader[64];
  if (!ReadExactly(file.Get(), dosHeader, sizeof(dosHeader))) return false;
  if (dosHeader[0] != 'M' || dosHeader[1] != 'Z') return false;
  LARGE_INTEGER offset;
  offset.QuadPart = LittleEndian32(dosHeader + 60);  // unsigned: an offset past 2 GB lies past the end
  if (!SetFilePointerEx(file.Get(), offset, nullptr, FILE_BEGIN)) return false;
  // From that offset the file must hold 248 bytes, the size of the 32-bit NT headers, though only
  // the signature is compared.
  unsigned char ntHeaders[248];
  if (!ReadExactly(file.Get(), ntHeaders, sizeof(ntHeaders))) return false;
  return LittleEndian32(ntHeaders) == 0x00004550;  // "PE" and two zero bytes
}

unsigned long long FileSize64(const std::wstring& sPath) {
  WIN32_FIND_DATAW fd;
  // The size is read without opening the file; a path that cannot be found gives 0.
  TFindHandle search(FindFirstFileW(sPath.c_str(), &fd));
  if (!search) return 0;
  return (static_cast<unsigned long long>(fd.nFileSizeHigh) << 32) + fd.nFileSizeLow;
}
