#include "remove/Backups.h"

#include <windows.h>

#include "sys/Text.h"
#include "sys/uReg.h"

std::wstring BackupDir() { return AppDir() + L"Backups\\"; }

void EnsureBackupFolder() {
  std::wstring dir = BackupDir();
  if (!DirectoryExists(dir)) CreateDirectoryW(dir.c_str(), nullptr);
}

// Filled in with the removal pass.
void BackupSuspectFile(const std::wstring&, const std::wstring&) {}
void AppendLine(const std::wstring&, const std::wstring&) {}
void BackupRunKeys() {}
