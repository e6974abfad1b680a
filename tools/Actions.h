#pragma once
// Helpers of the finding context actions and of the commands that start programs and documents.
#include <windows.h>

#include <string>

// Shows the shell's properties dialog of a file; true when the shell accepted the request.
bool OpenPropertiesDialog(HWND hOwner, const std::wstring& sPath);
// The key path of a registry path: the text before its last backslash; empty when it has none.
std::wstring KeyPathOf(const std::wstring& sPath);
// True on Windows Vista and later.
bool IsVistaOrLater();

// Opens a file with the shell's "open" verb when a file exists at sPath; otherwise does nothing.
void OpenExistingFile(const std::wstring& sPath);
// Hands a web address to the shell's "open" verb, without any check.
void OpenWebAddress(const std::wstring& sAddress);

// Where the Registry Editor remembers the key it shows when it starts.
inline constexpr const wchar_t* RegeditAppletKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit\\";
