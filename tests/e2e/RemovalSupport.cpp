/*
 * Shared helpers for the removal tests, which run under Wine. TSavedValue records one registry
 * value when built and restores or deletes it when destroyed. TInfection builds on it: it saves
 * the RunOnce repair slots, Userinit and the pending rename list first, then plants files, folders
 * and values, and undoes all of it in its destructor. Readers decode RunOnce and
 * PendingFileRenameOperations, while CarryOutRunOnce and RestartPrefix carry out the next logon
 * and the restart. RunShell runs Unix commands and reads their status from a file, and TSmallDisk,
 * RunProgramWithoutDisplay and the throwaway-prefix helpers build on it.
 */
#include "tests/e2e/RemovalSupport.h"

#include <commctrl.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace e2e {

namespace {

// Each byte becomes one wide character unchanged, so only ASCII text converts as written; it is
// used for Unix paths and environment values.
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// An unset variable gives an empty string, which RunInThrowawayPrefix treats as missing.
std::wstring EnvW(const char* name) {
  const char* v = std::getenv(name);
  return v ? Widen(v) : L"";
}

// The Windows form of a Unix path (the Z: drive maps the Unix root).
std::wstring WindowsPathOf(const std::wstring& unixPath) {
  // Example: "/tmp/x.sh" becomes "Z:\tmp\x.sh".
  std::wstring w = L"Z:" + unixPath;
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return w;
}


// dir must end with a backslash because names are appended to it directly; "C:\a\" is listed as
// "C:\a\*". Subfolders are emptied recursively before the folder itself is removed.
void RemoveTreeW(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = dir + name;
      // Read-only or hidden entries would refuse deletion, so their attributes are cleared first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTreeW(path + L"\\");
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // The folder goes last; RemoveDirectoryW only succeeds once it is empty.
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

std::wstring UnixPathOf(const std::wstring& windowsPath) {
  using TFn = char*(CDECL*)(const wchar_t*);
  // Uses Wine's kernel32 export; the buffer it returns comes from the process heap and is freed
  // after copying.
  auto fn = reinterpret_cast<TFn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  if (fn) {
    if (char* p = fn(windowsPath.c_str())) {
      std::wstring result = Widen(p);
      HeapFree(GetProcessHeap(), 0, p);
      return result;
    }
  }
  // Without that export, the drive letter and colon are dropped and backslashes become slashes, so
  // "Z:\tmp\a" becomes "/tmp/a".
  std::wstring u = windowsPath.substr(2);
  for (auto& c : u)
    if (c == L'\\') c = L'/';
  return u;
}

// A size query followed by a read into a buffer of that size keeps the exact type and bytes. If
// the key or value is absent, existed_ stays false and the destructor deletes the value instead.
TSavedValue::TSavedValue(HKEY hRoot, std::wstring sKey, std::wstring sName)
    : root_(hRoot), key_(std::move(sKey)), name_(std::move(sName)) {
  HKEY k;
  if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  DWORD size = 0;
  if (RegQueryValueExW(k, name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    existed_ = true;
    data_.resize(size);
    RegQueryValueExW(k, name_.c_str(), nullptr, &type_, data_.data(), &size);
  }
  RegCloseKey(k);
}

TSavedValue::~TSavedValue() {
  // The key is created again if it has gone. A value that did not exist before is deleted, so
  // whatever was planted under that name disappears.
  if (existed_) {
    HKEY k;
    if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) == ERROR_SUCCESS) {
      RegSetValueExW(k, name_.c_str(), 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
      RegCloseKey(k);
    }
    return;
  }
  DeleteValue(root_, key_, name_);
}

// Saves "Registry Fix 0" to "Registry Fix 15", Userinit and PendingFileRenameOperations before
// anything is planted, so that each comes back afterwards. A repair entry with a higher index is
// still removed by the destructor's sweep.
TInfection::TInfection() {
  for (int i = 0; i < 16; ++i)
    values_.push_back(
        std::make_unique<TSavedValue>(HKEY_LOCAL_MACHINE, RunOnceKey, L"Registry Fix " + std::to_wstring(i)));
  values_.push_back(std::make_unique<TSavedValue>(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"));
  values_.push_back(
      std::make_unique<TSavedValue>(HKEY_LOCAL_MACHINE, SessionManagerKey, L"PendingFileRenameOperations"));
}

TInfection::~TInfection() {
  // Waits for any running Registry Editor first, so that nothing it writes lands after the
  // cleanup.
  WaitForRegistryEditors();
  for (const auto& f : files_) {
    SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(f.c_str());
  }
  // Folders are removed whole. A backslash is added when missing, because RemoveTreeW needs one.
  for (const auto& d : folders_) RemoveTreeW(d.back() == L'\\' ? d : d + L"\\");
  // Every repair entry a removal left goes; the saved ones come back.
  for (const auto& [name, data] : RunOnceValues())
    if (name.rfind(L"Registry Fix ", 0) == 0) RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RunOnceKey.c_str(), name.c_str());
  // Clearing values_ runs each TSavedValue destructor after the sweep, so saved Registry Fix
  // entries are restored rather than swept away.
  values_.clear();
}

void TInfection::PlantFile(const std::wstring& sPath, const std::string& bytes, DWORD attributes) {
  files_.push_back(sPath);
  // Normal attributes first, so that a read-only file from an earlier plant can be overwritten.
  // The path is recorded before writing, so the destructor deletes it in any case.
  SetFileAttributesW(sPath.c_str(), FILE_ATTRIBUTE_NORMAL);
  WriteBytes(sPath, bytes);
  if (attributes != FILE_ATTRIBUTE_NORMAL) SetFileAttributesW(sPath.c_str(), attributes);
}

void TInfection::PlantValue(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sData) {
  // Saved before being overwritten, so the old data returns or the planted name is deleted.
  values_.push_back(std::make_unique<TSavedValue>(hRoot, sKey, sName));
  SetString(hRoot, sKey, sName, sData);
}

// Saves nothing itself, because the constructor has already saved Userinit.
void TInfection::SetUserinit(const std::wstring& sData) { SetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", sData); }

void TInfection::PlantFolder(const std::wstring& sPath) {
  folders_.push_back(sPath);
  CreateDirectoryW(sPath.c_str(), nullptr);
}

// Writes "MZ" at byte 0, the offset 128 as four little-endian bytes at 60..63 (0x80,0,0,0), and
// "PE\0\0" at 128; everything else is fill. size must be at least 132.
std::string ExecutableBytes(size_t size, char fill) {
  std::string bytes(size, fill);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  const unsigned offset = 128;
  for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  bytes.replace(offset, 4, std::string("PE\0\0", 4));
  return bytes;
}

// Enumerates names by index until enumeration stops, then reads each one as a string; 16384
// characters covers the longest value name the registry allows. A missing key gives an empty map.
// The map sorts names as text, so "Registry Fix 10" comes before "Registry Fix 2".
std::map<std::wstring, std::wstring> RunOnceValues() {
  std::map<std::wstring, std::wstring> values;
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, RunOnceKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    DWORD length = 16384;
    if (RegEnumValueW(k, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    values[std::wstring(name, length)] = GetString(HKEY_LOCAL_MACHINE, RunOnceKey, std::wstring(name, length));
  }
  RegCloseKey(k);
  return values;
}

std::vector<std::pair<std::wstring, std::wstring>> PendingFileOperations() {
  std::vector<std::pair<std::wstring, std::wstring>> result;
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, SessionManagerKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return result;
  DWORD size = 0, type = 0;
  if (RegQueryValueExW(k, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // One extra character leaves room for a terminator; the resize then trims the string back to
    // the bytes actually read.
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    RegQueryValueExW(k, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    data.resize(size / sizeof(wchar_t));
    std::vector<std::wstring> items;  // pairs of source and target; an empty target means deletion
    for (size_t pos = 0; pos < data.size();) {
      size_t end = data.find(L'\0', pos);
      if (end == std::wstring::npos) end = data.size();
      items.push_back(data.substr(pos, end - pos));
      pos = end + 1;
    }
    auto plain = [](std::wstring p) {
      const std::wstring flag = p.rfind(L"!", 0) == 0 ? L"!" : L"";
      p = p.substr(flag.size());
      return flag + (p.rfind(L"\\??\\", 0) == 0 ? p.substr(4) : p);
    };
    // i + 1 < size means an odd trailing item is never read. Pairs with an empty source, which
    // come from the list's terminators, are dropped.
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

// Paths are compared case-insensitively, as Windows compares them.
bool PendingDeletion(const std::wstring& sPath) {
  for (const auto& p : PendingDeletions())
    if (lstrcmpiW(p.c_str(), sPath.c_str()) == 0) return true;
  return false;
}

void WaitForRegistryEditors() {
  // Polls every 100 ms for up to 60 s. The unsigned tick subtraction stays correct when the
  // counter wraps.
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

// Takes the first entry by name and deletes it before running it, so each entry runs once and a
// malformed one is not retried. The loop continues while any entry remains, so entries added by a
// repair run too.
std::vector<TRun> CarryOutRunOnce() {
  std::vector<TRun> runs;
  for (;;) {
    auto values = RunOnceValues();
    if (values.empty()) break;
    const auto [name, command] = *values.begin();
    DeleteValue(HKEY_LOCAL_MACHINE, RunOnceKey, name);
    // The command line is a quoted program followed by its arguments.
    size_t close = command.find(L'"', 1);
    // Needs a leading quote, a closing quote and one character after it. Example: "\"C:\p.exe\"
    // -rrv x" gives close=9, program C:\p.exe, arguments "-rrv x".
    if (command.empty() || command[0] != L'"' || close == std::wstring::npos || close + 2 > command.size()) {
      ADD_FAILURE() << "unexpected RunOnce command: " << Narrow(command);
      continue;
    }
    runs.push_back(RunProgram(command.substr(1, close - 1), command.substr(close + 2)));
  }
  return runs;
}

// Waits up to two minutes. Returns wineboot's exit code, STILL_ACTIVE if it did not end in time,
// or the error code if it could not start.
DWORD RestartPrefix() {
  // A writable array, because CreateProcessW may modify the command line it is given.
  wchar_t cmd[] = L"C:\\windows\\system32\\wineboot.exe -r";
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return GetLastError();
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}


// Posted rather than sent, so the caller does not wait when the click opens a modal box.
void Click(HWND hButton) { PostMessageW(hButton, BM_CLICK, 0, 0); }

// Polls every 20 ms. On timeout it returns nullptr and leaves box unchanged.
HWND WaitForBoxWindow(DWORD pid, TBox& box, DWORD timeoutMs) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(20)) {
    if (HWND h = FindProcessWindow(pid, L"#32770")) {
      Sleep(100);  // let the box finish laying out its text
      box = ReadBox(h);
      return h;
    }
  }
  return nullptr;
}

// The list view belongs to another process, so the LVITEMW records passed to it must live in that
// process's memory; one 64 KB block is reserved for them.
TRemoteListView::TRemoteListView(HWND hList, DWORD pid) : list_(hList) {
  process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (process_) remote_ = VirtualAllocEx(process_, nullptr, 65536, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!remote_) ADD_FAILURE() << "no memory in the program's process";
}

TRemoteListView::~TRemoteListView() {
  if (remote_) VirtualFreeEx(process_, remote_, 0, MEM_RELEASE);
  if (process_) CloseHandle(process_);
}

int TRemoteListView::Count() const { return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0)); }

std::wstring TRemoteListView::Text(int row, int column) const {
  // The item record first, the text buffer behind it, both in the program's memory.
  LVITEMW item{};
  item.iSubItem = column;
  item.cchTextMax = 4096;
  // The text buffer starts at offset 1024, after the record; 4096 characters take 8192 bytes and
  // fit within the block. The count the message returns sizes the read-back.
  item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(remote_) + 1024);
  WriteProcessMemory(process_, remote_, &item, sizeof(item), nullptr);
  LRESULT n = SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote_));
  std::wstring text(static_cast<size_t>(n), L'\0');
  if (n > 0) ReadProcessMemory(process_, item.pszText, text.data(), static_cast<size_t>(n) * sizeof(wchar_t), nullptr);
  return text;
}

int TRemoteListView::Find(const std::wstring& sCaption) const {
  for (int i = 0; i < Count(); ++i)
    if (lstrcmpiW(Text(i, 0).c_str(), sCaption.c_str()) == 0) return i;
  return -1;
}

bool TRemoteListView::Checked(int row) const {
  // The state image index sits in bits 12 to 15. For example, 0x2000 >> 12 = 2, minus one gives 1,
  // which counts as checked; index 1 gives zero, which counts as unchecked.
  return ((SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) >> 12) - 1) != 0;
}

void TRemoteListView::SetChecked(int row, bool bChecked) {
  LVITEMW item{};
  item.stateMask = LVIS_STATEIMAGEMASK;
  item.state = INDEXTOSTATEIMAGEMASK(bChecked ? 2 : 1);
  WriteProcessMemory(process_, remote_, &item, sizeof(item), nullptr);
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote_));
}

