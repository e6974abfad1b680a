// The repairs carried out at the next logon: "-rrv" deletes one value, "-uin" takes a path out of
// Winlogon's Userinit. Their work runs here without ending the test process.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "remove/Remove.h"
#include "sys/Errors.h"
#include "sys/Text.h"
#include "tests/unit/RemoveSupport.h"

using namespace test;

namespace {

// Handlers build their message as the path, a blank line, then one of these tails; Failed is
// followed by a space and the system's reason.
const std::wstring Done = L"Tarvik trojan startup key deleted successfully!";
const std::wstring Failed = L"Error deleting Tarvik trojan startup key:";
// Compared whole with a recorded box's Style, so any extra or missing flag fails the check.
const UINT InfoStyle = MB_TOPMOST | MB_ICONINFORMATION, WarningStyle = MB_TOPMOST | MB_ICONWARNING;
// A key of its own outside Run, used by the "another key" case for a value the handler must not
// delete.
const std::wstring TestKey = L"Software\\TarvikRepairTest";

// The trailing backslash lets callers append "userinit.exe," to get Windows' own Userinit entry;
// if GetSystemDirectoryW fails the buffer stays empty and the result is just "\".
std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer) + L"\\";
}

}  // namespace

// SystemErrorText must be a prefix of FormatMessageW's text for the same code, and what it drops
// must be only trailing blanks, control characters and full stops.
TEST(Repair, SystemErrorTextIsTheSystemMessageWithoutItsTail) {
  for (DWORD code : {0ul, 2ul, 5ul, 32ul, 1018ul}) {
    SCOPED_TRACE(code);
    wchar_t raw[1024] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, raw, 1024, nullptr);
    const std::wstring text = SystemErrorText(code);
    ASSERT_FALSE(text.empty());
    // rfind with start position 0 can only match at the beginning, so a result of 0 means raw
    // starts with text.
    EXPECT_EQ(std::wstring(raw).rfind(text, 0), 0u) << "the system's own words";
    EXPECT_TRUE(text.back() > L' ' && text.back() != L'.');
    // Every character after the kept text must be at most L' ' or a full stop; a message ending in
    // ".\r\n" loses exactly those three characters.
    for (wchar_t c : std::wstring(raw).substr(text.size())) EXPECT_TRUE(c <= L' ' || c == L'.');
  }
}

