// The registry side of the rules: Run lookups over values of every type, the "userinit" Run value,
// the known-file scan of a folder, and the Userinit value that is not a string.
#include <gtest/gtest.h>

#include <vector>

#include "detect/Rules.h"
#include "sys/Errors.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "tests/unit/DetectFixtures.h"

using namespace test;

namespace {

// Subkey path relative to the hive handle, used when writing and enumerating the scratch key;
// ScratchRun is the same Run key in the form the rules take, with a leading backslash, so
// RootKeyName(root) + ScratchRun gives text such as "HKEY_LOCAL_MACHINE\Software\...\Run".
const std::wstring ScratchRoot = L"Software\\TarvikUnitTests";
const std::wstring ScratchRun = L"\\Software\\TarvikUnitTests\\Run";  // as the rules are given key texts
// The real Winlogon key; each test that writes its Userinit value first sets up a TRegValueGuard
// for it.
const std::wstring WinlogonSubKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";

// One value to write into the scratch Run key. Data is raw bytes passed through unchanged, so
// cases can write odd lengths, missing NULs or the wrong type on purpose.
struct TValue {
  std::wstring Name;
  DWORD Type;
  std::string Data;
  bool Starts = false;  // the value starts the file under test
};

// Copies the wchar_t storage byte for byte; with 2-byte wchar_t, L"ab" becomes 6 bytes with the
// NUL and 4 without. Passing false gives the unterminated data the "no closing NUL" case needs.
std::string Utf16(const std::wstring& s, bool bWithNul = true) {
  std::string bytes(reinterpret_cast<const char*>(s.c_str()), (s.size() + (bWithNul ? 1 : 0)) * sizeof(wchar_t));
  return bytes;
}

// The size comes from Data.size(), so an empty Data writes a zero-byte value. The write order does
// not fix the enumeration order, which is why EnumerationOrder exists.
void SetValues(HKEY hRoot, const std::vector<TValue>& values) {
  for (const TValue& v : values)
    SetValue(hRoot, ScratchRoot + L"\\Run", v.Name, v.Type, v.Data.data(), static_cast<DWORD>(v.Data.size()));
}

// The value names of the scratch Run key in the registry's enumeration order.
std::vector<std::wstring> EnumerationOrder(HKEY hRoot) {
  std::vector<std::wstring> names;
  HKEY k;
  // A missing key yields an empty list rather than an error.
  if (RegOpenKeyExW(hRoot, (ScratchRoot + L"\\Run").c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    // 16384 characters covers the registry's longest value name plus its NUL.
    wchar_t name[16384];
    // Reset on every pass because RegEnumValueW overwrites len with the length of the name it
    // returned; without the reset a short name would cap the next read.
    DWORD len = 16384;
    // Stops at the end of the values or at any other failure.
    if (RegEnumValueW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, len);
  }
  RegCloseKey(k);
  return names;
}

}  // namespace

// For each case, the expected text is built on its own from enumeration order: the last value
// marked Starts wins, given as root name + ScratchRun + "\" + value name, and an empty string
// means no match.
TEST(FindRunValueFor, OnlyStringValuesThatStartTheFileMatchAndTheLastOneWins) {
  TTempDir dir;
  TPlantedFile file(dir.Path + L"sdra64.exe", "x");
  const std::wstring p = file.Path;
  const std::wstring shortForm = ShortPathOf(dir.Path) + L"sdra64.exe";
  // Only REG_SZ values with Starts set are findings. The cases cover data cut at the first NUL,
  // unterminated data, quotes with arguments, letter case, the short form, the unnamed default
  // value, and texts whose program is not the file.
  struct TCase {
    const char* Name;
    std::vector<TValue> Values;
  } cases[] = {
      {"other types holding the path",
       {{L"expand", REG_EXPAND_SZ, Utf16(p)},
        {L"dword", REG_DWORD, std::string("\1\0\0\0", 4)},
        {L"qword", REG_QWORD, std::string(8, '\0')},
        {L"binary", REG_BINARY, Utf16(p)},
        {L"multi", REG_MULTI_SZ, Utf16(p) + std::string(2, '\0')},
        {L"none", REG_NONE, Utf16(p)}}},
      {"plain path", {{L"plain", REG_SZ, Utf16(p), true}}},
      {"quoted, with arguments, other letter case",
       {{L"quoted", REG_SZ, Utf16(L"\"" + UpperAZ(p) + L"\" /autorun -s"), true}}},
      {"short form", {{L"short", REG_SZ, Utf16(shortForm), true}}},
      {"text after a NUL, no closing NUL",
       {{L"nul", REG_SZ, Utf16(p) + Utf16(L"garbage"), true}, {L"open", REG_SZ, Utf16(p, false), true}}},
      {"several matches: the last in enumeration order",
       {{L"zz last", REG_SZ, Utf16(p), true},
        {L"aa first", REG_SZ, Utf16(p), true},
        {L"mm other", REG_SZ, Utf16(L"C:\\other.exe")},
        {L"", REG_SZ, Utf16(p), true}}},
      {"names with quotes, commas and backslashes",
       {{L"say \"hi\", world\\and more", REG_SZ, Utf16(p), true}, {L",", REG_SZ, Utf16(L"x")}}},
      {"texts that start nothing",
       {{L"empty", REG_SZ, Utf16(L"")},
        {L"no data", REG_SZ, ""},
        {L"odd byte", REG_SZ, "x"},
        {L"long", REG_SZ, Utf16(std::wstring(16 * 1024, L'x') + L".exe " + p)},
        {L"no exe", REG_SZ, Utf16(L"rundll32 shell32.dll,Control_RunDLL " + p)},
        {L"unknown variable", REG_SZ, Utf16(L"%TARVIK_NO_SUCH_VARIABLE%\\sdra64.exe")},
        {L"folder only", REG_SZ, Utf16(dir.Path)}}},
  };
  // Every case runs under both hives, so the lookup is checked against HKEY_CURRENT_USER and
  // HKEY_LOCAL_MACHINE alike.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      // The guard lives only for this case's loop body.
      TRegKeyGuard guard(root, ScratchRoot);
      SetValues(root, c.Values);
      std::wstring expected;
      // A later match overwrites an earlier one, so expected ends as the last match in enumeration
      // order, or empty if none.
      for (const std::wstring& name : EnumerationOrder(root))
        for (const TValue& v : c.Values)
          if (v.Starts && SameTextAZ(v.Name, name)) expected = RootKeyName(root) + ScratchRun + L"\\" + v.Name;
      EXPECT_EQ(FindRunValueFor(root, ScratchRun, p), expected);
    }
  }
  // This call comes after every guard has gone out of scope; the test expects the empty result it
  // gives for a missing key.
  EXPECT_EQ(FindRunValueFor(HKEY_CURRENT_USER, ScratchRun, p), L"") << "no key";
}

