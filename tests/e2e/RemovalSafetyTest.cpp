// The cure on a hostile machine: autostart entries that name Windows' programs, documents or the
// program itself, Userinit in every form, value names that look like paths, hostile repair arguments
// and a Backups folder that is not one. Nothing but the trojan's own may be lost.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

namespace {

std::wstring Report(const TInstall& install) { return install.Dir + L"report.txt"; }

TRun Cure(const TInstall& install) {
  TRun run = RunProgram(install.Exe, L"-log \"" + Report(install) + L"\" -remove", nullptr, 60000, true);
  EXPECT_FALSE(run.TimedOut);
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(run.Boxes.empty());
  return run;
}

bool Contains(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }

std::wstring WindowsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetWindowsDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\";
}

DWORD TypeOf(HKEY root, const std::wstring& sKey, const std::wstring& sName) {
  DWORD type = 0;
  RegGetValueW(root, sKey.c_str(), sName.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, nullptr);
  return type;
}

// A file put in place for one case and taken away after it, unless it was there before.
struct TPlacedFile {
  TPlacedFile(std::wstring sPath, const std::string& bytes) : Path(std::move(sPath)) {
    Existed = Exists(Path);
    if (!Existed) WriteBytes(Path, bytes);
    Bytes = ReadBytes(Path);
  }
  ~TPlacedFile() {
    if (!Existed) DeleteFileW(Path.c_str());
  }
  std::wstring Path;
  std::string Bytes;
  bool Existed = false;
};

}  // namespace

// A Run value named "userinit" is a finding whatever it names; its file goes only when it can be the
// trojan's. Windows' programs, a document, this program, a backup copy and a path through a link into
// the system folder all stay, and only the Run value itself is repaired.
TEST(RemovalSafety, UserinitRunValueNamingAnythingButTheTrojanKeepsTheFile) {
  TInstall install(L"safety-userinit-value");
  const std::wstring sys = SystemFolder(), app = AppDataFolder();
  CreateDirectoryW((install.Dir + L"Backups").c_str(), nullptr);
  TPlacedFile windowsUserinit(sys + L"userinit.exe", ExecutableBytes(3000, 'W'));
  TPlacedFile document(L"C:\\users\\Public\\Documents\\Tarvik test report.docx", "PK\3\4 quarterly figures");
  TPlacedFile backupCopy(install.Dir + L"Backups\\file0_exe", ExecutableBytes(2000, 'B'));
  // A folder of the roaming profile that is a link to the system folder.
  const std::wstring link = app + L"tarvik-test-link";
  ASSERT_EQ(RunShell("ln -sfn '" + Narrow(UnixPathOf(sys)) + "' '" + Narrow(UnixPathOf(link)) + "'"), 0);
  struct TUnlink {
    std::wstring Path;
    ~TUnlink() { RunShell("rm -f '" + Narrow(UnixPathOf(Path)) + "'"); }
  } unlink{link};

  struct TCase {
    const char* Name;
    std::wstring Command;  // the Run value's text
    std::wstring Kept;     // the file that must survive
  } cases[] = {
      {"rundll32 starting a library", L"rundll32.exe " + app + L"x.dll,Start", sys + L"rundll32.exe"},
      {"the shell", L"explorer.exe", WindowsFolder() + L"explorer.exe"},
      {"Windows' own userinit.exe", windowsUserinit.Path, windowsUserinit.Path},
      {"the hosts file", sys + L"drivers\\etc\\hosts", sys + L"drivers\\etc\\hosts"},
      {"a document in a shared folder", L"\"" + document.Path + L"\"", document.Path},
      {"this program", L"\"" + install.Exe + L"\" -log x", install.Exe},
      {"a copy in Backups", backupCopy.Path, backupCopy.Path},
      {"Windows' userinit.exe through a link", link + L"\\userinit.exe", windowsUserinit.Path},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TInfection infection;
    infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"userinit", c.Command);
    const std::string before = ReadBytes(c.Kept);
    ASSERT_FALSE(before.empty());
    Cure(install);
    EXPECT_TRUE(Contains(ReadBytes(Report(install)), Narrow(HkcuRun) + "userinit\"")) << "listed as a finding";
    EXPECT_EQ(ReadBytes(c.Kept), before);
    for (const auto& [source, target] : PendingFileOperations())
      ADD_FAILURE() << "a file operation waits for the restart: " << Narrow(source);
    EXPECT_EQ(RunOnceValues().at(L"Registry Fix 0"), L"\"" + install.Exe + L"\" -rrv \"" + HkcuRun + L"userinit\"");
    const std::vector<std::string> log = SplitCrLf(ReadBytes(install.Dir + L"Backups\\Removal.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(Contains(log.back(), "\",file kept: ")) << log.back();
    EXPECT_TRUE(Contains(log.back(), "repair scheduled: Registry Fix 0 deletes the Run value")) << log.back();
  }
}