// Each case plants a value (or none), calls RemoveRunValue with a path and checks whether the
// value survived and whether exactly one box appeared; a case expecting no box is a path the
// handler must refuse or finds nothing at.
TEST(Repair, RunValueHandlerDeletesTheNamedValueAndSaysSo) {
  // Values a Run repair must never touch: other keys, Userinit, a value in a subkey of Run.
  TRegKeyGuard key(HKEY_CURRENT_USER, TestKey);
  // Both guards restore what the cases write into the Run subkey and into Userinit.
  TRegKeyGuard subkey(HKEY_CURRENT_USER, RunKeyPath + L"\\Sub");
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  const std::wstring hklmRun = L"HKEY_LOCAL_MACHINE\\" + RunKeyPath + L"\\";
  // Four letters plus 300 gives 304 characters, more than MAX_PATH, so a cut name would leave the
  // planted value in place.
  const std::wstring longName = L"Long" + std::wstring(300, L'x');
  struct TCase {
    const char* Name;
    HKEY PlantRoot;
    std::wstring PlantKey, Plant;  // the value planted (empty key: none)
    std::wstring Path;             // the handler's argument
    bool Deleted;                  // the planted value is gone afterwards
    bool Box;
  } cases[] = {
      {"value under HKEY_CURRENT_USER", HKEY_CURRENT_USER, RunKeyPath, L"TarvikProbe", HkcuRunPath + L"TarvikProbe",
       true, true},
      {"value under HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, RunKeyPath, L"TarvikProbe", hklmRun + L"TarvikProbe",
       true, true},
      {"root and key in small letters", HKEY_CURRENT_USER, RunKeyPath, L"TarvikProbe",
       LowerAZ(HkcuRunPath) + L"TarvikProbe", true, true},
      {"value name with spaces", HKEY_CURRENT_USER, RunKeyPath, L"Tarvik a name with spaces",
       HkcuRunPath + L"Tarvik a name with spaces", true, true},
      {"value name with backslashes, deleted whole", HKEY_CURRENT_USER, RunKeyPath, L"Sub\\Victim",
       HkcuRunPath + L"Sub\\Victim", true, true},
      {"value name of 304 characters, not cut", HKEY_CURRENT_USER, RunKeyPath, longName, HkcuRunPath + longName, true,
       true},
      {"value already gone", HKEY_CURRENT_USER, L"", L"", HkcuRunPath + L"TarvikGone", false, false},
      // A legitimate value in a subkey of Run, named by the path of the trojan's "Sub\Victim": left alone.
      {"value in a subkey of Run", HKEY_CURRENT_USER, RunKeyPath + L"\\Sub", L"Victim", HkcuRunPath + L"Sub\\Victim",
       false, false},
      {"Winlogon's Userinit", HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit",
       L"HKEY_LOCAL_MACHINE\\" + WinlogonKeyPath + L"\\Userinit", false, false},
      {"a value of another key", HKEY_CURRENT_USER, TestKey, L"Start", L"HKEY_CURRENT_USER\\" + TestKey + L"\\Start",
       false, false},
      {"the RunOnce key", HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
       L"TarvikProbe", L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\TarvikProbe",
       false, false},
      {"abbreviated root", HKEY_CURRENT_USER, RunKeyPath, L"TarvikProbe", L"HKCU\\" + RunKeyPath + L"\\TarvikProbe",
       false, false},
      {"Run under another root", HKEY_CURRENT_USER, RunKeyPath, L"TarvikProbe",
       L"HKEY_USERS\\.DEFAULT\\" + RunKeyPath + L"\\TarvikProbe", false, false},
      {"no backslash", HKEY_CURRENT_USER, RunKeyPath, L"TarvikProbe", L"TarvikProbe", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The guard is built before SetString, so its destructor restores the value as it was before
    // this case wrote it.
    std::unique_ptr<TRegValueGuard> planted;
    if (!c.PlantKey.empty()) {
      planted = std::make_unique<TRegValueGuard>(c.PlantRoot, c.PlantKey, c.Plant);
      SetString(c.PlantRoot, c.PlantKey, c.Plant, L"planted");
    }
    // A recorder per case, so Boxes holds only what this one call showed.
    TBoxRecorder boxes;
    RemoveRunValue(c.Path);
    // Cases that plant nothing have no value whose survival could be checked.
    if (!c.PlantKey.empty()) {
      EXPECT_EQ(ValueExists(c.PlantRoot, c.PlantKey, c.Plant), !c.Deleted);
    }
    // ASSERT ends the whole test on a wrong count, so Boxes[0] below is only read when a box
    // exists.
    ASSERT_EQ(boxes.Boxes.size(), c.Box ? 1u : 0u);
    if (c.Box) {
      EXPECT_EQ(boxes.Boxes[0].Text, c.Path + L"\r\n\r\n" + Done);
      EXPECT_EQ(boxes.Boxes[0].Caption, L"Registry Fix");
      EXPECT_EQ(boxes.Boxes[0].Style, InfoStyle);
    }
  }

  // A real Run value, and one the system refuses to delete: the warning names the system's reason.
  SetString(HKEY_CURRENT_USER, RunKeyPath, L"TarvikRepairProbe", L"C:\\x.exe");
  const std::wstring runPath = HkcuRunPath + L"TarvikRepairProbe";
  {
    // While readOnly lives, the delete is refused; the expected reason is the system text for
    // ERROR_ACCESS_DENIED.
    TReadOnlyKey readOnly(HKEY_CURRENT_USER, RunKeyPath);
    TBoxRecorder boxes;
    RemoveRunValue(runPath);
    EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, RunKeyPath, L"TarvikRepairProbe"));
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, runPath + L"\r\n\r\n" + Failed + L" " + SystemErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(boxes.Boxes[0].Caption, L"Registry Fix");
    EXPECT_EQ(boxes.Boxes[0].Style, WarningStyle);
  }
  // With readOnly's scope closed the same path deletes normally, which also removes the probe this
  // test wrote without a guard.
  TBoxRecorder boxes;
  RemoveRunValue(runPath);
  EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, RunKeyPath, L"TarvikRepairProbe"));
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Style, InfoStyle);
}