// A scan pass reads each Run key once, at its first use, and forgets it when it ends: a change made
// meanwhile is seen by the next use outside the pass and by the next pass, never by the same pass.
TEST(RunCommands, AKeyIsReadOncePerScanPassAndAfreshOutsideIt) {
  const HKEY root = HKEY_CURRENT_USER;
  const std::wstring path = RootKeyName(root) + ScratchRun + L"\\";
  TRegKeyGuard guard(root, ScratchRoot);
  SetValues(root, {{L"a", REG_SZ, Utf16(L"\"C:\\A.exe\" -x")}, {L"n", REG_DWORD, std::string(4, '\0')}});
  // One cache serves all the steps below, so it can be checked whether a read is reused inside a
  // pass and redone outside it.
  TRunCommandCache cache;
  {
    // The pass lasts as long as this object; the first Of inside it reads the key.
    const TRunCommandCache::TPass pass(cache);
    const TRunCommands& first = cache.Of(root, ScratchRun);
    // The REG_DWORD value "n" is left out, so one command remains.
    ASSERT_EQ(first.size(), 1u) << "string values only";
    EXPECT_EQ(first[0].Name, L"a");
    // Path holds the quoted program only, without quotes or the "-x" argument.
    EXPECT_EQ(first[0].Path, L"C:\\A.exe");
    // The file is matched regardless of letter case.
    EXPECT_EQ(cache.FindRunValueFor(root, ScratchRun, L"c:\\a.EXE"), path + L"a");
    // Written while the pass is open, so the lookups that follow must still see only "a".
    SetValues(root, {{L"b", REG_SZ, Utf16(L"C:\\b.exe")}});
    EXPECT_EQ(cache.Of(root, ScratchRun).size(), 1u) << "read once in the pass";
    EXPECT_EQ(cache.FindRunValueFor(root, ScratchRun, L"C:\\b.exe"), L"");
  }
  // With no pass open, the key is read again and "b" is found.
  EXPECT_EQ(cache.FindRunValueFor(root, ScratchRun, L"C:\\b.exe"), path + L"b") << "outside a pass: read afresh";
  SetValues(root, {{L"c", REG_SZ, Utf16(L"C:\\b.exe")}});
  std::wstring last;  // of the two values that start the file, the later in enumeration order
  // Both "b" and "c" start the file, so the later of the two in enumeration order is expected.
  for (const std::wstring& name : EnumerationOrder(root))
    if (name == L"b" || name == L"c") last = name;
  EXPECT_EQ(cache.FindRunValueFor(root, ScratchRun, L"C:\\b.exe"), path + last) << "at every use";
  // With both deleted, only "a" remains for the new pass to read.
  RegDeleteKeyValueW(root, (ScratchRoot + L"\\Run").c_str(), L"b");
  RegDeleteKeyValueW(root, (ScratchRoot + L"\\Run").c_str(), L"c");
  {
    const TRunCommandCache::TPass pass(cache);
    EXPECT_EQ(cache.FindRunValueFor(root, ScratchRun, L"C:\\b.exe"), L"") << "a new pass reads afresh";
    EXPECT_EQ(cache.Of(root, ScratchRun).size(), 1u);
  }
}

