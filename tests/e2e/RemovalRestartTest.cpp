// The unattended cure as an administrator runs it: "-log <report> -remove" on an infected machine, then
// the next logon and the restart carried out as Windows does, and the machine checked afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

namespace {

std::string Line(const std::wstring& s) { return Narrow(s); }

// Report.log lines "(file<N>_exe) <path>": path -> N.
std::map<std::wstring, std::wstring> BackupIndexes(const std::string& reportLog) {
  std::map<std::wstring, std::wstring> indexes;
  for (const auto& line : SplitCrLf(reportLog)) {
    size_t close = line.find("_exe) ");
    if (line.rfind("(file", 0) != 0 || close == std::string::npos) {
      ADD_FAILURE() << "unexpected Report.log line: " << line;
      continue;
    }
    indexes[std::wstring(line.begin() + static_cast<long>(close) + 6, line.end())] =
        std::wstring(line.begin() + 5, line.begin() + static_cast<long>(close));
  }
  return indexes;
}

// A .reg export (UTF-16LE with byte-order mark) as text.
std::wstring ReadExport(const std::wstring& sPath) {
  std::string bytes = ReadBytes(sPath);
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return L"";
  std::wstring text((bytes.size() - 2) / 2, L'\0');
  memcpy(text.data(), bytes.data() + 2, text.size() * 2);
  return text;
}

bool Contains(const std::wstring& s, const std::wstring& sub) { return s.find(sub) != std::wstring::npos; }

std::wstring ReplaceAll(std::wstring s, const std::wstring& from, const std::wstring& to) {
  for (size_t p = 0; (p = s.find(from, p)) != std::wstring::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

}  // namespace

TEST(RemovalRestart, UnattendedRemovalIsCompletedByTheNextLogonAndTheRestart) {
  const std::wstring sys = SystemFolder(), app = AppDataFolder();
  const std::wstring locked = sys + L"sdra64.exe";            // named in Userinit, held open by the running trojan
  const std::wstring hidden = app + L"ntos.exe";              // read-only and hidden, per-user Run value
  const std::wstring machine = app + L"pdfupd.exe";           // per-machine Run value named "userinit"
  const std::wstring guidFolder = app + L"a1b2c3d4\\";
  const std::wstring guidFile = guidFolder + L"svchost.exe";  // alone in its folder, GUID-named Run value
  const std::wstring guidName = L"{8A3F2C11-2B7D-4E0A-9C55-1D2E3F4A5B6C}";
  const std::map<std::wstring, std::string> planted = {
      {locked, ExecutableBytes(4096, 'L')},
      {hidden, ExecutableBytes(3000, 'H')},
      {machine, ExecutableBytes(2000, 'M')},
      {guidFile, ExecutableBytes(5000, 'G')},
  };
  const std::wstring userinitBefore = sys + L"userinit.exe," + locked + L",";

  TInstall install(L"unattended-removal");
  TInfection infection;
  infection.PlantFolder(guidFolder);
  for (const auto& [path, bytes] : planted)
    infection.PlantFile(path, bytes, path == hidden ? FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN : 0);
  infection.SetUserinit(userinitBefore);
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"ntos", L"\"" + hidden + L"\" -autorun");
  infection.PlantValue(HKEY_LOCAL_MACHINE, RunKey, L"userinit", machine);
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, guidName, L"\"" + guidFile + L"\"");
  HANDLE trojan = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(trojan, INVALID_HANDLE_VALUE);

  // The unattended cure.
  const std::wstring report = install.Dir + L"scan report.txt";
  TRun run = RunProgram(install.Exe, L"-log \"" + report + L"\" -remove");
  EXPECT_FALSE(run.TimedOut);
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(run.Boxes.empty()) << "an unattended run shows nothing";
  const std::string reportText = ReadBytes(report);
  for (const auto& [path, bytes] : planted) EXPECT_NE(reportText.find(Line(path)), std::string::npos) << Line(path);

