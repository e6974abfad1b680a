// Start-up and the unattended report, as a user runs them from a command line.
#include <gtest/gtest.h>

#include "tests/e2e/Harness.h"

using namespace e2e;

namespace {

const std::vector<std::string> CleanReport = {"Tarvik Trojan Remover v1.9.3", "Copyright (c) 2016 Quorvane Software",
                                              "www.quorvane.example", "", "Nothing found."};

}  // namespace

TEST(Startup, LogWritesTheFiveLineReportOfACleanMachineAndExits) {
  TInstall install(L"log-clean");
  TRun run = RunProgram(install.Exe, L"-log \"" + install.Dir + L"scan report.txt\"");
  EXPECT_FALSE(run.TimedOut);
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(run.Boxes.empty());
  EXPECT_EQ(SplitCrLf(ReadBytes(install.Dir + L"scan report.txt")), CleanReport);
  EXPECT_TRUE(Exists(install.Dir + L"Backups")) << "the Backups folder is made at start-up";
}

TEST(Startup, LogWithoutFileNameWritesTheReportToStandardOutput) {
  TInstall install(L"log-stdout");
  TRun run = RunProgram(install.Exe, L"-log", nullptr, 60000, true);
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_EQ(SplitCrLf(run.Output), CleanReport);
}

TEST(Startup, LogIntoAMissingFolderWritesNothingAndStillEndsWithZero) {
  TInstall install(L"log-missing-folder");
  TRun run = RunProgram(install.Exe, L"-log \"" + install.Dir + L"no such folder\\r.txt\"");
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_FALSE(Exists(install.Dir + L"no such folder"));
}

TEST(Startup, ReportNameLongerThan259CharactersIsRefused) {
  TInstall install(L"log-long-name");
  std::wstring name = install.Dir + std::wstring(260 - install.Dir.size(), L'r');  // 260 characters
  ASSERT_EQ(name.size(), 260u);
  TRun run = RunProgram(install.Exe, L"-log \"" + name + L"\"");
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_FALSE(Exists(name));
}

TEST(Startup, ExistingReportIsReplacedAndAnUnwritableOneIsLeftAlone) {
  TInstall install(L"log-replace");
  std::wstring report = install.Dir + L"r.txt";
  WriteBytes(report, std::string(5000, 'x'));
  EXPECT_EQ(RunProgram(install.Exe, L"-log " + report).ExitCode, 0u);
  EXPECT_EQ(SplitCrLf(ReadBytes(report)), CleanReport);

  // Held open by another program that lets others read it only. (A read-only attribute does not
  // stop the root user that runs these tests, so a sharing lock stands in for it.)
  std::wstring held = install.Dir + L"held.txt";
  WriteBytes(held, "keep me");
  HANDLE h = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunProgram(install.Exe, L"-log " + held).ExitCode, 0u);
  CloseHandle(h);
  EXPECT_EQ(ReadBytes(held), "keep me");

  // A folder in the way of the report.
  CreateDirectoryW((install.Dir + L"dir.txt").c_str(), nullptr);
  EXPECT_EQ(RunProgram(install.Exe, L"-log " + install.Dir + L"dir.txt").ExitCode, 0u);
  EXPECT_EQ(GetFileAttributesW((install.Dir + L"dir.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// Command lines that select no mode open the window for interactive use.
TEST(Startup, CommandLinesWithoutAModeStartInteractively) {
  TInstall install(L"interactive");
  const wchar_t* cases[] = {L"", L"-LOG r.txt", L"-rrv", L"-uin", L"-Log", L"x -log r.txt"};
  for (const wchar_t* args : cases) {
    SCOPED_TRACE(Narrow(args));
    TSession session(install.Exe, args);
    HWND main = session.WaitForMainWindow();
    ASSERT_NE(main, nullptr) << "no window";
    wchar_t caption[256] = {};
    GetWindowTextW(main, caption, 256);
    EXPECT_STREQ(caption, L"Tarvik Trojan Remover v1.9.3");
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(session.WaitForExit(), 0u);
    EXPECT_FALSE(Exists(install.Dir + L"r.txt"));
  }
}
