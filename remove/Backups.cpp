#include "remove/Backups.h"

#include <windows.h>
#include <shellapi.h>

#include "sys/Text.h"
#include "sys/TextFile.h"
#include "sys/uReg.h"

std::wstring BackupDir() { return AppDir() + L"Backups\\"; }

void EnsureBackupFolder() {
  std::wstring dir = BackupDir();
  if (!DirectoryExists(dir)) CreateDirectoryW(dir.c_str(), nullptr);
}

void BackupSuspectFile(const std::wstring& sIndex, const std::wstring& sPath) {
  const std::wstring dir = BackupDir();
  if (!DirectoryExists(dir)) return;
  // The line names the copy; it is written first and stays even when the copy then fails.
  try {
    if (FileExists(sPath)) AppendLine(L"(file" + sIndex + L"_exe) " + sPath, dir + L"Report.log");
  } catch (...) {
  }
  try {
    if (FileExists(sPath)) CopyFileW(sPath.c_str(), (dir + L"file" + sIndex + L"_exe").c_str(), FALSE);
  } catch (...) {
  }
}

void AppendLine(const std::wstring& sText, const std::wstring& sFileName) {
  if (!FileExists(sFileName)) TAnsiTextWriter(sFileName, TAnsiTextWriter::TMode::Rewrite).Close();
  TAnsiTextWriter writer(sFileName, TAnsiTextWriter::TMode::Append);
  writer.WriteLine(sText);
  writer.Close();
}

namespace {

// Starts the Registry Editor, hidden, to export sKey with its subkeys to sTarget; nothing waits for it.
void ExportKey(const std::wstring& sTarget, const std::wstring& sKey) {
  const std::wstring program = WindowsDir() + L"\\regedit.exe";
  const std::wstring parameters = L"/e \"" + sTarget + L"\" " + sKey;
  ShellExecuteW(nullptr, L"open", program.c_str(), parameters.c_str(), nullptr, SW_HIDE);
}

}  // namespace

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
}
