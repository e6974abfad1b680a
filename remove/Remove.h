#pragma once
// The removal pass's own steps, and the repairs it leaves for the next logon.
#include <windows.h>

#include <string>

// The per-machine key whose values Windows runs once at the next logon, and their name prefix.
inline constexpr const wchar_t* RunOnceKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr const wchar_t* RunOnceValuePrefix = L"Registry Fix ";
// Windows runs a RunOnce command line of at most this many characters.
constexpr size_t MaxRunOnceCommand = 260;

// Clears the read-only bit (keeping every other attribute) and deletes the file.
bool DeleteFileNow(const std::wstring& sPath);
// Leaves the deletion to the next restart; false when no file exists at sPath.
bool DeleteFileAtReboot(const std::wstring& sPath);

// The command line of a repair entry: this program, sOption, sArgument in double quotes and, when
// given, sView.
std::wstring RunOnceCommand(const std::wstring& sOption, const std::wstring& sArgument,
                            const std::wstring& sView = L"");
// Write the RunOnce entry "Registry Fix <sIndex>" that runs "-rrv <sRegPath>" / "-uin <sText>" at the
// next logon. A repair that would not do its work is refused, nothing is written, the result is
// false and sWhyNot says why: an argument that the program would not read back unchanged from the
// command line (one holding a double quote), a command line longer than Windows runs, or a
// registry path that is no value of a Run key. A failed write raises ERegistryException.
bool ScheduleValueRemoval(const std::wstring& sIndex, const std::wstring& sRegPath, std::wstring* sWhyNot = nullptr);
// With bWow64 the Userinit repair is of the 32-bit view: its command line ends in "-wow64".
bool ScheduleUserinitRepair(const std::wstring& sIndex, const std::wstring& sText, std::wstring* sWhyNot = nullptr,
                            bool bWow64 = false);

// The work of the "-rrv" mode: deletes the Run value named by sPath and shows the outcome. A path
// that names no value directly under a Run key is left alone, silently.
void RemoveRunValue(const std::wstring& sPath);
// The work of the "-uin" mode: takes every entry equal to sText out of Userinit and shows the
// outcome. False, changing nothing, when sText is no entry of Userinit or is Windows' own entry.
// With bWow64, the Userinit of the 32-bit view (false where there is none).
bool RepairUserinitValue(const std::wstring& sText, bool bWow64 = false);
// The argument after the text that names the 32-bit view.
inline constexpr const wchar_t* Wow64Option = L"-wow64";
// The system's message for an error code, without trailing blanks, control characters and full stops.
std::wstring SystemErrorText(DWORD code);
