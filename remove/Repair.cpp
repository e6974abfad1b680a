// The repairs at the next logon: the RunOnce entries that the removal pass leaves, and the "-rrv" and
// "-uin" modes that carry them out.
#include <algorithm>

#include "app/CommandLine.h"
#include "app/Unit1.h"
#include "remove/Remove.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "ui/MessageBox.h"

namespace {

constexpr const wchar_t* RepairCaption = L"Registry Fix";

bool WriteRunOnceEntry(const std::wstring& sIndex, const std::wstring& sOption, const std::wstring& sArgument) {
  const std::wstring command = RunOnceCommand(sOption, sArgument);
  // The repair acts on what the program reads back from this line; a double quote in the argument
  // would cut or join it, and the repair would then delete some other value.
  if (ParamStrOf(command, 1) != sOption || ParamStrOf(command, 2) != sArgument) return false;
  TRegAccessor reg(HKEY_LOCAL_MACHINE);
  reg.LazyWrite = false;
  reg.OpenKey(RunOnceKey, false);
  reg.WriteString(RunOnceValuePrefix + sIndex, command);
  reg.CloseKey();
  return true;
}

// Upper case as the user's locale folds it: every letter, not only A to Z; one character for one.
std::wstring UpperLocale(std::wstring s) {
  if (!s.empty()) CharUpperBuffW(s.data(), static_cast<DWORD>(s.size()));
  return s;
}

std::wstring RemoveEveryOccurrence(const std::wstring& s, const std::wstring& sSub) {
  const std::wstring upper = UpperLocale(s), upperSub = UpperLocale(sSub);
  std::wstring result;
  size_t pos = 0;
  for (size_t found; (found = upper.find(upperSub, pos)) != std::wstring::npos; pos = found + sSub.size())
    result.append(s, pos, found - pos);
  result.append(s, pos, std::wstring::npos);
  return result;
}

// Winlogon would start nothing at logon.
bool NamesNoProgram(const std::wstring& sUserinit) {
  return std::all_of(sUserinit.begin(), sUserinit.end(), [](wchar_t c) { return c <= L' ' || c == L','; });
}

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

std::wstring RunOnceCommand(const std::wstring& sOption, const std::wstring& sArgument) {
  return L"\"" + ParamStr(0) + L"\" " + sOption + L" \"" + sArgument + L"\"";
}

bool ScheduleValueRemoval(const std::wstring& sIndex, const std::wstring& sRegPath) {
  return WriteRunOnceEntry(sIndex, L"-rrv", sRegPath);
}

bool ScheduleUserinitRepair(const std::wstring& sIndex, const std::wstring& sText) {
  return WriteRunOnceEntry(sIndex, L"-uin", sText);
}

std::wstring SystemErrorText(DWORD code) {
  wchar_t buffer[1024] = {};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                           static_cast<DWORD>(std::size(buffer)), nullptr);
  std::wstring text(buffer, std::min<size_t>(n, std::size(buffer)));
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.pop_back();
  return text;
}

void RemoveRunValue(const std::wstring& sPath) {
  const HKEY root = RootKeyFromName(RootNameOf(sPath));
  const std::wstring rest = SubPathOf(sPath);
  // A path cut to 255 characters names another value than the one that was found: leave it alone.
  const size_t backslash = sPath.find(L'\\');
  if (rest.size() < sPath.size() - (backslash == std::wstring::npos ? 0 : backslash + 1)) return;
  if (!RegValueExists(root, rest)) return;
  if (RegDeleteValuePath(root, rest)) {
    ShowOutcome(sPath, true, 0);
  } else {
    DWORD code = GetLastError();
    ShowOutcome(sPath, false, code);
  }
}

bool RepairUserinitValue(const std::wstring& sText) {
  const std::wstring userinit = ReadRegString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit");
  if (!ContainsText(userinit, sText)) return false;
  std::wstring repaired = RemoveEveryOccurrence(userinit, sText);
  // Winlogon must keep a program to start, or nobody can log on again.
  if (NamesNoProgram(repaired)) repaired = SystemDir() + L"userinit.exe,";
  WriteRegString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", repaired);
  Sleep(2000);
  const bool bGone = !ContainsText(ReadRegString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), sText);
  DWORD code = GetLastError();
  ShowOutcome(sText, bGone, code);
  return true;
}

void TForm1::FixRunValue(const std::wstring& sPath) {
  RemoveRunValue(sPath);
  ExitProcess(0);
}

void TForm1::FixUserinitValue(const std::wstring& sText) {
  if (RepairUserinitValue(sText)) ExitProcess(0);
}