TEST(CheckRunUserinitValue, AStringValueNamedUserinitIsAFinding) {
  TTempDir dir;
  // A long name with spaces, so its short form differs from the long path.
  TPlantedFile file(dir.Path + L"Some Long Program Name.exe", "x");
  const std::wstring shortForm = ShortPathOf(file.Path);
  // The finding's key text joins the hive name, the Run key text as given, and the lowercase name
  // passed to the check, whatever case the stored value name has.
  const std::wstring expectedKey = L"HKEY_LOCAL_MACHINE" + ScratchRun + L"\\userinit";
  struct TCase {
    const char* Name;
    TValue Value;
    bool Listed;
    std::wstring File;
  } cases[] = {
      {"a program that does not exist", {L"userinit", REG_SZ, Utf16(L"\"C:\\nothing\\here.exe\" /x")}, true,
       L"C:\\nothing\\here.exe"},
      {"name in capitals", {L"USERINIT", REG_SZ, Utf16(L"C:\\x.exe")}, true, L"C:\\x.exe"},
      {"short form", {L"Userinit", REG_SZ, Utf16(shortForm)}, true, file.Path},
      {"empty text", {L"userinit", REG_SZ, Utf16(L"")}, true, L""},
      {"no data", {L"userinit", REG_SZ, ""}, true, L""},
      {"expandable string", {L"userinit", REG_EXPAND_SZ, Utf16(L"C:\\x.exe")}, false, L""},
      {"number", {L"userinit", REG_DWORD, std::string(4, '\0')}, false, L""},
      {"bytes", {L"userinit", REG_BINARY, Utf16(L"C:\\x.exe")}, false, L""},
      {"list of texts", {L"userinit", REG_MULTI_SZ, Utf16(L"C:\\x.exe") + std::string(2, '\0')}, false, L""},
      {"another name", {L"userinit2", REG_SZ, Utf16(L"C:\\x.exe")}, false, L""},
  };
  // The shared main window; LV is cleared before each case so counts cover that case alone.
  TForm1& f = MainForm();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    f.LV.Clear();
    TRegKeyGuard guard(HKEY_LOCAL_MACHINE, ScratchRoot);
    SetValues(HKEY_LOCAL_MACHINE, {c.Value});
    f.CheckRunUserinitValue(ScratchRun, HKEY_LOCAL_MACHINE, L"userinit");
    // One entry only for a REG_SZ value named userinit in any letter case; the other types and the
    // other name give none.
    ASSERT_EQ(f.LV.Count(), c.Listed ? 1 : 0);
    if (!c.Listed) continue;
    // The caption is the program path: quotes and arguments are dropped, a short form comes back
    // as the long path, and empty or zero-byte data gives an empty caption yet is still listed.
    EXPECT_EQ(f.LV.Caption(0), c.File);
    EXPECT_EQ(f.LV.SubItem(0, 1), expectedKey);
  }
  f.LV.Clear();
  // The guard of the last case is gone here, and the test expects no entry without the key.
  f.CheckRunUserinitValue(ScratchRun, HKEY_LOCAL_MACHINE, L"userinit");
  EXPECT_EQ(f.LV.Count(), 0) << "no key";
}