// Returns the command's exit status, or -1 if the shell cannot start or no status appears within
// timeoutMs. The process id and counter give each call its own files.
int RunShell(const std::string& command, DWORD timeoutMs) {
  static int counter = 0;
  const std::string status =
      "/tmp/tarvik-shell-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter) + ".status";
  const std::wstring statusW = WindowsPathOf(Widen(status));
  DeleteFileW(statusW.c_str());
  // The script is handed over in a file, so that no quoting stands between it and the shell.
  const std::string script = status + ".sh";
  // All standard streams are silenced. The status is written to a .tmp file and then renamed, so
  // the poll never reads a half-written number.
  WriteBytes(WindowsPathOf(Widen(script)), "exec </dev/null >/dev/null 2>&1\n(" + command + ")\necho $? >" + status + ".tmp\nmv " +
                                                status + ".tmp " + status + "\n");
  std::wstring cmd = L"/bin/sh " + Widen(script);
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // A Unix process gives no handle to wait on: the script leaves its status in a file.
  int result = -1;
  for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(50)) {
    if (!Exists(statusW)) continue;
    result = std::atoi(ReadBytes(statusW).c_str());
    break;
  }
  // Both files are deleted whether or not the command finished.
  DeleteFileW(statusW.c_str());
  DeleteFileW(WindowsPathOf(Widen(script)).c_str());
  return result;
}

