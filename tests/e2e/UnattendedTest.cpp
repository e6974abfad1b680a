// The unattended mode "-log" always ends by itself: what would stop it (no desktop for its window, a
// registry value of the wrong type) goes to standard error with exit code 1, never to a box that
// waits for a person, and a scan that did not run never reports "Nothing found.".
#include <gtest/gtest.h>

#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

namespace {

constexpr DWORD ExitCodeStopped = 1;  // as the README gives it

bool Contains(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }

}  // namespace

TEST(Unattended, WithoutADesktopNothingIsScannedAndNoReportClaimsNothingFound) {
  GetDesktopWindow();  // the prefix's desktop runs on the display before any program starts without it
  const std::wstring planted = SystemFolder() + L"sdra64.exe";
  TSettingsGuard settings;
  TInfection infection;
  infection.PlantFile(planted, ExecutableBytes(2048, 's'));
  TInstall install(L"unattended-no-display");
  const std::wstring report = install.Dir + L"report.txt";

  // With the display, the scan lists the planted file.
  TRun seen = RunProgram(install.Exe, L"-log \"" + report + L"\"");
  EXPECT_EQ(seen.ExitCode, 0u);
  ASSERT_TRUE(Contains(ReadBytes(report), "\"" + Narrow(planted) + "\",\"\"\r\n")) << ReadBytes(report);

  const std::vector<std::wstring> commandLines[] = {
      {L"-log", report}, {L"-log", report, L"-remove"}, {L"-log", report, L"-remove", L"-reboot"}, {L"-log"}};
  for (const auto& args : commandLines) {
    SCOPED_TRACE(args.size());
    DeleteFileW(report.c_str());
    TRun run = RunProgramWithoutDisplay(install.Exe, args);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, ExitCodeStopped);
    EXPECT_TRUE(Contains(run.Errors, "The findings list could not be created (no desktop to create windows on): "
                                     "nothing was scanned and no report was written.\r\n"))
        << run.Errors;
    EXPECT_FALSE(Exists(report)) << ReadBytes(report);
    EXPECT_TRUE(Exists(planted)) << "nothing removed";
  }
}

TEST(Unattended, AFailureEndsTheRunOnStandardErrorInsteadOfWaitingAtABox) {
  const std::wstring sys = SystemFolder();
  struct TCase {
    const char* Name;
    bool KnownFile;       // a known file, so that the scan reads Userinit
    DWORD UserinitType;   // REG_NONE: Userinit as Windows has it
    bool TextOption;      // the stored option "BackupFile" holds a text
    std::string Message;  // on standard error
    bool Report;          // written before the failure, and kept
  } cases[] = {
      {"Userinit a number, read by the scan", true, REG_DWORD, false, "Invalid data type for 'Userinit'", false},
      {"Userinit bytes, read by the scan", true, REG_BINARY, false, "Invalid data type for 'Userinit'", false},
      {"Userinit a number, read by the removal", false, REG_DWORD, false, "Invalid data type for 'Userinit'", true},
      {"a stored option that is a text, read at the first tick", true, REG_NONE, true,
       "Invalid data type for 'BackupFile'", false},
  };
  TInstall install(L"unattended-failures");
  const std::wstring report = install.Dir + L"report.txt";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSettingsGuard settings;
    TInfection infection;
    const std::wstring known = sys + L"ntos.exe";
    if (c.KnownFile) infection.PlantFile(known, ExecutableBytes(2048, 'n'));
    infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"userinit", L"C:\\nowhere\\helper.exe");
    if (c.UserinitType == REG_DWORD) SetDword(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", 7);
    if (c.UserinitType == REG_BINARY) SetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", known, REG_BINARY);
    if (c.TextOption) SetString(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", L"1");
    DeleteFileW(report.c_str());

    TRun run = RunProgram(install.Exe, L"-log \"" + report + L"\" -remove", nullptr, 90000, true);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_TRUE(run.Boxes.empty()) << Narrow(run.Boxes.empty() ? L"" : run.Boxes[0].Text);
    EXPECT_EQ(run.ExitCode, ExitCodeStopped);
    EXPECT_EQ(run.Errors, c.Message + "\r\n");
    EXPECT_EQ(Exists(report), c.Report);
    if (c.Report) {
      EXPECT_TRUE(Contains(ReadBytes(report), "\"C:\\nowhere\\helper.exe\",\"" + Narrow(HkcuRun) + "userinit\"\r\n"));
    }
    if (c.KnownFile) {
      EXPECT_TRUE(Exists(known)) << "the run ended before the removal";
    }
  }
}
