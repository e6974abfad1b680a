// Start-up order, the one-shot deferred initialisation and the command-line modes.
#include "app/CommandLine.h"
#include "app/Texts.h"
#include "app/Unit1.h"
#include "remove/Backups.h"
#include "remove/Remove.h"
#include "report/Report.h"
#include "settings/uSaveReg.h"
#include "sys/Errors.h"
#include "sys/uReg.h"
#include "ui/Application.h"

void TForm1::FormCreate() {
  try {
    EnableDebugPrivilege();
  } catch (...) {
  }
  SetCaption(ProductTitle);
  try {
    EnsureBackupFolder();
  } catch (...) {
  }
}

namespace {

// The exit code of an unattended run that did not reach its end; the reason is on standard error.
constexpr UINT ExitCodeStopped = 1;

constexpr const wchar_t* NoFindingsListText =
    L"The findings list could not be created (no desktop to create windows on): nothing was scanned and no "
    L"report was written.";

}  // namespace

void TForm1::FormShow() {
  if (ParamCount() >= 1 && ParamStr(1) == L"-log") {
    // Nobody answers a box in this mode: a failure ends the run on standard error, and neither does
    // the system ask about a drive without a disk.
    ui::SetUnattended(ExitCodeStopped);
    SetErrorMode(SEM_FAILCRITICALERRORS);
    // The findings live in the list: without it a scan would find nothing and report "Nothing found.".
    if (!LV.Handle) throw EError(NoFindingsListText);
    Scan(true);
    WriteScanReport(LV, ParamStr(2));
    if (ParamStr(3) == L"-remove") {
      for (int i = 0; i < LV.Count(); ++i) LV.SetChecked(i, true);
      Remove(true, ParamStr(4) == L"-reboot");
    }
    ExitProcess(0);
  }
  if (ParamStr(1) == L"-rrv" && !ParamStr(2).empty()) FixRunValue(ParamStr(2));
  if (ParamStr(1) == L"-uin" && !ParamStr(2).empty()) FixUserinitValue(ParamStr(2), ParamStr(3) == Wow64Option);
}

void TForm1::Timer1Timer() {
  Timer1.SetEnabled(false);
  if (SettingExists(L"BackupFile")) CheckBox1.SetChecked(ReadBoolSetting(L"BackupFile"));
  if (SettingExists(L"BackupReg")) CheckBox2.SetChecked(ReadBoolSetting(L"BackupReg"));
  InitializeLanguage();
}
