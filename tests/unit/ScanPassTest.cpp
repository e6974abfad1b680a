// The findings list and the states of a scan pass, on the real (hidden) main window.
#include <gtest/gtest.h>

#include "tests/unit/TestSupport.h"

using test::MainForm;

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
  EXPECT_EQ(f.LV.SubItem(0, 0), L"No action taken");
  EXPECT_EQ(f.LV.Caption(3), L"");
  for (int i = 0; i < f.LV.Count(); ++i) EXPECT_FALSE(f.LV.Checked(i)) << "row " << i;
}
