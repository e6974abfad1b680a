/*
 * Resolves paths to the files they really name and compares them. A path is opened for its
 * attributes only and asked for its final name. When that cannot be done, the text's full long
 * form serves. Identity, containment and volume checks all build on FinalPathOf, or on the file
 * index when both files open.
 */
#include "sys/Files.h"

#include <windows.h>

#include "sys/Handles.h"
#include "sys/Text.h"

namespace {

// Opened for its attributes only, so that a file another process holds without sharing still opens;
// folders need the backup flag.
TFileHandle OpenForAttributes(const std::wstring& sPath) {
  return TFileHandle(CreateFileW(sPath.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// Falls back to the text itself when its full form fails or exceeds MAX_PATH. It falls back to the
// full form when the long form cannot be had, for example for a path that does not exist.
std::wstring FullLongPathOf(const std::wstring& sPath) {
  wchar_t full[MAX_PATH + 1] = {};
  DWORD n = GetFullPathNameW(sPath.c_str(), MAX_PATH + 1, full, nullptr);
  if (n == 0 || n > MAX_PATH) return sPath;
  wchar_t longer[MAX_PATH + 1] = {};
  n = GetLongPathNameW(full, longer, MAX_PATH + 1);
  return (n == 0 || n > MAX_PATH) ? std::wstring(full) : std::wstring(longer);
}

}  // namespace

std::wstring FinalPathOf(const std::wstring& sPath) {
  // Looked up at run time: Windows XP has no such call, and then the text's own long form serves.
  using TGetFinalPath = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  // Static, so the lookup runs once per process.
  static const auto getFinalPath = reinterpret_cast<TGetFinalPath>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetFinalPathNameByHandleW"));
  if (getFinalPath && !sPath.empty()) {
    TFileHandle h = OpenForAttributes(sPath);
    if (h) {
      std::wstring buffer(32768, L'\0');
      DWORD n = getFinalPath(h.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), 0 /* FILE_NAME_NORMALIZED */);
      // n at or above the buffer size means it was too small, and the text path is used instead.
      if (n > 0 && n < buffer.size()) {
        buffer.resize(n);
        // Example: "\\?\UNC\srv\share\a" becomes "\\srv\share\a", and "\\?\C:\x" becomes "C:\x".
        if (buffer.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + buffer.substr(8);
        if (buffer.rfind(L"\\\\?\\", 0) == 0) return buffer.substr(4);
        return buffer;
      }
    }
  }
  return FullLongPathOf(sPath);
}

bool IsSameFile(const std::wstring& sPathA, const std::wstring& sPathB) {
  TFileHandle a = OpenForAttributes(sPathA), b = OpenForAttributes(sPathB);
  BY_HANDLE_FILE_INFORMATION ia, ib;
  // When either file cannot be opened or queried, the final paths are compared instead, with A to
  // Z folded.
  if (!a || !b || !GetFileInformationByHandle(a.Get(), &ia) || !GetFileInformationByHandle(b.Get(), &ib))
    return SameTextAZ(FinalPathOf(sPathA), FinalPathOf(sPathB));
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool IsInsideFolder(const std::wstring& sPath, const std::wstring& sFolder) {
  // The trailing backslash means C:\Foobar\x is not taken to be inside C:\Foo.
  const std::wstring folder = LowerAZ(IncludeTrailingBackslash(FinalPathOf(sFolder)));
  return LowerAZ(FinalPathOf(sPath)).rfind(folder, 0) == 0;
}

bool IsOnSameVolume(const std::wstring& sPathA, const std::wstring& sPathB) {
  wchar_t a[MAX_PATH + 1] = {}, b[MAX_PATH + 1] = {};
  // False when either volume cannot be found. The volume roots are compared with A to Z folded.
  if (!GetVolumePathNameW(FinalPathOf(sPathA).c_str(), a, MAX_PATH + 1) ||
      !GetVolumePathNameW(FinalPathOf(sPathB).c_str(), b, MAX_PATH + 1))
    return false;
  return SameTextAZ(a, b);
}
