// The conversion that every text file of the program goes through.
#include <windows.h>

#include <gtest/gtest.h>

#include "sys/Text.h"

TEST(AnsiText, CharactersOutsideTheCodePageBecomeTheDefaultCharacterNeverALookAlike) {
  struct TCase {
    unsigned CodePage;
    std::wstring Text;
    std::string Bytes;
  } cases[] = {
      {1252, L"C:\\x\\svchost.exe", "C:\\x\\svchost.exe"},
      {1252, L"\uFF53\uFF56\uFF43\uFF48\uFF4F\uFF53\uFF54.exe", std::string(7, '?') + ".exe"},  // fullwidth
      {1252, L"\u015Cvcho\u015Dt.exe", "?vcho?t.exe"},                                           // S and s with circumflex
      {1252, L"\u0410\u0412\u0421.exe", "???.exe"},                                             // Cyrillic A, V, S
      {1252, L"caf\u00E9 \u20AC \u4E2D", "caf\xE9 \x80 ?"},  // letters of the code page are kept
      {1251, L"\u0410\u0412\u0421 \u00E9", "\xC0\xC2\xD1 ?"},
      {CP_UTF8, L"\uFF53\u015C\u00E9", "\xEF\xBD\x93\xC5\x9C\xC3\xA9"},  // UTF-8 holds every character
      {1252, L"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Bytes);
    SCOPED_TRACE(c.CodePage);
    EXPECT_EQ(TextInCodePage(c.CodePage, c.Text), c.Bytes);
  }
  ASSERT_EQ(GetACP(), 1252u) << "the test prefix runs with the Western code page";
  EXPECT_EQ(ToAnsi(L"\u015Cvcho\u015Dt.exe"), "?vcho?t.exe");
}
