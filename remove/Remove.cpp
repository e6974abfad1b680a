// The removal pass: the ticked findings' files, their backups and the repairs left for the next logon.
#include "remove/Remove.h"

#include "app/Unit1.h"
#include "remove/Backups.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "ui/MessageBox.h"

bool DeleteFileNow(const std::wstring& sPath) {
  DWORD attributes = GetFileAttributesW(sPath.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(sPath.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  return DeleteFileW(sPath.c_str()) != FALSE;
}

bool DeleteFileAtReboot(const std::wstring& sPath) {
  if (!FileExists(sPath)) return false;
  return MoveFileExW(sPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != FALSE;
}

void TForm1::Remove(bool bSilent, bool bReboot) {
  int changes = 0;
  const int count = LV.Count();
  for (int i = 0; i < count; ++i) {
    if (LV.SubItem(i, 0) == SetLanguageVar(L"DELETED", L"Deleted")) continue;
    if (!LV.Checked(i)) continue;
    const std::wstring sIndex = IntToText(i);
    const std::wstring sFile = LV.Caption(i);
    const std::wstring sReg = LV.SubItem(i, 1);

    if (FileExists(sFile)) {
      if (CheckBox1.Checked() && FileExists(sFile)) BackupSuspectFile(sIndex, sFile);
      if (DeleteFileNow(sFile) || DeleteFileAtReboot(sFile)) {
        LV.SetSubItem(i, 0, SetLanguageVar(L"DELETED", L"Deleted"));
        ++changes;
      } else {
        LV.SetSubItem(i, 0, SetLanguageVar(L"ERR_DELETE", L"Error on delete"));
      }
      if (!FileExists(sFile)) LV.SetSubItem(i, 0, SetLanguageVar(L"DELETED", L"Deleted"));
    }

    const std::wstring sKey = TrimBlanks(sReg);
    if (CheckBox2.Checked() && !sKey.empty()) BackupRunKeys();

    // The Run value goes at the next logon; Userinit itself is repaired, never deleted.
    try {
      if (!sKey.empty() && LowerAZ(sKey) != LowerAZ(UserinitRegPath) && ScheduleValueRemoval(sIndex, sReg)) ++changes;
    } catch (...) {
    }

    // Not guarded: a Userinit that cannot be read or a repair that cannot be scheduled ends the pass.
    if (ContainsText(ReadRegString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), sFile) &&
        ScheduleUserinitRepair(sIndex, sFile + L","))
      ++changes;
  }

  if (changes < 1) return;
  if (!bSilent) {
    if (ui::ShowMessageBox(SetLanguageVar(L"ASK_REBOOT", L"Do you want to reboot the system now ?"), L"Info",
                           MB_YESNO | MB_ICONINFORMATION) == IDYES)
      ForceReboot(EWX_REBOOT | EWX_FORCE);
  } else if (bReboot) {
    ForceReboot(EWX_REBOOT | EWX_FORCE);
  }
}
