// Language texts looked up in real language files.
#include <gtest/gtest.h>

#include "app/Unit1.h"
#include "lang/Language.h"
#include "tests/unit/TestSupport.h"

namespace {

// Builds a little-endian UTF-16 file image: the byte-order mark, then the raw bytes of the wide
// characters. This matches the mark only where wchar_t is two bytes, as on Windows.
std::string Utf16File(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return bytes;
}

class LanguageText : public ::testing::Test {
protected:
  test::TTempDir dir_;
  // This is initialised from dir_, so dir_ must stay declared above it; members are initialised in
  // declaration order.
  std::wstring file_ = dir_.Path + L"Test.ini";
  // Clears the global language file so the next test starts with no language chosen, which the
  // first lookup at the start of ReadsTheFileAfreshAtEveryLookup relies on.
  void TearDown() override { LanguageFile.clear(); }
  // Passes "<built-in>" as the fallback, so an expected "<built-in>" means the lookup found no
  // usable entry.
  std::wstring Lookup(const std::wstring& key) { return TForm1::SetLanguageVar(key, L"<built-in>"); }
};

}  // namespace

TEST_F(LanguageText, FollowsTheRulesOfTheLanguageFileFormat) {
  // The [Other] section holds the same key, and the section header has blanks and other letter
  // case. The Button1 case therefore shows that only the section named Language counts and that
  // its header is matched loosely.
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
  // Set after the file is written, so the first lookup already sees the complete file.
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
  // Labels each failure with its key, since the cases share one loop.
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.key), c.text) << testing::PrintToString(std::wstring(c.key));
}

TEST_F(LanguageText, ReadsUtf16FilesWithBom) {
  // Characters outside any ANSI code page are included to show that the UTF-16 path keeps them
  // intact.
  test::WriteFileBytes(file_, Utf16File(L"[Language]\r\nZ_DETECTED=Trovato \u00e8 \u4e2d\u6587\r\n"));
  LanguageFile = file_;
  EXPECT_EQ(Lookup(L"Z_DETECTED"), L"Trovato \u00e8 \u4e2d\u6587");
}

// Most editors save UTF-8 with a byte-order mark; the section header follows the mark directly.
TEST_F(LanguageText, ReadsUtf8FilesWithBomAndAnsiFilesAsBefore) {
  // Written without a mark, so each case below can prefix it with the UTF-8 mark or leave it bare.
  const std::string texts =
      "[Language]\r\n"
      "TabSheet2.Caption=R\xC3\xA9glages\r\n"                            // é
      "Button2.Caption=L\xC3\xB6schen \xE2\x82\xAC\r\n"                 // ö, the euro sign
      "Exit1.Caption=\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4\r\n"     // Cyrillic
      "Z_DETECTED=\"\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80\"\r\n";  // Chinese, an emoji (two UTF-16 units)
  // Set once for all cases: each case rewrites the same file, and the lookup sees the new bytes
  // because it rereads the file every time.
  LanguageFile = file_;
  struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* key;
    std::wstring text;
  } cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF" + texts, L"TabSheet2.Caption", L"R\u00e9glages"},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + texts, L"Button2.Caption", L"L\u00f6schen \u20ac"},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + texts, L"Exit1.Caption", L"\u0412\u044b\u0445\u043e\u0434"},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + texts, L"Z_DETECTED", L"\u4e2d\u6587 \U0001F600"},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + texts, L"Missing", L"<built-in>"},
      {"the mark alone", "\xEF\xBB\xBF", L"TabSheet2.Caption", L"<built-in>"},
      // Without the mark the same bytes are ANSI (code page 1252) text, as they always were.
      {"UTF-8 without mark", texts, L"TabSheet2.Caption", L"R\u00c3\u00a9glages"},
      {"UTF-8 without mark", texts, L"Button2.Caption", L"L\u00c3\u00b6schen \u00e2\u201a\u00ac"},
      {"ANSI", "[Language]\r\nButton2.Caption=L\xF6schen \x80\r\n", L"Button2.Caption", L"L\u00f6schen \u20ac"},
      // A UTF-16 mark still decides first; bytes that are no UTF-8 show as replacement characters.
      {"UTF-16 with mark", Utf16File(L"[Language]\r\nExit1.Caption=\u00e9\r\n"), L"Exit1.Caption", L"\u00e9"},
      {"broken UTF-8", "\xEF\xBB\xBF[Language]\r\nExit1.Caption=a\xC3z\r\n", L"Exit1.Caption", L"a\ufffdz"},
  };
  // The same file is overwritten in turn; no case may depend on an earlier one's content.
  for (const Case& c : cases) {
    test::WriteFileBytes(file_, c.bytes);
    EXPECT_EQ(Lookup(c.key), c.text) << c.name << ", " << testing::PrintToString(std::wstring(c.key));
  }
}

