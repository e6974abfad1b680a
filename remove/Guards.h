#pragma once
// What the cure may touch: which files the removal pass may delete, and which registry values a repair
// may delete. The pass and the repair modes ask the same questions here.
#include <windows.h>

#include <string>

// Why a listed file stays where it is; None when it may be deleted.
enum class TKeepReason { None, ThisProgram, BackupCopy, Unreadable, NotAProgram, WindowsFolder };

// A file may go when it can be the trojan's: one of its five names, or a program file outside the
// Windows folder. Never this program itself, never a copy in its Backups folder, and never a file
// that cannot be read to tell.
TKeepReason WhyKeepFile(const std::wstring& sFile);
// The reason in the words of the removal log.
std::wstring KeepReasonText(TKeepReason reason);
// The file's name (after the last backslash, slash or colon) is one of the trojan's five names.
bool HasKnownFileName(const std::wstring& sFile);

// A value directly under one of the Run keys that the program examines.
struct TRunValue {
  HKEY Root = nullptr;
  std::wstring Key;   // without a leading backslash
  std::wstring Name;  // everything after the key and its backslash, backslashes included
};
// The Run value a registry path names (root name, Run key, a backslash and the value name, as the
// findings list shows it); false for any other path.
bool RunValueOfPath(const std::wstring& sPath, TRunValue& value);
