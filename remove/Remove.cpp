// The removal pass: the ticked findings' files, their backups and the repairs left for the next logon.
#include "remove/Remove.h"

#include <vector>

#include "app/Unit1.h"
#include "remove/Backups.h"
#include "remove/Guards.h"
#include "remove/Userinit.h"
#include "sys/Errors.h"
#include "sys/Text.h"
#include "sys/TextFile.h"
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

namespace {

// One row's outcome: notes shown after its Action text, and what Removal.log says of it.
struct TRowOutcome {
  std::vector<std::wstring> Notes, Log;
  void Add(const std::wstring& sLog) { Log.push_back(sLog); }
  void Note(const std::wstring& sNote) {
    for (const std::wstring& n : Notes)
      if (n == sNote) return;
    Notes.push_back(sNote);
  }
  std::wstring Action(const std::wstring& sBase) const {
    std::wstring s;
    for (const std::wstring& n : Notes)
      if (sBase.find(L"(" + n) == std::wstring::npos && sBase.find(L"; " + n) == std::wstring::npos)
        s += (s.empty() ? L"" : L"; ") + n;
    return s.empty() ? sBase : sBase + L" (" + s + L")";
  }
  std::wstring LogText() const {
    std::wstring s;
    for (const std::wstring& l : Log) s += (s.empty() ? L"" : L"; ") + l;
    return s;
  }
};

// The RunOnce entry of a row's next repair: "<index>" for its first, "<index>-2" and so on for more,
// so that no repair of the row replaces another.
std::wstring RepairEntryName(const std::wstring& sIndex, int repairs) {
  return repairs == 0 ? sIndex : sIndex + L"-" + IntToText(repairs + 1);
}

// A row whose file was dealt with in an earlier pass: "Deleted", with or without notes.
bool IsDeletedAction(const std::wstring& sAction, const std::wstring& sDeleted) {
  return sAction == sDeleted || sAction.rfind(sDeleted + L" (", 0) == 0;
}

// A row's file named in Userinit (of the native view, or with bWow64 of the 32-bit view): the repair
// of its entry left for the next logon and, in the view that Winlogon reads, Windows' own entry put
// first at once, so that the next logon still starts Windows (and with it the repairs). A Userinit
// that cannot be read or written raises.
void UserinitStep(bool bWow64, const std::wstring& sEntry, const std::wstring& sFile, bool bBackupReg,
                  bool& winlogonSaved, int& changes, int& repairs, TRowOutcome& outcome,
                  const std::wstring& sNotRepaired) {
  TUserinit userinit = ReadUserinit(bWow64);
  if (!IsUserinitEntry(userinit.Text, sFile, bWow64) || IsWindowsUserinitEntry(sFile, bWow64)) return;
  const std::wstring view = bWow64 ? L" of the 32-bit view" : L"";
  if (bBackupReg && !winlogonSaved) {
    const std::wstring exported = BackupWinlogonKey(bWow64);
    outcome.Add(exported.empty() ? L"Winlogon key" + view + L" not exported"
                                 : L"Winlogon key" + view + L" exported to Backups\\" + exported);
    winlogonSaved = true;
  }
  if (!bWow64 && !HasWindowsUserinitEntry(userinit.Text)) {
    userinit.Text = WithWindowsUserinitFirst(userinit.Text);
    if (WriteUserinit(userinit)) {
      ++changes;
      outcome.Add(L"Userinit now starts " + SystemDir() + L"userinit.exe first");
    } else {
      outcome.Add(L"Userinit could not be changed to start " + SystemDir() + L"userinit.exe first: " +
                  SystemErrorText(GetLastError()));
    }
  }
  std::wstring whyNot;
  if (ScheduleUserinitRepair(sEntry, sFile + L",", &whyNot, bWow64)) {
    ++changes;
    ++repairs;
    outcome.Add(L"repair scheduled: " + std::wstring(RunOnceValuePrefix) + sEntry + L" takes the file out of Userinit" +
                view);
  } else {
    outcome.Note(sNotRepaired);
    outcome.Add(L"Userinit" + view + L" repair not scheduled: " + whyNot);
  }
}

}  // namespace

