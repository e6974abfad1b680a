#pragma once
// System services: registry paths and value helpers, well-known folders, privileges, restart.
#include <windows.h>

#include <array>
#include <string>

#include "sys/Registry.h"

// The autostart locations the program examines and repairs.
inline constexpr const wchar_t* WinlogonKey = L"\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline constexpr const wchar_t* UserinitRegPath =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Userinit";
inline constexpr const wchar_t* RunKey = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// The same locations in the 32-bit view of 64-bit Windows, where a 32-bit program's writes land. The
// 64-bit program reads them by these real names; the 32-bit program reads only the keys above, which
// Windows redirects for it.
inline constexpr const wchar_t* Wow64WinlogonKey =
    L"\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline constexpr const wchar_t* Wow64UserinitRegPath =
    L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Userinit";
inline constexpr const wchar_t* Wow64RunKey = L"\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
// The 64-bit program on 64-bit Windows reads the 32-bit views too; false for the 32-bit program and
// where Windows has no 32-bit registry view.
bool HasWow64Views();

// Registry paths: root name, key path, a backslash and the value name.
extern const std::array<const wchar_t*, 7> RootKeyNames;  // entry i names the handle 0x80000000 + i
std::wstring RootKeyName(HKEY hRoot);
HKEY RootKeyFromName(const std::wstring& sName);
std::wstring RootNameOf(const std::wstring& sPath);
std::wstring SubPathOf(const std::wstring& sPath);
int LastDelimiterPos(wchar_t c, const std::wstring& s);  // 1-based; 0 when absent

bool RegValueExists(HKEY hRoot, const std::wstring& sPath);
bool RegDeleteValuePath(HKEY hRoot, const std::wstring& sPath);
// The same for the value sName of the key sKey, whatever characters the name holds.
bool RegValueExists(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName);
bool RegKeyExists(HKEY hRoot, const std::wstring& sKey);  // a leading backslash is ignored
bool RegDeleteValueIn(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName);
std::wstring ReadRegString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName);
void WriteRegString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sText);

// Folders; each ends in a backslash (SpecialFolder gives empty text when the shell has no path).
std::wstring WindowsDir();
std::wstring SystemDir();
std::wstring AppDir();
std::wstring SpecialFolder(int csidl);
// The 32-bit system folder of 64-bit Windows (SysWOW64), for the 64-bit program; empty text for the
// 32-bit program and where there is none.
std::wstring SystemWow64Dir();

bool EnableDebugPrivilege();
bool ForceReboot(UINT flags);

// The call that restarts Windows. Unit tests put a recorder here; nothing else changes it.
using TExitWindowsFn = BOOL(WINAPI*)(UINT, DWORD);
extern TExitWindowsFn ExitWindowsCall;