// Texts that are no whole entry of Userinit, and Windows' own entry: nothing changes, no message, the
// window opens.
TEST(Repair, UserinitHandlerLeavesUserinitAloneUnlessTheTextIsAWholeEntry) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  const std::wstring standard = SystemFolder() + L"userinit.exe,";
  const std::wstring trojan = L"C:\\Users\\Me\\AppData\\Roaming\\sdra64.exe";
  const std::wstring infected = standard + trojan + L",";
  struct TCase {
    const char* Name;
    const wchar_t* Userinit;  // nullptr: no value
    std::wstring Text;
  } cases[] = {
      {"the end of Windows' entry", infected.c_str(), L"serinit.exe,"},
      {"one letter", infected.c_str(), L"e"},
      {"a comma", infected.c_str(), L","},
      {"part of a name", infected.c_str(), L"init.exe,"},
      {"Windows' own entry", infected.c_str(), standard},
      {"Windows' own entry in capitals, without comma", infected.c_str(), UpperAZ(SystemFolder()) + L"USERINIT.EXE"},
      {"Windows' own entry, bare", L"userinit.exe,", L"userinit.exe,"},
      {"the start of a longer entry", L"C:\\x\\sdra64.exe.bak,", L"C:\\x\\sdra64.exe,"},
      {"blanks only", infected.c_str(), L" , "},
      {"no Userinit value", nullptr, trojan + L","},
      {"empty Userinit", L"", trojan + L","},
  };
  // Userinit is deleted first and rewritten only for a non-null case, so the "no Userinit value"
  // case really runs without one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, WinlogonKeyPath.c_str(), L"Userinit");
    if (c.Userinit) SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", c.Userinit);
    TBoxRecorder boxes;
    // A false result goes with no change and no box here; the later tests see true whenever an
    // entry was found, even if writing failed.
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
  // Declared after the Userinit guard, so readOnly is destroyed first and the guard can write the
  // old value back.
  TReadOnlyKey readOnly(HKEY_LOCAL_MACHINE, WinlogonKeyPath);
  TBoxRecorder boxes;
  // The entry was found, so the result is true although the rewrite could not be stored.
  EXPECT_TRUE(RepairUserinitValue(trojan + L","));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), present);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, trojan + L",\r\n\r\n" + Failed + L" " + SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(boxes.Boxes[0].Style, WarningStyle);
}

