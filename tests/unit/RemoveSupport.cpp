/*
 * Helpers for the removal tests: each guard class saves some piece of global state in its
 * constructor and puts it back in its destructor, so a guard declared at the top of a test undoes
 * that test's changes when it leaves scope. The state covered is the restart call, the backup
 * folder, the RunOnce entries, the main form's two backup checkboxes, a whole registry key and a
 * file held open. The free functions read registry values and the pending file operations so tests
 * can check what a removal left behind. Destructors run in reverse order of declaration, so guards
 * declared later are undone first.
 */
#include "tests/unit/RemoveSupport.h"

#include <sddl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "remove/Backups.h"
#include "sys/Text.h"
#include "sys/uReg.h"

namespace test {

// Shared by all recorders; RecordRestart can only reach it through this static.
std::vector<UINT> TRestartRecorder::Calls;

namespace {
// Replaces ExitWindowsEx: records the flags and reports success, so no restart or logoff happens.
BOOL WINAPI RecordRestart(UINT flags, DWORD) {
  TRestartRecorder::Calls.push_back(flags);
  return TRUE;
}
}  // namespace

// Cleared so Calls holds only what happened while this recorder lives.
TRestartRecorder::TRestartRecorder() {
  Calls.clear();
  ExitWindowsCall = RecordRestart;
}

TRestartRecorder::~TRestartRecorder() { ExitWindowsCall = ExitWindowsEx; }

TBackupFolderGuard::TBackupFolderGuard() : Dir(BackupDir()) {
  // Dir ends with a separator; dropping the last character gives the folder name MoveFileW and
  // CreateDirectoryW need.
  std::wstring folder = Dir.substr(0, Dir.size() - 1);
  if (DirectoryExists(folder)) {
    static int nesting = 0;  // a test may stand in for the stand-in
    // The process id and a counter keep nested guards apart, e.g. "<folder>.saved-<pid>-1" then
    // "-2".
    saved_ = folder + L".saved-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++nesting);
    EXPECT_TRUE(MoveFileW(folder.c_str(), saved_.c_str())) << "cannot move the Backups folder aside";
  }
  // The test starts with an empty folder, either freshly made or where the old one was moved away.
  CreateDirectoryW(folder.c_str(), nullptr);
}

TBackupFolderGuard::~TBackupFolderGuard() {
  // Waits for any regedit.exe to end, polling up to a minute, before the tree is removed.
  WaitForRegistryEditors();
  RemoveTree(Dir);
  // The tree is removed first because MoveFileW fails when the target folder still exists.
  if (!saved_.empty()) MoveFileW(saved_.c_str(), Dir.substr(0, Dir.size() - 1).c_str());
}

TRunOnceGuard::TRunOnceGuard() {
  // Saves the 16 values "Registry Fix 0" to "Registry Fix 15" so their guards can restore them.
  for (int i = 0; i < 16; ++i)
    Values.push_back(std::make_unique<TRegValueGuard>(HKEY_LOCAL_MACHINE, RunOnceKeyPath,
                                                      L"Registry Fix " + std::to_wstring(i)));
}

TRunOnceGuard::~TRunOnceGuard() {
  // The saved entries come back after this; any other entry a test made goes.
  HKEY k;
  // If the key cannot be opened nothing is deleted, but the saved values are still put back by
  // their guards.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, RunOnceKeyPath.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
  std::vector<std::wstring> names;
  // 16384 characters fits the registry's longest value name plus the terminating null.
  wchar_t name[16384];
  // Names are collected before any is deleted, since deleting while enumerating by index would
  // shift the later indices.
  for (DWORD i = 0, n = 16384; RegEnumValueW(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i, n = 16384)
    names.emplace_back(name, n);
  // Every value starting with "Registry Fix " goes, also numbers beyond 15; the members in Values
  // are destroyed after this body and put the saved 16 back.
  for (const auto& n : names)
    if (n.rfind(L"Registry Fix ", 0) == 0) RegDeleteValueW(k, n.c_str());
  RegCloseKey(k);
}

TRemovalSandbox::TRemovalSandbox(bool bBackupFile, bool bBackupReg)
    : Userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"),
      Pending(HKEY_LOCAL_MACHINE, SessionManagerKey, L"PendingFileRenameOperations") {
  TForm1& f = MainForm();
  backupFile_ = f.CheckBox1.Checked();
  backupReg_ = f.CheckBox2.Checked();
  // BM_SETCHECK sets the state directly without a click, so the form sees no click notification.
  SendMessageW(f.CheckBox1.Handle, BM_SETCHECK, bBackupFile ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(f.CheckBox2.Handle, BM_SETCHECK, bBackupReg ? BST_CHECKED : BST_UNCHECKED, 0);
}

TRemovalSandbox::~TRemovalSandbox() {
  TForm1& f = MainForm();
  SendMessageW(f.CheckBox1.Handle, BM_SETCHECK, backupFile_ ? BST_CHECKED : BST_UNCHECKED, 0);
  SendMessageW(f.CheckBox2.Handle, BM_SETCHECK, backupReg_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::wstring GetString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName) {
  std::vector<wchar_t> buffer(32768);
  // One character is held back so the string always ends in a null even when the value fills the
  // buffer.
  DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
  // RRF_NOEXPAND keeps %variables% as stored; a missing value, an unreadable key or a non-string
  // type all give "", the same as an empty value.
  if (RegGetValueW(hRoot, sKey.c_str(), sName.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                   buffer.data(), &size) != ERROR_SUCCESS)
    return L"";
  return buffer.data();
}

bool ValueExists(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName) {
  HKEY k;
  // A key that cannot be opened counts as no value.
  if (RegOpenKeyExW(hRoot, sKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  bool exists = RegQueryValueExW(k, sName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(k);
  return exists;
}

std::wstring RunOnceEntry(int index) { return RunOnceEntry(std::to_wstring(index)); }

std::wstring RunOnceEntry(const std::wstring& sSuffix) {
  return GetString(HKEY_LOCAL_MACHINE, RunOnceKeyPath, L"Registry Fix " + sSuffix);
}

std::vector<std::pair<std::wstring, std::wstring>> PendingFileOperations() {
  std::vector<std::pair<std::wstring, std::wstring>> result;
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SessionManagerKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return result;
  DWORD size = 0, type = 0;
  if (RegQueryValueExW(k, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // One spare character besides size so the buffer is never smaller than the data.
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    RegQueryValueExW(k, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    // Trimmed to the bytes actually read, so the string holds the value's own terminating nulls.
    data.resize(size / sizeof(wchar_t));
    // Pairs of source and target; an empty target means deletion.
    std::vector<std::wstring> items;
    size_t pos = 0;
    while (pos < data.size()) {
      size_t end = data.find(L'\0', pos);
      // Data lacking a final null still yields its last item.
      if (end == std::wstring::npos) end = data.size();
      items.push_back(data.substr(pos, end - pos));
      pos = end + 1;
    }
    auto plain = [](std::wstring p) {
      const std::wstring flag = p.rfind(L"!", 0) == 0 ? L"!" : L"";
      p = p.substr(flag.size());
      if (p.rfind(L"\\??\\", 0) == 0) p = p.substr(4);
      return flag + p;
    };
    // Example: "A\0\0B\0\0\0" splits into A, "", B, "", "" and yields (A, "") and (B, ""); the
    // loop stops at i = 4 since a pair needs i + 1 < 5.
    for (size_t i = 0; i + 1 < items.size(); i += 2)
      if (!items[i].empty()) result.emplace_back(plain(items[i]), plain(items[i + 1]));
  }
  RegCloseKey(k);
  return result;
}

std::vector<std::wstring> PendingDeletions() {
  std::vector<std::wstring> result;
  for (const auto& [source, target] : PendingFileOperations())
    if (target.empty()) result.push_back(source);
  return result;
}

bool PendingDeletion(const std::wstring& sPath) {
  for (const auto& p : PendingDeletions())
    if (SameTextAZ(p, sPath)) return true;
  return false;
}

void AddRow(TForm1& f, const std::wstring& sFile, const std::wstring& sReg, bool bTicked) {
  int before = f.LV.Count();
  f.AddToListView(sFile, sReg);
  // ASSERT returns from this function, so SetChecked is skipped when no row came.
  ASSERT_EQ(f.LV.Count(), before + 1) << "row not added";
  // The new row is taken to be at the old count, the end of the list.
  f.LV.SetChecked(before, bTicked);
}

void WaitForRegistryEditors() {
  // Unsigned subtraction keeps the 60-second limit right even when GetTickCount wraps.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 60000; Sleep(100)) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    bool running = false;
    PROCESSENTRY32W entry{sizeof(entry)};
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry))
      if (lstrcmpiW(entry.szExeFile, L"regedit.exe") == 0) running = true;
    CloseHandle(snapshot);
    if (!running) return;
  }
  ADD_FAILURE() << "the Registry Editor did not finish";
}

TKeyRemoved::TKeyRemoved(HKEY hRoot, std::wstring sKey) : root_(hRoot), key_(std::move(sKey)) {
  HKEY k;
  if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
    for (DWORD i = 0;; ++i) {
      wchar_t name[16384];
      DWORD nameLength = 16384, type = 0, size = 0;
      // With null data only the name, type and size are fetched; the buffer is then sized to
      // match.
      if (RegEnumValueW(k, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
      TValue v{std::wstring(name, nameLength), type, std::vector<BYTE>(size)};
      RegQueryValueExW(k, v.Name.c_str(), nullptr, &v.Type, v.Data.data(), &size);
      values_.push_back(std::move(v));
    }
    RegCloseKey(k);
  }
  // RegDeleteTreeW removes subkeys and values but keeps the key; RegDeleteKeyW then removes the
  // empty key itself. Only the key's own values were saved above.
  RegDeleteTreeW(root_, key_.c_str());
  RegDeleteKeyW(root_, key_.c_str());
  EXPECT_FALSE(RegOpenKeyExW(root_, key_.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) << "key still there";
}

TKeyRemoved::~TKeyRemoved() {
  // Whatever the test created under the key goes before the saved values are written back.
  RegDeleteTreeW(root_, key_.c_str());
  for (const auto& v : values_)
    SetValue(root_, key_, v.Name, v.Type, v.Data.data(), static_cast<DWORD>(v.Data.size()));
  HKEY k;
  // Creates the key even when it had no values to restore.
  if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &k, nullptr) == ERROR_SUCCESS)
    RegCloseKey(k);
}

TLockedFile::TLockedFile(const std::wstring& sPath) {
  // Share mode 0 makes every other open of the file fail while the handle is held.
  h_ = CreateFileW(sPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h_, INVALID_HANDLE_VALUE) << "cannot lock the file";
}

TLockedFile::~TLockedFile() { Release(); }

void TLockedFile::Release() {
  if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  // Reset so a second Release or the destructor never closes the same handle twice.
  h_ = INVALID_HANDLE_VALUE;
}

}  // namespace test
