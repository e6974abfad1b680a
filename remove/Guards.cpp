/*
 * Decides which listed files and registry paths the removal pass may act on. WhyKeepFile checks in
 * a fixed order. This program and the Backups folder are protected first, and a file with a known
 * name is then cleared without further checks. Only after that are readability, program format and
 * the Windows folder tested. KeepReasonText turns the result into log words, and RunValueOfPath
 * splits a displayed registry path into root, key and value name when it lies under an examined
 * Run key.
 */
#include "remove/Guards.h"

#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "detect/Rules.h"
#include "remove/Backups.h"
#include "sys/Files.h"
#include "sys/Handles.h"
#include "sys/Text.h"
#include "sys/uReg.h"

namespace {

// A file that another process holds without sharing fails this open and counts as unreadable.
bool CanReadFile(const std::wstring& sFile) {
  return TFileHandle(CreateFileW(sFile.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
      .Valid();
}

}  // namespace

bool HasKnownFileName(const std::wstring& sFile) {
  const size_t p = sFile.find_last_of(L"\\/:");
  // The name is lowered with LowerAZ and then compared exactly, so only lower-case entries of
  // KnownFileNames can match.
  const std::wstring name = LowerAZ(p == std::wstring::npos ? sFile : sFile.substr(p + 1));
  for (const wchar_t* known : KnownFileNames)
    if (name == known) return true;
  return false;
}

TKeepReason WhyKeepFile(const std::wstring& sFile) {
  if (IsSameFile(sFile, ParamStr(0))) return TKeepReason::ThisProgram;
  if (IsInsideFolder(sFile, BackupDir())) return TKeepReason::BackupCopy;
  // A known name skips the readability, program and Windows folder checks, so such a file may go
  // even from the Windows folder.
  if (HasKnownFileName(sFile)) return TKeepReason::None;
  // Readability is tested before IsPEFile, so an unreadable file is reported as Unreadable rather
  // than NotAProgram.
  if (!CanReadFile(sFile)) return TKeepReason::Unreadable;
  if (!IsPEFile(sFile)) return TKeepReason::NotAProgram;
  if (IsInsideFolder(sFile, WindowsDir())) return TKeepReason::WindowsFolder;
  return TKeepReason::None;
}

std::wstring KeepReasonText(TKeepReason reason) {
  switch (reason) {
    case TKeepReason::ThisProgram: return L"this program itself";
    case TKeepReason::BackupCopy: return L"a copy in the Backups folder";
    case TKeepReason::Unreadable: return L"in use, so it could not be read to tell whether it is a program";
    case TKeepReason::NotAProgram: return L"not a program file and not one of the trojan's names";
    case TKeepReason::WindowsFolder: return L"a program of the Windows folder";
    case TKeepReason::None: break;
  }
  return {};
}

bool RunValueOfPath(const std::wstring& sPath, TRunValue& value) {
  // HKCU comes first, then HKLM, then the 32-bit view's key where it exists; the first matching
  // prefix wins.
  std::vector<std::pair<HKEY, std::wstring>> keys = {{HKEY_CURRENT_USER, RunKey}, {HKEY_LOCAL_MACHINE, RunKey}};
  if (HasWow64Views()) keys.emplace_back(HKEY_LOCAL_MACHINE, Wow64RunKey);
  for (const auto& [root, key] : keys) {
    const std::wstring prefix = RootKeyName(root) + key + L"\\";
    if (sPath.size() >= prefix.size() && SameTextAZ(sPath.substr(0, prefix.size()), prefix)) {
      // key.substr(1) drops the key's leading backslash. Everything after the prefix becomes the
      // value name, backslashes included: prefix + "Updater" gives Name "Updater".
      value = {root, key.substr(1), sPath.substr(prefix.size())};
      return true;
    }
  }
  return false;
}
