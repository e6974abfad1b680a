#pragma once
// Support for the removal tests: what the removal pass touches, saved and put back, and recorders for
// the restart request.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/TestSupport.h"

namespace test {

// ExitWindowsEx replaced by a recorder for the life of the object.
class TRestartRecorder {
public:
  TRestartRecorder();
  ~TRestartRecorder();
  static std::vector<UINT> Calls;  // the flags of every request
};

// The Backups folder beside the program moved aside for the test; an empty one stands in its place.
// At the end, once the Registry Editor exports have finished, the test's folder goes and the original
// comes back.
class TBackupFolderGuard {
public:
  TBackupFolderGuard();
  ~TBackupFolderGuard();
  std::wstring Dir;  // the folder the program uses, with a trailing backslash

private:
  std::wstring saved_;
};

// Every "Registry Fix <n>" value of the RunOnce key, put back at the end.
class TRunOnceGuard {
public:
  TRunOnceGuard();
  ~TRunOnceGuard();
  std::vector<std::unique_ptr<TRegValueGuard>> Values;
};

// The registry keys and values that a removal pass writes, put back at the end: RunOnce entries,
// Winlogon's Userinit, the pending file operations; an empty Backups folder stands in for the real one.
// The two backup check boxes are set as asked and put back too (without running their handlers, so no setting is stored).
class TRemovalSandbox {
public:
  TRemovalSandbox(bool bBackupFile, bool bBackupReg);
  ~TRemovalSandbox();
  TBackupFolderGuard Backups;
  TRunOnceGuard RunOnce;
  TRegValueGuard Userinit;
  TRegValueGuard Pending;
  TBoxRecorder Boxes;
  TRestartRecorder Restarts;

private:
  bool backupFile_, backupReg_;
};

inline const std::wstring RunOnceKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline const std::wstring WinlogonKeyPath = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
inline const std::wstring SessionManagerKey = L"System\\CurrentControlSet\\Control\\Session Manager";
inline const std::wstring HkcuRunPath = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
inline const std::wstring RunKeyPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A string value as stored, or empty text when it is missing.
std::wstring GetString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName);
bool ValueExists(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName);
// The "Registry Fix <index>" entry's data, or empty text.
std::wstring RunOnceEntry(int index);
std::wstring RunOnceEntry(const std::wstring& sSuffix);  // "Registry Fix <sSuffix>"
// The file operations that wait for the next restart: source and target ("!" in front when the target
// is replaced; empty for a deletion).
std::vector<std::pair<std::wstring, std::wstring>> PendingFileOperations();
// The files whose deletion waits for the next restart, as the system notes them.
std::vector<std::wstring> PendingDeletions();
bool PendingDeletion(const std::wstring& sPath);

// Adds a row to the form's list and ticks it when asked.
void AddRow(TForm1& f, const std::wstring& sFile, const std::wstring& sReg, bool bTicked);
// Waits until no Registry Editor runs in the prefix any more.
void WaitForRegistryEditors();
// Every value of a key saved; the key deleted for the test and made again with its values at the end.
class TKeyRemoved {
public:
  TKeyRemoved(HKEY hRoot, std::wstring sKey);
  ~TKeyRemoved();

private:
  HKEY root_;
  std::wstring key_;
  struct TValue {
    std::wstring Name;
    DWORD Type;
    std::vector<BYTE> Data;
  };
  std::vector<TValue> values_;
};

// A file held open by this process without any sharing, as a running program holds its image.
class TLockedFile {
public:
  explicit TLockedFile(const std::wstring& sPath);
  ~TLockedFile();
  void Release();

private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace test
