#pragma once
// Winlogon's Userinit value as Winlogon reads it: a list of programs separated by commas, started in
// order at logon. Windows' own entry, userinit.exe, is what starts the desktop; without a program
// there, nobody can log on.
#include <string>

struct TUserinit {
  std::wstring Text;
  bool Expand = false;  // stored as REG_EXPAND_SZ
};

// Reads Userinit: empty when it is missing. A value that holds no string raises ERegistryException.
TUserinit ReadUserinit();
// Writes Userinit with the type it was read with; a failed write raises ERegistryException.
void WriteUserinit(const TUserinit& userinit);

// The entry as compared: blanks and surrounding double quotes trimmed, environment variables expanded,
// A to Z folded.
std::wstring UserinitEntryKey(const std::wstring& sEntry);
// sText, with or without one trailing comma, is one whole entry of sUserinit.
bool IsUserinitEntry(const std::wstring& sUserinit, const std::wstring& sText);
// Windows' own entry: userinit.exe in the system folder, or named bare.
bool IsWindowsUserinitEntry(const std::wstring& sEntry);
bool HasWindowsUserinitEntry(const std::wstring& sUserinit);
// sUserinit without every entry equal to sText (never Windows' own), the other entries kept in order
// with their own separators; Windows' entry alone when no program would remain.
std::wstring WithoutUserinitEntry(const std::wstring& sUserinit, const std::wstring& sText);
// Windows' own entry and a comma put in front of sUserinit.
std::wstring WithWindowsUserinitFirst(const std::wstring& sUserinit);
