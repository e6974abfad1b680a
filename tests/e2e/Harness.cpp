/*
 * Starts the program under test as a child process, watches it by polling the process's top-level
 * windows, reads its message boxes and answers them by posting button clicks, and offers small
 * file and registry helpers for tests. TInstall copies the built program into a fresh folder;
 * TSession or RunProgram then start it there, with that folder as the working directory. TSession
 * keeps the process open for step-by-step waits. RunProgram runs one loop that drains optional
 * output pipes, answers each box through a TAnswer callback and kills the process at the time
 * limit. Failures are reported through gtest rather than returned.
 */
#include "tests/e2e/Harness.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace e2e {

namespace {

// Gives an empty path when TARVIK_EXE is unset. Each byte of the variable becomes one wide
// character. A path starting with a slash is turned into a Z: drive path, e.g.
// "/b/TarvikRemover.exe" becomes "Z:\b\TarvikRemover.exe"; any other value is used as it stands.
std::wstring ProgramUnderTest() {
  // TARVIK_EXE is the Unix path of the build; Wine maps it through the Z: drive.
  const char* p = std::getenv("TARVIK_EXE");
  if (!p) return L"";
  std::wstring w(p, p + strlen(p));
  if (!w.empty() && w[0] == L'/') {
    for (auto& c : w)
      if (c == L'/') c = L'\\';
    w = L"Z:" + w;
  }
  return w;
}

// dir must end in a backslash, because names are appended to it directly. Files are made normal
// first so that read-only ones can be deleted. A missing folder makes FindFirstFileW fail, and the
// final RemoveDirectoryW then fails without any report.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = dir + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

// Text longer than 8191 characters is cut off; the zeroed buffer keeps the result terminated.
std::wstring TextOf(HWND h) {
  wchar_t buffer[8192] = {};
  GetWindowTextW(h, buffer, 8192);
  return buffer;
}

// EnumChildWindows callback that fills the TBox passed in lp. Buttons are collected in enumeration
// order; the last Static control with non-empty text becomes the box text. Returning TRUE visits
// every child.
BOOL CALLBACK CollectButtons(HWND h, LPARAM lp) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  auto* box = reinterpret_cast<TBox*>(lp);
  if (lstrcmpiW(cls, L"Button") == 0) box->Buttons.push_back(TextOf(h));
  if (lstrcmpiW(cls, L"Static") == 0 && !TextOf(h).empty()) box->Text = TextOf(h);
  return TRUE;
}

}  // namespace

// Search state handed to FindWindowOf through the LPARAM of EnumWindows; found stays nullptr when
// nothing matches.
struct TFind {
  DWORD pid;
  const wchar_t* cls;
  HWND found;
};

// Matches on process id, an exact case-sensitive class name and visibility. Returning FALSE stops
// EnumWindows at the first match.
BOOL CALLBACK FindWindowOf(HWND h, LPARAM lp) {
  auto* f = reinterpret_cast<TFind*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 64);
  if (pid == f->pid && lstrcmpW(cls, f->cls) == 0 && IsWindowVisible(h)) {
    f->found = h;
    return FALSE;
  }
  return TRUE;
}

