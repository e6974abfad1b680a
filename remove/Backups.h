#pragma once
// The Backups folder beside the program: file copies, Report.log, the registry exports and Removal.log.
#include <string>

std::wstring BackupDir();  // AppDir + "Backups\"
// Start-up: creates the folder (one level) when it is missing; failures are ignored.
void EnsureBackupFolder();

// The first name in the folder that nothing holds yet: sStem + sTail, then sStem + "_2" + sTail,
// sStem + "_3" + sTail and so on ("file0_exe", "file0_2_exe", ...).
std::wstring FreeBackupName(const std::wstring& sStem, const std::wstring& sTail);

// What became of a file's backup.
struct TBackup {
  std::wstring Copy;       // the copy's name in the folder; empty when there is none
  bool AtRestart = false;  // the file was in use: the next restart moves it there
  std::wstring Problem;    // why there is no copy
};
// Copies the file into the folder under the first free "file<sIndex>_exe" name, never replacing an
// earlier copy, and notes the copy in Report.log once it exists. A file in use, which cannot be read,
// is instead moved into the folder at the next restart when the folder is on its volume (its
// Report.log line names that copy). Never raises.
TBackup BackupSuspectFile(const std::wstring& sIndex, const std::wstring& sPath);
// Appends sText and CR LF to sFileName in the ANSI code page; raises EInOutError on failure.
void AppendLine(const std::wstring& sText, const std::wstring& sFileName);
// Starts hidden Registry Editor exports of the per-user and per-machine Run keys into the folder (and
// of the 32-bit view's Run key, where the program reads it) and returns without waiting for them. Never raises; does nothing when the folder is missing.
void BackupRunKeys();
// Exports the Winlogon key into the folder under the first free "Registry_HKLM_Winlogon.reg" name
// and waits for the export, so that it holds Userinit as it was before the program changes it.
// Gives the file's name, or empty text when no export was made. Never raises.
// With bWow64, the key of the 32-bit view, into "Registry_HKLM_Wow6432Node_Winlogon.reg".
std::wstring BackupWinlogonKey(bool bWow64 = false);
// Appends a line for one row of a removal pass to Removal.log: the local date and time, the row's
// File and Registry Key in double quotes, and what was done. False when the line could not be written.
bool AppendRemovalLog(const std::wstring& sFile, const std::wstring& sReg, const std::wstring& sOutcome);
