// The repairs carried out at the next logon: "-rrv" deletes one value, "-uin" takes a path out of
// Winlogon's Userinit. Their work runs here without ending the test process.
#include <gtest/gtest.h>

#include "remove/Remove.h"
#include "sys/Errors.h"
#include "sys/Text.h"
#include "tests/unit/RemoveSupport.h"

using namespace test;

namespace {

const std::wstring Done = L"Tarvik trojan startup key deleted successfully!";
const std::wstring Failed = L"Error deleting Tarvik trojan startup key:";
const UINT InfoStyle = MB_TOPMOST | MB_ICONINFORMATION, WarningStyle = MB_TOPMOST | MB_ICONWARNING;
const std::wstring TestKey = L"Software\\TarvikRepairTest";

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\";
}

}  // namespace

TEST(Repair, SystemErrorTextIsTheSystemMessageWithoutItsTail) {
  for (DWORD code : {0ul, 2ul, 5ul, 32ul, 1018ul}) {
    SCOPED_TRACE(code);
    wchar_t raw[1024] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, raw, 1024, nullptr);
    const std::wstring text = SystemErrorText(code);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(std::wstring(raw).rfind(text, 0), 0u) << "the system's own words";
    EXPECT_TRUE(text.back() > L' ' && text.back() != L'.');
    for (wchar_t c : std::wstring(raw).substr(text.size())) EXPECT_TRUE(c <= L' ' || c == L'.');
  }
}

TEST(Repair, RunValueHandlerDeletesTheNamedValueAndSaysSo) {
  TRegKeyGuard key(HKEY_CURRENT_USER, TestKey);
  TRegValueGuard runValue(HKEY_CURRENT_USER, RunKeyPath, L"TarvikRepairProbe");
  const std::wstring testPath = L"HKEY_CURRENT_USER\\" + TestKey + L"\\";
  // Cut to 255 characters after the root, this path names the value "Long" + 'x's of the shorter length.
  const std::wstring longName = L"Long" + std::wstring(300, L'x');
  const std::wstring cutName = longName.substr(0, 255 - TestKey.size() - 1);
  struct TCase {
    const char* Name;
    std::wstring Plant;  // value planted in the test key (empty: none)
    std::wstring Path;   // the handler's argument
    bool Deleted;        // the planted value is gone afterwards
    bool Box;
  } cases[] = {
      {"value under HKEY_CURRENT_USER", L"Probe", testPath + L"Probe", true, true},
      {"root name in small letters", L"Probe", L"hkey_current_user\\" + TestKey + L"\\Probe", true, true},
      {"value name with spaces", L"a name with spaces", testPath + L"a name with spaces", true, true},
      {"value already gone", L"", testPath + L"Gone", false, false},
      {"abbreviated root (HKEY_CLASSES_ROOT)", L"Probe", L"HKCU\\" + TestKey + L"\\Probe", false, false},
      {"unknown root name", L"Probe", L"HKEY_NOWHERE\\" + TestKey + L"\\Probe", false, false},
      {"no backslash", L"Probe", L"Probe", false, false},
      {"path cut to 255 characters lands on another value", cutName, testPath + longName, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Plant.empty()) SetString(HKEY_CURRENT_USER, TestKey, c.Plant, L"planted");
    TBoxRecorder boxes;
    RemoveRunValue(c.Path);
    if (!c.Plant.empty()) {
      EXPECT_EQ(ValueExists(HKEY_CURRENT_USER, TestKey, c.Plant), !c.Deleted);
    }
    ASSERT_EQ(boxes.Boxes.size(), c.Box ? 1u : 0u);
    if (c.Box) {
      EXPECT_EQ(boxes.Boxes[0].Text, c.Path + L"\r\n\r\n" + Done);
      EXPECT_EQ(boxes.Boxes[0].Caption, L"Registry Fix");
      EXPECT_EQ(boxes.Boxes[0].Style, InfoStyle);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, TestKey.c_str(), c.Plant.c_str());
  }

  // A real Run value, and one the system refuses to delete: the warning names the system's reason.
  SetString(HKEY_CURRENT_USER, RunKeyPath, L"TarvikRepairProbe", L"C:\\x.exe");
  const std::wstring runPath = HkcuRunPath + L"TarvikRepairProbe";
  {
    TReadOnlyKey readOnly(HKEY_CURRENT_USER, RunKeyPath);
    TBoxRecorder boxes;
    RemoveRunValue(runPath);
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, RunKeyPath, L"TarvikRepairProbe"));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, runPath + L"\r\n\r\n" + Failed + L" " + SystemErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(boxes.Boxes[0].Caption, L"Registry Fix");
    EXPECT_EQ(boxes.Boxes[0].Style, WarningStyle);
  }
  TBoxRecorder boxes;
  RemoveRunValue(runPath);
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, RunKeyPath, L"TarvikRepairProbe"));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Style, InfoStyle);
}

