// Autostart entries planted in the Run keys: a value named "userinit" is listed whatever it starts,
// and a GUID-named value is listed when it starts a lone, small program in the application-data folder.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/e2e/Planting.h"

using namespace e2e;

namespace {

std::wstring ProgramFilesFolder() {
  wchar_t buffer[MAX_PATH] = {};
  // The call's result is not checked; on failure the buffer stays empty and the folder is a lone
  // backslash.
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, buffer);
  return std::wstring(buffer) + L"\\";
}

}  // namespace

TEST(DetectionAutostart, RunValueNamedUserinitIsListedWhateverItStarts) {
  const std::wstring sys = SystemFolder();
  struct TCase {
    const char* Name;
    std::function<void(TPlanting&)> Plant;
    // The rows the scan should give for this case alone, in order.
    std::vector<TRow> Rows;
  } cases[] = {
      {"a program that does not exist",
       [](TPlanting& p) { p.Text(HKEY_CURRENT_USER, RunKey, L"userinit", L"\"C:\\nowhere\\missing.exe\" -x"); },
       {{L"C:\\nowhere\\missing.exe", HKCU_Run + L"userinit"}}},
      {"in both keys, per-user first; the name as the program spells it",
       [](TPlanting& p) {
         p.Text(HKEY_LOCAL_MACHINE, RunKey, L"USERINIT", L"C:\\b.exe");
         // Planted machine-first with the name in three spellings; the expected rows put the
         // per-user value first and spell the name in lower case.
         p.Text(HKEY_CURRENT_USER, RunKey, L"UserInit", L"C:\\a.exe");
       },
       {{L"C:\\a.exe", HKCU_Run + L"userinit"}, {L"C:\\b.exe", HKLM_Run + L"userinit"}}},
      {"the same program in both keys: one row",
       [](TPlanting& p) {
         p.Text(HKEY_LOCAL_MACHINE, RunKey, L"userinit", L"C:\\same.exe");
         // The paths differ only in letter case; one row is expected, with the per-user spelling.
         p.Text(HKEY_CURRENT_USER, RunKey, L"userinit", L"c:\\SAME.exe");
       },
       {{L"c:\\SAME.exe", HKCU_Run + L"userinit"}}},
      {"an empty text gives a row without a file",
       [](TPlanting& p) { p.Text(HKEY_LOCAL_MACHINE, RunKey, L"userinit", L""); }, {{L"", HKLM_Run + L"userinit"}}},
      {"values of other types are not",
       [](TPlanting& p) {
         p.Text(HKEY_CURRENT_USER, RunKey, L"userinit", L"C:\\a.exe", REG_EXPAND_SZ);
         // Neither REG_EXPAND_SZ text nor a REG_DWORD counts, so no rows are expected.
         p.Value(HKEY_LOCAL_MACHINE, RunKey, L"userinit", REG_DWORD, std::string(4, '\0'));
       },
       {}},
      {"a known file it starts keeps the row of the known-file scan",
       [sys](TPlanting& p) {
         p.File(sys + L"sdra64.exe", "x");
         p.Text(HKEY_LOCAL_MACHINE, RunKey, L"userinit", L"sdra64.exe");
         // The system-folder file is named by the userinit value as a bare name and by another
         // value as a full path; only the row naming the other value is expected.
         p.Text(HKEY_CURRENT_USER, RunKey, L"updater", sys + L"sdra64.exe");
       },
       {{sys + L"sdra64.exe", HKCU_Run + L"updater"}}},
  };
  // One install serves every case, while each case's TPlanting lives only for its own iteration.
  TInstall install(L"detect-userinit");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TPlanting planting;
    c.Plant(planting);
    EXPECT_EQ(ScanRows(install), RowTexts(c.Rows));
  }
}

