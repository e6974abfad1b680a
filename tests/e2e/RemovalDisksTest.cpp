// Removal when a file lies on a disk that cannot be written, or the program on a disk with no room
// left: small file systems of their own, mounted for the test.
#include <gtest/gtest.h>

#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

// The file cannot be deleted. The pass still backs it up (on the program's own disk) and schedules the
// repair of its entry. (Windows refuses the deletion and the pass notes it for the restart; Wine reports
// the deletion as done and keeps the file, so which of the two happened is not checked here.)
TEST(RemovalDisks, FileOnAReadOnlyDiskIsLeftForTheRestart) {
  TSmallDisk disk("read-only", 256);
  if (!disk.Mounted) GTEST_SKIP() << "no right to mount a file system here";
  const std::wstring file = disk.Dir + L"sdra64.exe";
  WriteBytes(file, ExecutableBytes(2000, 'r'));
  ASSERT_TRUE(disk.MakeReadOnly());
  TInstall install(L"read-only-disk");
  TInfection infection;
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"userinit", file);  // found whatever it starts

  TRun run = RunProgram(install.Exe, L"-log \"" + install.Dir + L"report.txt\" -remove");
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(run.Boxes.empty());
  EXPECT_TRUE(Exists(file));
  EXPECT_EQ(ReadBytes(install.Dir + L"Backups\\Report.log"), "(file0_exe) " + Narrow(file) + "\r\n");
  EXPECT_EQ(ReadBytes(install.Dir + L"Backups\\file0_exe"), ExecutableBytes(2000, 'r'));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, RunOnceKey, L"Registry Fix 0"),
            L"\"" + install.Exe + L"\" -rrv \"" + HkcuRun + L"userinit\"");
}

// The program on a full disk: its report and backups are lost without a word, the cure goes on.
TEST(RemovalDisks, FullDiskLosesTheBackupsButNotTheCure) {
  TSmallDisk disk("full", 4096);
  if (!disk.Mounted) GTEST_SKIP() << "no right to mount a file system here";
  const std::wstring exe = disk.Dir + L"TarvikRemover.exe";
  TInstall source(L"full-disk-source");
  ASSERT_TRUE(CopyFileW(source.Exe.c_str(), exe.c_str(), FALSE));
  CreateDirectoryW((disk.Dir + L"Backups").c_str(), nullptr);
  const std::wstring ntos = AppDataFolder() + L"ntos.exe";
  TInfection infection;
  infection.PlantFile(ntos, ExecutableBytes(3000, 'n'));
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"ntos", ntos);
  ASSERT_TRUE(disk.Fill());

  TRun run = RunProgram(exe, L"-log \"" + disk.Dir + L"report.txt\" -remove");
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(run.Boxes.empty());
  EXPECT_FALSE(Exists(ntos));
  EXPECT_EQ(ReadBytes(disk.Dir + L"report.txt").find(Narrow(ntos)), std::string::npos);
  EXPECT_NE(ReadBytes(disk.Dir + L"Backups\\file0_exe"), ExecutableBytes(3000, 'n'));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, RunOnceKey, L"Registry Fix 0"),
            L"\"" + exe + L"\" -rrv \"" + HkcuRun + L"ntos\"");
}
