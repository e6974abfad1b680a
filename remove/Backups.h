#pragma once
// The Backups folder beside the program: file copies, Report.log and the Run key exports.
#include <string>

std::wstring BackupDir();  // AppDir + "Backups\"
// Start-up: creates the folder (one level) when it is missing; failures are ignored.
void EnsureBackupFolder();
void BackupSuspectFile(const std::wstring& sIndex, const std::wstring& sPath);
// Appends sText and CR LF to sFileName in the ANSI code page; raises EInOutError on failure.
void AppendLine(const std::wstring& sText, const std::wstring& sFileName);
void BackupRunKeys();
