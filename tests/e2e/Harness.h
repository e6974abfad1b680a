#pragma once
// Drives the real TarvikRemover.exe from outside, in the test prefix: installs it into a folder of
// its own, starts it with a command line, answers its message boxes and looks at what it leaves.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

// A fresh folder under C:\tarvik-tests holding a copy of the program; removed at the end.
class TInstall {
public:
  explicit TInstall(const std::wstring& sName);
  ~TInstall();
  std::wstring Dir;  // ends in a backslash
  std::wstring Exe;
};

struct TBox {
  std::wstring Caption, Text;
  std::vector<std::wstring> Buttons;
};

// Decides how to answer one message box: the id to send (IDOK, IDYES, IDNO, ...).
using TAnswer = std::function<int(const TBox&)>;

struct TRun {
  DWORD ExitCode = STILL_ACTIVE;
  bool TimedOut = false;
  std::vector<TBox> Boxes;  // every message box shown, in order
  std::string Output;       // what the program wrote to its standard output
  std::string Errors;       // and to its standard error
};

// One running program: started with a command line; its main window, boxes and exit are awaited.
class TSession {
public:
  TSession(const std::wstring& sExe, const std::wstring& sArgs);
  ~TSession();  // ends the program when it still runs
  DWORD Pid = 0;
  HANDLE Process = nullptr;
  // The visible main window (class TForm1), or nullptr after timeoutMs.
  HWND WaitForMainWindow(DWORD timeoutMs = 20000);
  // The next visible message box of the program, answered with id (0: its first button).
  bool WaitForBox(TBox& box, int id = 0, DWORD timeoutMs = 20000);
  // Exit code, or STILL_ACTIVE after timeoutMs.
  DWORD WaitForExit(DWORD timeoutMs = 20000);
};

// Finds a visible top-level window of the process with the given class ("#32770" for boxes).
HWND FindProcessWindow(DWORD pid, const wchar_t* sClass);
// The control with this id anywhere inside a top-level window.
HWND ControlById(HWND hTop, int id);
// Reads a box's caption, text and buttons.
TBox ReadBox(HWND hBox);

// Starts exe with the arguments (the text after the program name); answers boxes with fAnswer
// (default: the first button); waits up to timeoutMs and kills the process when it is still running.
// With bCaptureOutput the program's standard output and standard error go to pipes of their own.
TRun RunProgram(const std::wstring& sExe, const std::wstring& sArgs, TAnswer fAnswer = nullptr,
                DWORD timeoutMs = 60000, bool bCaptureOutput = false);

// Files and text
std::string ReadBytes(const std::wstring& sPath);
void WriteBytes(const std::wstring& sPath, const std::string& bytes);
bool Exists(const std::wstring& sPath);
std::vector<std::string> SplitCrLf(const std::string& text);  // lines ended by CR LF; fails on a bare LF

// Registry
void SetString(HKEY root, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sValue,
               DWORD type = REG_SZ);
void SetDword(HKEY root, const std::wstring& sKey, const std::wstring& sName, DWORD value);
bool ValueExists(HKEY root, const std::wstring& sKey, const std::wstring& sName);
std::wstring GetString(HKEY root, const std::wstring& sKey, const std::wstring& sName);
void DeleteValue(HKEY root, const std::wstring& sKey, const std::wstring& sName);

std::string Narrow(const std::wstring& s);  // for messages
std::wstring SystemFolder();                // ends in a backslash
std::wstring AppDataFolder();               // ends in a backslash

}  // namespace e2e
