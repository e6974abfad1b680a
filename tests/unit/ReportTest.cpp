// The report file of an unattended scan, written from real rows of the findings list.
#include <gtest/gtest.h>

#include "report/Report.h"
#include "tests/unit/TestSupport.h"

// Four rows go through the report. A quote and a comma inside the registry text are written as
// they are, between the outer quotes, and an empty column gives two quotes. é becomes its byte
// 0xE9 in the Western code page, while the CJK character lies outside that page and becomes '?'.
TEST(ScanReport, WritesOneUnescapedLinePerRowInTheAnsiCodePage) {
  TForm1& f = test::MainForm();
  f.AddToListView(L"C:\\Windows\\system32\\sdra64.exe", L"HKEY_CURRENT_USER\\Run\\na\"me, with");
  f.AddToListView(L"C:\\Users\\u\\AppData\\Roaming\\pdfupd.exe", L"");
  f.AddToListView(L"", L"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\Run\\userinit");
  f.AddToListView(L"C:\\caf\u00e9\\\u4e2d.exe", L"");
  test::TTempDir dir;
  ASSERT_TRUE(WriteScanReport(f.LV, dir.Path + L"report.txt"));
  EXPECT_EQ(test::ReadFileBytes(dir.Path + L"report.txt"),
            "Tarvik Trojan Remover v1.9.3\r\n"
            "Copyright (c) 2016 Quorvane Software\r\n"
            "www.quorvane.example\r\n"
            "\r\n"
            "\"C:\\Windows\\system32\\sdra64.exe\",\"HKEY_CURRENT_USER\\Run\\na\"me, with\"\r\n"
            "\"C:\\Users\\u\\AppData\\Roaming\\pdfupd.exe\",\"\"\r\n"
            "\"\",\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\Run\\userinit\"\r\n"
            "\"C:\\caf\xE9\\?.exe\",\"\"\r\n");
}

TEST(ScanReport, RefusesBadNamesBeforeTouchingAnyFile) {
  TForm1& f = test::MainForm();
  test::TTempDir dir;
  // dir.Path plus (260 - size) letters gives a name of exactly 260 characters, which is refused
  // and leaves no file. The 259-character name two lines on is accepted, and a name inside a
  // missing folder is refused without the folder being made.
  std::wstring longName = dir.Path + std::wstring(260 - dir.Path.size(), L'n');
  EXPECT_FALSE(WriteScanReport(f.LV, longName));
  EXPECT_EQ(GetFileAttributesW(longName.c_str()), INVALID_FILE_ATTRIBUTES);
  std::wstring justFits = dir.Path + std::wstring(259 - dir.Path.size(), L'n');
  EXPECT_TRUE(WriteScanReport(f.LV, justFits));
  EXPECT_FALSE(WriteScanReport(f.LV, dir.Path + L"missing\\r.txt"));
  EXPECT_EQ(GetFileAttributesW((dir.Path + L"missing").c_str()), INVALID_FILE_ATTRIBUTES);
}
