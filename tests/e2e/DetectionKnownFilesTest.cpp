// Known files planted in the system and application-data folders, with and without the autostart
// entries that start them; the unattended scan's report names each file once, with the entry that
// the rules pick.
#include <gtest/gtest.h>

#include <functional>

#include "app/Unit1Res.h"
#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/Planting.h"

using namespace e2e;

namespace {

// One scenario: Plant writes files and registry values into a fresh planting, and Rows gives the
// expected report. Rows is a function so that it can read the registry after Plant has run.
struct TCase {
  const char* Name;
  std::function<void(TPlanting&)> Plant;
  std::function<std::vector<TRow>()> Rows;
};

// The name of the last of `names` in the key's enumeration order.
std::wstring LastOf(HKEY root, const std::vector<std::wstring>& names) {
  // Empty when none of the names is present. Only RunKey under root is read.
  std::wstring last;
  for (const std::wstring& n : ValueNamesOf(root, RunKey))
    for (const std::wstring& wanted : names)
      if (n == wanted) last = n;
  return last;
}

// Raises only the ASCII letters a to z, by subtracting 32. Every other character stays as it is,
// so L"c:\\Wé" becomes L"C:\\Wé".
std::wstring Upper(std::wstring s) {
  for (auto& c : s)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return s;
}

}  // namespace