// Texts that do not occur in Userinit exactly as given: nothing changes, no message, the window opens.
TEST(Repair, UserinitHandlerLeavesUserinitAloneWhenTheTextIsNotInIt) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  const std::wstring trojan = L"C:\\Users\\Me\\AppData\\Roaming\\sdra64.exe";
  struct TCase {
    const char* Name;
    const wchar_t* Userinit;  // nullptr: no value
    std::wstring Text;
  } cases[] = {
      {"other letter case only", L"c:\\users\\me\\appdata\\roaming\\SDRA64.EXE,", trojan + L","},
      {"path without its comma", L"C:\\Users\\Me\\AppData\\Roaming\\sdra64.exe", trojan + L","},
      {"no Userinit value", nullptr, trojan + L","},
      {"empty Userinit", L"", trojan + L","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, WinlogonKeyPath.c_str(), L"Userinit");
    if (c.Userinit) SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", c.Userinit);
    TBoxRecorder boxes;
    EXPECT_FALSE(RepairUserinitValue(c.Text));
    EXPECT_EQ(ValueExists(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), c.Userinit != nullptr);
    if (c.Userinit) {
      EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), c.Userinit);
    }
    EXPECT_TRUE(boxes.Boxes.empty());
  }

  // Winlogon's key cannot be opened for writing: Userinit is still read (reading asks for no more), the
  // repair cannot be written, and the outcome says so; Userinit is left as it was.
  const std::wstring present = SystemFolder() + L"userinit.exe," + trojan + L",";
  SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", present);
  TReadOnlyKey readOnly(HKEY_LOCAL_MACHINE, WinlogonKeyPath);
  TBoxRecorder boxes;
  EXPECT_TRUE(RepairUserinitValue(trojan + L","));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), present);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, trojan + L",\r\n\r\n" + Failed + L" " + SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(boxes.Boxes[0].Style, WarningStyle);
}

// Every occurrence goes, in any letter case the user's locale knows; what is left keeps its order, and
// Userinit never ends up naming no program at all.
TEST(Repair, UserinitHandlerTakesEveryOccurrenceOut) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  const std::wstring standard = SystemFolder() + L"userinit.exe,";
  const std::wstring t = L"C:\\Users\\Me\\AppData\\Roaming\\sdra64.exe,";
  const std::wstring umlaut = L"C:\\D\u00E4t\u00E4\\ntos.exe,";  // a with diaeresis
  struct TCase {
    const char* Name;
    std::wstring Userinit, Text, After;
  } cases[] = {
      {"once, after the standard entry", standard + t, t, standard},
      {"between two entries", L"C:\\a.exe," + t + L"C:\\b.exe,", t, L"C:\\a.exe,C:\\b.exe,"},
      {"twice, once in capitals", t + standard + L"C:\\USERS\\ME\\APPDATA\\ROAMING\\SDRA64.EXE,", t, standard},
      {"letters beyond A to Z", umlaut + standard + L"C:\\D\u00C4T\u00C4\\NTOS.EXE,", umlaut, standard},
      {"alone: the standard value instead of nothing", t, t, standard},
      {"only commas and blanks left", t + L" , " + t + L"\t,", t, standard},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", c.Userinit);
    TBoxRecorder boxes;
    EXPECT_TRUE(RepairUserinitValue(c.Text));
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), c.After);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, c.Text + L"\r\n\r\n" + Done);
    EXPECT_EQ(boxes.Boxes[0].Caption, L"Registry Fix");
    EXPECT_EQ(boxes.Boxes[0].Style, InfoStyle);
  }
}

// The text still in Userinit after the rewrite: the warning, with the system's reason where there is one.
TEST(Repair, UserinitHandlerWarnsWhenTheTextIsStillThere) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  // Asked to take out the standard entry itself: it is put back, and that is no success.
  const std::wstring standard = SystemFolder() + L"userinit.exe,";
  SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", standard);
  TBoxRecorder boxes;
  EXPECT_TRUE(RepairUserinitValue(standard));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), standard);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text.rfind(standard + L"\r\n\r\n" + Failed + L" ", 0), 0u) << ToAnsi(boxes.Boxes[0].Text);
  EXPECT_GT(boxes.Boxes[0].Text.size(), (standard + L"\r\n\r\n" + Failed + L" ").size()) << "the system's text";
  EXPECT_EQ(boxes.Boxes[0].Caption, L"Registry Fix");
  EXPECT_EQ(boxes.Boxes[0].Style, WarningStyle);
}

TEST(Repair, UserinitHandlerRaisesWhenUserinitIsNotAString) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  SetDword(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", 7);
  TBoxRecorder boxes;
  try {
    RepairUserinitValue(L"C:\\x.exe,");
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message, L"Invalid data type for 'Userinit'");
  }
  EXPECT_TRUE(boxes.Boxes.empty());
}