TEST(ScanFolder, FindsTheKnownNamesDirectlyInTheFolder) {
  // Userinit is set to name only userinit.exe, so none of the planted files is linked to a
  // registry key and their second texts stay empty.
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonSubKey, L"Userinit");
  SetString(HKEY_LOCAL_MACHINE, WinlogonSubKey, L"Userinit", L"C:\\windows\\system32\\userinit.exe,");
  TTempDir dir;
  // Drops the trailing backslash from the temp path.
  const std::wstring folder = dir.Path.substr(0, dir.Path.size() - 1);  // the scan adds the backslash
  // Upper case still matches a known name.
  WriteFileBytes(dir.Path + L"SDRA64.EXE", "x");
  WriteFileBytes(dir.Path + L"oembios.exe", "x");
  // Hidden and system files are still found.
  SetFileAttributesW((dir.Path + L"oembios.exe").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  WriteFileBytes(dir.Path + L"PdfUpd.exe", "x");
  // Only exact known names count, not names that merely contain one.
  WriteFileBytes(dir.Path + L"xntos.exe", "x");
  // Does not match "*.exe", so it is never looked at.
  WriteFileBytes(dir.Path + L"twext.exe.txt", "x");
  // A folder carrying a known name, and a known file inside a subfolder, show that only files
  // directly in the folder are reported.
  CreateDirectoryW((dir.Path + L"ntos.exe").c_str(), nullptr);
  CreateDirectoryW((dir.Path + L"sub").c_str(), nullptr);
  WriteFileBytes(dir.Path + L"sub\\twext.exe", "x");

  // Expected: the known names in the order the folder lists them, spelt as the folder spells them.
  std::vector<std::wstring> expected;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir.Path + L"*").c_str(), &fd);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  do {
    std::wstring name = fd.cFileName;
    // The expected list follows the folder's own listing order, which depends on the file system,
    // so it is read here instead of being written out.
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        (SameTextAZ(name, L"sdra64.exe") || name == L"oembios.exe" || name == L"PdfUpd.exe"))
      expected.push_back(dir.Path + name);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  ASSERT_EQ(expected.size(), 3u);

  TForm1& f = MainForm();
  f.ScanFolder(folder, L"*.exe");
  ASSERT_EQ(f.LV.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.LV.Caption(i), expected[i]);
    EXPECT_EQ(f.LV.SubItem(i, 1), L"");
  }

  // A known file that is gone by the time it is checked, or a folder under a known name, is no finding.
  f.LV.Clear();
  // Neither exists as a file here: twext.exe sits only in "sub", and ntos.exe is a folder.
  f.CheckSuspectFile(dir.Path + L"twext.exe");
  f.CheckSuspectFile(dir.Path + L"ntos.exe");
  EXPECT_EQ(f.LV.Count(), 0);

  // A missing folder adds nothing and raises nothing.
  f.ScanFolder(dir.Path + L"missing", L"*.exe");
  EXPECT_EQ(f.LV.Count(), 0);
}

