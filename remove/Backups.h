#pragma once
// The Backups folder beside the program: file copies, Report.log and the Run key exports.
#include <string>

std::wstring BackupDir();  // AppDir + "Backups\"
// Start-up: creates the folder (one level) when it is missing; failures are ignored.
void EnsureBackupFolder();
// Copies the file to "file<sIndex>_exe" in the folder (replacing an older copy) after noting it in
// Report.log. Never raises; does nothing when the folder is missing.
void BackupSuspectFile(const std::wstring& sIndex, const std::wstring& sPath);
// Appends sText and CR LF to sFileName in the ANSI code page; raises EInOutError on failure.
void AppendLine(const std::wstring& sText, const std::wstring& sFileName);
// Starts two hidden Registry Editor exports of the per-user and per-machine Run keys into the folder
// and returns without waiting for them. Never raises; does nothing when the folder is missing.
void BackupRunKeys();