TEST(DetectionKnownFiles, EachKnownFileIsListedWithTheEntryThatStartsIt) {
  const std::wstring sys = SystemFolder(), app = AppDataFolder();
  // The stock Userinit text. Planted values append the trojan's path to it, giving for example
  // "…userinit.exe,…ntos.exe,".
  const std::wstring userinit = sys + L"userinit.exe,";
  const TCase cases[] = {
      {"no autostart entry", [&](TPlanting& p) { p.File(sys + L"sdra64.exe", "x"); },
       [&] { return std::vector<TRow>{{sys + L"sdra64.exe", L""}}; }},
      {"name in capitals, listed as the folder spells it", [&](TPlanting& p) { p.File(sys + L"SDRA64.EXE", "x"); },
       [&] { return std::vector<TRow>{{sys + L"SDRA64.EXE", L""}}; }},
      {"hidden system file in the application-data folder",
       [&](TPlanting& p) { p.File(app + L"pdfupd.exe", "x", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM); },
       [&] { return std::vector<TRow>{{app + L"pdfupd.exe", L""}}; }},
      {"named in Userinit",
       [&](TPlanting& p) {
         p.File(sys + L"ntos.exe", "x");
         p.Text(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", userinit + sys + L"ntos.exe,");
       },
       [&] { return std::vector<TRow>{{sys + L"ntos.exe", UserinitPath}}; }},
      {"Userinit first, before both Run keys",
       [&](TPlanting& p) {
         p.File(sys + L"twext.exe", "x");
         // The same file is also named in both Run keys, and the expected row shows that Userinit
         // wins over either.
         p.Text(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", userinit + sys + L"twext.exe");
         p.Text(HKEY_CURRENT_USER, RunKey, L"tw", sys + L"twext.exe");
         p.Text(HKEY_LOCAL_MACHINE, RunKey, L"tw", sys + L"twext.exe");
       },
       [&] { return std::vector<TRow>{{sys + L"twext.exe", UserinitPath}}; }},
      {"Userinit in other letter case does not count; the per-machine Run value does",
       [&](TPlanting& p) {
         p.File(sys + L"oembios.exe", "x");
         // The upper-case Userinit is not matched. The Run value's quoted, upper-case path with an
         // argument still matches the file.
         p.Text(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", Upper(userinit + sys + L"oembios.exe"));
         p.Text(HKEY_LOCAL_MACHINE, RunKey, L"Oem", L"\"" + Upper(sys) + L"OEMBIOS.EXE\" /silent");
       },
       [&] { return std::vector<TRow>{{sys + L"oembios.exe", HKLM_Run + L"Oem"}}; }},
      {"the per-user Run key before the per-machine one",
       [&](TPlanting& p) {
         p.File(app + L"twext.exe", "x");
         // The per-machine value is planted first, yet the per-user one becomes the row's entry.
         p.Text(HKEY_LOCAL_MACHINE, RunKey, L"A machine", app + L"twext.exe");
         p.Text(HKEY_CURRENT_USER, RunKey, L"B user", app + L"twext.exe");
       },
       [&] { return std::vector<TRow>{{app + L"twext.exe", HKCU_Run + L"B user"}}; }},
      {"two values of one key: the later in enumeration order",
       [&](TPlanting& p) {
         p.File(sys + L"pdfupd.exe", "x");
         // "second" is written before "first". Which one enumerates last is read back with LastOf
         // rather than assumed.
         p.Text(HKEY_CURRENT_USER, RunKey, L"second", L"\"" + sys + L"PDFUPD.exe\" -q");
         p.Text(HKEY_CURRENT_USER, RunKey, L"first", sys + L"pdfupd.exe");
       },
       [&] {
         return std::vector<TRow>{{sys + L"pdfupd.exe", HKCU_Run + LastOf(HKEY_CURRENT_USER, {L"first", L"second"})}};
       }},
      {"only values of other types start it",
       [&](TPlanting& p) {
         p.File(sys + L"sdra64.exe", "x");
         // REG_EXPAND_SZ, REG_DWORD, REG_BINARY and REG_MULTI_SZ values, even ones holding the
         // file's path, leave the row without an entry.
         p.Text(HKEY_CURRENT_USER, RunKey, L"expand", sys + L"sdra64.exe", REG_EXPAND_SZ);
         p.Value(HKEY_CURRENT_USER, RunKey, L"dword", REG_DWORD, std::string("\1\0\0\0", 4));
         p.Value(HKEY_LOCAL_MACHINE, RunKey, L"binary", REG_BINARY, Utf16(sys + L"sdra64.exe"));
         p.Value(HKEY_LOCAL_MACHINE, RunKey, L"multi", REG_MULTI_SZ, Utf16(sys + L"sdra64.exe") + std::string(2, '\0'));
       },
       [&] { return std::vector<TRow>{{sys + L"sdra64.exe", L""}}; }},
      {"a bare program name is looked for in the system folder",
       [&](TPlanting& p) {
         p.File(sys + L"ntos.exe", "x");
         // Here the value has no folder and has a trailing argument, yet the name alone is matched
         // in the system folder.
         p.Text(HKEY_LOCAL_MACHINE, RunKey, L"ntos", L"ntos.exe -boot");
       },
       [&] { return std::vector<TRow>{{sys + L"ntos.exe", HKLM_Run + L"ntos"}}; }},
      {"%SystemRoot% leaves two backslashes at the join, which no listed path has",
       [&](TPlanting& p) {
         p.File(sys + L"oembios.exe", "x");
         p.Text(HKEY_CURRENT_USER, RunKey, L"root", L"%SystemRoot%\\system32\\oembios.exe");
       },
       [&] { return std::vector<TRow>{{sys + L"oembios.exe", L""}}; }},
      {"bad values beside the one that starts it",
       [&](TPlanting& p) {
         p.File(sys + L"sdra64.exe", "x");
         // These values give no known path: empty, the path after 16 K characters of x, no
         // program, an undefined variable. They must neither stop the scan nor be picked, while
         // the HKLM value with quotes and a comma in its name is picked.
         p.Text(HKEY_CURRENT_USER, RunKey, L"empty", L"");
         p.Text(HKEY_CURRENT_USER, RunKey, L"long", std::wstring(16 * 1024, L'x') + L" " + sys + L"sdra64.exe");
         p.Text(HKEY_CURRENT_USER, RunKey, L"no program", L"rundll32 shell32.dll,Control_RunDLL desk.cpl");
         p.Text(HKEY_CURRENT_USER, RunKey, L"unknown", L"%TARVIK_NO_SUCH_VARIABLE%\\sdra64.exe");
         p.Text(HKEY_LOCAL_MACHINE, RunKey, L"say \"hi\", C:\\x", sys + L"sdra64.exe /q");
       },
       [&] { return std::vector<TRow>{{sys + L"sdra64.exe", HKLM_Run + L"say \"hi\", C:\\x"}}; }},
      {"a known name in a subfolder, and folders named like known files",
       [&](TPlanting& p) {
         // Neither a known name one folder deeper nor a folder carrying a known name is reported,
         // so the report is empty.
         p.Folder(app + L"Tarvik sub");
         p.File(app + L"Tarvik sub\\ntos.exe", "x");
         p.Folder(sys + L"ntos.exe");
         p.Folder(app + L"oembios.exe");
       },
       [] { return std::vector<TRow>{}; }},
  };
  // One install serves every case, and each case plants into its own TPlanting scoped to the loop
  // body.
  TInstall install(L"detect-known");
  for (const TCase& c : cases) {
    // Labels any failure with the case's name.
    SCOPED_TRACE(c.Name);
    TPlanting planting;
    c.Plant(planting);
    // Rows is called only after Plant, so LastOf sees the planted values.
    EXPECT_EQ(ScanRows(install), RowTexts(c.Rows()));
  }
}

TEST(DetectionKnownFiles, AllFiveNamesInBothFoldersComeInFolderOrder) {
  const std::wstring sys = SystemFolder(), app = AppDataFolder();
  const wchar_t* names[] = {L"ntos.exe", L"oembios.exe", L"twext.exe", L"sdra64.exe", L"pdfupd.exe"};
  TPlanting planting;
  for (const wchar_t* n : names) {
    planting.File(sys + n, "x");
    planting.File(app + n, "x");
  }
  // The system folder first, then the application-data folder; each in the order its listing gives.
  std::vector<TRow> expected;
  // The expected order comes from the file system's own listing of *.exe, keeping only the five
  // names. The test therefore holds whatever order that listing gives.
  for (const std::wstring& folder : {sys, app}) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"*.exe").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
      for (const wchar_t* n : names)
        if (std::wstring(fd.cFileName) == n) expected.push_back({folder + n, L""});
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // Ten rows prove that each of the five names was listed in both folders exactly once.
  ASSERT_EQ(expected.size(), 10u);
  TInstall install(L"detect-all-five");
  EXPECT_EQ(ScanRows(install), RowTexts(expected));
}

// The unattended run ends by itself with the error on standard error; the window's Scan button shows
// it in the default error box and leaves both buttons disabled.
TEST(DetectionKnownFiles, UserinitThatIsNotAStringStopsTheScan) {
  const std::wstring sys = SystemFolder();
  TInstall install(L"detect-userinit-error");
  const std::wstring report = install.Dir + L"report.txt";
  {
    // Never read while no known file is found.
    TPlanting planting;
    // Four zero bytes of REG_DWORD: the run still gives an empty report instead of the error.
    planting.Value(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", REG_DWORD, std::string(4, '\0'));
    EXPECT_EQ(ScanRows(install), std::vector<std::string>{});
  }
  // Each non-string type carries the bytes a REG_SZ path would, a UTF-16 path and its terminating
  // null, so only the type differs.
  for (DWORD type : {REG_BINARY, REG_DWORD, REG_MULTI_SZ}) {
    SCOPED_TRACE(type);
    TPlanting planting;
    planting.File(sys + L"ntos.exe", "x");
    planting.Value(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", type, Utf16(sys + L"ntos.exe") + std::string(2, '\0'));
    // Removing the report first lets Exists tell whether this run wrote one.
    DeleteFileW(report.c_str());
    TRun run = RunProgram(install.Exe, L"-log \"" + report + L"\"", nullptr, 60000, true);
    EXPECT_FALSE(run.TimedOut);
    EXPECT_TRUE(run.Boxes.empty());
    // The run must give exit code 1, no message box, and exactly this error line, with CRLF, on
    // standard error.
    EXPECT_EQ(run.ExitCode, 1u);
    EXPECT_EQ(run.Errors, "Invalid data type for 'Userinit'\r\n");
    EXPECT_FALSE(Exists(report)) << "the pass went no further";

    // Started without arguments, the program opens its window. The test waits until Scan is
    // enabled so that the press reaches a button able to act on it.
    TSession session(install.Exe, L"");
    HWND main = session.WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    HWND scan = ControlById(main, IDC_BUTTON1);
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(scan) != FALSE; }));
    Press(scan);
    TBox box;
    // Waits up to 60 seconds for the error box.
    ASSERT_TRUE(session.WaitForBox(box, IDOK, 60000));
    EXPECT_EQ(box.Text, L"Invalid data type for 'Userinit'");
    EXPECT_EQ(box.Caption, L"Tarvik Trojan Remover");
    // The pass went no further: the process goes on with its window, both buttons disabled.
    int buttonsSeen = 0;
    for (int id : {IDC_BUTTON1, IDC_BUTTON2}) {
      HWND button = ControlById(main, id);
      ASSERT_NE(button, nullptr) << id;
      ++buttonsSeen;
      EXPECT_FALSE(IsWindowEnabled(button)) << id;
    }
    EXPECT_EQ(buttonsSeen, 2);
    // Closing the window must end the process with exit code 0, which shows the error did not end
    // it.
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(session.WaitForExit(), 0u);
  }
}