// Userinit in the forms a trojan leaves it: the trojan's entry goes at the next logon and nothing else
// does; Windows' own entry is put first at once when it is missing, so that the logon still works.
TEST(RemovalSafety, UserinitInEveryFormIsRepairedThroughTheNextLogon) {
  const std::wstring sys = SystemFolder(), trojan = sys + L"sdra64.exe";
  struct TCase {
    const char* Name;
    std::wstring Userinit;
    DWORD Type;
    std::wstring AfterRemoval;  // right after the removal pass
    std::wstring AfterLogon;
  } cases[] = {
      {"the usual form", sys + L"userinit.exe," + trojan + L",", REG_SZ, sys + L"userinit.exe," + trojan + L",",
       sys + L"userinit.exe,"},
      {"without the trailing comma", sys + L"userinit.exe," + trojan, REG_SZ, sys + L"userinit.exe," + trojan,
       sys + L"userinit.exe"},
      {"the trojan alone", trojan + L",", REG_SZ, sys + L"userinit.exe," + trojan + L",", sys + L"userinit.exe,"},
      {"the trojan first, blanks around", L" " + trojan + L" , " + sys + L"userinit.exe,", REG_SZ,
       L" " + trojan + L" , " + sys + L"userinit.exe,", L" " + sys + L"userinit.exe,"},
      {"expandable", L"%SystemRoot%\\system32\\userinit.exe," + trojan + L",", REG_EXPAND_SZ,
       L"%SystemRoot%\\system32\\userinit.exe," + trojan + L",", L"%SystemRoot%\\system32\\userinit.exe,"},
  };
  TInstall install(L"safety-userinit-forms");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TInfection infection;
    infection.PlantFile(trojan, ExecutableBytes(4000, 'S'));
    SetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", c.Userinit, c.Type);
    Cure(install);
    EXPECT_FALSE(Exists(trojan));
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), c.AfterRemoval);
    EXPECT_EQ(RunOnceValues().at(L"Registry Fix 0"), L"\"" + install.Exe + L"\" -uin \"" + trojan + L",\"");
    const std::vector<TRun> logon = CarryOutRunOnce();
    ASSERT_EQ(logon.size(), 1u);
    ASSERT_EQ(logon[0].Boxes.size(), 1u);
    EXPECT_EQ(logon[0].Boxes[0].Text, trojan + L",\r\n\r\n" + RepairDone);
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), c.AfterLogon);
    EXPECT_EQ(TypeOf(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), c.Type);
  }
  // Winlogon as it was before the first change, exported when the registry backup is on (the default).
  EXPECT_TRUE(Exists(install.Dir + L"Backups\\Registry_HKLM_Winlogon.reg"));
  EXPECT_TRUE(Exists(install.Dir + L"Backups\\Registry_HKLM_Winlogon_5.reg"));
}

// Value names the registry allows and paths cannot carry: a name with backslashes, next to a subkey
// whose value it seems to name, is deleted whole and the subkey's value stays; a name with a double
// quote, or one too long for a RunOnce command line, is not scheduled, and Removal.log says so.
TEST(RemovalSafety, RunValueNamesThatLookLikePathsRepairOnlyThemselves) {
  const std::wstring app = AppDataFolder();
  const std::wstring sub = RunKey + L"\\Sub", deep = RunKey + L"\\Deep\\Er";
  TInstall install(L"safety-value-names");
  TInfection infection;
  const std::wstring ntos = app + L"ntos.exe", twext = app + L"twext.exe", oembios = app + L"oembios.exe",
                     pdfupd = app + L"pdfupd.exe";
  for (const auto& file : {ntos, twext, oembios, pdfupd}) infection.PlantFile(file, ExecutableBytes(1500, 'T'));
  const std::wstring quoted = L"Update \" \"Helper", longName = L"L" + std::wstring(200, L'o') + L"ng";
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"Sub\\Victim", ntos);
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"Deep\\Er\\Name", twext);
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, quoted, oembios);
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, longName, pdfupd);
  // The legitimate values that the first two names look like.
  infection.PlantValue(HKEY_CURRENT_USER, sub, L"Victim", L"C:\\Program Files\\Legit\\legit.exe");
  infection.PlantValue(HKEY_CURRENT_USER, deep, L"Name", L"C:\\Program Files\\Legit\\deep.exe");
  struct TDropKeys {
    ~TDropKeys() {
      for (const wchar_t* key : {L"\\Sub", L"\\Deep"}) RegDeleteTreeW(HKEY_CURRENT_USER, (RunKey + key).c_str());
    }
  } dropKeys;

  Cure(install);
  for (const auto& file : {ntos, twext, oembios, pdfupd}) EXPECT_FALSE(Exists(file));
  const std::map<std::wstring, std::wstring> scheduled = RunOnceValues();
  EXPECT_EQ(scheduled.size(), 2u);
  // Removal.log: the file went, the repair did not, and why.
  const std::vector<std::string> log = SplitCrLf(ReadBytes(install.Dir + L"Backups\\Removal.log"));
  const std::pair<std::wstring, std::string> refused[] = {
      {quoted, "a double quote in it cannot be passed to the repair"},
      {longName, "the repair's command line would be longer than the 260 characters that Windows runs"}};
  for (const auto& [name, reason] : refused) {
    const std::string key = "\"" + Narrow(HkcuRun + name) + "\",";
    auto line = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return Contains(l, key); });
    ASSERT_NE(line, log.end()) << key;
    EXPECT_TRUE(Contains(*line, "; file deleted; Run value repair not scheduled: " + reason)) << *line;
    EXPECT_EQ(line->substr(line->size() - reason.size()), reason);
  }

  for (const TRun& repair : CarryOutRunOnce()) EXPECT_EQ(repair.Boxes.size(), 1u);
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, RunKey, L"Sub\\Victim"));
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, RunKey, L"Deep\\Er\\Name"));
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, sub, L"Victim"), L"C:\\Program Files\\Legit\\legit.exe");
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, deep, L"Name"), L"C:\\Program Files\\Legit\\deep.exe");
  // Not repaired, and said so: the values stay for the user to remove.
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, RunKey, quoted));
  EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, RunKey, longName));
}