TEST_F(LanguageText, ReadsTheFileAfreshAtEveryLookup) {
  // LanguageFile is still empty here, thanks to TearDown, so the fallback comes back.
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"<built-in>") << "no language chosen yet";
  test::WriteFileBytes(file_, "[Language]\r\nExit1.Caption=Quit\r\n");
  LanguageFile = file_;
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"Quit");
  test::WriteFileBytes(file_, "[Language]\r\nExit1.Caption=Leave now\r\n");
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"Leave now");
  // Once the file is gone, the old text must not linger from the earlier lookup.
  DeleteFileW(file_.c_str());
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"<built-in>");
  // A folder under the file's name cannot be read as a file, so the fallback comes back.
  CreateDirectoryW(file_.c_str(), nullptr);  // a folder with the file's name
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"<built-in>");
  // A path ending in "\\.ini", as when no language name is set.
  LanguageFile = dir_.Path + L"Langs\\.ini";  // nothing selected
  EXPECT_EQ(Lookup(L"Exit1.Caption"), L"<built-in>");
}

TEST_F(LanguageText, CutsLongTextsAndSurvivesBadFiles) {
  LanguageFile = file_;
  std::string longLine(100000, 'x');
  test::WriteFileBytes(file_, "[Language]\r\nLong=" + longLine + "\r\nAfter=ok\r\n");
  // A value of 100000 characters comes back as its first 2047 only. The following key still reads,
  // so the rest of the long line is skipped and does not spill into it.
  EXPECT_EQ(Lookup(L"Long"), std::wstring(2047, L'x'));
  EXPECT_EQ(Lookup(L"After"), L"ok");

  std::string binary;
  // An odd multiplier, so every byte value occurs in each run of 256 bytes; the file has no valid
  // section, and the lookup must fall back without failing.
  for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) % 256);
  test::WriteFileBytes(file_, binary);
  EXPECT_EQ(Lookup(L"Button1.Caption"), L"<built-in>");

  std::string truncated = Utf16File(L"[Language]\r\nA=complete\r\nB=cut");
  // Drops the high byte of the final character: the incomplete last unit is lost, so B reads "cu"
  // while A is whole.
  truncated.pop_back();  // an odd number of bytes
  test::WriteFileBytes(file_, truncated);
  EXPECT_EQ(Lookup(L"A"), L"complete");
  EXPECT_EQ(Lookup(L"B"), L"cu");

  // The explicit length keeps the embedded NUL, which would otherwise end the literal; the value
  // stops at that NUL.
  test::WriteFileBytes(file_, std::string("[Language]\r\nNul=before\0after\r\n", 29));
  EXPECT_EQ(Lookup(L"Nul"), L"before");

  // An empty file behaves like a missing key.
  test::WriteFileBytes(file_, "");
  EXPECT_EQ(Lookup(L"A"), L"<built-in>");

  // 40u << 20 is 41943040 bytes; the key after them is still found, so a large file is read to its
  // section.
  std::string huge(40u << 20, ';');  // 40 MB of comment before the key
  huge += "\r\n[Language]\r\nA=found\r\n";
  test::WriteFileBytes(file_, huge);
  EXPECT_EQ(Lookup(L"A"), L"found");
}
