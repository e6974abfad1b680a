// Turning autostart command texts into long file paths, against the prefix's real folders.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <vector>

#include "detect/Rules.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "tests/unit/DetectFixtures.h"

using namespace test;

TEST(NormalizeCommandPath, CommandTextsBecomePaths) {
  const std::wstring sys = SystemDir(), win = WindowsDir(), pf = SpecialFolder(CSIDL_PROGRAM_FILES);
  ASSERT_FALSE(pf.empty());
  // One program only in the system folder, one only in the Windows folder, one in both.
  TPlantedFile inSystem(sys + L"tarvik-norm-sys.exe", "x");
  TPlantedFile inWindows(win + L"tarvik-norm-win.exe", "x");
  TPlantedFile bothSystem(sys + L"tarvik-norm-both.exe", "x"), bothWindows(win + L"tarvik-norm-both.exe", "x");
  TPlantedFile inSubfolder(sys + L"tarvik-norm-sub.exe", "x");
  const std::wstring systemName = sys.substr(win.size(), sys.size() - win.size() - 1);  // "system32"

  struct TCase {
    std::wstring In, Out;
  } cases[] = {
      {L"\"C:\\Windows\\system32\\sdra64.exe\" -s", L"C:\\Windows\\system32\\sdra64.exe"},
      {L"C:\\Prog\\TOOL.EXE /install \"x.exe\"", L"C:\\Prog\\TOOL.EXE"},  // cut after the first ".exe"
      {L"C:\\a.exe.b\\c.exe", L"C:\\a.exe"},
      {L"tarvik-norm-sys.exe -q", sys + L"tarvik-norm-sys.exe"},
      {L"\"tarvik-norm-win.exe\"", win + L"\\tarvik-norm-win.exe"},  // two backslashes at the join
      {L"tarvik-norm-both.exe", sys + L"tarvik-norm-both.exe"},       // the system folder first
      {systemName + L"\\tarvik-norm-sub.exe", win + L"\\" + systemName + L"\\tarvik-norm-sub.exe"},
      {L"tarvik-norm-absent.exe", L"tarvik-norm-absent.exe"},
      {L"C:\\Windows\\system32\\tarvik-norm-absent.exe", L"C:\\Windows\\system32\\tarvik-norm-absent.exe"},
      // With ":/" or "%" the two folders are not tried.
      {L"C:/tarvik-norm-sys.exe", L"C:/tarvik-norm-sys.exe"},
      {L"%tarvik-norm-sys.exe", L"%tarvik-norm-sys.exe"},
      {L"%FOO%\\tarvik-norm-sys.exe -x", L"%FOO%\\tarvik-norm-sys.exe"},  // an unknown variable stays
      {L"%SystemRoot%\\system32\\x.exe", win + L"\\system32\\x.exe"},
      {L"\"%SYSTEMROOT%\\System32\\X.EXE\" -y", win + L"\\System32\\X.EXE"},
      {L"%ProgramFiles%\\App\\a.exe", pf + L"\\App\\a.exe"},
      {L"%programfiles%\\App Dir\\a.exe --flag", pf + L"\\App Dir\\a.exe"},
      {L"%ProgramFiles%App\\a.exe", L"%ProgramFiles%App\\a.exe"},  // needs the backslash
      // The variable's length is cut from the front wherever the variable stands.
      {L"C:\\a\\%SystemRoot%\\b.exe", win + L"Root%\\b.exe"},
      {L"rundll32 shell32.dll,Control_RunDLL desk.cpl", L"rundll32 shell32.dll,Control_RunDLL desk.cpl"},
      {L"\"\"", L""},
      {L"", L""},
  };
  for (const TCase& c : cases) EXPECT_EQ(NormalizeCommandPath(c.In), c.Out) << Narrow(c.In);
}

TEST(NormalizeCommandPath, TextOf16KiloBytesWithoutProgramStaysAsItIs) {
  std::wstring text(16 * 1024, L'a');
  EXPECT_EQ(NormalizeCommandPath(text), text);
  EXPECT_EQ(LongPathOf(text), text);
  std::wstring withExe = L"C:\\" + std::wstring(16 * 1024, L'b') + L".exe -x";
  EXPECT_EQ(NormalizeCommandPath(withExe), withExe.substr(0, withExe.size() - 3));
}