TEST(ScanFolder, UserinitThatIsNotAStringEndsTheScanPass) {
  TRegValueGuard userinit(HKEY_LOCAL_MACHINE, WinlogonSubKey, L"Userinit");
  TTempDir dir;
  // A known name, so each scan reaches the Userinit value.
  WriteFileBytes(dir.Path + L"ntos.exe", "x");
  const std::wstring path = dir.Path + L"ntos.exe";
  struct TCase {
    const char* Name;
    DWORD Type;
    std::string Data;
    bool Raises;
  } cases[] = {
      {"number", REG_DWORD, std::string(4, '\0'), true},
      {"bytes", REG_BINARY, Utf16(path), true},
      {"list of texts", REG_MULTI_SZ, Utf16(path) + std::string(2, '\0'), true},
      {"expandable string naming the file", REG_EXPAND_SZ, Utf16(L"userinit.exe," + path + L","), false},
  };
  TForm1& f = MainForm();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    f.LV.Clear();
    SetValue(HKEY_LOCAL_MACHINE, WinlogonSubKey, L"Userinit", c.Type, c.Data.data(), static_cast<DWORD>(c.Data.size()));
    if (!c.Raises) {
      // The expandable string is accepted, and because it names the file, the finding points at
      // the Winlogon Userinit value.
      f.ScanFolder(dir.Path, L"*.exe");
      ASSERT_EQ(f.LV.Count(), 1);
      EXPECT_EQ(f.LV.SubItem(0, 1), L"HKEY_LOCAL_MACHINE\\" + WinlogonSubKey + L"\\Userinit");
      continue;
    }
    try {
      f.ScanFolder(dir.Path, L"*.exe");
      ADD_FAILURE() << "no error raised";
    } catch (const ERegistryException& e) {
      EXPECT_EQ(e.Message, L"Invalid data type for 'Userinit'");
    }
    // When the read raises, nothing has been listed.
    EXPECT_EQ(f.LV.Count(), 0);
  }

  // Without a known file the value is never read.
  DeleteFileW(path.c_str());
  f.LV.Clear();
  f.ScanFolder(dir.Path, L"*.exe");
  EXPECT_EQ(f.LV.Count(), 0);

  // The whole pass ends there: no message, both buttons stay disabled, the marquee keeps running.
  SetDword(HKEY_LOCAL_MACHINE, WinlogonSubKey, L"Userinit", 1);
  TPlantedFile known(SystemDir() + L"pdfupd.exe", "x");
  // Records message boxes, so the test can show that none is shown.
  TBoxRecorder boxes;
  EXPECT_THROW(f.Scan(false), ERegistryException);
  EXPECT_TRUE(boxes.Boxes.empty());
  EXPECT_FALSE(f.Button1.Enabled());
  EXPECT_FALSE(f.Button2.Enabled());
  EXPECT_EQ(f.LV.Count(), 0);
  // Puts back the button and marquee state, since the main window is shared with later tests.
  f.Button1.SetEnabled(true);
  f.ProgressBar1.SetMarquee(false);
}

TEST(ScanFolder, EmptyFolderTextSearchesTheRootOfTheCurrentDrive) {
  // What the scan pass does when the shell has no application-data folder to give.
  wchar_t previous[MAX_PATH] = {};
  // The current directory is saved and restored, because the empty folder text depends on it.
  GetCurrentDirectoryW(MAX_PATH, previous);
  TTempDir dir;  // on drive C:
  ASSERT_TRUE(SetCurrentDirectoryW(dir.Path.c_str()));
  {
    TPlantedFile atRoot(L"C:\\twext.exe", "x");
    TForm1& f = MainForm();
    // An empty folder text makes the search run in the root of the current drive; the caption
    // shows this as the empty folder plus "\" plus the name.
    f.ScanFolder(L"", L"*.exe");
    ASSERT_EQ(f.LV.Count(), 1);
    EXPECT_EQ(f.LV.Caption(0), L"\\twext.exe");
  }
  // Restores the working directory for later tests.
  SetCurrentDirectoryW(previous);
}
