// The 32-bit views of 64-bit Windows, which a 32-bit trojan writes to: SysWOW64 and the Wow6432Node
// keys. The 64-bit program finds what is planted there, cures it through the next logon and the
// restart, and leaves the native views alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

namespace {

const std::wstring Wow64RunKey = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring Wow64WinlogonKey = L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const std::wstring Wow64Run = L"HKEY_LOCAL_MACHINE\\" + Wow64RunKey + L"\\";
const std::wstring Wow64Userinit = L"HKEY_LOCAL_MACHINE\\" + Wow64WinlogonKey + L"\\Userinit";

std::wstring Wow64Folder() {
  wchar_t buffer[MAX_PATH] = {};
  UINT n = GetSystemWow64DirectoryW(buffer, MAX_PATH);
  return n ? std::wstring(buffer) + L"\\" : L"";
}

std::string Row(const std::wstring& sFile, const std::wstring& sReg) {
  return "\"" + Narrow(sFile) + "\",\"" + Narrow(sReg) + "\"";
}

// The report's rows (lines after the empty fourth line), as a set: the order within a folder follows
// the file system.
std::set<std::string> ReportRows(const std::wstring& sReport) {
  std::vector<std::string> lines = SplitCrLf(ReadBytes(sReport));
  EXPECT_GE(lines.size(), 5u);
  return std::set<std::string>(lines.begin() + std::min<size_t>(4, lines.size()), lines.end());
}

}  // namespace

TEST(Wow64Views, InfectionInThe32BitViewsOnlyIsFoundAndCuredThroughTheNextLogon) {
  const std::wstring wow = Wow64Folder(), sys = SystemFolder(), app = AppDataFolder();
  ASSERT_FALSE(wow.empty()) << "the test prefix has a SysWOW64 folder";
  const std::wstring sdra = wow + L"sdra64.exe", ntos = wow + L"ntos.exe", oembios = wow + L"oembios.exe";
  const std::wstring guidName = L"{3E0C7B6A-9D21-4F58-A6B4-0C1D2E3F4A5B}", guidFolder = app + L"b2c3d4e5\\";
  const std::wstring guidFile = guidFolder + L"svchost.exe";
  TInstall install(L"wow64-views");
  TInfection infection;
  TSavedValue wowUserinit(HKEY_LOCAL_MACHINE, Wow64WinlogonKey, L"Userinit");
  for (const auto& file : {sdra, ntos, oembios}) infection.PlantFile(file, ExecutableBytes(3000, 'W'));
  infection.PlantFolder(guidFolder);
  infection.PlantFile(guidFile, ExecutableBytes(5000, 'G'));
  // What a 32-bit trojan writes: its own idea of the system folder, which Windows redirects for it.
  SetString(HKEY_LOCAL_MACHINE, Wow64WinlogonKey, L"Userinit", sys + L"userinit.exe," + sys + L"sdra64.exe,");
  infection.PlantValue(HKEY_LOCAL_MACHINE, Wow64RunKey, L"System Service", L"ntos.exe -service");
  infection.PlantValue(HKEY_LOCAL_MACHINE, Wow64RunKey, L"Helper", L"%SystemRoot%\\system32\\oembios.exe");
  infection.PlantValue(HKEY_LOCAL_MACHINE, Wow64RunKey, guidName, L"\"" + guidFile + L"\"");
  // The native views hold only what must stay.
  infection.SetUserinit(sys + L"userinit.exe,");
  infection.PlantValue(HKEY_LOCAL_MACHINE, RunKey, L"Tarvik Native Keep", L"notepad.exe");
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"Tarvik Native Keep", L"notepad.exe");

  const std::wstring report = install.Dir + L"report.txt";
  TRun scan = RunProgram(install.Exe, L"-log \"" + report + L"\"");
  EXPECT_EQ(scan.ExitCode, 0u);
  const std::set<std::string> expected = {
      Row(sdra, Wow64Userinit), Row(ntos, Wow64Run + L"System Service"), Row(oembios, Wow64Run + L"Helper"),
      Row(guidFile, Wow64Run + guidName)};
  EXPECT_EQ(ReportRows(report), expected);

  TRun cure = RunProgram(install.Exe, L"-log \"" + report + L"\" -remove");
  EXPECT_EQ(cure.ExitCode, 0u);
  EXPECT_TRUE(cure.Boxes.empty());
  for (const auto& file : {sdra, ntos, oembios, guidFile}) EXPECT_FALSE(Exists(file)) << Narrow(file);
  // The repairs name the view they repair; the native command lines keep their form.
  std::set<std::wstring> commands;
  for (const auto& [name, command] : RunOnceValues()) commands.insert(command);
  const std::wstring program = L"\"" + install.Exe + L"\" ";
  EXPECT_EQ(commands, (std::set<std::wstring>{program + L"-uin \"" + sdra + L",\" -wow64",
                                              program + L"-rrv \"" + Wow64Run + L"System Service\"",
                                              program + L"-rrv \"" + Wow64Run + L"Helper\"",
                                              program + L"-rrv \"" + Wow64Run + guidName + L"\""}));
  WaitForRegistryEditors();
  EXPECT_NE(ReadBytes(install.Dir + L"Backups\\Registry_HKLM_Wow6432Node_Run.reg").size(), 0u);
  EXPECT_NE(ReadBytes(install.Dir + L"Backups\\Registry_HKLM_Wow6432Node_Winlogon.reg").size(), 0u);

  for (const TRun& repair : CarryOutRunOnce()) {
    ASSERT_EQ(repair.Boxes.size(), 1u);
    EXPECT_NE(repair.Boxes[0].Text.find(RepairDone), std::wstring::npos) << Narrow(repair.Boxes[0].Text);
  }
  EXPECT_EQ(RestartPrefix(), 0u);
  EXPECT_TRUE(PendingFileOperations().empty());
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, Wow64WinlogonKey, L"Userinit"), sys + L"userinit.exe,");
  for (const auto& name : {std::wstring(L"System Service"), std::wstring(L"Helper"), guidName})
    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, Wow64RunKey, name)) << Narrow(name);
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), sys + L"userinit.exe,");
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, RunKey, L"Tarvik Native Keep"));
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, RunKey, L"Tarvik Native Keep"));
}