// The repair modes started by hand with what the program never writes: nothing outside a Run key is
// deleted, and Userinit loses no part of an entry and never Windows' own.
TEST(RemovalSafety, RepairModesRefuseWhatTheProgramNeverSchedules) {
  const std::wstring sys = SystemFolder();
  const std::wstring infected = sys + L"userinit.exe," + AppDataFolder() + L"pdfupd.exe,";
  TInstall install(L"safety-repair-modes");
  TInfection infection;
  infection.SetUserinit(infected);
  const std::wstring service = L"SYSTEM\\CurrentControlSet\\Services\\TarvikTestService";
  SetDword(HKEY_LOCAL_MACHINE, service, L"Start", 2);
  struct TDropService {
    std::wstring Key;
    ~TDropService() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, Key.c_str()); }
  } dropService{service};

  for (const std::wstring& path : {L"HKEY_LOCAL_MACHINE\\" + WinlogonKey + L"\\Userinit",
                                   L"HKEY_LOCAL_MACHINE\\" + service + L"\\Start",
                                   L"HKEY_LOCAL_MACHINE\\" + RunKey + L"\\..\\..\\..\\..\\" + service + L"\\Start"}) {
    SCOPED_TRACE(Narrow(path));
    TRun run = RunProgram(install.Exe, L"-rrv \"" + path + L"\"");
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(run.Boxes.empty());
  }
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), infected);
  EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, service, L"Start"));

  for (const std::wstring& text : {std::wstring(L"serinit.exe,"), std::wstring(L"e"), std::wstring(L","),
                                   std::wstring(L"init.exe,"), sys + L"userinit.exe,", std::wstring(L"userinit.exe")}) {
    SCOPED_TRACE(Narrow(text));
    // Not an entry that may go: nothing changes and the window opens, as for a text not in Userinit.
    TSession session(install.Exe, L"-uin \"" + text + L"\"");
    HWND main = session.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(FindProcessWindow(session.Pid, L"#32770"), nullptr);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(session.WaitForExit(), 0u);
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), infected);
  }
}

// Backups that cannot be made are said, never silent: a Backups path that is a file, and two removals
// in a row whose copies both stay.
TEST(RemovalSafety, BackupsAreNeverLostSilently) {
  const std::wstring file = AppDataFolder() + L"twext.exe";
  TInstall install(L"safety-backups");
  {
    TInfection infection;
    infection.PlantFile(file, ExecutableBytes(1200, '1'));
    Cure(install);
    infection.PlantFile(file, ExecutableBytes(1300, '2'));
    Cure(install);
  }
  EXPECT_EQ(ReadBytes(install.Dir + L"Backups\\file0_exe"), ExecutableBytes(1200, '1'));
  EXPECT_EQ(ReadBytes(install.Dir + L"Backups\\file0_2_exe"), ExecutableBytes(1300, '2'));
  EXPECT_EQ(SplitCrLf(ReadBytes(install.Dir + L"Backups\\Removal.log")).size(), 2u);

  // Backups is a file: the cure goes on, and the unattended run says on its error output what it lost.
  ASSERT_EQ(RunShell("rm -rf '" + Narrow(UnixPathOf(install.Dir + L"Backups")) + "'"), 0);
  WriteBytes(install.Dir + L"Backups", "not a folder");
  TInfection infection;
  infection.PlantFile(file, ExecutableBytes(1400, '3'));
  TRun run = Cure(install);
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(ReadBytes(install.Dir + L"Backups"), "not a folder");
  EXPECT_TRUE(Contains(run.Errors, "\"" + Narrow(file) + "\",\"\",no backup copy: no Backups folder at " +
                                       Narrow(install.Dir) + "Backups\\; file deleted"))
      << run.Errors;
  DeleteFileW((install.Dir + L"Backups").c_str());
}
