// The registry accessor and the registry value helpers, against the prefix's real registry.
#include <gtest/gtest.h>

#include <algorithm>

#include "sys/Errors.h"
#include "sys/uReg.h"
#include "tests/unit/TestSupport.h"

namespace {

// Every value the tests write lies under the key that guard_ is given.
const std::wstring Key = L"Software\\TarvikUnitTests\\Registry";

// Returns the message of an ERegistryException, or "(no error)" when f returns normally; any other
// exception passes through.
std::wstring ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ERegistryException& e) {
    return e.Message;
  }
  return L"(no error)";
}

class RegistryTest : public ::testing::Test {
protected:
  test::TRegKeyGuard guard_{HKEY_CURRENT_USER, L"Software\\TarvikUnitTests"};
  void SetUp() override {
    // The text holds a NUL; the "sz" case below expects only the part before it.
    test::SetString(HKEY_CURRENT_USER, Key, L"sz", L"text\0hidden");
    test::SetString(HKEY_CURRENT_USER, Key, L"expand", L"%SystemRoot%\\x", REG_EXPAND_SZ);
    test::SetString(HKEY_CURRENT_USER, Key, L"multi", L"a\0b\0", REG_MULTI_SZ);
    test::SetDword(HKEY_CURRENT_USER, Key, L"dword0", 0);
    test::SetDword(HKEY_CURRENT_USER, Key, L"dword5", 5);
    const BYTE four[4] = {1, 0, 0, 0}, eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    test::SetValue(HKEY_CURRENT_USER, Key, L"bin4", REG_BINARY, four, 4);
    test::SetValue(HKEY_CURRENT_USER, Key, L"bin8", REG_BINARY, eight, 8);
    test::SetValue(HKEY_CURRENT_USER, Key, L"qword", REG_QWORD, eight, 8);
    // A string value of zero bytes, without even a terminator; it must read as an empty string,
    // not fail.
    test::SetValue(HKEY_CURRENT_USER, Key, L"emptysz", REG_SZ, nullptr, 0);
    test::SetString(HKEY_CURRENT_USER, Key, L"short", L"1");  // 4 bytes of text
  }
};

}  // namespace

TEST_F(RegistryTest, ReadsEveryTypeAsTheCallersSeeIt) {
  TRegAccessor reg(HKEY_CURRENT_USER);
  // The accessor strips one leading backslash, so this opens the same key as Key itself.
  ASSERT_TRUE(reg.OpenKey(L"\\" + Key, false)) << "a leading backslash is dropped";
  struct Case {
    const wchar_t* name;
    TRegDataType type;
    std::wstring text;  // or the read error
  } cases[] = {
      {L"sz", TRegDataType::String, L"text"},  // up to the first NUL
      {L"expand", TRegDataType::ExpandString, L"%SystemRoot%\\x"},
      {L"emptysz", TRegDataType::String, L""},
      {L"missing", TRegDataType::None, L""},
      {L"multi", TRegDataType::None, L"Invalid data type for 'multi'"},
      {L"dword5", TRegDataType::Integer, L"Invalid data type for 'dword5'"},
      {L"bin8", TRegDataType::Binary, L"Invalid data type for 'bin8'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    // A missing value reports TRegDataType::None, and ReadString on it returns an empty string
    // without raising.
    EXPECT_EQ(reg.GetDataType(c.name), c.type);
    std::wstring got;
    std::wstring error = ErrorOf([&] { got = reg.ReadString(c.name); });
    // The expected text doubles as the error message, chosen whenever ReadString raised.
    EXPECT_EQ(error == L"(no error)" ? got : error, c.text);
  }
}

TEST_F(RegistryTest, ReadBoolAcceptsOnlyADword) {
  TRegAccessor reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey(Key, false));
  EXPECT_FALSE(reg.ReadBool(L"dword0"));
  EXPECT_TRUE(reg.ReadBool(L"dword5"));
  // "1" with its terminator is four bytes, the size of a DWORD. It still fails on its type, so of
  // the 4-byte values only the DWORD type is accepted.
  EXPECT_EQ(ErrorOf([&] { reg.ReadBool(L"short"); }), L"Invalid data type for 'short'");
  EXPECT_EQ(ErrorOf([&] { reg.ReadBool(L"bin4"); }), L"Invalid data type for 'bin4'");
  // Values whose size is not four bytes fail with "Failed to get data" instead. bin8 and sz
  // therefore hit the size check, while bin4 and short reach the type check.
  EXPECT_EQ(ErrorOf([&] { reg.ReadBool(L"bin8"); }), L"Failed to get data for 'bin8'");
  EXPECT_EQ(ErrorOf([&] { reg.ReadBool(L"sz"); }), L"Failed to get data for 'sz'");
}

TEST_F(RegistryTest, WritesStringsAndBoolsAndRaisesWhenNoKeyIsOpen) {
  TRegAccessor reg(HKEY_CURRENT_USER);
  // With no key open, the write raises the same error as a failed write.
  EXPECT_EQ(ErrorOf([&] { reg.WriteString(L"x", L"y"); }), L"Failed to set data for 'x'");
  // With true, the missing subkey "Created" is made.
  ASSERT_TRUE(reg.OpenKey(Key + L"\\Created", true));
  reg.WriteString(L"s", L"\u00e9t\u00e9");
  reg.WriteBool(L"b", true);
  reg.WriteBool(L"c", false);
  EXPECT_EQ(reg.ReadString(L"s"), L"\u00e9t\u00e9");
  EXPECT_TRUE(reg.ReadBool(L"b"));
  EXPECT_FALSE(reg.ReadBool(L"c"));
  EXPECT_EQ(reg.GetDataType(L"b"), TRegDataType::Integer);
  // Sorted before comparing, since the registry's order is not fixed.
  std::vector<std::wstring> names = reg.GetValueNames();  // in the registry's own order
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"b", L"c", L"s"}));
  reg.CloseKey();
  // A failed open after CloseKey leaves the accessor with no key.
  EXPECT_FALSE(reg.OpenKey(Key + L"\\NotThere", false));
  EXPECT_FALSE(reg.HasOpenKey());
}

