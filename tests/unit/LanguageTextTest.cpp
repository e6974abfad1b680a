// Language texts looked up in real language files.
#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "lang/Language.h"
#include "tests/unit/TestSupport.h"

namespace {

std::string Utf16File(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return bytes;
}

class LanguageText : public ::testing::Test {
protected:
  test::TTempDir dir_;
  std::wstring file_ = dir_.Path + L"Test.ini";
  void TearDown() override { LanguageFile.clear(); }
  std::wstring Lookup(const std::wstring& key) { return TForm1::SetLanguageVar(key, L"<built-in>"); }
};

}  // namespace

TEST_F(LanguageText, FollowsTheRulesOfTheLanguageFileFormat) {
  test::WriteFileBytes(file_,
                       "[Other]\r\nButton1.Caption=wrong section\r\n"
                       "[ language ]\r\n"
                       "button1.CAPTION = \t Scan now \t\r\n"
                       "Button1.Caption=second occurrence\r\n"
                       "Empty=\r\n"
                       "Double=\"quoted text\"\r\n"
                       "Single='quoted'\r\n"
                       "Mixed=\"not a pair'\r\n"
                       "Inner=\"\"twice\"\"\r\n"
                       "Lone=\"\r\n"
                       "Spaced=  \"  keep inner spaces  \"  \r\n"
                       "Accent=R\xE9glages\n"  // ANSI (code page 1252) and a bare LF
                       "NoEquals\r\n");
  LanguageFile = file_;
  struct Case {
    const wchar_t* key;
    std::wstring text;
  } cases[] = {
      {L"Button1.Caption", L"Scan now"},  // any letter case, trimmed, first occurrence wins
      {L"Empty", L""},                    // present and empty: no built-in text
      {L"Double", L"quoted text"},
      {L"Single", L"quoted"},
      {L"Mixed", L"\"not a pair'"},
      {L"Inner", L"\"twice\""},
      {L"Lone", L"\""},
      {L"Spaced", L"  keep inner spaces  "},
      {L"Accent", L"R\u00e9glages"},
      {L"NoEquals", L"<built-in>"},
      {L"Missing", L"<built-in>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.key), c.text) << testing::PrintToString(std::wstring(c.key));
}

TEST_F(LanguageText, ReadsUtf16FilesWithBom) {
  test::WriteFileBytes(file_, Utf16File(L"[Language]\r\nZ_DETECTED=Trovato \u00e8 \u4e2d\u6587\r\n"));
  LanguageFile = file_;
  EXPECT_EQ(Lookup(L"Z_DETECTED"), L"Trovato \u00e8 \u4e2d\u6587");
}

TEST_F(LanguageText, ReadsTheFileAfreshAtEveryLookup) {
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"<built-in>") << "no language chosen yet";
  test::WriteFileBytes(file_, "[Language]\r\nExit1.Caption=Quit\r\n");
  LanguageFile = file_;
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"Quit");
  test::WriteFileBytes(file_, "[Language]\r\nExit1.Caption=Leave now\r\n");
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"Leave now");
  DeleteFileW(file_.c_str());
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"<built-in>");
  CreateDirectoryW(file_.c_str(), nullptr);  // a folder with the file's name
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"<built-in>");
  LanguageFile = dir_.Path + L"Langs\\.ini";  // nothing selected
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"<built-in>");
}

TEST_F(LanguageText, CutsLongTextsAndSurvivesBadFiles) {
  LanguageFile = file_;
  std::string longLine(100000, 'x');
  test::WriteFileBytes(file_, "[Language]\r\nLong=" + longLine + "\r\nAfter=ok\r\n");
  EXPECT_EQ(Lookup(L"Long"), std::wstring(2047, L'x'));
  EXPECT_EQ(Lookup(L"After"), L"ok");

  std::string binary;
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 256);
  test::WriteFileBytes(file_, binary);
  EXPECT_EQ(Lookup(L"Button1.Caption"), L"<built-in>");

  std::string truncated = Utf16File(L"[Language]\r\nA=complete\r\nB=cut");
  truncated.pop_back();  // an odd number of bytes
  test::WriteFileBytes(file_, truncated);
  EXPECT_EQ(Lookup(L"A"), L"complete");
  EXPECT_EQ(Lookup(L"B"), L"cu");

  test::WriteFileBytes(file_, std::string("[Language]\r\nNul=before\0after\r\n", 29));
  EXPECT_EQ(Lookup(L"Nul"), L"before");

  test::WriteFileBytes(file_, "");
  EXPECT_EQ(Lookup(L"A"), L"<built-in>");

  std::string huge(40u << 20, ';');  // 40 MB of comment before the key
  huge += "\r\n[Language]\r\nA=found\r\n";
  test::WriteFileBytes(file_, huge);
  EXPECT_EQ(Lookup(L"A"), L"found");
}