void TForm1::Remove(bool bSilent, bool bReboot) {
  int changes = 0;
  bool winlogonSaved = false, winlogonSaved32 = false;
  const int count = LV.Count();
  for (int i = 0; i < count; ++i) {
    const std::wstring sDeleted = SetLanguageVar(L"DELETED", L"Deleted");
    if (IsDeletedAction(LV.SubItem(i, 0), sDeleted)) continue;
    if (!LV.Checked(i)) continue;
    const std::wstring sIndex = IntToText(i);
    const std::wstring sFile = LV.Caption(i);
    const std::wstring sReg = LV.SubItem(i, 1);
    const std::wstring sNoBackup = SetLanguageVar(L"NO_BACKUP", L"no backup copy");
    const std::wstring sNotRepaired = SetLanguageVar(L"REPAIR_NOT_SCHEDULED", L"startup entry not repaired");
    std::wstring action = LV.SubItem(i, 0);
    TRowOutcome outcome;

    if (!FileExists(sFile)) {
      outcome.Add(sFile.empty() ? L"no file" : L"file not found");
    } else if (const TKeepReason keep = WhyKeepFile(sFile); keep != TKeepReason::None) {
      // Only what can be the trojan's file goes; the row's other repairs still follow.
      action = SetLanguageVar(L"KEPT_FILE", L"Kept: not a Tarvik file");
      outcome.Add(L"file kept: " + KeepReasonText(keep));
    } else {
      TBackup backup;
      if (CheckBox1.Checked() && FileExists(sFile)) {
        backup = BackupSuspectFile(sIndex, sFile);
        if (backup.Copy.empty()) {
          outcome.Note(sNoBackup);
          outcome.Add(L"no backup copy: " + backup.Problem);
        } else if (!backup.AtRestart) {
          outcome.Add(L"backup copy Backups\\" + backup.Copy);
        }
      }
      if (backup.AtRestart) {
        // In use: the restart moves it into Backups, which takes it away from where it starts.
        action = sDeleted;
        ++changes;
        outcome.Add(L"file in use: moved to Backups\\" + backup.Copy + L" at restart");
      } else if (DeleteFileNow(sFile)) {
        action = sDeleted;
        ++changes;
        outcome.Add(L"file deleted");
      } else if (DeleteFileAtReboot(sFile)) {
        action = sDeleted;
        ++changes;
        outcome.Add(L"file deleted at restart");
      } else {
        action = SetLanguageVar(L"ERR_DELETE", L"Error on delete");
        outcome.Add(L"file not deleted: " + SystemErrorText(GetLastError()));
      }
      if (!FileExists(sFile)) action = sDeleted;
    }

    const std::wstring sKey = TrimBlanks(sReg);
    if (CheckBox2.Checked() && !sKey.empty()) BackupRunKeys();

    // The Run value goes at the next logon; Userinit itself is repaired, never deleted.
    int repairs = 0;
    if (!sKey.empty() && !SameTextAZ(sKey, UserinitRegPath) && !SameTextAZ(sKey, Wow64UserinitRegPath)) {
      std::wstring whyNot = L"the RunOnce entry could not be written";
      bool scheduled = false;
      try {
        scheduled = ScheduleValueRemoval(sIndex, sReg, &whyNot);
      } catch (...) {
      }
      if (scheduled) {
        ++changes;
        ++repairs;
        outcome.Add(L"repair scheduled: " + std::wstring(RunOnceValuePrefix) + sIndex + L" deletes the Run value");
      } else {
        outcome.Note(sNotRepaired);
        outcome.Add(L"Run value repair not scheduled: " + whyNot);
      }
    }

    // The row's line in Removal.log, also when the Userinit step below ends the pass.
    auto finishRow = [&] {
      LV.SetSubItem(i, 0, outcome.Action(action));
      if (AppendRemovalLog(sFile, sReg, outcome.LogText()) || !bSilent) return;
      // No Removal.log (no Backups folder): an unattended run says it where it can.
      try {
        if (HANDLE err = GetStdHandle(STD_ERROR_HANDLE); err && err != INVALID_HANDLE_VALUE)
          WriteAnsiLine(err, L"\"" + sFile + L"\",\"" + sReg + L"\"," + outcome.LogText());
      } catch (...) {
      }
    };
    try {
      for (bool bWow64 : {false, true}) {
        if (bWow64 && !HasWow64Views()) break;
        UserinitStep(bWow64, RepairEntryName(sIndex, repairs), sFile, CheckBox2.Checked(),
                     bWow64 ? winlogonSaved32 : winlogonSaved, changes, repairs, outcome, sNotRepaired);
      }
    } catch (const EError& e) {
      // Not guarded: a Userinit that cannot be read or written ends the pass.
      outcome.Add(L"removal stopped: " + e.Message);
      finishRow();
      throw;
    }
    finishRow();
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