TEST(RegistryPaths, RootNamesAndSplitting) {
  EXPECT_EQ(RootKeyName(HKEY_LOCAL_MACHINE), L"HKEY_LOCAL_MACHINE");
  EXPECT_EQ(RootKeyName(HKEY_DYN_DATA), L"HKEY_DYN_DATA");
  // A handle value with no root name gives an empty name.
  EXPECT_EQ(RootKeyName(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000007)))), L"");
  EXPECT_EQ(RootKeyFromName(L"hkey_current_user"), HKEY_CURRENT_USER);
  EXPECT_EQ(RootKeyFromName(L"HKCU"), HKEY_CLASSES_ROOT);
  EXPECT_EQ(RootKeyFromName(L"HKEY_USERS"), HKEY_USERS);
  EXPECT_EQ(RootNameOf(L"HKEY_CURRENT_USER\\Software\\Run\\v"), L"HKEY_CURRENT_USER");
  EXPECT_EQ(SubPathOf(L"HKEY_CURRENT_USER\\Software\\Run\\v"), L"Software\\Run\\v");
  // Without a backslash there is no root: the root name is empty and the sub path is the whole
  // text.
  EXPECT_EQ(RootNameOf(L"Userinit"), L"");
  EXPECT_EQ(SubPathOf(L"Userinit"), L"Userinit");
  // The sub path is cut to 255 characters.
  EXPECT_EQ(SubPathOf(L"HKEY_USERS\\" + std::wstring(300, L'k')), std::wstring(255, L'k'));
  // The position is 1-based: in a\b\c the last backslash has index 3, so the result is 4; 0 means
  // no delimiter.
  EXPECT_EQ(LastDelimiterPos(L'\\', L"a\\b\\c"), 4);
  EXPECT_EQ(LastDelimiterPos(L'\\', L"abc"), 0);
}

TEST_F(RegistryTest, ValuePathHelpersTestDeleteReadAndWrite) {
  // The text after the last backslash is the value name; the rest is the key.
  EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, Key + L"\\dword5"));
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, Key + L"\\missing"));
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, L"dword5")) << "no backslash: false";
  // Deleting a value that does not exist returns false rather than raising.
  EXPECT_FALSE(RegDeleteValuePath(HKEY_CURRENT_USER, Key + L"\\missing"));
  EXPECT_TRUE(RegDeleteValuePath(HKEY_CURRENT_USER, Key + L"\\dword5"));
  EXPECT_FALSE(RegValueExists(HKEY_CURRENT_USER, Key + L"\\dword5"));

  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, L"\\" + Key, L"sz"), L"text");
  // A missing key reads as an empty string, without raising.
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, Key + L"\\New", L"x"), L"");
  TRegAccessor reg(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.OpenKey(Key + L"\\New", false)) << "reading does not create the missing key";
  EXPECT_EQ(ErrorOf([] { ReadRegString(HKEY_CURRENT_USER, Key, L"dword0"); }), L"Invalid data type for 'dword0'");
  // The subkey "Written" does not exist beforehand, so WriteRegString creates it.
  WriteRegString(HKEY_CURRENT_USER, Key + L"\\Written", L"v", L"hello");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, Key + L"\\Written", L"v"), L"hello");
}

// A key that everybody may read and nobody may change, as a trojan guards its Run key: an accessor
// that only reads still opens it, and a write through it still fails.
TEST_F(RegistryTest, ReadingAKeyThatRefusesWritingAsksOnlyToRead) {
  test::TReadOnlyKey readOnly(HKEY_CURRENT_USER, Key);
  TRegAccessor full(HKEY_CURRENT_USER);
  // An accessor opened with its default access is refused here; only the KEY_READ one below
  // succeeds.
  ASSERT_FALSE(full.OpenKey(Key, false)) << "the registry does not refuse full access here";

  // Asking only for KEY_READ lets the open succeed where the default access is refused.
  TRegAccessor reader(HKEY_CURRENT_USER, KEY_READ);
  ASSERT_TRUE(reader.OpenKey(Key, false));
  EXPECT_EQ(reader.GetDataType(L"sz"), TRegDataType::String);
  EXPECT_EQ(reader.ReadString(L"sz"), L"text");
  const std::vector<std::wstring> names = reader.GetValueNames();
  EXPECT_NE(std::find(names.begin(), names.end(), L"dword5"), names.end());
  // The key opened, but the write is still refused and raises.
  EXPECT_EQ(ErrorOf([&] { reader.WriteString(L"sz", L"changed"); }), L"Failed to set data for 'sz'");

  // The free helpers read through read access, so they still work on this key.
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, Key, L"sz"), L"text");
  EXPECT_EQ(ErrorOf([] { ReadRegString(HKEY_CURRENT_USER, Key, L"dword0"); }), L"Invalid data type for 'dword0'");
  EXPECT_TRUE(RegValueExists(HKEY_CURRENT_USER, Key + L"\\sz"));
  // Deleting needs write access, so it returns false and the value stays.
  EXPECT_FALSE(RegDeleteValuePath(HKEY_CURRENT_USER, Key + L"\\sz"));
}
