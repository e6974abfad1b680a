/*
 * Reads, tests and rewrites Winlogon's Userinit list in either registry view. Entries are split at
 * commas and compared through UserinitEntryKey, which trims quotes and blanks, expands variables
 * and folds case. Because of this, textually different spellings of one program match. Removal
 * rebuilds the list around the matching entries and never takes out Windows' own entry. When
 * nothing would be left to start, it returns that entry alone.
 */
#include "remove/Userinit.h"

#include <windows.h>

#include <vector>

#include "detect/Rules.h"
#include "sys/Text.h"
#include "sys/uReg.h"

namespace {

constexpr const wchar_t* UserinitName = L"Userinit";

// Always yields at least one part. An empty string gives {""}, and "a,,b," gives {"a", "", "b",
// ""}.
std::vector<std::wstring> SplitAtCommas(const std::wstring& s) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (size_t comma; (comma = s.find(L',', start)) != std::wstring::npos; start = comma + 1)
    parts.push_back(s.substr(start, comma - start));
  parts.push_back(s.substr(start));
  return parts;
}

std::wstring WithoutOneTrailingComma(const std::wstring& s) {
  std::wstring t = TrimBlanks(s);
  if (!t.empty() && t.back() == L',') t.pop_back();
  return t;
}

std::wstring Expanded(const std::wstring& s) {
  if (s.find(L'%') == std::wstring::npos) return s;
  std::wstring buffer(32768, L'\0');
  DWORD n = ExpandEnvironmentStringsW(s.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  // n counts the terminating nul, and a value above the buffer size means it was too small. In
  // that case, and on failure, the text is used unexpanded.
  if (n == 0 || n > buffer.size()) return s;
  buffer.resize(n - 1);
  return buffer;
}

}  // namespace

TUserinit ReadUserinit(bool bWow64) {
  TRegAccessor reg(HKEY_LOCAL_MACHINE);
  reg.Access = KEY_READ;
  TUserinit userinit;
  userinit.Wow64 = bWow64;
  // A missing key or value leaves Text empty, with Expand false.
  if (!reg.OpenKey(bWow64 ? Wow64WinlogonKey : WinlogonKey, false) || !reg.ValueExists(UserinitName)) return userinit;
  // The type is remembered so that WriteUserinit writes back REG_EXPAND_SZ or REG_SZ as it was.
  userinit.Expand = reg.GetDataType(UserinitName) == TRegDataType::ExpandString;
  userinit.Text = reg.ReadString(UserinitName);
  return userinit;
}

bool WriteUserinit(const TUserinit& userinit) {
  TRegAccessor reg(HKEY_LOCAL_MACHINE);
  reg.LazyWrite = false;
  if (!reg.OpenKey(userinit.Wow64 ? Wow64WinlogonKey : WinlogonKey, true)) return false;
  if (userinit.Expand)
    reg.WriteExpandString(UserinitName, userinit.Text);
  else
    reg.WriteString(UserinitName, userinit.Text);
  return true;
}

std::wstring UserinitEntryKey(const std::wstring& sEntry, bool bWow64) {
  std::wstring s = TrimBlanks(sEntry);
  while (!s.empty() && s.front() == L'"') s.erase(0, 1);
  while (!s.empty() && s.back() == L'"') s.pop_back();
  s = TrimBlanks(Expanded(TrimBlanks(s)));
  // Only the entry side is redirected to SysWOW64 in the 32-bit view. The sText side is keyed
  // without bWow64 because it already names the file as the file system does.
  return LowerAZ(bWow64 ? RedirectedToWow64(s) : s);
}

bool IsUserinitEntry(const std::wstring& sUserinit, const std::wstring& sText, bool bWow64) {
  const std::wstring wanted = UserinitEntryKey(WithoutOneTrailingComma(sText));  // a real path
  // A blank sText matches nothing, so no blank entry is ever counted as found.
  if (wanted.empty()) return false;
  for (const std::wstring& entry : SplitAtCommas(sUserinit))
    if (UserinitEntryKey(entry, bWow64) == wanted) return true;
  return false;
}

bool IsWindowsUserinitEntry(const std::wstring& sEntry, bool bWow64) {
  const std::wstring key = UserinitEntryKey(WithoutOneTrailingComma(sEntry), bWow64);
  // SystemDir() is keyed with the same bWow64, so both sides are redirected alike in the 32-bit
  // view.
  return key == UserinitEntryKey(SystemDir() + L"userinit.exe", bWow64) || key == L"userinit.exe" ||
         key == L"userinit";
}

bool HasWindowsUserinitEntry(const std::wstring& sUserinit, bool bWow64) {
  for (const std::wstring& entry : SplitAtCommas(sUserinit))
    if (IsWindowsUserinitEntry(entry, bWow64)) return true;
  return false;
}

std::wstring WithoutUserinitEntry(const std::wstring& sUserinit, const std::wstring& sText, bool bWow64) {
  const std::wstring wanted = UserinitEntryKey(WithoutOneTrailingComma(sText));  // a real path
  if (wanted.empty() || IsWindowsUserinitEntry(sText, bWow64)) return sUserinit;
  // Taking an entry out with one of its commas keeps every other character where it was.
  std::wstring result;
  bool first = true, program = false, removed = false;
  for (const std::wstring& entry : SplitAtCommas(sUserinit)) {
    if (UserinitEntryKey(entry, bWow64) == wanted) {
      removed = true;
      continue;
    }
    if (!first) result += L',';
    result += entry;
    first = false;
    // Blank parts do not count as programs. So "C:\x\a.exe," without its one entry leaves only "",
    // which is replaced by SystemDir() + "userinit.exe,".
    program = program || !UserinitEntryKey(entry, bWow64).empty();
  }
  if (!removed) return sUserinit;
  return program ? result : SystemDir() + L"userinit.exe,";
}

std::wstring WithWindowsUserinitFirst(const std::wstring& sUserinit) {
  return SystemDir() + L"userinit.exe," + sUserinit;
}