  // Files: deleted at once, or (the locked one, which cannot be read to copy) moved into Backups by
  // the next restart.
  EXPECT_FALSE(Exists(hidden));
  EXPECT_FALSE(Exists(machine));
  EXPECT_FALSE(Exists(guidFile));
  EXPECT_TRUE(Exists(locked));
  EXPECT_FALSE(PendingDeletion(locked));

  // Backups: a line for every file, naming a copy of every file that could be read and, for the locked
  // one, the name that the restart moves it to (held by an empty file until then).
  const std::wstring backups = install.Dir + L"Backups\\";
  auto indexes = BackupIndexes(ReadBytes(backups + L"Report.log"));
  ASSERT_EQ(indexes.size(), planted.size());
  for (const auto& [path, bytes] : planted) {
    SCOPED_TRACE(Line(path));
    ASSERT_EQ(indexes.count(path), 1u);
    EXPECT_EQ(ReadBytes(backups + L"file" + indexes[path] + L"_exe"), path == locked ? "" : bytes);
  }
  const std::wstring lockedCopy = backups + L"file" + indexes[locked] + L"_exe";
  const auto operations = PendingFileOperations();
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_EQ(lstrcmpiW(operations[0].first.c_str(), locked.c_str()), 0) << Line(operations[0].first);
  EXPECT_EQ(lstrcmpiW(operations[0].second.c_str(), (L"!" + lockedCopy).c_str()), 0) << Line(operations[0].second);
  // Removal.log: one line per row, the locked file's saying where it goes.
  const std::string removalLog = ReadBytes(backups + L"Removal.log");
  EXPECT_EQ(SplitCrLf(removalLog).size(), planted.size()) << removalLog;
  EXPECT_NE(removalLog.find("\"" + Line(locked) + "\",\"" + Line(L"HKEY_LOCAL_MACHINE\\" + WinlogonKey + L"\\Userinit") + "\",file in use: moved to Backups\\file" +
                            Line(indexes[locked]) + "_exe at restart; Winlogon key exported to Backups\\"
                            "Registry_HKLM_Winlogon.reg; repair scheduled: Registry Fix " + Line(indexes[locked]) +
                            " takes the file out of Userinit\r\n"),
            std::string::npos)
      << removalLog;
  EXPECT_TRUE(Contains(ReadExport(backups + L"Registry_HKLM_Winlogon.reg"), L"\"Userinit\"=\"" +
                                                                              ReplaceAll(userinitBefore, L"\\", L"\\\\")))
      << "Userinit as it was before the cure";
  WaitForRegistryEditors();
  const std::wstring userExport = ReadExport(backups + L"Registry_HKCU_Run.reg");
  const std::wstring machineExport = ReadExport(backups + L"Registry_HKLM_Run.reg");
  EXPECT_TRUE(Contains(userExport, L"\"ntos\"=")) << Line(userExport);
  EXPECT_TRUE(Contains(userExport, L"\"" + guidName + L"\"="));
  EXPECT_TRUE(Contains(machineExport, L"\"userinit\"=")) << Line(machineExport);

