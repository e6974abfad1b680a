// The Backups folder: file copies with their Report.log lines, and the Registry Editor exports of both
// Run keys, made in a stand-in folder beside the test program.
#include <gtest/gtest.h>

#include "remove/Backups.h"
#include "remove/Remove.h"
#include "sys/uReg.h"
#include "sys/Errors.h"
#include "sys/Text.h"
#include "tests/unit/RemoveSupport.h"

using namespace test;

namespace {

bool Exists(const std::wstring& sPath) { return GetFileAttributesW(sPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

// An ASCII text as the bytes the program writes for it.
std::string Bytes(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// A .reg export (UTF-16LE with byte-order mark) as text.
std::wstring ReadExport(const std::wstring& sPath) {
  std::string bytes = ReadFileBytes(sPath);
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return L"";
  std::wstring text((bytes.size() - 2) / 2, L'\0');
  memcpy(text.data(), bytes.data() + 2, text.size() * 2);
  return text;
}

}  // namespace

// A copy never replaces an earlier one, and Report.log names only copies that exist (or that the
// restart makes, for a file in use).
TEST(Backups, FileCopyNeverReplacesAnEarlierCopyAndIsNotedOnceMade) {
  TBackupFolderGuard backups;
  TRegValueGuard pending(HKEY_LOCAL_MACHINE, SessionManagerKey, L"PendingFileRenameOperations");
  TTempDir dir;
  const std::wstring report = backups.Dir + L"Report.log";
  const std::wstring first = dir.Path + L"first.exe", second = dir.Path + L"second.exe";
  WriteFileBytes(first, "first file");
  WriteFileBytes(second, "second file");
  // Outside the code page (1252): a Cyrillic letter becomes the code page's default character.
  const std::wstring foreign = dir.Path + L"\u0416uk.exe";
  WriteFileBytes(foreign, "foreign");
  // A file in use on the program's volume (the test program's folder), and one on another volume.
  const std::wstring locked = AppDir() + L"tarvik-test-locked.exe", lockedElsewhere = dir.Path + L"locked.exe";
  WriteFileBytes(locked, "locked");
  WriteFileBytes(lockedElsewhere, "locked");
  struct TRemoveAtEnd {
    std::wstring Path;
    ~TRemoveAtEnd() { DeleteFileW(Path.c_str()); }
  } removeLocked{locked};
  CreateDirectoryW((dir.Path + L"folder.exe").c_str(), nullptr);

  TBackup b = BackupSuspectFile(L"0", first);
  EXPECT_EQ(b.Copy, L"file0_exe");
  EXPECT_FALSE(b.AtRestart);
  EXPECT_EQ(ReadFileBytes(report), "(file0_exe) " + Bytes(first) + "\r\n");
  EXPECT_EQ(ReadFileBytes(backups.Dir + L"file0_exe"), "first file");

  // Later passes with the same row index, and a name taken by something else.
  EXPECT_EQ(BackupSuspectFile(L"0", second).Copy, L"file0_2_exe");
  CreateDirectoryW((backups.Dir + L"file0_3_exe").c_str(), nullptr);
  EXPECT_EQ(BackupSuspectFile(L"0", second).Copy, L"file0_4_exe");
  EXPECT_EQ(BackupSuspectFile(L"12", foreign).Copy, L"file12_exe");
  {
    // In use without sharing, as a running program: the restart moves it into the folder.
    TLockedFile lock(locked);
    b = BackupSuspectFile(L"3", locked);
    EXPECT_EQ(b.Copy, L"file3_exe");
    EXPECT_TRUE(b.AtRestart);
    TLockedFile lockElsewhere(lockedElsewhere);
    b = BackupSuspectFile(L"6", lockedElsewhere);
    EXPECT_TRUE(b.Copy.empty());
    EXPECT_EQ(b.Problem, L"the file is in use and the Backups folder is on another volume");
  }
  EXPECT_TRUE(BackupSuspectFile(L"4", dir.Path + L"missing.exe").Copy.empty());
  b = BackupSuspectFile(L"5", dir.Path + L"folder.exe");
  EXPECT_TRUE(b.Copy.empty());
  EXPECT_FALSE(b.Problem.empty());

  EXPECT_EQ(ReadFileBytes(report), "(file0_exe) " + Bytes(first) + "\r\n" + "(file0_2_exe) " + Bytes(second) +
                                       "\r\n" + "(file0_4_exe) " + Bytes(second) + "\r\n" + "(file12_exe) " +
                                       Bytes(dir.Path) + "?uk.exe\r\n" + "(file3_exe) " + Bytes(locked) + "\r\n");
  EXPECT_EQ(ReadFileBytes(backups.Dir + L"file0_exe"), "first file");
  EXPECT_EQ(ReadFileBytes(backups.Dir + L"file0_2_exe"), "second file");
  EXPECT_EQ(ReadFileBytes(backups.Dir + L"file12_exe"), "foreign");
  // The name is held by an empty file until the restart replaces it with the file in use.
  EXPECT_EQ(ReadFileBytes(backups.Dir + L"file3_exe"), "");
  const auto operations = PendingFileOperations();
  ASSERT_EQ(operations.size(), 1u);
  EXPECT_TRUE(SameTextAZ(operations[0].first, locked));
  EXPECT_TRUE(SameTextAZ(operations[0].second, L"!" + backups.Dir + L"file3_exe"));
  for (const wchar_t* name : {L"file4_exe", L"file5_exe", L"file6_exe"}) EXPECT_FALSE(Exists(backups.Dir + name));
}

TEST(Backups, AppendLineCreatesAppendsAndRefusesWhatItCannotWrite) {
  TTempDir dir;
  const std::wstring existing = dir.Path + L"existing.log";
  WriteFileBytes(existing, "old line\r\n");
  const std::wstring missing = dir.Path + L"missing.log";
  const std::wstring longest = dir.Path + std::wstring(259 - dir.Path.size() - 4, L'n') + L".log";
  const std::wstring tooLong = dir.Path + std::wstring(260 - dir.Path.size() - 4, L'n') + L".log";
  ASSERT_EQ(longest.size(), 259u);
  ASSERT_EQ(tooLong.size(), 260u);
  const std::wstring folder = dir.Path + L"folder.log";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring held = dir.Path + L"held.log";
  WriteFileBytes(held, "held\r\n");
  HANDLE h = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);

  struct TCase {
    std::wstring File;
    bool Raises;
    std::string Content;  // afterwards; empty: no file
  } cases[] = {
      {existing, false, "old line\r\nnew line\r\n"},
      {missing, false, "new line\r\n"},
      {longest, false, "new line\r\n"},
      {tooLong, true, ""},
      {folder, true, ""},
      {held, true, "held\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.File));
    bool raised = false;
    try {
      AppendLine(L"new line", c.File);
    } catch (const EInOutError&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.Raises);
    EXPECT_EQ(ReadFileBytes(c.File), c.Content);
  }
  CloseHandle(h);
  EXPECT_FALSE(Exists(tooLong));
}

TEST(Backups, BothRunKeysAreExportedByTheRegistryEditor) {
  TBackupFolderGuard backups;
  TRegValueGuard user(HKEY_CURRENT_USER, RunKeyPath, L"TarvikExportProbe");
  TRegValueGuard machine(HKEY_LOCAL_MACHINE, RunKeyPath, L"TarvikExportProbe");
  SetString(HKEY_CURRENT_USER, RunKeyPath, L"TarvikExportProbe", L"C:\\user probe.exe");
  SetString(HKEY_LOCAL_MACHINE, RunKeyPath, L"TarvikExportProbe", L"C:\\machine probe.exe");

  BackupRunKeys();
  WaitForRegistryEditors();

  struct TCase {
    const wchar_t* File;
    const wchar_t* Key;
    const wchar_t* Line;
  } cases[] = {
      {L"Registry_HKCU_Run.reg", L"[hkey_current_user\\software\\microsoft\\windows\\currentversion\\run]",
       L"\"TarvikExportProbe\"=\"C:\\\\user probe.exe\""},
      {L"Registry_HKLM_Run.reg", L"[hkey_local_machine\\software\\microsoft\\windows\\currentversion\\run]",
       L"\"TarvikExportProbe\"=\"C:\\\\machine probe.exe\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToAnsi(c.File));
    const std::wstring text = ReadExport(backups.Dir + c.File);
    EXPECT_TRUE(ContainsText(text, L"Windows Registry Editor Version 5.00"));
    EXPECT_TRUE(ContainsText(LowerAZ(text), c.Key));
    EXPECT_TRUE(ContainsText(text, c.Line));
  }
}

// What the pass backs up follows the two check boxes; a row naming Userinit exports the Run keys too.
TEST(Backups, RemovalPassBacksUpWhatTheCheckBoxesAskFor) {
  struct TCase {
    bool File, Reg;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "file " << c.File << ", registry " << c.Reg);
    TForm1& f = MainForm();
    TRemovalSandbox sandbox(c.File, c.Reg);
    TBackupFolderGuard backups;
    TTempDir dir;
    const std::wstring file = dir.Path + L"sdra64.exe";
    WriteFileBytes(file, "trojan");
    AddRow(f, file, UserinitRegPath, true);
    sandbox.Boxes.Answer = IDNO;
    f.Remove(false, false);
    WaitForRegistryEditors();
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(ReadFileBytes(backups.Dir + L"file0_exe"), c.File ? "trojan" : "");
    EXPECT_EQ(ReadFileBytes(backups.Dir + L"Report.log"), c.File ? "(file0_exe) " + Bytes(file) + "\r\n" : "");
    EXPECT_EQ(Exists(backups.Dir + L"Registry_HKCU_Run.reg"), c.Reg);
    EXPECT_EQ(Exists(backups.Dir + L"Registry_HKLM_Run.reg"), c.Reg);
  }
}

// The Backups folder removed while the program runs: no backup, no folder made, and the removal goes on.
TEST(Backups, MissingFolderMeansNoBackupAndTheRemovalStillRuns) {
  TForm1& f = MainForm();
  TRemovalSandbox sandbox(true, true);
  TBackupFolderGuard backups;
  ASSERT_TRUE(RemoveDirectoryW(backups.Dir.c_str()));
  TTempDir dir;
  const std::wstring file = dir.Path + L"twext.exe";
  WriteFileBytes(file, "trojan");
  AddRow(f, file, HkcuRunPath + L"twext", true);
  sandbox.Boxes.Answer = IDNO;

  f.Remove(false, false);
  WaitForRegistryEditors();

  EXPECT_FALSE(Exists(backups.Dir));
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(f.LV.SubItem(0, 0), L"Deleted (no backup copy)");
  EXPECT_NE(RunOnceEntry(0), L"");
  EXPECT_EQ(sandbox.Boxes.Boxes.size(), 1u);
}
