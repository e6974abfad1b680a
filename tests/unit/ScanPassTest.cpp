// The findings list and the states of a scan pass, on the real (hidden) main window.
#include <gtest/gtest.h>

#include "sys/uReg.h"
#include "tests/unit/TestSupport.h"
#include "ui/MessageBox.h"

using test::MainForm;

// Rows 0 and 1 name the same file in different case, so the second add is dropped and row 0 keeps
// its first registry text. Ä and ä differ only outside A to Z, so both stay, which with the
// registry-only row makes 4.
TEST(FindingsList, AddToListViewDropsPathsEqualWhenAToZAreFolded) {
  TForm1& f = MainForm();
  f.AddToListView(L"C:\\Windows\\system32\\sdra64.exe", L"HKEY_LOCAL_MACHINE\\X\\Userinit");
  f.AddToListView(L"c:\\windows\\SYSTEM32\\SDRA64.EXE", L"HKEY_CURRENT_USER\\Y\\z");  // same file
  f.AddToListView(L"C:\\\u00C4\\a.exe", L"");
  f.AddToListView(L"C:\\\u00E4\\a.exe", L"");  // differs beyond A to Z: a second row
  f.AddToListView(L"", L"HKEY_CURRENT_USER\\Run\\userinit");
  ASSERT_EQ(f.LV.Count(), 4);
  EXPECT_EQ(f.LV.Caption(0), L"C:\\Windows\\system32\\sdra64.exe");
  EXPECT_EQ(f.LV.SubItem(0, 1), L"HKEY_LOCAL_MACHINE\\X\\Userinit");
  // Every added row starts with this status and unticked, as the loop below checks.
  EXPECT_EQ(f.LV.SubItem(0, 0), L"No action taken");
  EXPECT_EQ(f.LV.Caption(3), L"");
  for (int i = 0; i < f.LV.Count(); ++i) EXPECT_FALSE(f.LV.Checked(i)) << "row " << i;
}

TEST(ScanPass, NothingFoundSaysSoAndLeavesDeleteDisabled) {
  TForm1& f = MainForm();
  f.AddToListView(L"C:\\left\\over.exe", L"");  // a previous pass's row is discarded
  f.Button2.SetEnabled(true);
  test::TBoxRecorder boxes;
  bool scanEnabled = true, deleteEnabled = true, marquee = false;
  // This handler replaces the one the recorder installed. It records each box itself and also
  // samples the buttons and the progress bar while the box is up, that is, while the pass is still
  // running.
  ui::SetMessageBoxHandler([&](const std::wstring& text, const std::wstring& caption, UINT style) {
    boxes.Boxes.push_back({text, caption, style});
    scanEnabled = f.Button1.Enabled();
    deleteEnabled = f.Button2.Enabled();
    marquee = f.ProgressBar1.Marquee();
    return IDOK;
  });
  f.Scan(false);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, L"Tarvik trojan was not found in your system.\r\n");
  EXPECT_EQ(boxes.Boxes[0].Caption, L"Scan Finished");
  EXPECT_EQ(boxes.Boxes[0].Style, static_cast<UINT>(MB_TOPMOST | MB_ICONINFORMATION));
  EXPECT_FALSE(scanEnabled) << "both buttons are disabled while the pass runs";
  EXPECT_FALSE(deleteEnabled);
  EXPECT_TRUE(marquee);
  EXPECT_EQ(f.LV.Count(), 0);
  EXPECT_TRUE(f.Button1.Enabled());
  EXPECT_FALSE(f.Button2.Enabled());
  EXPECT_FALSE(f.ProgressBar1.Marquee());
}

TEST(ScanPass, SilentPassShowsNoBox) {
  TForm1& f = MainForm();
  test::TBoxRecorder boxes;
  f.Scan(true);
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_TRUE(f.Button1.Enabled());
  EXPECT_FALSE(f.Button2.Enabled());
}

// A file with the name being searched for is planted in the system folder and removed at the end
// by the local struct's destructor. The interactive pass then finds one row and enables Delete.
TEST(ScanPass, FindingsEnableDeleteAfterAnInteractivePassOnly) {
  TForm1& f = MainForm();
  const std::wstring planted = SystemDir() + L"SDRA64.exe";
  test::WriteFileBytes(planted, "not a program");
  struct TRemoveAtEnd {
    std::wstring path;
    ~TRemoveAtEnd() { DeleteFileW(path.c_str()); }
  } cleanup{planted};

  test::TBoxRecorder boxes;
  f.Scan(false);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, L"Detected possible Tarvik trojan installed in your system!\r\n");
  EXPECT_EQ(boxes.Boxes[0].Caption, L"Scan Finished");
  EXPECT_EQ(boxes.Boxes[0].Style, static_cast<UINT>(MB_TOPMOST | MB_ICONWARNING));
  ASSERT_EQ(f.LV.Count(), 1);
  EXPECT_EQ(f.LV.Caption(0), planted) << "the name as the file system spells it";
  EXPECT_TRUE(f.Button2.Enabled());

  // Marking the row lets the assertion after the next pass tell a rebuilt row from the old one.
  f.LV.SetSubItem(0, 0, L"Deleted");
  f.Scan(true);
  EXPECT_EQ(boxes.Boxes.size(), 1u) << "a silent pass shows nothing";
  ASSERT_EQ(f.LV.Count(), 1);
  EXPECT_EQ(f.LV.SubItem(0, 0), L"No action taken") << "a new pass discards the old rows";
  EXPECT_FALSE(f.Button2.Enabled()) << "disabled after a silent pass, even with rows";
  EXPECT_TRUE(f.Button1.Enabled());
}

// Each pass reads the Run keys anew: a value changed between two passes shows in the second.
TEST(ScanPass, EachPassReadsTheRunKeysAnew) {
  TForm1& f = MainForm();
  const std::wstring runKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
  const std::wstring planted = SystemDir() + L"twext.exe";
  test::WriteFileBytes(planted, "not a program");
  struct TRemoveAtEnd {
    std::wstring path;
    ~TRemoveAtEnd() { DeleteFileW(path.c_str()); }
  } cleanup{planted};
  // Both guards put the Run values back at the end. The first pass sees only the plain path under
  // TarvikPassFirst.
  test::TRegValueGuard first(HKEY_CURRENT_USER, runKey, L"TarvikPassFirst");
  test::TRegValueGuard second(HKEY_CURRENT_USER, runKey, L"TarvikPassSecond");
  test::SetString(HKEY_CURRENT_USER, runKey, L"TarvikPassFirst", planted);
  f.Scan(true);
  ASSERT_EQ(f.LV.Count(), 1);
  EXPECT_EQ(f.LV.SubItem(0, 1), L"HKEY_CURRENT_USER\\" + runKey + L"\\TarvikPassFirst");

  // The first value is deleted and the second holds the path in quotes followed by an argument.
  // The second pass still reports exactly one row, under the second value, so the quoted form is
  // matched and nothing of the first pass survives.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, runKey.c_str(), L"TarvikPassFirst");
  test::SetString(HKEY_CURRENT_USER, runKey, L"TarvikPassSecond", L"\"" + planted + L"\" /s");
  f.Scan(true);
  ASSERT_EQ(f.LV.Count(), 1);
  EXPECT_EQ(f.LV.SubItem(0, 1), L"HKEY_CURRENT_USER\\" + runKey + L"\\TarvikPassSecond");
}