// One infection written by a 64-bit and by a 32-bit program: one row per view, each naming its own key.
TEST(Wow64Views, TheSameInfectionInBothViewsGivesOneRowPerView) {
  const std::wstring wow = Wow64Folder(), sys = SystemFolder();
  ASSERT_FALSE(wow.empty());
  TInstall install(L"wow64-both-views");
  TInfection infection;
  TSavedValue wowUserinit(HKEY_LOCAL_MACHINE, Wow64WinlogonKey, L"Userinit");
  for (const auto& folder : {sys, wow}) {
    infection.PlantFile(folder + L"twext.exe", ExecutableBytes(2000, 'T'));
    infection.PlantFile(folder + L"pdfupd.exe", ExecutableBytes(2000, 'P'));
  }
  infection.PlantValue(HKEY_LOCAL_MACHINE, RunKey, L"Updater", L"twext.exe");
  infection.PlantValue(HKEY_LOCAL_MACHINE, Wow64RunKey, L"Updater", L"twext.exe");
  infection.SetUserinit(sys + L"userinit.exe," + sys + L"pdfupd.exe,");
  SetString(HKEY_LOCAL_MACHINE, Wow64WinlogonKey, L"Userinit", sys + L"userinit.exe," + sys + L"pdfupd.exe,");

  const std::wstring report = install.Dir + L"report.txt";
  TRun scan = RunProgram(install.Exe, L"-log \"" + report + L"\"");
  EXPECT_EQ(scan.ExitCode, 0u);
  const std::set<std::string> expected = {
      Row(sys + L"twext.exe", HklmRun + L"Updater"), Row(wow + L"twext.exe", Wow64Run + L"Updater"),
      Row(sys + L"pdfupd.exe", L"HKEY_LOCAL_MACHINE\\" + WinlogonKey + L"\\Userinit"),
      Row(wow + L"pdfupd.exe", Wow64Userinit)};
  EXPECT_EQ(ReportRows(report), expected);
}
