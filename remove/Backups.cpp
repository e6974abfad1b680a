/*
 * Keeps the Backups folder beside the program: copies of suspect files, Report.log noting each
 * copy, registry exports made by running regedit.exe, and Removal.log with one stamped line per
 * row. FreeBackupName probes for the first unused name, so file copies and Winlogon exports do not
 * write over earlier ones. BackupSuspectFile, BackupRunKeys and BackupWinlogonKey check for the
 * folder and give up when it is missing. Lines are written through AppendLine, which raises on
 * failure, so callers that must not raise catch around it.
 */
#include "remove/Backups.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "remove/Remove.h"
#include "sys/Files.h"
#include "sys/Handles.h"
#include "sys/Text.h"
#include "sys/TextFile.h"
#include "sys/uReg.h"

std::wstring BackupDir() { return AppDir() + L"Backups\\"; }

void EnsureBackupFolder() {
  std::wstring dir = BackupDir();
  if (!DirectoryExists(dir)) CreateDirectoryW(dir.c_str(), nullptr);
}

std::wstring FreeBackupName(const std::wstring& sStem, const std::wstring& sTail) {
  const std::wstring dir = BackupDir();
  std::wstring name = sStem + sTail;
  // Any existing entry takes a name, folders included. With "file3_exe" and "file3_2_exe" present,
  // the loop returns "file3_3_exe". A name is free only at the moment of the check.
  for (int n = 2; GetFileAttributesW((dir + name).c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
    name = sStem + L"_" + IntToText(n) + sTail;
  return name;
}

namespace {

// A running program holds its file without sharing: it can be neither read nor deleted now.
bool IsInUse(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// Reserves sTarget with an empty file and leaves the move of sPath onto it to the next restart.
bool MoveAtRestart(const std::wstring& sPath, const std::wstring& sTarget) {
  // CREATE_NEW claims the name now, so FreeBackupName cannot hand it out again before the restart.
  // MOVEFILE_REPLACE_EXISTING then lets the delayed move overwrite this empty file.
  TFileHandle placeholder(
      CreateFileW(sTarget.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!placeholder) return false;
  placeholder.Reset();
  if (MoveFileExW(sPath.c_str(), sTarget.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING))
    return true;
  // When the move cannot be scheduled, the placeholder is removed so the name is free again.
  DeleteFileW(sTarget.c_str());
  return false;
}

}  // namespace

TBackup BackupSuspectFile(const std::wstring& sIndex, const std::wstring& sPath) {
  TBackup backup;
  const std::wstring dir = BackupDir();
  if (!DirectoryExists(dir)) {
    backup.Problem = L"no Backups folder at " + dir;
    return backup;
  }
  // Up to 100 names are tried. Only a name taken between the probe and the copy leads to another
  // try; a copy, a scheduled move or a Problem ends the loop.
  for (int attempt = 0; attempt < 100 && backup.Copy.empty() && backup.Problem.empty(); ++attempt) {
    const std::wstring name = FreeBackupName(L"file" + sIndex, L"_exe");
    // The copy fails rather than overwrite, because its third argument is TRUE.
    if (CopyFileW(sPath.c_str(), (dir + name).c_str(), TRUE)) {
      backup.Copy = name;
      break;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;  // taken meanwhile: next name
    DeleteFileW((dir + name).c_str());  // whatever a failed copy left under the free name
    // A file held without sharing cannot be copied, only moved. A delayed move cannot cross
    // volumes, hence the IsOnSameVolume check.
    if (IsInUse(code) && IsOnSameVolume(sPath, dir) && MoveAtRestart(sPath, dir + name)) {
      backup.Copy = name;
      backup.AtRestart = true;
    } else {
      backup.Problem = IsInUse(code) ? L"the file is in use and the Backups folder is on another volume"
                                     : SystemErrorText(code);
    }
  }
  // Reached only when all 100 tries found their name taken.
  if (backup.Copy.empty() && backup.Problem.empty()) backup.Problem = L"no free name for the copy";
  if (!backup.Copy.empty()) {
    try {
      // For example "(file3_exe) C:\x\y.exe". The note is best effort: a failed write leaves the
      // backup result as it is.
      AppendLine(L"(" + backup.Copy + L") " + sPath, dir + L"Report.log");
    } catch (...) {
    }
  }
  return backup;
}

void AppendLine(const std::wstring& sText, const std::wstring& sFileName) {
  // Creates an empty file first when it is missing, so that the Append open has a file to open.
  if (!FileExists(sFileName)) TAnsiTextWriter(sFileName, TAnsiTextWriter::TMode::Rewrite).Close();
  TAnsiTextWriter writer(sFileName, TAnsiTextWriter::TMode::Append);
  writer.WriteLine(sText);
  writer.Close();
}

namespace {

std::wstring RegistryEditorExe() { return WindowsDir() + L"\\regedit.exe"; }

// Starts the Registry Editor, hidden, to export sKey with its subkeys to sTarget; nothing waits for it.
void ExportKey(const std::wstring& sTarget, const std::wstring& sKey) {
  const std::wstring parameters = L"/e \"" + sTarget + L"\" " + sKey;
  ShellExecuteW(nullptr, L"open", RegistryEditorExe().c_str(), parameters.c_str(), nullptr, SW_HIDE);
}

}  // namespace

// The exports use fixed names, so each call's exports write over the previous ones. Nothing waits,
// so the files may still be unwritten on return. Each export has its own try so that one failure
// does not skip the rest; the 32-bit view's key is exported only when it exists.
void BackupRunKeys() {
  const std::wstring dir = BackupDir();
  if (!DirectoryExists(dir)) return;
  try {
    ExportKey(dir + L"Registry_HKCU_Run.reg", L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  } catch (...) {
  }
  try {
    ExportKey(dir + L"Registry_HKLM_Run.reg", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  } catch (...) {
  }
  try {
    if (HasWow64Views() && RegKeyExists(HKEY_LOCAL_MACHINE, Wow64RunKey))
      ExportKey(dir + L"Registry_HKLM_Wow6432Node_Run.reg", L"HKEY_LOCAL_MACHINE" + std::wstring(Wow64RunKey));
  } catch (...) {
  }
}

std::wstring BackupWinlogonKey(bool bWow64) {
  const std::wstring dir = BackupDir();
  if (!DirectoryExists(dir)) return {};
  const std::wstring name =
      FreeBackupName(bWow64 ? L"Registry_HKLM_Wow6432Node_Winlogon" : L"Registry_HKLM_Winlogon", L".reg");
  const std::wstring program = RegistryEditorExe();
  const std::wstring parameters = L"/e \"" + dir + name + L"\" \"HKEY_LOCAL_MACHINE" +
                                  (bWow64 ? Wow64WinlogonKey : WinlogonKey) + L"\"";
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  // NOCLOSEPROCESS returns the process handle so it can be waited on. NOASYNC makes
  // ShellExecuteExW finish starting the process before it returns. FLAG_NO_UI keeps error dialogs
  // from showing.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_HIDE;
  if (!ShellExecuteExW(&info)) return {};
  TProcessHandle process(info.hProcess);
  // Waits at most 30 seconds.
  if (process) WaitForSingleObject(process.Get(), 30000);
  // Success is judged only by the file existing, so a file regedit was still writing after the
  // wait counts as an export.
  return FileExists(dir + name) ? name : std::wstring();
}

bool AppendRemovalLog(const std::wstring& sFile, const std::wstring& sReg, const std::wstring& sOutcome) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t stamp[32];
  // Zero-padded year-month-day and 24-hour time (19 characters, within the 32 of the buffer), so
  // lines sort by time as text.
  swprintf(stamp, std::size(stamp), L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
           t.wMinute, t.wSecond);
  try {
    AppendLine(std::wstring(stamp) + L",\"" + sFile + L"\",\"" + sReg + L"\"," + sOutcome,
               BackupDir() + L"Removal.log");
    return true;
  } catch (...) {
    return false;
  }
}