HWND FindProcessWindow(DWORD pid, const wchar_t* sClass) {
  TFind f{pid, sClass, nullptr};
  EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// Returns the first control with the id in EnumChildWindows order, which covers descendants at any
// depth. The lambda captures nothing, so it converts to the plain callback pointer the API needs.
HWND ControlById(HWND hTop, int id) {
  struct TFindId {
    int id;
    HWND found;
  } f{id, nullptr};
  EnumChildWindows(
      hTop,
      [](HWND h, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<TFindId*>(lp);
        if (GetDlgCtrlID(h) != f->id) return TRUE;
        f->found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

TBox ReadBox(HWND hBox) {
  TBox box;
  box.Caption = TextOf(hBox);
  EnumChildWindows(hBox, CollectButtons, reinterpret_cast<LPARAM>(&box));
  return box;
}

// The working directory is the exe's folder, e.g. "C:\t\x\a.exe" gives "C:\t\x\". cmd.data() is
// passed because CreateProcessW needs a writable command line. On failure Pid and Process stay
// zero and null, so the destructor does nothing.
TSession::TSession(const std::wstring& sExe, const std::wstring& sArgs) {
  std::wstring cmd = L"\"" + sExe + L"\"" + (sArgs.empty() ? L"" : L" " + sArgs);
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  std::wstring dir = sExe.substr(0, sExe.find_last_of(L'\\') + 1);
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
    ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
    return;
  }
  // Only the process handle is needed for the waits below.
  CloseHandle(pi.hThread);
  Pid = pi.dwProcessId;
  Process = pi.hProcess;
}

// A zero-timeout wait that reports WAIT_TIMEOUT means the program still runs. It is then killed
// with exit code 99 and given up to 5 seconds to end before its handle is closed.
TSession::~TSession() {
  if (!Process) return;
  if (WaitForSingleObject(Process, 0) == WAIT_TIMEOUT) {
    TerminateProcess(Process, 99);
    WaitForSingleObject(Process, 5000);
  }
  CloseHandle(Process);
}

HWND TSession::WaitForMainWindow(DWORD timeoutMs) {
  // Polls every 20 ms. Because the tick difference is unsigned, it stays correct when GetTickCount
  // wraps.
  for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(20)) {
    if (HWND h = FindProcessWindow(Pid, L"TForm1")) return h;
    // Stops early when the program has already exited, instead of waiting out the timeout.
    if (WaitForSingleObject(Process, 0) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// Only a visible box counts, because FindProcessWindow checks visibility. It returns true once a
// box was read and the click was posted, even if the box is still showing after the 3-second wait
// below.
bool TSession::WaitForBox(TBox& box, int id, DWORD timeoutMs) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(20)) {
    HWND h = FindProcessWindow(Pid, L"#32770");
    if (!h) {
      if (WaitForSingleObject(Process, 0) == WAIT_OBJECT_0) return false;
      continue;
    }
    Sleep(50);  // let the box finish laying out its text
    box = ReadBox(h);
    if (id == 0) {
      // With id 0 the first Button that is a direct child of the box is clicked; a box without one
      // gets IDOK.
      HWND b = FindWindowExW(h, nullptr, L"Button", nullptr);
      id = b ? GetDlgCtrlID(b) : IDOK;
    }
    PostMessageW(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    // Waits at most 300 × 10 ms = 3 s for the box to close or hide, so that the next poll does not
    // read the same box again.
    for (int i = 0; i < 300 && IsWindow(h) && IsWindowVisible(h); ++i) Sleep(10);
    return true;
  }
  return false;
}

// Returns STILL_ACTIVE when the wait times out or fails, matching the default of TRun::ExitCode.
DWORD TSession::WaitForExit(DWORD timeoutMs) {
  DWORD code = STILL_ACTIVE;
  if (WaitForSingleObject(Process, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(Process, &code);
  return code;
}

// Any leftover from an earlier run under the same name is removed first. CopyFileW with FALSE
// overwrites, and a copy failure is reported but does not stop construction.
TInstall::TInstall(const std::wstring& sName) {
  CreateDirectoryW(L"C:\\tarvik-tests", nullptr);
  Dir = L"C:\\tarvik-tests\\" + sName + L"\\";
  RemoveTree(Dir);
  CreateDirectoryW(Dir.c_str(), nullptr);
  Exe = Dir + L"TarvikRemover.exe";
  std::wstring source = ProgramUnderTest();
  if (!CopyFileW(source.c_str(), Exe.c_str(), FALSE))
    ADD_FAILURE() << "cannot copy the program from " << Narrow(source);
}

TInstall::~TInstall() { RemoveTree(Dir); }

namespace {

// A pipe whose writing end a started program inherits; what it writes is collected into a text.
class TOutputPipe {
public:
  // The pipe is created inheritable. The reading end is then made non-inheritable, so the child
  // gets only the writing end.
  TOutputPipe() {
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    CreatePipe(&read_, &Write, &sa, 0);
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
  }
  ~TOutputPipe() {
    CloseWritingEnd();
    if (read_) CloseHandle(read_);
  }
  TOutputPipe(const TOutputPipe&) = delete;
  TOutputPipe& operator=(const TOutputPipe&) = delete;
  HANDLE Write = nullptr;
  void CloseWritingEnd() {
    if (Write) CloseHandle(Write);
    Write = nullptr;
  }
  // Appends what is waiting in the pipe, without waiting for more.
  void Drain(std::string& text) {
    DWORD avail = 0;
    while (read_ && PeekNamedPipe(read_, nullptr, 0, nullptr, &avail, nullptr) && avail > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(read_, buffer, sizeof(buffer), &got, nullptr) || got == 0) break;
      text.append(buffer, got);
    }
  }

private:
  HANDLE read_ = nullptr;
};

}  // namespace

// Boxes are answered in the same loop that drains the pipes and watches the clock. A program that
// writes a lot while a box is open therefore cannot block on a full pipe for long.
TRun RunProgram(const std::wstring& sExe, const std::wstring& sArgs, TAnswer fAnswer, DWORD timeoutMs,
                bool bCaptureOutput) {
  TRun run;
  std::wstring cmd = L"\"" + sExe + L"\"" + (sArgs.empty() ? L"" : L" " + sArgs);
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  std::unique_ptr<TOutputPipe> out, err;
  if (bCaptureOutput) {
    out = std::make_unique<TOutputPipe>();
    err = std::make_unique<TOutputPipe>();
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out->Write;
    si.hStdError = err->Write;
    si.hStdInput = nullptr;
  }
  std::wstring dir = sExe.substr(0, sExe.find_last_of(L'\\') + 1);
  // Handle inheritance is turned on only when capturing, because only then are there handles for
  // the child to inherit.
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, bCaptureOutput, 0, nullptr, dir.c_str(), &si, &pi)) {
    ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
    return run;
  }
  auto drain = [&] {
    if (!bCaptureOutput) return;
    out->Drain(run.Output);
    err->Drain(run.Errors);
  };
  // The parent closes its copies of the writing ends so that the child holds the only ones.
  if (bCaptureOutput) {
    out->CloseWritingEnd();
    err->CloseWritingEnd();
  }
  DWORD start = GetTickCount();
  for (;;) {
    drain();
    // Each pass waits up to 50 ms for the exit. That wait is the loop's pause when no box is
    // showing.
    if (WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) break;
    if (HWND box = FindProcessWindow(pi.dwProcessId, L"#32770")) {
      Sleep(50);  // let the box finish laying out its text
      TBox seen = ReadBox(box);
      // A missing callback, or one that returns 0, falls back to the first button or IDOK.
      int id = fAnswer ? fAnswer(seen) : 0;
      if (id == 0) {
        HWND b = FindWindowExW(box, nullptr, L"Button", nullptr);
        id = b ? GetDlgCtrlID(b) : IDOK;
      }
      run.Boxes.push_back(seen);
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
      for (int i = 0; i < 300 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
    }
    // The timeout is checked only after a box has been handled. A killed run ends with exit code
    // 99 and TimedOut set.
    if (GetTickCount() - start > timeoutMs) {
      run.TimedOut = true;
      TerminateProcess(pi.hProcess, 99);
      WaitForSingleObject(pi.hProcess, 5000);
      break;
    }
  }
  // A final drain picks up output written just before the exit.
  drain();
  GetExitCodeProcess(pi.hProcess, &run.ExitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return run;
}

// Returns an empty string when the file cannot be opened, the same as for an empty file. Sharing
// write access lets it read files that other processes hold open for writing.
std::string ReadBytes(const std::wstring& sPath) {
  HANDLE h = CreateFileW(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

// CREATE_ALWAYS truncates an existing file. The ASSERT_NE returns from this function on failure,
// and the test goes on.
void WriteBytes(const std::wstring& sPath, const std::string& bytes) {
  HANDLE h = CreateFileW(sPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << Narrow(sPath);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

// True for folders as well as files.
bool Exists(const std::wstring& sPath) { return GetFileAttributesW(sPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Splits on CR LF, e.g. "a\r\nb\r\n" gives {"a","b"} and an empty text gives no lines. A last line
// without CR LF is still kept but fails the test, and so does any LF left inside a line.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end in CR LF";
      lines.push_back(text.substr(pos));
      break;
    }
    std::string line = text.substr(pos, end - pos);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in line: " << line;
    lines.push_back(line);
    pos = end + 2;
  }
  return lines;
}

// The byte count includes the terminating NUL, e.g. L"ab" is stored as 6 bytes. The key is created
// when it is missing.
void SetString(HKEY root, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue, DWORD type) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(root, sKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  RegSetValueExW(k, sName.c_str(), 0, type, reinterpret_cast<const BYTE*>(sValue.c_str()),
                 static_cast<DWORD>((sValue.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

void SetDword(HKEY root, const std::wstring& sKey, const std::wstring& sName, DWORD value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(root, sKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  RegSetValueExW(k, sName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(k);
}

bool ValueExists(HKEY root, const std::wstring& sKey, const std::wstring& sName) {
  HKEY k;
  if (RegOpenKeyExW(root, sKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  bool exists = RegQueryValueExW(k, sName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(k);
  return exists;
}

// Returns an empty string when the value is missing or is not a string type. RRF_NOEXPAND returns
// REG_EXPAND_SZ text unexpanded. The size leaves one wide character free, so the zeroed buffer
// stays terminated.
std::wstring GetString(HKEY root, const std::wstring& sKey, const std::wstring& sName) {
  wchar_t buffer[32768] = {};
  DWORD size = sizeof(buffer) - sizeof(wchar_t);
  if (RegGetValueW(root, sKey.c_str(), sName.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                   buffer, &size) != ERROR_SUCCESS)
    return L"";
  return buffer;
}

void DeleteValue(HKEY root, const std::wstring& sKey, const std::wstring& sName) {
  HKEY k;
  if (RegOpenKeyExW(root, sKey.c_str(), 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueW(k, sName.c_str());
  RegCloseKey(k);
}

// The first call's count includes the NUL, so the string gets n-1 characters. An empty input gives
// n = 1 and skips the second call.
std::string Narrow(const std::wstring& s) {
  int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, out.data(), n, nullptr, nullptr);
  return out;
}

// Appends a backslash so that file names can follow directly.
std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\";
}

// The roaming application data folder of the current user, with a backslash appended.
std::wstring AppDataFolder() {
  wchar_t buffer[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, buffer);
  return std::wstring(buffer) + L"\\";
}

}  // namespace e2e