namespace {

// Each ' becomes '\'' (close the quote, escaped quote, reopen), so it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

TRun RunProgramWithoutDisplay(const std::wstring& sExe, const std::vector<std::wstring>& args) {
  TRun run;
  const std::string errors = "/tmp/tarvik-no-display-" + std::to_string(GetCurrentProcessId()) + ".err";
  // Runs from / with DISPLAY unset. The 90 s RunShell limit exceeds timeout's 60 s, so timeout's
  // own exit status, 124, is normally what comes back.
  std::string command = "cd / && timeout 60 env -u DISPLAY wine " + ShellQuoted(Narrow(sExe));
  for (const std::wstring& arg : args) command.append(" ").append(ShellQuoted(Narrow(arg)));
  const int status = RunShell(command + " 2>" + errors, 90000);
  run.TimedOut = status < 0 || status == 124;  // 124: ended by timeout
  run.ExitCode = static_cast<DWORD>(status);
  run.Errors = ReadBytes(WindowsPathOf(Widen(errors)));
  DeleteFileW(WindowsPathOf(Widen(errors)).c_str());
  return run;
}

TSmallDisk::TSmallDisk(const std::string& name, unsigned kilobytes) {
  unix_ = "/tmp/tarvik-disk-" + name + "-" + std::to_string(GetCurrentProcessId());
  // A tmpfs of the given size at a folder named per process; Dir reaches it through Z:.
  Mounted = RunShell("mkdir -p " + unix_ + " && mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k tmpfs " +
                     unix_) == 0;
  Dir = WindowsPathOf(Widen(unix_)) + L"\\";
}

TSmallDisk::~TSmallDisk() {
  // Falls back to a lazy unmount when the plain one fails; rmdir runs either way.
  if (Mounted) RunShell("umount " + unix_ + " || umount -l " + unix_);
  RunShell("rmdir " + unix_);
}

bool TSmallDisk::MakeReadOnly() { return RunShell("mount -o remount,ro " + unix_) == 0; }

bool TSmallDisk::Fill() {
  // The first dd writes until the disk is full. The check passes only if one more byte cannot be
  // written, because "!" turns that failure into status 0.
  RunShell("dd if=/dev/zero of=" + unix_ + "/filler bs=1024");
  return RunShell("! dd if=/dev/zero of=" + unix_ + "/filler2 bs=1 count=1") == 0;
}

std::string ThrowawayPhase() {
  // Set in the environment by the throwaway script; it is empty in the ordinary run, which is how
  // a test picks its branch.
  const char* p = std::getenv("TARVIK_THROWAWAY_PHASE");
  return p ? p : "";
}

void NoteThrowawayPhase() {
  const std::wstring file = WindowsPathOf(EnvW("TARVIK_THROWAWAY_DIR")) + L"\\" + Widen(ThrowawayPhase()) + L".result";
  // RunInThrowawayPrefix reads this back from "<phase>.result".
  WriteBytes(file, ::testing::Test::HasFailure() ? "failed" : "ok");
}

// Inherited by programs started afterwards, so their calls appear in the log that is searched for
// ForcedRestartCall.
void TraceProgramsStartedFromNowOn() { SetEnvironmentVariableW(L"WINEDEBUG", L"+relay"); }

TThrowaway RunInThrowawayPrefix(const std::string& testName, const std::string& phases) {
  TThrowaway result;
  const std::wstring source = EnvW("TARVIK_SOURCE"), program = EnvW("TARVIK_EXE");
  if (source.empty() || program.empty()) {
    ADD_FAILURE() << "TARVIK_SOURCE and TARVIK_EXE must name the sources and the program";
    return result;
  }
  // The folder sits next to the program; the script receives it together with this executable's
  // Unix path, the test name and the phases.
  const std::wstring dir = program.substr(0, program.find_last_of(L'/')) + L"/throwaway/" + Widen(testName);
  wchar_t self[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  std::wstring cmd = L"/bin/sh \"" + source + L"/tests/e2e/throwaway-prefix.sh\" \"" + dir + L"\" \"" +
                     UnixPathOf(self) + L"\" \"" + Widen(testName) + L"\" \"" + Widen(phases) + L"\"";
  const std::wstring windowsDir = WindowsPathOf(dir) + L"\\";
  // An old marker would end the wait at once, so it is deleted first.
  DeleteFileW((windowsDir + L"finished").c_str());
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start the throwaway prefix: " << GetLastError();
    return result;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // A Unix process gives no handle to wait on: the script marks its end with a file.
  DWORD start = GetTickCount();
  while (!Exists(windowsDir + L"finished") && GetTickCount() - start < 280000) Sleep(500);
  if (!Exists(windowsDir + L"finished")) ADD_FAILURE() << "the throwaway prefix did not finish";
  for (const char* phase : {"run", "after"}) {
    std::string outcome = ReadBytes(windowsDir + Widen(phase) + L".result");
    // A phase without a result file is left out of Phases.
    if (!outcome.empty()) result.Phases[phase] = outcome;
  }
  result.Log = ReadBytes(windowsDir + L"wine.log");
  return result;
}

}  // namespace e2e