TEST(DetectionAutostart, GuidNamedRunValuesThatStartALoneSmallProgramInAppData) {
  const std::wstring app = AppDataFolder();
  // The cases expect a listing only when the folder holds exactly one file that is neither hidden
  // nor a system file; a hidden program beside one visible file still counts.
  enum TSetting { Alone, SecondVisible, SecondHidden, SecondSystem, Subfolder, HiddenAlone, HiddenBesideOne };
  struct TCase {
    const char* Name;
    HKEY Root;
    std::wstring ValueName;
    DWORD Type;
    std::string Image;
    TSetting Setting;
    // Whether the case expects a row; checked both in the full list and one case at a time.
    bool Listed;
    std::wstring Command;  // how the value names the program: "%s" is replaced by its path
    std::wstring Folder = L"";  // the folder the program lies in, when not a folder of its own in AppData
  };
  // One 1024-byte image serves every case whose size does not matter.
  const std::string pe = PEImage(1024);
  // The first three cases put the size limit at 2,000,000 bytes, inclusive; the name cases expect
  // a listing only with both braces and a dash, in any order.
  const TCase cases[] = {
      {"1,999,999 bytes", HKEY_LOCAL_MACHINE, L"{A0000001-0000-0000-0000-000000000000}", REG_SZ, PEImage(1999999),
       Alone, true, L"%s"},
      {"2,000,000 bytes", HKEY_LOCAL_MACHINE, L"{A0000002-0000-0000-0000-000000000000}", REG_SZ, PEImage(2000000),
       Alone, true, L"%s"},
      {"2,000,001 bytes", HKEY_LOCAL_MACHINE, L"{A0000003-0000-0000-0000-000000000000}", REG_SZ, PEImage(2000001),
       Alone, false, L"%s"},
      {"a second visible file", HKEY_LOCAL_MACHINE, L"{A0000004-0000-0000-0000-000000000000}", REG_SZ, pe,
       SecondVisible, false, L"%s"},
      {"a second file that is hidden", HKEY_LOCAL_MACHINE, L"{A0000005-0000-0000-0000-000000000000}", REG_SZ, pe,
       SecondHidden, true, L"%s"},
      {"a second file that is a system file", HKEY_LOCAL_MACHINE, L"{A0000006-0000-0000-0000-000000000000}", REG_SZ,
       pe, SecondSystem, true, L"%s"},
      {"a subfolder beside it", HKEY_LOCAL_MACHINE, L"{A0000007-0000-0000-0000-000000000000}", REG_SZ, pe, Subfolder,
       true, L"%s"},
      {"the program hidden and alone", HKEY_LOCAL_MACHINE, L"{A0000008-0000-0000-0000-000000000000}", REG_SZ, pe,
       HiddenAlone, false, L"%s"},
      {"the program hidden beside one visible file", HKEY_LOCAL_MACHINE, L"{A0000009-0000-0000-0000-000000000000}",
       REG_SZ, pe, HiddenBesideOne, true, L"%s"},
      {"braces without a dash", HKEY_LOCAL_MACHINE, L"{A000000A}", REG_SZ, pe, Alone, false, L"%s"},
      {"brace, dash and brace in any order", HKEY_LOCAL_MACHINE, L"}A000000B-{", REG_SZ, pe, Alone, true, L"%s"},
      {"a plain name", HKEY_LOCAL_MACHINE, L"A000000C", REG_SZ, pe, Alone, false, L"%s"},
      {"a text file named .exe", HKEY_LOCAL_MACHINE, L"{A000000D-0000-0000-0000-000000000000}", REG_SZ,
       std::string(1024, 't'), Alone, false, L"%s"},
      {"header offset past the end", HKEY_LOCAL_MACHINE, L"{A000000E-0000-0000-0000-000000000000}", REG_SZ,
       PEImage(1024, 0x100000), Alone, false, L"%s"},
      {"header offset far beyond 2 GB", HKEY_LOCAL_MACHINE, L"{A000000F-0000-0000-0000-000000000000}", REG_SZ,
       PEImage(1024, 0xFFFFFF00u), Alone, false, L"%s"},
      {"expandable string", HKEY_LOCAL_MACHINE, L"{A0000010-0000-0000-0000-000000000000}", REG_EXPAND_SZ, pe, Alone,
       false, L"%s"},
      {"bytes", HKEY_LOCAL_MACHINE, L"{A0000011-0000-0000-0000-000000000000}", REG_BINARY, pe, Alone, false, L"%s"},
      {"quoted, with arguments", HKEY_LOCAL_MACHINE, L"{A0000012-0000-0000-0000-000000000000}", REG_SZ, pe, Alone,
       true, L"\"%s\" /background -x"},
      {"short (8.3) form", HKEY_LOCAL_MACHINE, L"{A0000013-0000-0000-0000-000000000000}", REG_SZ, pe, Alone, true,
       L"short"},
      {"a program that is not there", HKEY_LOCAL_MACHINE, L"{A0000014-0000-0000-0000-000000000000}", REG_SZ, "",
       Alone, false, L"%s"},
      {"outside the application-data folder", HKEY_LOCAL_MACHINE, L"{A0000015-0000-0000-0000-000000000000}", REG_SZ,
       pe, Alone, false, L"%s", ProgramFilesFolder() + L"{A0000015-0000-0000-0000-000000000000}\\"},
      {"per-user key", HKEY_CURRENT_USER, L"{B0000001-0000-0000-0000-000000000000}", REG_SZ, pe, Alone, true, L"%s"},
      {"per-user key, too big", HKEY_CURRENT_USER, L"{B0000002-0000-0000-0000-000000000000}", REG_SZ,
       PEImage(2000001), Alone, false, L"%s"},
  };

  TPlanting planting;
  std::vector<std::wstring> programs;
  for (const TCase& c : cases) {
    // By default each program sits in a folder of its own in AppData, named after its value.
    const std::wstring folder = c.Folder.empty() ? app + c.ValueName + L"\\" : c.Folder;
    // The file name holds a space, so the unquoted commands name a path with a space in it.
    const std::wstring program = folder + L"Tarvik Helper.exe";
    programs.push_back(program);
    // Folder takes the path without its trailing backslash.
    planting.Folder(folder.substr(0, folder.size() - 1));
    // The missing-program case has an empty image and so gets its folder but no file.
    if (c.Type == REG_BINARY || !c.Image.empty()) {
      DWORD attributes = (c.Setting == HiddenAlone || c.Setting == HiddenBesideOne) ? FILE_ATTRIBUTE_HIDDEN
                                                                                     : FILE_ATTRIBUTE_NORMAL;
      planting.File(program, c.Image, attributes);
    }
    if (c.Setting == SecondVisible || c.Setting == HiddenBesideOne) planting.File(folder + L"readme.txt", "x");
    if (c.Setting == SecondHidden) planting.File(folder + L"desktop.ini", "x", FILE_ATTRIBUTE_HIDDEN);
    if (c.Setting == SecondSystem) planting.File(folder + L"thumbs.db", "x", FILE_ATTRIBUTE_SYSTEM);
    // A subfolder beside the program does not count as a second file in the expected results.
    if (c.Setting == Subfolder) planting.Folder(folder + L"data");
    std::wstring command = c.Command;
    if (command == L"short") {
      command = ShortPathOf(program);
      ASSERT_FALSE(command.empty());
      // Without a distinct short form the case would only repeat the plain one, so the test stops
      // here instead.
      ASSERT_NE(command, program) << "the system gave no short form";
    } else {
      // "\"%s\" /background -x" becomes the quoted program path followed by the arguments.
      command.replace(command.find(L"%s"), 2, program);
    }
    if (c.Type == REG_BINARY)
      planting.Value(c.Root, RunKey, c.ValueName, REG_BINARY, Utf16(program));
    else
      planting.Text(c.Root, RunKey, c.ValueName, command, c.Type);
  }

  // Per-machine values first, then per-user ones, each key in its enumeration order.
  std::vector<TRow> expected;
  // The expected order comes from enumerating the keys after planting, since that order is the
  // registry's own; per-machine values come before per-user ones, and values not among the cases
  // are skipped.
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (const std::wstring& name : ValueNamesOf(root, RunKey))
      for (size_t i = 0; i < std::size(cases); ++i)
        if (cases[i].Root == root && cases[i].ValueName == name && cases[i].Listed)
          expected.push_back({programs[i], (root == HKEY_LOCAL_MACHINE ? HKLM_Run : HKCU_Run) + name});

  TInstall install(L"detect-guid");
  std::vector<std::string> rows = ScanRows(install);
  EXPECT_EQ(rows, RowTexts(expected));
  for (size_t i = 0; i < std::size(cases); ++i) {  // the same, case by case, for a readable failure
    const TCase& c = cases[i];
    const std::string row = RowText({programs[i], (c.Root == HKEY_LOCAL_MACHINE ? HKLM_Run : HKCU_Run) + c.ValueName});
    // Only presence is checked here, so a wrong order fails the whole-list check above but no
    // single case.
    EXPECT_EQ(std::find(rows.begin(), rows.end(), row) != rows.end(), c.Listed) << c.Name;
  }
}