TEST(LongPathOf, ShortFormsGrowLongAndUnknownPathsStay) {
  TTempDir dir;
  const std::wstring folder = dir.Path + L"{6F1D2C3B-0A9E-4D7C-8B6A-5F4E3D2C1B0A}\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  TPlantedFile file(folder + L"Long Program Name.exe", "MZ");
  const std::wstring shortForm = ShortPathOf(file.Path);
  ASSERT_FALSE(shortForm.empty());
  ASSERT_NE(shortForm, file.Path) << "the system gave no short form";

  EXPECT_EQ(LongPathOf(shortForm), file.Path);
  EXPECT_EQ(LongPathOf(file.Path), file.Path);
  EXPECT_EQ(LongPathOf(L""), L"");
  EXPECT_EQ(LongPathOf(folder + L"NOTHER~1.EXE"), folder + L"NOTHER~1.EXE");
  EXPECT_EQ(LongPathOf(L"Q:\\no\\such\\file.exe"), L"Q:\\no\\such\\file.exe");
  EXPECT_EQ(LongPathOf(L"%FOO%\\x.exe"), L"%FOO%\\x.exe");

  // The shell's way on its own gives the same long form, and nothing for what does not exist.
  EXPECT_EQ(ShellParsedPathOf(shortForm), file.Path);
  EXPECT_EQ(ShellParsedPathOf(folder + L"NOTHER~1.EXE"), L"");
}

TEST(LongPathOf, LongFormThatDoesNotFitIsNotTruncated) {
  // A file whose long path runs past 260 characters while its short form is far shorter.
  TTempDir dir;
  std::vector<std::wstring> folders;
  std::wstring path = dir.Path;
  for (int i = 0; i < 5; ++i) {
    path += L"folder with a name of about sixty characters, number " + std::to_wstring(i) + L"\\";
    folders.push_back(L"\\\\?\\" + path);
    ASSERT_TRUE(CreateDirectoryW(folders.back().c_str(), nullptr));
  }
  const std::wstring file = L"\\\\?\\" + path + L"program.exe";
  WriteFileBytes(file, "MZ");
  std::wstring shortForm = ShortPathOf(file);
  if (shortForm.rfind(L"\\\\?\\", 0) == 0) shortForm.erase(0, 4);

  EXPECT_GT(path.size() + 11, 260u);
  EXPECT_FALSE(shortForm.empty());
  EXPECT_LT(shortForm.size(), 260u);
  EXPECT_EQ(LongPathOf(shortForm), shortForm);

  DeleteFileW(file.c_str());  // the temporary folder's own removal does not reach this deep
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryW(it->c_str());
}

// A command of the 32-bit view starts a 32-bit program, whose system folder is SysWOW64.
TEST(NormalizeCommandPath, CommandsOfThe32BitViewNameSysWOW64Files) {
  const std::wstring sys = SystemDir(), win = WindowsDir(), wow = SystemWow64Dir();
  ASSERT_FALSE(wow.empty()) << "the test prefix has a SysWOW64 folder";
  TPlantedFile inWow(wow + L"tarvik-norm-wow.exe", "x");
  TPlantedFile inSystem(sys + L"tarvik-norm-sys32.exe", "x");
  struct TCase {
    std::wstring In, Out;
  } cases[] = {
      {L"tarvik-norm-wow.exe /s", wow + L"tarvik-norm-wow.exe"},
      {L"tarvik-norm-sys32.exe", L"tarvik-norm-sys32.exe"},  // not where a 32-bit program looks
      {L"%SystemRoot%\\system32\\sdra64.exe", wow + L"sdra64.exe"},
      {L"\"" + UpperAZ(sys) + L"sdra64.exe\" -run", wow + L"sdra64.exe"},
      {win + L"\\system32\\sdra64.exe", wow + L"sdra64.exe"},
      {wow + L"sdra64.exe", wow + L"sdra64.exe"},
      {win + L"system32drivers\\x.exe", win + L"system32drivers\\x.exe"},
      {L"C:\\Program Files\\App\\a.exe", L"C:\\Program Files\\App\\a.exe"},
      {L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.In));
    EXPECT_EQ(NormalizeCommandPath(c.In, true), c.Out);
  }
  // The native view keeps the system folder.
  EXPECT_EQ(NormalizeCommandPath(sys + L"sdra64.exe"), sys + L"sdra64.exe");
}
