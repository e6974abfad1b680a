// The two repair modes started with their real command lines, as the next logon starts them.
#include <gtest/gtest.h>

#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

TEST(RepairModes, EachModeReportsItsRepairAndEndsOrOpensTheWindow) {
  TInstall install(L"repair-modes");
  TInfection infection;
  const std::wstring probe = L"Tarvik mode probe";  // a value name with spaces reaches the mode whole
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, probe, L"C:\\probe.exe");
  const std::wstring trojan = AppDataFolder() + L"a folder\\pdfupd.exe,";
  const std::wstring standard = SystemFolder() + L"userinit.exe,";
  infection.SetUserinit(standard + trojan);
  struct TCase {
    const char* Name;
    std::wstring Args;
    std::wstring Box;  // the one box's text; empty: no box
    bool Window;       // the interactive window opens instead of the process ending
  } cases[] = {
      {"value deleted", L"-rrv \"" + HkcuRun + probe + L"\"", HkcuRun + probe + L"\r\n\r\n" + RepairDone, false},
      {"value already gone", L"-rrv \"" + HkcuRun + probe + L"\"", L"", false},
      {"root name not one of the seven", L"-rrv \"HKEY_NOWHERE\\Software\\x\"", L"", false},
      {"path longer than 255 characters", L"-rrv \"" + HkcuRun + std::wstring(300, L'p') + L"\"", L"", false},
      {"Userinit repaired", L"-uin \"" + trojan + L"\"", trojan + L"\r\n\r\n" + RepairDone, false},
      {"text no longer in Userinit", L"-uin \"" + trojan + L"\"", L"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSession session(install.Exe, c.Args);
    if (c.Window) {
      HWND main = session.WaitForMainWindow();
      ASSERT_NE(main, nullptr);
      EXPECT_EQ(FindProcessWindow(session.Pid, L"#32770"), nullptr);
      PostMessageW(main, WM_CLOSE, 0, 0);
    } else if (!c.Box.empty()) {
      TBox box;
      ASSERT_TRUE(session.WaitForBox(box));
      EXPECT_EQ(box.Caption, L"Registry Fix");
      EXPECT_EQ(box.Text, c.Box);
    }
    EXPECT_EQ(session.WaitForExit(), 0u);
    EXPECT_EQ(FindProcessWindow(session.Pid, L"TForm1"), nullptr);
  }
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, RunKey, probe));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit"), standard);
}
