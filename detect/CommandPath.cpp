// Turning an autostart command text into the long path of the file it starts.
#include <shlobj.h>

#include "detect/Rules.h"
#include "sys/Handles.h"
#include "sys/Text.h"
#include "sys/uReg.h"

namespace {

constexpr DWORD PathBufferLength = MAX_PATH + 1;  // 261 characters

}  // namespace

std::wstring RedirectedToWow64(const std::wstring& sPath) {
  const std::wstring wow = SystemWow64Dir(), windows = WindowsDir();
  if (wow.empty() || !SameTextAZ(sPath.substr(0, windows.size()), windows)) return sPath;
  size_t rest = windows.size();
  while (rest < sPath.size() && sPath[rest] == L'\\') ++rest;  // a join may have doubled the backslash
  if (!SameTextAZ(sPath.substr(rest, 9), L"system32\\")) return sPath;
  return wow + sPath.substr(rest + 9);
}

std::wstring NormalizeCommandPath(std::wstring sText, bool bWow64) {
  // 1. Quotes go.
  std::erase(sText, L'"');

  // 2. Arguments after the program name go.
  size_t p = LowerAZ(sText).find(L".exe");
  if (p != std::wstring::npos) sText.resize(p + 4);

  // 3. A bare or relative name is looked for in the system folder, then in the Windows folder.
  if (!ContainsText(sText, L":/") && !ContainsText(sText, L"%")) {
    const std::wstring system = bWow64 && !SystemWow64Dir().empty() ? SystemWow64Dir() : SystemDir();
    const std::wstring windows = WindowsDir();
    if (FileExists(system + sText))
      sText = system + sText;
    else if (FileExists(windows + sText))
      sText = windows + L"\\" + sText;
  }

  // 4. and 5. The two variables that autostart entries commonly open with.
  if (ContainsText(LowerAZ(sText), L"%systemroot%")) sText = WindowsDir() + sText.substr(12);
  if (ContainsText(LowerAZ(sText), L"%programfiles%\\"))
    sText = SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\" + sText.substr(15);
  return bWow64 ? RedirectedToWow64(sText) : sText;
}

std::wstring ShellParsedPathOf(const std::wstring& sPath) {
  TComPtr<IShellFolder> desktop;
  if (FAILED(SHGetDesktopFolder(desktop.Put())) || !desktop) return {};
  std::wstring name = sPath;  // ParseDisplayName wants a writable text
  TItemIdList list;
  if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, list.Put(), nullptr)) || !list)
    return {};
  wchar_t buffer[PathBufferLength] = {};
  if (!SHGetPathFromIDListW(list.Get(), buffer)) return {};
  // Some shells cut a longer path to fit the buffer instead of failing: a full buffer is no answer.
  const size_t length = wcsnlen(buffer, PathBufferLength);
  return length < MAX_PATH - 1 ? std::wstring(buffer, length) : std::wstring();
}

std::wstring LongPathOf(const std::wstring& sPath) {
  if (sPath.empty()) return sPath;

  using TGetLongPathNameW = DWORD(WINAPI*)(LPCWSTR, LPWSTR, DWORD);
  HMODULE kernel = GetModuleHandleW(L"Kernel32.dll");
  auto getLongPathName =
      kernel ? reinterpret_cast<TGetLongPathNameW>(GetProcAddress(kernel, "GetLongPathNameW")) : nullptr;
  // A path longer than MAX_PATH is no file name the call can take (and some systems fault on very
  // long ones); such a path goes straight to the shell.
  if (getLongPathName && sPath.size() <= MAX_PATH) {
    wchar_t buffer[PathBufferLength] = {};
    DWORD n = getLongPathName(sPath.c_str(), buffer, PathBufferLength);
    // A result that does not fit is not in the buffer; the shell gets its turn then.
    if (n != 0 && n < PathBufferLength) return std::wstring(buffer, n);
  }

  std::wstring parsed = ShellParsedPathOf(sPath);
  return parsed.empty() ? sPath : parsed;
}
