// The findings list and the scan pass that fills it.
#include <shlobj.h>

#include "app/Unit1.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "ui/MessageBox.h"

// Duplicates are judged by caption, with letters A to Z folded, and the first entry for a file
// stays. CheckSuspectFile's order therefore decides which registry path is shown, and its closing
// call with empty text lists the file when no entry matched.
void TForm1::AddToListView(const std::wstring& sFile, const std::wstring& sReg) {
  const std::wstring lower = LowerAZ(sFile);
  for (int i = 0; i < LV.Count(); ++i)
    if (LowerAZ(LV.Caption(i)) == lower) return;
  LV.AddItem(sFile, SetLanguageVar(L"NO_ACTION", L"No action taken"), sReg);
}

void TForm1::Scan(bool bSilent) {
  // The pass keeps each Run key read once for the whole scan and is cleared when Scan leaves, also
  // by an exception.
  const TRunCommandCache::TPass pass(RunCommands);
  Button2.SetEnabled(false);
  // Both buttons are off while the rules pump messages, so no second scan or removal can start in
  // the middle.
  Button1.SetEnabled(false);
  ProgressBar1.SetMarquee(true);
  if (LV.Count() > 0) {
    LV.BeginUpdate();
    LV.Clear();
    LV.EndUpdate();
  }
  // On 64-bit Windows the 64-bit program also looks where a 32-bit trojan's writes land, each 32-bit
  // view right after its native twin.
  const std::wstring wow64Dir = SystemWow64Dir();
  const bool bWow64Keys = HasWow64Views();
  // The folders are scanned first, then the userinit values, then the GUID-named entries.
  ScanFolder(SystemDir(), L"*.exe");
  if (!wow64Dir.empty()) ScanFolder(wow64Dir, L"*.exe");
  ScanFolder(SpecialFolder(CSIDL_APPDATA), L"*.exe");
  CheckRunUserinitValue(RunKey, HKEY_CURRENT_USER, L"userinit");
  CheckRunUserinitValue(RunKey, HKEY_LOCAL_MACHINE, L"userinit");
  if (bWow64Keys) CheckRunUserinitValue(Wow64RunKey, HKEY_LOCAL_MACHINE, L"userinit");
  ScanGuidRunEntries(RunKey, HKEY_LOCAL_MACHINE);
  if (bWow64Keys) ScanGuidRunEntries(Wow64RunKey, HKEY_LOCAL_MACHINE);
  ScanGuidRunEntries(RunKey, HKEY_CURRENT_USER);
  // A silent scan shows no box and leaves Delete off; the unattended mode calls Remove itself.
  if (!bSilent) {
    if (LV.Count() == 0) {
      ui::ShowMessageBox(SetLanguageVar(L"Z_NOT_DETECTED", L"Tarvik trojan was not found in your system.") + L"\r\n",
                         L"Scan Finished", MB_TOPMOST | MB_ICONINFORMATION);
    } else {
      Button2.SetEnabled(true);
      ui::ShowMessageBox(
          SetLanguageVar(L"Z_DETECTED", L"Detected possible Tarvik trojan installed in your system!") + L"\r\n",
          L"Scan Finished", MB_TOPMOST | MB_ICONWARNING);
    }
  }
  Button1.SetEnabled(true);
  ProgressBar1.SetMarquee(false);
}
