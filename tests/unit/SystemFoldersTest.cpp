// Folders, privileges and the restart call.
#include <shlobj.h>

#include <gtest/gtest.h>

#include "sys/uReg.h"

// Each folder routine gives a path that ends in a backslash and names an existing directory. The
// test program's own path shows that AppDir is the folder of the running executable.
TEST(SystemFolders, EachEndsInABackslashAndNamesAnExistingFolder) {
  for (const std::wstring& dir : {WindowsDir(), SystemDir(), AppDir(), SpecialFolder(CSIDL_APPDATA),
                                  SpecialFolder(CSIDL_PROGRAM_FILES)}) {
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), L'\\') << testing::PrintToString(dir);
    DWORD a = GetFileAttributesW(dir.c_str());
    EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) << testing::PrintToString(dir);
  }
  // rfind with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(SystemDir().rfind(WindowsDir(), 0), 0u) << "the system folder lies in the Windows folder";
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(AppDir() + L"unit_tests.exe", std::wstring(self));
}

TEST(SystemFolders, AFolderWithoutAFileSystemPathGivesEmptyText) {
  EXPECT_EQ(SpecialFolder(CSIDL_DRIVES), L"");  // "My Computer" is virtual
  EXPECT_EQ(SpecialFolder(0x7FFF), L"");        // no such folder
}

TEST(Privileges, DebugPrivilegeRequestSucceeds) { EXPECT_TRUE(EnableDebugPrivilege()); }

namespace {
std::vector<std::pair<UINT, DWORD>> g_restarts;
// Stands in for ExitWindowsEx, storing the flags and reason and reporting success.
BOOL WINAPI RecordRestart(UINT flags, DWORD reason) {
  g_restarts.emplace_back(flags, reason);
  return TRUE;
}
// Fails as the system does without the shutdown privilege, with the error code set.
BOOL WINAPI RefuseRestart(UINT, DWORD) {
  SetLastError(ERROR_PRIVILEGE_NOT_HELD);
  return FALSE;
}
}  // namespace

// ExitWindowsCall is put back to ExitWindowsEx before the assertions, so a failing ASSERT cannot
// leave a stub in place. Only the accepting stub records, so there is one call, with flags 2 | 4 =
// 6 for EWX_REBOOT | EWX_FORCE and reason 0.
TEST(Privileges, ForceRebootHandsTheFlagsToTheSystemAndReportsItsAnswer) {
  g_restarts.clear();
  ExitWindowsCall = RecordRestart;
  EXPECT_TRUE(ForceReboot(EWX_REBOOT | EWX_FORCE));
  ExitWindowsCall = RefuseRestart;
  EXPECT_FALSE(ForceReboot(EWX_REBOOT | EWX_FORCE));
  ExitWindowsCall = ExitWindowsEx;
  ASSERT_EQ(g_restarts.size(), 1u);
  EXPECT_EQ(g_restarts[0].first, 6u);
  EXPECT_EQ(g_restarts[0].second, 0u);
}
