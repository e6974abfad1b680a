/*
 * Enables privileges in this process's own token and restarts or shuts down Windows. Both
 * privilege paths open the token through OpenOwnToken and build a one-entry enable list with
 * OneEnabled. ForceReboot ends through ExitWindowsCall rather than calling ExitWindowsEx directly.
 */
#include "sys/uReg.h"

// Assigning another function to this pointer changes what ForceReboot calls.
TExitWindowsFn ExitWindowsCall = ExitWindowsEx;

namespace {

bool OpenOwnToken(TTokenHandle& token) {
  return OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put()) != FALSE;
}

TOKEN_PRIVILEGES OneEnabled(const LUID& luid) {
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Luid = luid;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  return tp;
}

}  // namespace

bool EnableDebugPrivilege() {
  TTokenHandle token;
  if (!OpenOwnToken(token)) return false;
  LUID luid{};
  // An unknown privilege name gives false before any change is made to the token.
  if (!LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &luid)) return false;
  TOKEN_PRIVILEGES tp = OneEnabled(luid);
  // Success of the call is what counts; whether the token held the privilege is not asked.
  return AdjustTokenPrivileges(token.Get(), FALSE, &tp, sizeof(tp), nullptr, nullptr) != FALSE;
}

bool ForceReboot(UINT flags) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // Only the NT family gets the shutdown privilege enabled. Other platforms go straight to
  // ExitWindowsCall.
  bool bNT = GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
#pragma GCC diagnostic pop
  if (bNT) {
    TTokenHandle token;
    LUID luid{};
    if (OpenOwnToken(token) && LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &luid)) {
      TOKEN_PRIVILEGES tp = OneEnabled(luid), previous{};
      DWORD previousSize = sizeof(previous);
      // The adjustment's result is not checked; the exit is attempted either way.
      AdjustTokenPrivileges(token.Get(), FALSE, &tp, sizeof(tp), &previous, &previousSize);
    }
  }
  // The reason code passed is 0. The result is whether ExitWindowsCall accepted the request.
  return ExitWindowsCall(flags, 0) != FALSE;
}