// Every entry equal to the text goes (A to Z folded, blanks and quotes around it ignored); the others
// stay in their order with their own separators, and Userinit never ends up naming no program at all.
TEST(Repair, UserinitHandlerTakesEveryEqualEntryOut) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  const std::wstring standard = SystemFolder() + L"userinit.exe,";
  const std::wstring bare = L"C:\\Users\\Me\\AppData\\Roaming\\sdra64.exe", t = bare + L",";
  const std::wstring umlaut = L"C:\\D\u00E4t\u00E4\\ntos.exe,";  // a with diaeresis
  // Worked cases: "alone" turns Userinit into Windows' entry instead of empty, "the last entry,
  // without its comma" also drops the comma before it, and "other separators kept" loses the entry
  // with its own ", " while the other ", " stays.
  struct TCase {
    const char* Name;
    std::wstring Userinit, Text, After;
  } cases[] = {
      {"once, after the standard entry", standard + t, t, standard},
      {"between two entries", L"C:\\a.exe," + t + L"C:\\b.exe,", t, L"C:\\a.exe,C:\\b.exe,"},
      {"twice, once in capitals", t + standard + L"C:\\USERS\\ME\\APPDATA\\ROAMING\\SDRA64.EXE,", t, standard},
      {"letters beyond A to Z are not folded", umlaut + standard + L"C:\\D\u00C4T\u00C4\\NTOS.EXE,", umlaut,
       standard + L"C:\\D\u00C4T\u00C4\\NTOS.EXE,"},
      {"alone: the standard value instead of nothing", t, t, standard},
      {"only commas and blanks left", t + L" , " + t + L"\t,", t, standard},
      {"the last entry, without its comma", standard + bare, t, SystemFolder() + L"userinit.exe"},
      {"the text without its comma", standard + t, bare, standard},
      {"in quotes and blanks", standard + L" \"" + bare + L"\" ,", t, standard},
      {"other separators kept", SystemFolder() + L"userinit.exe, " + bare + L", C:\\b.exe", t,
       SystemFolder() + L"userinit.exe, C:\\b.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", c.Userinit);
    TBoxRecorder boxes;
    // True because an equal entry was found; After is what the value must read once the entry is
    // out.
    EXPECT_TRUE(RepairUserinitValue(c.Text));
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), c.After);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, c.Text + L"\r\n\r\n" + Done);
    EXPECT_EQ(boxes.Boxes[0].Caption, L"Registry Fix");
    EXPECT_EQ(boxes.Boxes[0].Style, InfoStyle);
  }

  // An expandable Userinit stays expandable, its variables unexpanded; entries match once expanded.
  SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit",
            L"%SystemRoot%\\system32\\userinit.exe,%SystemRoot%\\system32\\sdra64.exe,", REG_EXPAND_SZ);
  TBoxRecorder boxes;
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // The text is given with the Windows directory spelled out, so it only matches once %SystemRoot%
  // in the stored entry is expanded.
  EXPECT_TRUE(RepairUserinitValue(std::wstring(windows) + L"\\system32\\sdra64.exe,"));
  DWORD type = 0;
  // RRF_RT_ANY with RRF_NOEXPAND reports the stored type rather than converting REG_EXPAND_SZ;
  // null data asks for the type only.
  RegGetValueW(HKEY_LOCAL_MACHINE, WinlogonKeyPath.c_str(), L"Userinit", RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
               nullptr);
  EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
  // GetString reads with RRF_NOEXPAND, so the kept entry must still show %SystemRoot% unexpanded.
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit"), L"%SystemRoot%\\system32\\userinit.exe,");
}

// The entry back in Userinit after the rewrite, as a running trojan puts it back: the warning.
TEST(Repair, UserinitHandlerWarnsWhenTheEntryIsStillThere) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  const std::wstring t = L"C:\\Users\\Me\\AppData\\Roaming\\sdra64.exe,";
  const std::wstring infected = SystemFolder() + L"userinit.exe," + t;
  SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", infected);
  // The thread writes the infected value back after the repair has taken the entry out, so the
  // repair's later check finds it there again.
  std::thread trojan([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // within the repair's 2 s wait
    SetString(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", infected);
  });
  TBoxRecorder boxes;
  EXPECT_TRUE(RepairUserinitValue(t));
  // Joined before the checks; destroying a still joinable std::thread would call std::terminate.
  trojan.join();
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  // Only the start is fixed because the reason after Failed is not asserted here; ToAnsi prints
  // the whole text on failure.
  EXPECT_EQ(boxes.Boxes[0].Text.rfind(t + L"\r\n\r\n" + Failed + L" ", 0), 0u) << ToAnsi(boxes.Boxes[0].Text);
  EXPECT_EQ(boxes.Boxes[0].Caption, L"Registry Fix");
  EXPECT_EQ(boxes.Boxes[0].Style, WarningStyle);
}

// A DWORD Userinit makes the handler throw ERegistryException with this message and show no box.
TEST(Repair, UserinitHandlerRaisesWhenUserinitIsNotAString) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit");
  SetDword(HKEY_LOCAL_MACHINE, WinlogonKeyPath, L"Userinit", 7);
  TBoxRecorder boxes;
  try {
    RepairUserinitValue(L"C:\\x.exe,");
    // Reached only if the call returned instead of throwing.
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message, L"Invalid data type for 'Userinit'");
  }
  EXPECT_TRUE(boxes.Boxes.empty());
}
