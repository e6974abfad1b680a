#pragma once
// The removal pass's own steps, and the repairs it leaves for the next logon.
#include <windows.h>

#include <string>

// The per-machine key whose values Windows runs once at the next logon, and their name prefix.
inline constexpr const wchar_t* RunOnceKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr const wchar_t* RunOnceValuePrefix = L"Registry Fix ";

// Clears the read-only bit (keeping every other attribute) and deletes the file.
bool DeleteFileNow(const std::wstring& sPath);
// Leaves the deletion to the next restart; false when no file exists at sPath.
bool DeleteFileAtReboot(const std::wstring& sPath);

// The command line of a repair entry: this program, sOption and sArgument in double quotes.
std::wstring RunOnceCommand(const std::wstring& sOption, const std::wstring& sArgument);
// Write the RunOnce entry "Registry Fix <sIndex>" that runs "-rrv <sRegPath>" / "-uin <sText>" at the
// next logon. An argument that the program would not read back unchanged from that command line (one
// holding a double quote) is refused: nothing is written and the result is false. A failed write
// raises ERegistryException.
bool ScheduleValueRemoval(const std::wstring& sIndex, const std::wstring& sRegPath);
bool ScheduleUserinitRepair(const std::wstring& sIndex, const std::wstring& sText);

// The work of the "-rrv" mode: deletes the value named by sPath and shows the outcome.
void RemoveRunValue(const std::wstring& sPath);
// The work of the "-uin" mode: takes every occurrence of sText out of Userinit and shows the outcome.
// False, changing nothing, when sText does not occur in Userinit.
bool RepairUserinitValue(const std::wstring& sText);
// The system's message for an error code, without trailing blanks, control characters and full stops.
std::wstring SystemErrorText(DWORD code);
