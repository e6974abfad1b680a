// The unattended mode's scan pumps messages, so the start-up tick loads the stored options before
// the removal that follows it.
#include <gtest/gtest.h>

#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/Harness.h"

using namespace e2e;

TEST(StartupSettings, StoredBackupChoiceGovernsTheUnattendedRemoval) {
  TSettingsGuard settings;  // emptied now, put back at the end
  const std::wstring planted = AppDataFolder() + L"twext.exe";
  for (DWORD stored : {0u, 1u}) {
    SCOPED_TRACE(stored);
    TInstall install(L"settings-tick");
    SetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", stored);
    WriteBytes(planted, "look-alike");
    TRun run = RunProgram(install.Exe, L"-log \"" + install.Dir + L"r.txt\" -remove");
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(run.Boxes.empty());
    EXPECT_FALSE(Exists(planted)) << "removed either way";
    EXPECT_EQ(Exists(install.Dir + L"Backups\\file0_exe"), stored == 1);
    EXPECT_EQ(Exists(install.Dir + L"Backups\\Report.log"), stored == 1);
    DeleteFileW(planted.c_str());
  }
}
