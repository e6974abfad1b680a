// The program's own command-line splitting.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/CommandLine.h"

TEST(CommandLine, SplitsByTheProgramsOwnRules) {
  struct Case {
    std::wstring line;
    std::vector<std::wstring> args;  // arguments 1.. as ParamStr gives them
  } cases[] = {
      {L"prog.exe -log r.txt -remove -reboot", {L"-log", L"r.txt", L"-remove", L"-reboot"}},
      {L"\"C:\\Program Files\\T.exe\" -log \"C:\\My Reports\\r.txt\"", {L"-log", L"C:\\My Reports\\r.txt"}},
      // a quote inside an argument opens a stretch; the quotes are dropped
      {L"p -rrv \"HKEY_CURRENT_USER\\Soft ware\\Run\\my value\"", {L"-rrv", L"HKEY_CURRENT_USER\\Soft ware\\Run\\my value"}},
      {L"p ab\"c d\"ef g", {L"abc def", L"g"}},
      // no escape character: a backslash before a quote is an ordinary character
      {L"p \"a\\\" b", {L"a\\", L"b"}},
      // leading control characters and pairs of double quotes are skipped
      {L"p \t\x01\x1f -log", {L"-log"}},
      {L"p \"\" -log \"\"\"\" x", {L"-log", L"x"}},
      // an unbalanced quote runs to the end of the line
      {L"p -uin \"C:\\a b.exe,", {L"-uin", L"C:\\a b.exe,"}},
      {L"p", {}},
      {L"", {}},
      {L"p   ", {}},
      // an empty argument ends the count
      {L"p a \" b", {L"a", L" b"}},
      {L"p a \"", {L"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    ASSERT_EQ(ParamCountOf(c.line), static_cast<int>(c.args.size()));
    for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(ParamStrOf(c.line, static_cast<int>(i) + 1), c.args[i]);
    EXPECT_EQ(ParamStrOf(c.line, static_cast<int>(c.args.size()) + 1), L"") << "past the last: empty";
  }
}

TEST(CommandLine, LongArgumentsAndArgumentZero) {
  std::wstring longArg(5000, L'x');
  std::wstring line = L"p -log \"" + longArg + L" y\" " + longArg;
  EXPECT_EQ(ParamCountOf(line), 3);
  EXPECT_EQ(ParamStrOf(line, 2), longArg + L" y");
  EXPECT_EQ(ParamStrOf(line, 3), longArg);
  wchar_t self[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  EXPECT_EQ(ParamStr(0), std::wstring(self)) << "argument 0 is the module's path, not the command line's";
}
