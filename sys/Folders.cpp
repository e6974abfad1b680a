/*
 * Returns well-known folders as paths ending in a backslash. These are the Windows and system
 * folders, the folder of this executable, shell special folders, and the 32-bit system folder of
 * 64-bit Windows. Each reads into a MAX_PATH buffer and keeps only the text before the first nul.
 */
#include <shlobj.h>

#include "sys/Text.h"
#include "sys/uReg.h"

namespace {

// The bounded scan stops at capacity even when the buffer holds no nul.
std::wstring UpToNul(const wchar_t* buffer, size_t capacity) {
  size_t n = 0;
  while (n < capacity && buffer[n] != L'\0') ++n;
  return std::wstring(buffer, n);
}

}  // namespace

std::wstring WindowsDir() {
  wchar_t buffer[MAX_PATH + 1] = {};
  GetWindowsDirectoryW(buffer, MAX_PATH);
  return IncludeTrailingBackslash(UpToNul(buffer, MAX_PATH + 1));
}

std::wstring SystemDir() {
  wchar_t buffer[MAX_PATH + 1] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return IncludeTrailingBackslash(UpToNul(buffer, MAX_PATH + 1));
}

std::wstring AppDir() {
  wchar_t buffer[MAX_PATH + 1] = {};
  // On Windows XP a truncated module path is left without a nul; UpToNul bounds the read.
  GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
  return FolderPartOf(UpToNul(buffer, MAX_PATH + 1));
}

std::wstring SpecialFolder(int csidl) {
  TItemIdList list;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, list.Put())) || !list) return {};
  wchar_t buffer[MAX_PATH + 1] = {};
  if (!SHGetPathFromIDListW(list.Get(), buffer)) return {};
  std::wstring path = UpToNul(buffer, MAX_PATH + 1);
  // A blank path is returned as it is, without a trailing backslash.
  return TrimBlanks(path).empty() ? path : IncludeTrailingBackslash(path);
}

// A 32-bit build always gets empty text. A 64-bit build also gets empty text when the reported
// folder does not exist.
std::wstring SystemWow64Dir() {
#ifdef _WIN64
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT n = GetSystemWow64DirectoryW(buffer, MAX_PATH);
  if (n == 0 || n > MAX_PATH || !DirectoryExists(buffer)) return {};
  return IncludeTrailingBackslash(UpToNul(buffer, MAX_PATH + 1));
#else
  return {};
#endif
}
