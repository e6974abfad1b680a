#pragma once
// Support for the removal scenarios: an infection planted in the prefix and taken away again, the
// next logon and the restart as Windows carries them out, the main window's list read and ticked from
// outside, and a throwaway prefix for what restarts Windows.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/Harness.h"

namespace e2e {

inline const std::wstring RunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline const std::wstring RunOnceKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline const std::wstring WinlogonKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline const std::wstring SessionManagerKey = L"System\\CurrentControlSet\\Control\\Session Manager";
inline const std::wstring HkcuRun = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline const std::wstring HklmRun = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline const std::wstring RepairDone = L"Tarvik trojan startup key deleted successfully!";

// A registry value (any type) saved and put back, or deleted when it was missing.
class TSavedValue {
public:
  TSavedValue(HKEY hRoot, std::wstring sKey, std::wstring sName);
  ~TSavedValue();

private:
  HKEY root_;
  std::wstring key_, name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

// Trojan files and autostart entries planted for one scenario. Everything it touches, and everything
// a removal writes (RunOnce entries, pending file operations, Userinit), is put back at the end.
class TInfection {
public:
  TInfection();
  ~TInfection();
  // A file with the given bytes and attributes (hidden, read-only, ...).
  void PlantFile(const std::wstring& sPath, const std::string& bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL);
  void PlantValue(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sData);
  void SetUserinit(const std::wstring& sData);
  // A folder made for the infection, removed with its contents at the end.
  void PlantFolder(const std::wstring& sPath);

private:
  std::vector<std::unique_ptr<TSavedValue>> values_;
  std::vector<std::wstring> files_, folders_;
};

// Bytes that pass for a small Windows executable: "MZ", and "PE\0\0" where byte 60 points.
std::string ExecutableBytes(size_t size, char fill);

// HKLM RunOnce values: name -> data.
std::map<std::wstring, std::wstring> RunOnceValues();
// The file operations that wait for the next restart: source and target ("!" in front when the target
// is replaced; empty for a deletion).
std::vector<std::pair<std::wstring, std::wstring>> PendingFileOperations();
// The files whose deletion waits for the next restart.
std::vector<std::wstring> PendingDeletions();
bool PendingDeletion(const std::wstring& sPath);
// Waits until no Registry Editor runs any more (exports are not awaited by the program).
void WaitForRegistryEditors();

// The next logon as Windows performs it: each HKLM RunOnce value is read and deleted, and its command
// line is started and awaited; message boxes are answered with their first button.
std::vector<TRun> CarryOutRunOnce();
// The restart: wineboot -r carries out the pending file operations. Returns its exit code.
DWORD RestartPrefix();

// Clicks a button of another process without waiting for what the click starts.
void Click(HWND hButton);
// The next message box of a process, read but not answered (nullptr after timeoutMs).
HWND WaitForBoxWindow(DWORD pid, TBox& box, DWORD timeoutMs = 30000);

// A list view of another process: texts and check boxes through memory of that process.
class TRemoteListView {
public:
  TRemoteListView(HWND hList, DWORD pid);
  ~TRemoteListView();
  int Count() const;
  std::wstring Text(int row, int column) const;
  int Find(const std::wstring& sCaption) const;  // -1 when no row has that caption
  bool Checked(int row) const;
  void SetChecked(int row, bool bChecked);

private:
  HWND list_;
  HANDLE process_ = nullptr;
  void* remote_ = nullptr;
};

// The control ids of the main window that the scenarios use.
constexpr int ListViewId = 1001, ScanButtonId = 1003, DeleteButtonId = 1004;

// The Unix path of a Windows path of the prefix.
std::wstring UnixPathOf(const std::wstring& windowsPath);

// Runs a Unix shell command outside Wine and waits for it; its exit status, or -1 when it did not end.
int RunShell(const std::string& command, DWORD timeoutMs = 60000);
// Starts the program with these arguments as a Unix shell does ("wine <exe> <args>"), without the X
// display (DISPLAY unset): as on a machine that has no desktop, no window can be made. Gives its exit
// code and standard error; TimedOut when it did not end within a minute.
TRun RunProgramWithoutDisplay(const std::wstring& sExe, const std::vector<std::wstring>& args);

// A small file system of its own (tmpfs), mounted for the test and unmounted at the end. Mounting needs
// the right to mount; Mounted tells whether it worked.
class TSmallDisk {
public:
  TSmallDisk(const std::string& name, unsigned kilobytes);
  ~TSmallDisk();
  bool Mounted = false;
  std::wstring Dir;  // its Windows path, with a trailing backslash
  bool MakeReadOnly();
  bool Fill();  // writes until no byte more fits

private:
  std::string unix_;
};

// Runs testName in a Wine prefix made for it and thrown away after, for steps that restart Windows:
// under Wine a restart ends every process of the prefix, the test run included. The test runs there
// once per phase: "run" (with ExitWindowsEx traced) and, when asked, "after" (once every process of
// the prefix was ended). Each phase notes its outcome with NoteThrowawayPhase. Returns what happened.
struct TThrowaway {
  std::map<std::string, std::string> Phases;  // phase -> "ok" or "failed"
  std::string Log;                            // everything the prefix's processes wrote
};
TThrowaway RunInThrowawayPrefix(const std::string& testName, const std::string& phases = "run after");
// Inside a throwaway prefix: the phase to run, or empty text in the ordinary run.
std::string ThrowawayPhase();
// Notes the current phase's outcome so far ("ok" unless a check failed).
void NoteThrowawayPhase();
// Sets WINEDEBUG for the programs this test starts from now on ("+relay": ExitWindowsEx is traced).
void TraceProgramsStartedFromNowOn();
// The call the program makes to restart Windows with EWX_REBOOT | EWX_FORCE, as the trace shows it.
inline const char* ForcedRestartCall = "Call user32.ExitWindowsEx(00000006,00000000)";

}  // namespace e2e
