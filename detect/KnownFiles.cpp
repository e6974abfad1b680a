// The known-file scan: the trojan's five names in a folder, and the autostart entry that starts each.
#include "app/Unit1.h"
#include "detect/Rules.h"
#include "sys/Handles.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "ui/Application.h"

const std::array<const wchar_t*, 5> KnownFileNames = {L"ntos.exe", L"oembios.exe", L"twext.exe", L"sdra64.exe",
                                                      L"pdfupd.exe"};

void TForm1::ScanFolder(const std::wstring& sFolder, const std::wstring& sMask) {
  const std::wstring folder = IncludeTrailingBackslash(sFolder);
  WIN32_FIND_DATAW fd;
  TFindHandle search(FindFirstFileW((folder + sMask).c_str(), &fd));
  if (!search) return;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    ui::ProcessMessages();
    Sleep(10);
    const std::wstring name = LowerAZ(fd.cFileName);
    for (const wchar_t* known : KnownFileNames) {
      if (name == known) {
        CheckSuspectFile(folder + fd.cFileName);
        break;
      }
    }
  } while (FindNextFileW(search.Get(), &fd));
}

void TForm1::CheckSuspectFile(const std::wstring& sPath) {
  if (!FileExists(sPath)) return;
  // Not guarded: a Userinit value that is not a string ends the scan pass with the default error box
  // (on standard error in an unattended run).
  const std::wstring userinit = ReadRegString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit");
  if (ContainsText(userinit, sPath)) AddToListView(sPath, UserinitRegPath);
  const bool bWow64Keys = HasWow64Views();
  if (bWow64Keys) {
    // The 32-bit view's Userinit, which Windows does not read: a value of another type there only
    // means no match. Its programs name SysWOW64 files by their system32 paths.
    std::wstring wow64Userinit;
    try {
      wow64Userinit = ReadRegString(HKEY_LOCAL_MACHINE, Wow64WinlogonKey, L"Userinit");
    } catch (...) {
    }
    const std::wstring wow64Dir = SystemWow64Dir();
    const bool bInWow64Dir = !wow64Dir.empty() && SameTextAZ(sPath.substr(0, wow64Dir.size()), wow64Dir);
    if (ContainsText(wow64Userinit, sPath) ||
        (bInWow64Dir && ContainsText(wow64Userinit, SystemDir() + sPath.substr(wow64Dir.size()))))
      AddToListView(sPath, Wow64UserinitRegPath);
  }
  std::wstring r = RunCommands.FindRunValueFor(HKEY_CURRENT_USER, RunKey, sPath);
  if (!r.empty()) AddToListView(sPath, r);
  r = RunCommands.FindRunValueFor(HKEY_LOCAL_MACHINE, RunKey, sPath);
  if (!r.empty()) AddToListView(sPath, r);
  if (bWow64Keys) {
    r = RunCommands.FindRunValueFor(HKEY_LOCAL_MACHINE, Wow64RunKey, sPath);
    if (!r.empty()) AddToListView(sPath, r);
  }
  AddToListView(sPath, L"");
}

std::wstring FindRunValueFor(HKEY hRoot, const std::wstring& sKey, const std::wstring& sPath) {
  return TRunCommandCache().FindRunValueFor(hRoot, sKey, sPath);
}
