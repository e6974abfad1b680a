// The removal pass on the real (hidden) main window, with real files and the prefix's registry.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "remove/Remove.h"
#include "sys/uReg.h"
#include "sys/Text.h"
#include "tests/unit/DetectFixtures.h"
#include "tests/unit/RemoveSupport.h"
#include "ui/Application.h"

using namespace test;

namespace {

const std::wstring NoAction = L"No action taken", Deleted = L"Deleted", ErrorOnDelete = L"Error on delete";
const std::wstring AskReboot = L"Do you want to reboot the system now ?";

std::wstring ThisProgram() {
  wchar_t buffer[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
  return buffer;
}

std::wstring Entry(const std::wstring& sOption, const std::wstring& sArgument) {
  return L"\"" + ThisProgram() + L"\" " + sOption + L" \"" + sArgument + L"\"";
}

const std::wstring NotRepaired = L" (startup entry not repaired)", Kept = L"Kept: not a Tarvik file";

// A small program file: only such a file (or one under the trojan's names) is ever deleted.
void MakeFile(const std::wstring& sPath, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  WriteFileBytes(sPath, ImageWithHeader(512));
  SetFileAttributesW(sPath.c_str(), attributes);
}

bool Exists(const std::wstring& sPath) { return GetFileAttributesW(sPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\";
}

}  // namespace

// One pass over rows of every kind: what happens to each file, each row's Action, which repairs are
// left for the next logon, and the restart question (answered No).
TEST(RemovalPass, HandlesEveryTickedRowInItsOwnWay) {
  TForm1& f = MainForm();
  TRemovalSandbox sandbox(false, false);
  TTempDir dir;
  TRegValueGuard runValue(HKEY_CURRENT_USER, RunKeyPath, L"TarvikTestPlain");
  SetString(HKEY_CURRENT_USER, RunKeyPath, L"TarvikTestPlain", dir.Path + L"plain.exe");
  const std::wstring inUserinit = dir.Path + L"starts at logon.exe";
  const std::wstring bothEntries = dir.Path + L"both.exe";
  const std::wstring userinit = SystemFolder() + L"userinit.exe," + inUserinit + L"," + bothEntries + L",";
  SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", userinit);

  MakeFile(dir.Path + L"plain.exe");
  MakeFile(dir.Path + L"hidden.exe", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  MakeFile(dir.Path + L"unticked.exe");
  // Held open without sharing, as a running trojan holds its file: it cannot even be read.
  MakeFile(dir.Path + L"twext.exe");
  TLockedFile lock(dir.Path + L"twext.exe");
  CreateDirectoryW((dir.Path + L"folder.exe").c_str(), nullptr);
  MakeFile(inUserinit);
  MakeFile(dir.Path + L"blank key.exe");
  MakeFile(bothEntries);
  // Files a "userinit" Run value may name that are no trojan's: they stay, and only their repair goes on.
  WriteFileBytes(dir.Path + L"notes.docx", "PK\3\4 a document");
  TPlantedFile windowsProgram(SystemFolder() + L"tarvik-test-tool.exe", ImageWithHeader(512));
  const std::wstring backupCopy = sandbox.Backups.Dir + L"file0_exe";
  WriteFileBytes(backupCopy, ImageWithHeader(512));
  WriteFileBytes(dir.Path + L"ntos.exe", "a text under one of the trojan's names");

  struct TRow {
    std::wstring File, Reg;
    bool Ticked;
    bool FileRemains;
    std::wstring Action;
    std::wstring RunOnce;  // the row's entry, or empty
  };
  const TRow rows[] = {
      {dir.Path + L"plain.exe", HkcuRunPath + L"TarvikTestPlain", true, false, Deleted,
       Entry(L"-rrv", HkcuRunPath + L"TarvikTestPlain")},
      {dir.Path + L"hidden.exe", L"", true, false, Deleted, L""},
      {dir.Path + L"unticked.exe", HkcuRunPath + L"Unticked", false, true, NoAction, L""},
      {dir.Path + L"twext.exe", L"", true, true, Deleted, L""},
      {dir.Path + L"vanished.exe", HkcuRunPath + L"Vanished", true, false, NoAction,
       Entry(L"-rrv", HkcuRunPath + L"Vanished")},
      {dir.Path + L"folder.exe", L"", true, true, NoAction, L""},
      {inUserinit, UserinitRegPath, true, false, Deleted, Entry(L"-uin", inUserinit + L",")},
      {dir.Path + L"blank key.exe", L" \t ", true, false, Deleted, L""},
      {L"", HkcuRunPath + L"userinit", true, false, NoAction, Entry(L"-rrv", HkcuRunPath + L"userinit")},
      // The Userinit path in other letters and with blanks around is still no Run value.
      {dir.Path + L"other.exe", L" hkey_local_machine\\software\\microsoft\\windows nt\\currentversion\\winlogon\\USERINIT ",
       true, false, NoAction, L""},
      // Both repairs of one row: the second gets an entry of its own.
      {bothEntries, HkcuRunPath + L"Both", true, false, Deleted, Entry(L"-rrv", HkcuRunPath + L"Both")},
      {dir.Path + L"notes.docx", HkcuRunPath + L"userinit", true, true, Kept, Entry(L"-rrv", HkcuRunPath + L"userinit")},
      {windowsProgram.Path, L"", true, true, Kept, L""},
      {ThisProgram(), L"", true, true, Kept, L""},
      {backupCopy, L"", true, true, Kept, L""},
      {dir.Path + L"ntos.exe", L"", true, false, Deleted, L""},
  };
  for (const auto& row : rows) AddRow(f, row.File, row.Reg, row.Ticked);
  sandbox.Boxes.Answer = IDNO;

  f.Remove(false, false);

  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    const TRow& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(f.LV.SubItem(i, 0), row.Action);
    if (!row.File.empty()) {
      EXPECT_EQ(Exists(row.File), row.FileRemains);
    }
    EXPECT_EQ(RunOnceEntry(i), row.RunOnce);
  }
  EXPECT_EQ(RunOnceEntry(L"10-2"), Entry(L"-uin", bothEntries + L","));
  EXPECT_TRUE(PendingDeletion(dir.Path + L"twext.exe"));
  EXPECT_FALSE(PendingDeletion(dir.Path + L"folder.exe"));
  EXPECT_EQ(DirectoryExists(dir.Path + L"folder.exe"), true);
  // The autostart entries themselves wait for the next logon.
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, RunKeyPath, L"TarvikTestPlain"), dir.Path + L"plain.exe");
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), userinit);

  // Removal.log: a line for every ticked row, saying what became of it.
  const std::string log = ReadFileBytes(sandbox.Backups.Dir + L"Removal.log");
  size_t lines = 0;
  for (size_t p = 0; (p = log.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, std::size(rows) - 1) << log;
  for (const char* outcome : {"file kept: this program itself", "file kept: a copy in the Backups folder",
                              "file kept: a program of the Windows folder", "file deleted at restart"})
    EXPECT_NE(log.find(outcome), std::string::npos) << outcome << " in\n" << log;
  EXPECT_NE(log.find(",\"" + ToAnsi(dir.Path) + "notes.docx\",\"" + ToAnsi(HkcuRunPath) +
                     "userinit\",file kept: not a program file and not one of the trojan's names; repair scheduled: "
                     "Registry Fix 11 deletes the Run value\r\n"),
            std::string::npos)
      << log;

  ASSERT_EQ(sandbox.Boxes.Boxes.size(), 1u);
  EXPECT_EQ(sandbox.Boxes.Boxes[0].Text, AskReboot);
  EXPECT_EQ(sandbox.Boxes.Boxes[0].Caption, L"Info");
  EXPECT_EQ(sandbox.Boxes.Boxes[0].Style, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
  EXPECT_TRUE(sandbox.Restarts.Calls.empty()) << "answered No";
}

TEST(RemovalPass, DeleteFileNowClearsOnlyTheReadOnlyBitAndALockedFileWaitsForTheRestart) {
  TRemovalSandbox sandbox(false, false);
  TTempDir dir;
  const std::wstring locked = dir.Path + L"locked.exe";
  MakeFile(locked, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  TLockedFile lock(locked);

  const DWORD before = GetFileAttributesW(locked.c_str());
  ASSERT_EQ(before & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));

  EXPECT_FALSE(DeleteFileNow(locked));
  EXPECT_EQ(GetFileAttributesW(locked.c_str()), before & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(PendingDeletion(locked));
  EXPECT_TRUE(DeleteFileAtReboot(locked));
  EXPECT_TRUE(PendingDeletion(locked));

  CreateDirectoryW((dir.Path + L"folder.exe").c_str(), nullptr);
  for (const std::wstring& path : {dir.Path + L"missing.exe", dir.Path + L"folder.exe"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(DeleteFileAtReboot(path));
    EXPECT_FALSE(PendingDeletion(path));
  }
}

// The restart question comes only after a pass that changed something, and a restart is requested
// on Yes, or in silent use when it was asked for.
TEST(RemovalPass, RestartIsOfferedOrForcedOnlyAfterAChange) {
  struct TCase {
    bool Silent, Reboot, Change;
    int Answer;
    size_t Boxes;
    bool Restart;
  } cases[] = {
      {false, false, true, IDNO, 1, false},  {false, false, true, IDYES, 1, true},
      {false, true, true, IDNO, 1, false},   {true, true, true, IDYES, 0, true},
      {true, false, true, IDYES, 0, false},  {false, false, false, IDYES, 0, false},
      {true, true, false, IDYES, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "silent " << c.Silent << ", reboot " << c.Reboot << ", change " << c.Change
                                    << ", answer " << c.Answer);
    TForm1& f = MainForm();
    TRemovalSandbox sandbox(true, true);
    TBackupFolderGuard backups;
    TTempDir dir;
    MakeFile(dir.Path + L"a.exe");
    AddRow(f, dir.Path + L"a.exe", L"", c.Change);
    sandbox.Boxes.Answer = c.Answer;
    f.Remove(c.Silent, c.Reboot);
    EXPECT_EQ(Exists(dir.Path + L"a.exe"), !c.Change);
    ASSERT_EQ(sandbox.Boxes.Boxes.size(), c.Boxes);
    if (c.Boxes) {
      EXPECT_EQ(sandbox.Boxes.Boxes[0].Text, AskReboot);
    }
    EXPECT_EQ(sandbox.Restarts.Calls, c.Restart ? std::vector<UINT>{EWX_REBOOT | EWX_FORCE} : std::vector<UINT>{});
  }
}

// A second press of Delete leaves rows marked "Deleted" alone and tries "Error on delete" rows again.
TEST(RemovalPass, SecondPassSkipsDeletedRowsAndRetriesFailedOnes) {
  TForm1& f = MainForm();
  TRemovalSandbox sandbox(false, false);
  TTempDir dir;
  const std::wstring first = dir.Path + L"first.exe", stubborn = dir.Path + L"oembios.exe";
  MakeFile(first);
  MakeFile(stubborn);
  AddRow(f, first, HkcuRunPath + L"First", true);
  AddRow(f, stubborn, L"", true);
  sandbox.Boxes.Answer = IDNO;
  {
    // Neither deleted now nor noted for the restart: the system's list of pending operations is closed.
    TLockedFile lock(stubborn);
    TReadOnlyKey pendingClosed(HKEY_LOCAL_MACHINE, SessionManagerKey);
    f.Remove(false, false);
  }
  EXPECT_EQ(f.LV.SubItem(0, 0), Deleted);
  EXPECT_EQ(f.LV.SubItem(1, 0), ErrorOnDelete);
  EXPECT_TRUE(Exists(stubborn));
  EXPECT_FALSE(PendingDeletion(stubborn));
  EXPECT_EQ(RunOnceEntry(0), Entry(L"-rrv", HkcuRunPath + L"First"));

  // Put a file back where the deleted one was and take its repair away: the second pass must touch neither.
  MakeFile(first);
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RunOnceKeyPath.c_str(), L"Registry Fix 0");
  f.Remove(false, false);
  EXPECT_TRUE(Exists(first));
  EXPECT_EQ(RunOnceEntry(0), L"");
  EXPECT_EQ(f.LV.SubItem(0, 0), Deleted);
  EXPECT_FALSE(Exists(stubborn));
  EXPECT_EQ(f.LV.SubItem(1, 0), Deleted);
  EXPECT_EQ(sandbox.Boxes.Boxes.size(), 2u) << "each pass changed something and asked";
}

// The Userinit step is not guarded: a failure there ends the pass in the default error box, later rows
// stay as they were and no restart follows, also in silent use. A failed Run repair is only not counted.
TEST(RemovalPass, UserinitStepFailureEndsThePassWithTheErrorBox) {
  enum class TBreak { UserinitNotAString, RunOnceMissing, RunOnceReadOnly };
  struct TCase {
    const char* Name;
    TBreak Break;
    int FailingRow;
    std::wstring Message;
  } cases[] = {
      {"Userinit not a string", TBreak::UserinitNotAString, 0, L"Invalid data type for 'Userinit'"},
      {"RunOnce missing", TBreak::RunOnceMissing, 1, L"Failed to set data for 'Registry Fix 1'"},
      {"RunOnce read-only", TBreak::RunOnceReadOnly, 1, L"Failed to set data for 'Registry Fix 1'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm1& f = MainForm();
    TRemovalSandbox sandbox(false, false);
    TTempDir dir;
    const std::wstring files[] = {dir.Path + L"run.exe", dir.Path + L"userinit.exe", dir.Path + L"later.exe"};
    for (const auto& file : files) MakeFile(file);
    AddRow(f, files[0], HkcuRunPath + L"Run", true);
    AddRow(f, files[1], UserinitRegPath, true);
    AddRow(f, files[2], HkcuRunPath + L"Later", true);
    std::unique_ptr<TKeyRemoved> removed;
    std::unique_ptr<TReadOnlyKey> readOnly;
    switch (c.Break) {
      case TBreak::UserinitNotAString: SetDword(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", 1); break;
      case TBreak::RunOnceMissing:
        SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", files[1] + L",");
        removed = std::make_unique<TKeyRemoved>(HKEY_LOCAL_MACHINE, RunOnceKeyPath);
        break;
      case TBreak::RunOnceReadOnly:
        SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", files[1] + L",");
        readOnly = std::make_unique<TReadOnlyKey>(HKEY_LOCAL_MACHINE, RunOnceKeyPath);
        break;
    }

    ui::Guarded([&] { f.Remove(true, true); });

    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      EXPECT_EQ(Exists(files[i]), i > c.FailingRow);
      // The Run repair of row 0 could not be written where RunOnce is broken; its row says so.
      const bool runRepairLost = i == 0 && c.Break != TBreak::UserinitNotAString;
      EXPECT_EQ(f.LV.SubItem(i, 0), i > c.FailingRow ? NoAction : runRepairLost ? Deleted + NotRepaired : Deleted);
    }
    // Only the first case could write RunOnce at all; its Run repair came before the failure.
    EXPECT_EQ(RunOnceEntry(0), c.Break == TBreak::UserinitNotAString ? Entry(L"-rrv", HkcuRunPath + L"Run") : L"");
    EXPECT_EQ(RunOnceEntry(2), L"");
    ASSERT_EQ(sandbox.Boxes.Boxes.size(), 1u);
    EXPECT_EQ(sandbox.Boxes.Boxes[0].Text, c.Message);
    EXPECT_EQ(sandbox.Boxes.Boxes[0].Caption, L"Tarvik Trojan Remover");
    EXPECT_EQ(sandbox.Boxes.Boxes[0].Style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(sandbox.Restarts.Calls.empty());
  }
}

// A Run repair is counted only when its entry was written: one that cannot be written, and one whose
// registry path the program would not read back unchanged from the entry's command line, are left out.
// Such a path would make the repair delete another value: "OneDrive\" \"" would come back as "OneDrive".
TEST(RemovalPass, RunRepairIsScheduledOnlyWhenItsPathSurvivesTheCommandLine) {
  struct TCase {
    std::wstring ValueName;
    bool RunOnceMissing;
    bool Scheduled;
  } cases[] = {
      {L"{8A3F2C11-2B7D-4E0A-9C55-1D2E3F4A5B6C}", false, true},
      {L"name with  spaces, tab\tand -rrv", false, true},
      {L"", false, true},  // the key's default value
      {L"OneDrive\" \"", false, false},
      {L"a\"b", false, false},
      {L"\"", false, false},
      {L"Plain", true, false},
      // Windows runs no RunOnce command line longer than 260 characters.
      {std::wstring(261 - RunOnceCommand(L"-rrv", HkcuRunPath).size(), L'n'), false, false},
      {std::wstring(260 - RunOnceCommand(L"-rrv", HkcuRunPath).size(), L'n'), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value name [" << ToAnsi(c.ValueName) << "], RunOnce missing "
                                    << c.RunOnceMissing);
    TForm1& f = MainForm();
    TRemovalSandbox sandbox(false, false);
    std::unique_ptr<TKeyRemoved> removed;
    if (c.RunOnceMissing) removed = std::make_unique<TKeyRemoved>(HKEY_LOCAL_MACHINE, RunOnceKeyPath);
    const std::wstring path = HkcuRunPath + c.ValueName;
    AddRow(f, L"", path, true);
    sandbox.Boxes.Answer = IDNO;
    f.Remove(false, false);
    const std::wstring entry = RunOnceEntry(0);
    if (c.Scheduled) {
      EXPECT_EQ(entry, Entry(L"-rrv", path));
      EXPECT_EQ(ParamStrOf(entry, 1), L"-rrv");
      EXPECT_EQ(ParamStrOf(entry, 2), path) << "the handler must get the path whole";
    } else {
      EXPECT_EQ(entry, L"");
    }
    EXPECT_EQ(sandbox.Boxes.Boxes.size(), c.Scheduled ? 1u : 0u) << "the restart question follows a change only";
    EXPECT_EQ(f.LV.SubItem(0, 0), c.Scheduled ? NoAction : NoAction + NotRepaired);
  }
}

// The same holds for the Userinit repair: a text the program would not get back whole is not scheduled.
// (Files never hold a double quote; a row's caption can, after an edit in the list.)
TEST(RemovalPass, UserinitRepairIsScheduledOnlyWhenItsTextSurvivesTheCommandLine) {
  TForm1& f = MainForm();
  TRemovalSandbox sandbox(false, false);
  const std::wstring quoted = L"C:\\odd\\a\" b.exe", plain = L"C:\\odd\\plain name.exe";
  SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit",
            SystemFolder() + L"userinit.exe," + quoted + L"," + plain + L",");
  AddRow(f, quoted, UserinitRegPath, true);
  AddRow(f, plain, UserinitRegPath, true);
  sandbox.Boxes.Answer = IDNO;
  f.Remove(false, false);
  EXPECT_EQ(RunOnceEntry(0), L"");
  EXPECT_EQ(RunOnceEntry(1), Entry(L"-uin", plain + L","));
  EXPECT_EQ(ParamStrOf(RunOnceEntry(1), 2), plain + L",");
  EXPECT_EQ(sandbox.Boxes.Boxes.size(), 1u);
}

// Rows that point at nothing sensible: nothing breaks, and nothing but the ticked row's own file goes.
TEST(RemovalPass, OddRowsNeitherFailNorTouchOtherFiles) {
  TForm1& f = MainForm();
  TRemovalSandbox sandbox(false, false);
  TTempDir dir;
  // A path of more than 300 characters (made through the long-path form).
  const std::wstring deep = dir.Path + std::wstring(150, L'd');
  CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
  const std::wstring longPath = deep + L"\\" + std::wstring(150, L'f') + L".exe";
  ASSERT_GT(longPath.size(), 300u);
  MakeFile(L"\\\\?\\" + longPath);
  const std::wstring bystander = dir.Path + L"bystander.exe";
  MakeFile(bystander);
  struct TCase {
    std::wstring File;
  } cases[] = {
      {longPath},
      {dir.Path},                       // a folder with its trailing backslash
      {dir.Path + L"*.exe"},            // a mask is no file
      {L"C:"},                          // a drive
      {L"\\\\?\\" + dir.Path + L"nothing.exe"},
      {std::wstring(40000, L'x')},      // far beyond any path
  };
  for (const auto& c : cases) AddRow(f, c.File, L"", true);
  f.Remove(true, false);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    // "Deleted" exactly when the file is gone; anything else stays as it was.
    const bool gone = !Exists(i == 0 ? L"\\\\?\\" + longPath : cases[i].File);
    EXPECT_EQ(f.LV.SubItem(i, 0), i == 0 && gone ? Deleted : NoAction);
  }
  EXPECT_TRUE(Exists(bystander));
  EXPECT_TRUE(DirectoryExists(dir.Path));
}