  // The repairs wait for the next logon, one RunOnce entry per row, named by the row's index.
  const std::wstring program = L"\"" + install.Exe + L"\" ";
  const std::map<std::wstring, std::wstring> expected = {
      {L"Registry Fix " + indexes[locked], program + L"-uin \"" + locked + L",\""},
      {L"Registry Fix " + indexes[hidden], program + L"-rrv \"" + HkcuRun + L"ntos\""},
      {L"Registry Fix " + indexes[machine], program + L"-rrv \"" + HklmRun + L"userinit\""},
      {L"Registry Fix " + indexes[guidFile], program + L"-rrv \"" + HkcuRun + guidName + L"\""},
  };
  ASSERT_EQ(RunOnceValues(), expected) << "only the program's repairs may run at the next logon";
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), userinitBefore);
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, RunKey, L"ntos"));

  // The next logon: each repair runs once and says what it did.
  std::vector<std::wstring> said;
  for (const TRun& repair : CarryOutRunOnce()) {
    EXPECT_FALSE(repair.TimedOut);
    EXPECT_EQ(repair.ExitCode, 0u);
    ASSERT_EQ(repair.Boxes.size(), 1u);
    EXPECT_EQ(repair.Boxes[0].Caption, L"Registry Fix");
    said.push_back(repair.Boxes[0].Text);
  }
  std::vector<std::wstring> expectedTexts = {locked + L",", HkcuRun + L"ntos", HklmRun + L"userinit",
                                             HkcuRun + guidName};
  for (auto& t : expectedTexts) t += L"\r\n\r\n" + RepairDone;
  std::sort(said.begin(), said.end());
  std::sort(expectedTexts.begin(), expectedTexts.end());
  EXPECT_EQ(said, expectedTexts);
  EXPECT_TRUE(RunOnceValues().empty());

  // The trojan's process ends with the session; the restart moves its file into Backups.
  CloseHandle(trojan);
  EXPECT_EQ(RestartPrefix(), 0u);
  EXPECT_FALSE(Exists(locked));
  EXPECT_TRUE(PendingFileOperations().empty());
  EXPECT_EQ(ReadBytes(lockedCopy), planted.at(locked));
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, RunKey, L"ntos"));
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, RunKey, L"userinit"));
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, RunKey, guidName));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), sys + L"userinit.exe,");
}

// "-remove -reboot" forces a restart once the removal has changed something; without "-reboot" it does
// not. Both run in a throwaway prefix, since a restart under Wine ends every process of the prefix.
TEST(RemovalRestart, RebootAfterTheUnattendedRemovalForcesARestart) {
  const std::wstring first = SystemFolder() + L"twext.exe", second = SystemFolder() + L"oembios.exe";
  const std::wstring dir = L"C:\\tarvik-tests\\forced-restart\\";
  const std::string phase = ThrowawayPhase();
  if (phase == "run") {
    auto* install = new TInstall(L"forced-restart");  // kept for the phase after the restart
    TraceProgramsStartedFromNowOn();
    WriteBytes(first, ExecutableBytes(1000, '1'));
    TRun plain = RunProgram(install->Exe, L"-log \"" + dir + L"first.txt\" -remove");
    EXPECT_EQ(plain.ExitCode, 0u);
    EXPECT_FALSE(Exists(first));
    WriteBytes(second, ExecutableBytes(2000, '2'));
    NoteThrowawayPhase();
    // The restart may end this process at any moment from here on.
    RunProgram(install->Exe, L"-log \"" + dir + L"second.txt\" -remove -reboot");
    return;
  }
  if (phase == "after") {
    EXPECT_FALSE(Exists(second));
    EXPECT_NE(ReadBytes(dir + L"second.txt").find(Narrow(second)), std::string::npos);
    // Both runs had one row, index 0: the second copy takes the next free name.
    EXPECT_EQ(ReadBytes(dir + L"Backups\\Report.log"),
              "(file0_exe) " + Narrow(first) + "\r\n(file0_2_exe) " + Narrow(second) + "\r\n");
    EXPECT_EQ(ReadBytes(dir + L"Backups\\file0_exe"), ExecutableBytes(1000, '1'));
    EXPECT_EQ(ReadBytes(dir + L"Backups\\file0_2_exe"), ExecutableBytes(2000, '2'));
    EXPECT_TRUE(RunOnceValues().empty()) << "files without autostart entries need no repair";
    NoteThrowawayPhase();
    return;
  }
  TThrowaway t = RunInThrowawayPrefix("RemovalRestart.RebootAfterTheUnattendedRemovalForcesARestart");
  EXPECT_EQ(t.Phases["run"], "ok") << t.Log;
  EXPECT_EQ(t.Phases["after"], "ok") << t.Log;
  size_t first_call = t.Log.find(ForcedRestartCall);
  EXPECT_NE(first_call, std::string::npos) << "no forced restart was requested\n" << t.Log;
  EXPECT_EQ(t.Log.find(ForcedRestartCall, first_call + 1), std::string::npos) << "only the run with -reboot restarts";
}