TEST(DetectionAutostart, RowsComeInTheOrderOfTheRules) {
  const std::wstring sys = SystemFolder(), app = AppDataFolder();
  // Two GUID folders, one for each root, so the two keys' GUID rows can be told apart.
  const std::wstring guidMachine = app + L"{C0000001-0000-0000-0000-000000000000}\\";
  const std::wstring guidUser = app + L"{C0000002-0000-0000-0000-000000000000}\\";
  TPlanting planting;
  // Planted in the opposite order to the one the report gives.
  planting.Folder(guidUser.substr(0, guidUser.size() - 1));
  planting.File(guidUser + L"u.exe", PEImage(4096));
  planting.Text(HKEY_CURRENT_USER, RunKey, L"{C0000002-0000-0000-0000-000000000000}", guidUser + L"u.exe");
  planting.Folder(guidMachine.substr(0, guidMachine.size() - 1));
  planting.File(guidMachine + L"m.exe", PEImage(4096));
  planting.Text(HKEY_LOCAL_MACHINE, RunKey, L"{C0000001-0000-0000-0000-000000000000}", guidMachine + L"m.exe");
  planting.Text(HKEY_LOCAL_MACHINE, RunKey, L"userinit", L"C:\\machine.exe");
  planting.Text(HKEY_CURRENT_USER, RunKey, L"userinit", L"C:\\user.exe");
  // pdfupd.exe in AppData is expected with an empty source column, as no planted value names it.
  planting.File(app + L"pdfupd.exe", "x");
  planting.File(sys + L"twext.exe", "x");
  // The Userinit text names two programs and ends in a comma; only twext.exe is expected as a row.
  planting.Text(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", sys + L"userinit.exe," + sys + L"twext.exe,");

  TInstall install(L"detect-order");
  // Expected order: the Userinit entry, the AppData file, the userinit values per-user first, then
  // the GUID values per-machine first.
  EXPECT_EQ(ScanRows(install), RowTexts({
                                   {sys + L"twext.exe", UserinitPath},
                                   {app + L"pdfupd.exe", L""},
                                   {L"C:\\user.exe", HKCU_Run + L"userinit"},
                                   {L"C:\\machine.exe", HKLM_Run + L"userinit"},
                                   {guidMachine + L"m.exe", HKLM_Run + L"{C0000001-0000-0000-0000-000000000000}"},
                                   {guidUser + L"u.exe", HKCU_Run + L"{C0000002-0000-0000-0000-000000000000}"},
                               }));
}
