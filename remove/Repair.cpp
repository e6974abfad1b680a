// The repairs at the next logon: the RunOnce entries that the removal pass leaves, and the "-rrv" and
// "-uin" modes that carry them out.
#include <algorithm>
#include <iterator>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "remove/Guards.h"
#include "remove/Remove.h"
#include "remove/Userinit.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "ui/MessageBox.h"

namespace {

// Title of every outcome box that the "-rrv" and "-uin" modes show.
constexpr const wchar_t* RepairCaption = L"Registry Fix";

// Builds the command line, then refuses it if it fails the round-trip check or is too long,
// testing in that order; only a command that passes both is written to HKLM's RunOnce key. The
// round trip parses the built line with ParamStrOf and needs the option, the argument and the view
// to come back exactly. For example, an argument holding a double quote splits into other
// parameters, so the check fails.
bool WriteRunOnceEntry(const std::wstring& sIndex, const std::wstring& sOption, const std::wstring& sArgument,
                       std::wstring* sWhyNot, const std::wstring& sView = L"") {
  const std::wstring command = RunOnceCommand(sOption, sArgument, sView);
  std::wstring whyNot;
  // The repair acts on what the program reads back from this line; a double quote in the argument
  // would cut or join it, and the repair would then act on something else.
  if (ParamStrOf(command, 1) != sOption || ParamStrOf(command, 2) != sArgument || ParamStrOf(command, 3) != sView)
    whyNot = L"a double quote in it cannot be passed to the repair";
  else if (command.size() > MaxRunOnceCommand)
    whyNot = L"the repair's command line would be longer than the " + IntToText(MaxRunOnceCommand) +
             L" characters that Windows runs";
  // whyNot stays empty only when both checks pass. sWhyNot may be null, and then the reason is
  // simply dropped.
  if (!whyNot.empty()) {
    if (sWhyNot) *sWhyNot = whyNot;
    return false;
  }
  TRegAccessor reg(HKEY_LOCAL_MACHINE);
  reg.LazyWrite = false;
  reg.OpenKey(RunOnceKey, false);
  reg.WriteString(RunOnceValuePrefix + sIndex, command);
  reg.CloseKey();
  return true;
}

// The success box carries an information icon. The failure box carries a warning icon and appends
// the system's text for errorCode. MB_TOPMOST keeps either box above other windows.
void ShowOutcome(const std::wstring& sSubject, bool bDone, DWORD errorCode) {
  if (bDone)
    ui::ShowMessageBox(sSubject + L"\r\n\r\n" +
                           TForm1::SetLanguageVar(L"Z_REG_DELETED", L"Tarvik trojan startup key deleted successfully!"),
                       RepairCaption, MB_TOPMOST | MB_ICONINFORMATION);
  else
    ui::ShowMessageBox(sSubject + L"\r\n\r\n" +
                           TForm1::SetLanguageVar(L"Z_REG_ERR_DELETE", L"Error deleting Tarvik trojan startup key:") +
                           L" " + SystemErrorText(errorCode),
                       RepairCaption, MB_TOPMOST | MB_ICONWARNING);
}

}  // namespace

// Only the program path and the argument are quoted; the view is appended bare. For example, with
// option -uin, argument C:\x\a.exe and view -wow64 the result is "<program>" -uin "C:\x\a.exe"
// -wow64.
std::wstring RunOnceCommand(const std::wstring& sOption, const std::wstring& sArgument, const std::wstring& sView) {
  return L"\"" + ParamStr(0) + L"\" " + sOption + L" \"" + sArgument + L"\"" + (sView.empty() ? L"" : L" " + sView);
}

// The same Run-key test runs here and again in RemoveRunValue. Refusing the path now keeps a logon
// entry from being written that RemoveRunValue would skip in silence.
bool ScheduleValueRemoval(const std::wstring& sIndex, const std::wstring& sRegPath, std::wstring* sWhyNot) {
  TRunValue value;
  if (!RunValueOfPath(sRegPath, value)) {
    if (sWhyNot) *sWhyNot = L"not a value of a Run key";
    return false;
  }
  return WriteRunOnceEntry(sIndex, L"-rrv", sRegPath, sWhyNot);
}

// Nothing about Userinit is checked here. At logon, RepairUserinitValue refuses an sText that is
// no entry of Userinit or is Windows' own entry.
bool ScheduleUserinitRepair(const std::wstring& sIndex, const std::wstring& sText, std::wstring* sWhyNot,
                            bool bWow64) {
  return WriteRunOnceEntry(sIndex, L"-uin", sText, sWhyNot, bWow64 ? Wow64Option : L"");
}

std::wstring SystemErrorText(DWORD code) {
  wchar_t buffer[1024] = {};
  // FormatMessageW returns 0 on failure, and the text is then empty.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                           static_cast<DWORD>(std::size(buffer)), nullptr);
  std::wstring text(buffer, std::min<size_t>(n, std::size(buffer)));
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

void RemoveRunValue(const std::wstring& sPath) {
  // Only a value directly under a Run key, named by everything after the key: nothing else.
  TRunValue value;
  // Both early returns show no box. One covers a path that is no Run value, the other a value that
  // is already gone.
  if (!RunValueOfPath(sPath, value)) return;
  if (!RegValueExists(value.Root, value.Key, value.Name)) return;
  if (RegDeleteValueIn(value.Root, value.Key, value.Name)) {
    ShowOutcome(sPath, true, 0);
  } else {
    // The code is read straight after the failed delete, before building the message makes other
    // calls.
    DWORD code = GetLastError();
    ShowOutcome(sPath, false, code);
  }
}

bool RepairUserinitValue(const std::wstring& sText, bool bWow64) {
  // The first three returns change nothing and show nothing. These are a missing 32-bit view, text
  // that is no entry, and Windows' own entry.
  if (bWow64 && !HasWow64Views()) return false;
  TUserinit userinit = ReadUserinit(bWow64);
  if (!IsUserinitEntry(userinit.Text, sText, bWow64) || IsWindowsUserinitEntry(sText, bWow64)) return false;
  userinit.Text = WithoutUserinitEntry(userinit.Text, sText, bWow64);
  WriteUserinit(userinit);
  // Waits two seconds, then reads Userinit back. The box reports whether the entry is really gone,
  // not whether the write was attempted.
  Sleep(2000);
  const bool bGone = !IsUserinitEntry(ReadUserinit(bWow64).Text, sText, bWow64);
  DWORD code = GetLastError();
  ShowOutcome(sText, bGone, code);
  // True once a write was attempted, even when the read-back still finds the entry.
  return true;
}

void TForm1::FixRunValue(const std::wstring& sPath) {
  RemoveRunValue(sPath);
  // The process ends with code 0 whether or not a value was deleted.
  ExitProcess(0);
}

void TForm1::FixUserinitValue(const std::wstring& sText, bool bWow64) {
  // A refused repair returns to the caller instead of ending the process.
  if (RepairUserinitValue(sText, bWow64)) ExitProcess(0);
}
