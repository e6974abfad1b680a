// What the program writes about a finding whose names hold characters outside the ANSI code page:
// the report and the backup list show the code page's default character in their place, never a
// look-alike letter that would name another, believable file.
#include <gtest/gtest.h>

#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

namespace {

bool Contains(const std::string& s, const std::string& sub) { return s.find(sub) != std::string::npos; }

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

TEST(WrittenFiles, NamesOutsideTheCodePageAreWrittenWithTheDefaultCharacterNeverALookAlike) {
  ASSERT_EQ(GetACP(), 1252u) << "the expected bytes are those of code page 1252";
  const std::wstring app = AppDataFolder();
  struct TCase {
    std::wstring Folder;     // a folder of its own in AppData, alone holding the program
    std::wstring File;       // the program's name
    std::string FileBytes;   // as the written files must show it
    std::wstring Value;      // the GUID-like Run value that starts it
    std::string ValueBytes;
  } cases[] = {
      {L"{D1000001-0000-0000-0000-000000000000}", L"\uFF53\uFF56\uFF43\uFF48\uFF4F\uFF53\uFF54.exe", std::string(7, '?') + ".exe",
       L"{\uFF53\uFF56\uFF43\uFF48\uFF4F\uFF53\uFF54-1}", "{" + std::string(7, '?') + "-1}"},
      {L"{D1000002-0000-0000-0000-000000000000}", L"\u015Cvcho\u015Dt.exe", "?vcho?t.exe", L"{\u015Cvcho\u015Dt-2}",
       "{?vcho?t-2}"},
      {L"{D1000003-0000-0000-0000-000000000000}", L"caf\u00E9 \u4E2D.exe", "caf\xE9 ?.exe", L"{caf\u00E9-3}",
       "{caf\xE9-3}"},  // a letter the code page has is kept
  };

  TSettingsGuard settings;  // both backups on, as the window's layout has them
  TInstall install(L"written-look-alikes");
  TInfection infection;
  for (const TCase& c : cases) {
    infection.PlantFolder(app + c.Folder);
    infection.PlantFile(app + c.Folder + L"\\" + c.File, ExecutableBytes(4096, 'x'));
    infection.PlantValue(HKEY_CURRENT_USER, RunKey, c.Value, L"\"" + app + c.Folder + L"\\" + c.File + L"\"");
  }

  const std::wstring report = install.Dir + L"report.txt";
  TRun run = RunProgram(install.Exe, L"-log \"" + report + L"\" -remove", nullptr, 120000);
  EXPECT_FALSE(run.TimedOut);
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(run.Boxes.empty());
  const std::string reportText = ReadBytes(report);
  const std::string backupList = ReadBytes(install.Dir + L"Backups\\Report.log");
  const std::string appBytes = Narrow(app);  // plain ASCII in the test prefix
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.FileBytes);
    const std::string path = appBytes + Narrow(c.Folder) + "\\" + c.FileBytes;
    EXPECT_TRUE(Contains(reportText, "\"" + path + "\",\"" + Narrow(HkcuRun) + c.ValueBytes + "\"\r\n")) << reportText;
    EXPECT_TRUE(Contains(backupList, "_exe) " + path + "\r\n")) << backupList;
  }
  for (const std::string& text : {reportText, backupList})
    EXPECT_FALSE(Contains(LowerAscii(text), "svchost")) << "a look-alike name: " << text;
}
