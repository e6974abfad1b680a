#pragma once
// Winlogon's Userinit value as Winlogon reads it: a list of programs separated by commas, started in
// order at logon. Windows' own entry, userinit.exe, is what starts the desktop; without a program
// there, nobody can log on.
#include <string>

// bWow64 everywhere below: the value in the 32-bit view of 64-bit Windows (Wow6432Node), whose
// programs see SysWOW64 where a path says system32.
struct TUserinit {
  std::wstring Text;
  bool Expand = false;  // stored as REG_EXPAND_SZ
  bool Wow64 = false;   // read from the 32-bit view
};

// Reads Userinit: empty when it is missing. A value that holds no string raises ERegistryException.
TUserinit ReadUserinit(bool bWow64 = false);
// Writes Userinit into its view with the type it was read with. False, writing nothing, when the key
// cannot be opened for writing (the reason left for GetLastError); a failed write raises
// ERegistryException.
bool WriteUserinit(const TUserinit& userinit);

// The entry as compared: blanks and surrounding double quotes trimmed, environment variables expanded,
// A to Z folded; in the 32-bit view, the system folder read as SysWOW64.
std::wstring UserinitEntryKey(const std::wstring& sEntry, bool bWow64 = false);
// sText (a path as the file system names it), with or without one trailing comma, is one whole entry
// of sUserinit.
bool IsUserinitEntry(const std::wstring& sUserinit, const std::wstring& sText, bool bWow64 = false);
// Windows' own entry: userinit.exe in the system folder, or named bare.
bool IsWindowsUserinitEntry(const std::wstring& sEntry, bool bWow64 = false);
bool HasWindowsUserinitEntry(const std::wstring& sUserinit, bool bWow64 = false);
// sUserinit without every entry equal to sText (never Windows' own), the other entries kept in order
// with their own separators; Windows' entry alone when no program would remain.
std::wstring WithoutUserinitEntry(const std::wstring& sUserinit, const std::wstring& sText, bool bWow64 = false);
// Windows' own entry and a comma put in front of sUserinit.
std::wstring WithWindowsUserinitFirst(const std::wstring& sUserinit);
