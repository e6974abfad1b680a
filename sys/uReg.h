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
bool RegDeleteValueIn(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName);
std::wstring ReadRegString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName);
void WriteRegString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sText);

// Folders; each ends in a backslash (SpecialFolder gives empty text when the shell has no path).
std::wstring WindowsDir();
std::wstring SystemDir();
std::wstring AppDir();
std::wstring SpecialFolder(int csidl);

bool EnableDebugPrivilege();
bool ForceReboot(UINT flags);

// The call that restarts Windows. Unit tests put a recorder here; nothing else changes it.
using TExitWindowsFn = BOOL(WINAPI*)(UINT, DWORD);
extern TExitWindowsFn ExitWindowsCall;
