// The Language tab on the real window: the list of language files, the initial choice and the texts
// a pick applies, with the settings in the test prefix's registry.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Unit1Res.h"
#include "lang/Language.h"
#include "lang/LanguageSelection.h"
#include "sys/Errors.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "tests/unit/TestSupport.h"
#include "tools/uFrmAbout.h"
#include "ui/Menus.h"

namespace {

// Key under HKEY_CURRENT_USER that holds the "Lang" choice and the backup settings.
constexpr const wchar_t* SettingsKey = L"Software\\Quorvane\\OskelRemover";

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// Writes a byte-order mark followed by the raw 2-byte units, giving a UTF-16 little-endian file on
// Windows.
std::string Utf16File(const std::wstring& text) {
  std::wstring all = L"\uFEFF" + text;
  return std::string(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(wchar_t));
}

// The Langs folder beside the program (here: beside the test program), made for one test.
class TLangsFolder {
public:
  // Any leftover folder is removed first, so only files added by this test are listed.
  TLangsFolder() : Path(AppDir() + L"Langs\\") {
    test::RemoveTree(Path);
    CreateDirectoryW(Path.c_str(), nullptr);
  }
  ~TLangsFolder() { test::RemoveTree(Path); }
  // An empty sName writes a file named ".ini" alone, which one test relies on.
  void Add(const std::wstring& sName, const std::wstring& sText = L"[Language]\r\n") {
    test::WriteFileBytes(Path + sName + L".ini", Utf16File(sText));
  }
  // Ends in a backslash, so names are appended directly.
  std::wstring Path;
};

// The settings values the language choice reads and writes, put back at the end.
struct TLanguageSettings {
  // Members are built in this order and destroyed in reverse: the value guards are torn down
  // before the key guard, and the destructor body restores LanguageFile before any member is
  // destroyed.
  test::TRegKeyGuard key{HKEY_CURRENT_USER, SettingsKey};
  test::TRegValueGuard lang{HKEY_CURRENT_USER, SettingsKey, L"Lang"};
  test::TRegValueGuard backupFile{HKEY_CURRENT_USER, SettingsKey, L"BackupFile"};
  test::TRegValueGuard backupReg{HKEY_CURRENT_USER, SettingsKey, L"BackupReg"};
  // Copy of the global LanguageFile that SetLanguage reads, since tests overwrite it.
  std::wstring savedFile = LanguageFile;
  ~TLanguageSettings() { LanguageFile = savedFile; }
};

std::wstring StoredLang() {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return L"<no key>";
  wchar_t buffer[256] = {};
  // One wchar_t is held back and the buffer starts zeroed, so the result stays NUL-terminated even
  // when the stored data is not.
  DWORD size = sizeof(buffer) - sizeof(wchar_t), type = 0;
  LONG rc = RegQueryValueExW(k, L"Lang", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? buffer : L"<none>";
}

// Does nothing if the key does not exist.
void DeleteSetting(const wchar_t* sName) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueW(k, sName);
  RegCloseKey(k);
}

// A main window of its own: the language list is filled once per window.
struct TFreshForm {
  // Create builds a new window each time; because the list is filled once per window, each case
  // needs a new one.
  TFreshForm() { Form.Create(); }
  TForm1 Form;
};

// A drop-down list of its own for listing tests.
struct TTestList {
  TTestList() {
    // A child of the shared main window's TabSheet3 with its own control id, so listing tests
    // never touch cbLang.
    List.Create(L"COMBOBOX", L"", CBS_DROPDOWNLIST, 0, test::MainForm().TabSheet3, 9999, 0, 0, 100, 200, nullptr);
  }
  ~TTestList() { DestroyWindow(List.Handle); }
  std::vector<std::wstring> Items() const {
    std::vector<std::wstring> items;
    for (int i = 0; i < List.Count(); ++i) items.push_back(List.Item(i));
    return items;
  }
  ui::TComboBox List;
};

}  // namespace

// Only the last extension is removed, folders holding dots are dropped, a drive prefix without a
// backslash goes too, and ".ini" becomes an empty name.
TEST(FileBaseName, DropsTheFolderAndTheLastExtension) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\Tarvik\\Langs\\Italian.ini", L"Italian"},
      {L"Italian.INI", L"Italian"},
      {L".ini", L""},
      {L"Portugu\u00EAs.do.Brasil.ini", L"Portugu\u00EAs.do.Brasil"},
      {L"NoExtension", L"NoExtension"},
      {L"C:German.ini", L"German"},
      {L"C:\\folder.d\\file", L"file"},
      {L"", L""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(FileBaseName(path), name) << Narrow(path);
}

TEST(ListLanguageFiles, ListsEveryIniFileHiddenOnesIncludedAndNoFolders) {
  test::TTempDir dir;
  TTestList list;
  // Every file starts empty; two are then given contents, to show that contents never affect the
  // listing.
  for (const wchar_t* name : {L"English.ini", L"Upper.INI", L".ini", L"Empty.ini", L"Binary.ini", L"Hidden.ini",
                              L"notes.txt", L"ini"})
    test::WriteFileBytes(dir.Path + name, "");
  test::WriteFileBytes(dir.Path + L"Binary.ini", std::string("\x00\x01\xFF\xFE\x80garbage\x00[", 14));
  test::WriteFileBytes(dir.Path + L"English.ini", "[Language]\r\nButton1.Caption=Scan\r\n");
  // The second assert confirms the attribute really took, so the listing check below proves hidden
  // files are included.
  ASSERT_TRUE(SetFileAttributesW((dir.Path + L"Hidden.ini").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(GetFileAttributesW((dir.Path + L"Hidden.ini").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  // A folder with an .ini name is not listed, and neither are "notes.txt" or "ini".
  CreateDirectoryW((dir.Path + L"Folder.ini").c_str(), nullptr);

  // A preexisting entry shows the listing appends instead of replacing.
  list.List.Add(L"already there");
  ListLanguageFiles(list.List, dir.Path);  // without the trailing backslash too
  std::vector<std::wstring> items = list.Items();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0], L"already there") << "entries are appended";
  items.erase(items.begin());
  // Sorted before comparing, because the order of the listing is not fixed; ".ini" appears as the
  // empty name and "Upper.INI" as "Upper".
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::wstring>{L"", L"Binary", L"Empty", L"English", L"Hidden", L"Upper"}));

  TTestList missing;
  // Neither a missing folder nor a file path adds any entry.
  ListLanguageFiles(missing.List, dir.Path + L"no such folder\\");
  ListLanguageFiles(missing.List, dir.Path + L"English.ini");  // a file, not a folder
  EXPECT_EQ(missing.List.Count(), 0);
}

TEST(UserLanguageName, IsTheEnglishNameOfTheUsersLanguage) {
  // Asked another way: by the locale's name rather than its number.
  wchar_t name[256] = {};
  // Asks by locale name instead of number, as a second route to the expected name.
  ASSERT_GT(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SENGLISHLANGUAGENAME, name, 256), 0);
  EXPECT_EQ(UserLanguageName(), name);
  EXPECT_FALSE(UserLanguageName().empty());
}

// The initial choice: the stored name, else the locale's language; an empty name means English.
TEST(InitializeLanguage, SelectsTheStoredOrTheLocalesLanguageAndStoresIt) {
  // Stored names are matched in exact letter case ("italian" selects nothing), and a stored name
  // without a file selects nothing. The chosen name, or an empty one, is written back at every
  // start.
  struct TCase {
    const char* Name;
    std::vector<std::wstring> Files;
    const wchar_t* Stored;  // nullptr: nothing stored
    const wchar_t* Selected;  // nullptr: nothing selected
  };
  const std::wstring locale = UserLanguageName();
  const TCase cases[] = {
      {"no choice stored: the locale's language", {L"Italian", locale}, nullptr, locale.c_str()},
      {"no choice stored, no file of the locale", {L"Italian", L"German"}, nullptr, nullptr},
      {"empty choice: English", {L"Italian", L"English"}, L"", L"English"},
      {"stored choice", {L"English", L"Italian"}, L"Italian", L"Italian"},
      {"stored choice in other letter case", {L"English", L"Italian"}, L"italian", nullptr},
      {"stored choice without a file", {L"English"}, L"Klingon", nullptr},
      {"no language files", {}, L"English", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLanguageSettings settings;
    TLangsFolder langs;
    for (const std::wstring& f : c.Files) langs.Add(f);
    // A null Stored deletes the value, so the locale's language decides.
    if (c.Stored)
      test::SetString(HKEY_CURRENT_USER, SettingsKey, L"Lang", c.Stored);
    else
      DeleteSetting(L"Lang");
    TFreshForm fresh;
    fresh.Form.InitializeLanguage();
    // Every file is listed whether or not it is selected.
    EXPECT_EQ(fresh.Form.cbLang.Count(), static_cast<int>(c.Files.size()));
    EXPECT_EQ(fresh.Form.cbLang.Text(), c.Selected ? c.Selected : L"");
    EXPECT_EQ(fresh.Form.cbLang.ItemIndex() < 0, c.Selected == nullptr);
    EXPECT_EQ(StoredLang(), c.Selected ? c.Selected : L"") << "the choice is stored at every start";
    // The file path is always built from the selection, so with nothing selected it ends in
    // "Langs\.ini".
    EXPECT_EQ(LanguageFile, AppDir() + L"Langs\\" + (c.Selected ? c.Selected : L"") + L".ini");
  }
}

// With nothing selected the path ends in "Langs\.ini", and a file of exactly that name is used.
TEST(InitializeLanguage, NothingSelectedUsesAFileNamedDotIniAlone) {
  TLanguageSettings settings;
  TLangsFolder langs;
  // The ".ini" file is listed as an empty name; "Klingon" has no file, so nothing is selected, yet
  // the path "Langs\.ini" exists and its text is applied.
  langs.Add(L"", L"[Language]\r\nButton1.Caption=Dot\r\n");
  test::SetString(HKEY_CURRENT_USER, SettingsKey, L"Lang", L"Klingon");
  TFreshForm fresh;
  fresh.Form.InitializeLanguage();
  ASSERT_EQ(fresh.Form.cbLang.Count(), 1);
  EXPECT_EQ(fresh.Form.cbLang.Item(0), L"");
  EXPECT_EQ(fresh.Form.cbLang.ItemIndex(), -1);
  EXPECT_EQ(fresh.Form.Button1.Caption(), L"Dot");
}

// A "Lang" value that is not text stops the initialisation: the list stays filled, nothing is
// selected and no language is applied.
TEST(InitializeLanguage, ALangValueThatIsNotTextRaisesAndAppliesNothing) {
  TLanguageSettings settings;
  TLangsFolder langs;
  langs.Add(L"English", L"[Language]\r\nButton1.Caption=Applied\r\n");
  // A REG_DWORD where text is expected.
  test::SetDword(HKEY_CURRENT_USER, SettingsKey, L"Lang", 1);
  // Cleared so the final check shows nothing was assigned.
  LanguageFile.clear();
  TFreshForm fresh;
  try {
    fresh.Form.InitializeLanguage();
    ADD_FAILURE() << "no error raised";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message, L"Invalid data type for 'Lang'");
  }
  // The list is already filled when the read fails; nothing is selected and Button1 keeps its
  // built-in caption.
  EXPECT_EQ(fresh.Form.cbLang.Count(), 1);
  EXPECT_EQ(fresh.Form.cbLang.ItemIndex(), -1);
  EXPECT_EQ(fresh.Form.Button1.Caption(), L"Scan");
  EXPECT_TRUE(LanguageFile.empty());
}

// Every text of the 25 lookups lands in its control at once, menus and the about box included.
TEST(SetLanguage, RelabelsEveryControlMenuAndTheAboutBox) {
  TLanguageSettings settings;
  TFrmAbout& about = test::AboutBox();
  TForm1& f = test::MainForm();
  test::TTempDir dir;
  // Keys name controls and menu items; "FrmAbout.Caption" labels both the about box and its menu
  // item, as the checks below show.
  const std::pair<const wchar_t*, const wchar_t*> texts[] = {
      {L"TabSheet1.Caption", L"Scansione"},          {L"TabSheet2.Caption", L"Impostazioni"},
      {L"TabSheet3.Caption", L"Lingua"},             {L"LV.Columns[0].Caption", L"File sospetto"},
      {L"LV.Columns[1].Caption", L"Azione"},         {L"LV.Columns[2].Caption", L"Chiave"},
      {L"Button1.Caption", L"Scansiona"},            {L"Button2.Caption", L"Elimina"},
      {L"CheckBox1.Caption", L"Copia del file"},     {L"CheckBox2.Caption", L"Copia del registro"},
      {L"Fil1.Caption", L"Men\u00F9"},               {L"RebootSystem1.Caption", L"Riavvia"},
      {L"Exit1.Caption", L"Esci"},                   {L"Utilities1.Caption", L"Utilit\u00E0"},
      {L"askManager1.Caption", L"Attivit\u00E0"},    {L"RegistryEditor1.Caption", L"Registro & chiavi"},
      {L"Resources1.Caption", L"Aiuto"},             {L"QuorvaneHomepage1.Caption", L"Sito"},
      {L"OpenContainingFolder1.Caption", L"Cartella"}, {L"ShowFileProperties1.Caption", L"Propriet\u00E0"},
      {L"OpeninRegedit1.Caption", L"In Regedit"},    {L"FrmAbout.Caption", L"Informazioni"},
      {L"OpenChangelog1.Caption", L"Modifiche"},     {L"OpenEULA1.Caption", L"Licenza"},
  };
  // A "[Language]" section with CRLF lines, written in UTF-16 like real language files.
  std::wstring file = L"[Language]\r\n";
  for (const auto& [key, text] : texts) file += std::wstring(key) + L"=" + text + L"\r\n";
  test::WriteFileBytes(dir.Path + L"Italiano.ini", Utf16File(file));
  LanguageFile = dir.Path + L"Italiano.ini";
  // Removed, so the check at the end can tell whether relabelling the check boxes wrote a setting.
  DeleteSetting(L"BackupFile");
  f.SetLanguage();

  // Tab captions get two spaces added on each side.
  EXPECT_EQ(f.PageControl1.TabCaption(0), L"  Scansione  ");
  EXPECT_EQ(f.PageControl1.TabCaption(1), L"  Impostazioni  ");
  EXPECT_EQ(f.PageControl1.TabCaption(2), L"  Lingua  ");
  EXPECT_EQ(f.LV.ColumnCaption(0), L"File sospetto");
  EXPECT_EQ(f.LV.ColumnCaption(1), L"Azione");
  EXPECT_EQ(f.LV.ColumnCaption(2), L"Chiave");
  EXPECT_EQ(f.Button1.Caption(), L"Scansiona");
  EXPECT_EQ(f.Button2.Caption(), L"Elimina");
  EXPECT_EQ(f.CheckBox1.Caption(), L"Copia del file");
  EXPECT_EQ(f.CheckBox2.Caption(), L"Copia del registro");
  // Top-level headings are found by position, items by command id.
  const std::tuple<HMENU, UINT, UINT, const wchar_t*> menus[] = {
      {f.MainMenu1, 0, MF_BYPOSITION, L"Men\u00F9"},
      {f.MainMenu1, 1, MF_BYPOSITION, L"Utilit\u00E0"},
      {f.MainMenu1, 2, MF_BYPOSITION, L"Aiuto"},
      {f.File1, IDM_REBOOTSYSTEM1, MF_BYCOMMAND, L"Riavvia"},
      {f.File1, IDM_OPENCHANGELOG1, MF_BYCOMMAND, L"Modifiche"},
      {f.File1, IDM_OPENEULA1, MF_BYCOMMAND, L"Licenza"},
      {f.File1, IDM_EXIT1, MF_BYCOMMAND, L"Esci"},
      {f.Utilities1, IDM_ASKMANAGER1, MF_BYCOMMAND, L"Attivit\u00E0"},
      {f.Utilities1, IDM_REGISTRYEDITOR1, MF_BYCOMMAND, L"Registro & chiavi"},
      {f.Resources1, IDM_QUORVANEHOMEPAGE1, MF_BYCOMMAND, L"Sito"},
      {f.Resources1, IDM_ABOUT1, MF_BYCOMMAND, L"Informazioni"},
      {f.PopupMenu1, IDM_OPENCONTAININGFOLDER1, MF_BYCOMMAND, L"Cartella"},
      {f.PopupMenu1, IDM_SHOWFILEPROPERTIES1, MF_BYCOMMAND, L"Propriet\u00E0"},
      {f.PopupMenu1, IDM_OPENINREGEDIT1, MF_BYCOMMAND, L"In Regedit"},
  };
  for (const auto& [menu, item, flag, text] : menus) EXPECT_EQ(ui::MenuCaption(menu, item, flag), text);
  EXPECT_EQ(about.Caption(), L"Informazioni");
  // The window caption and Label3 are not taken from the language file.
  EXPECT_EQ(f.Caption(), L"Tarvik Trojan Remover v1.9.3");
  EXPECT_EQ(f.Label3.Caption(), L"www.quorvane.example");
  // Four captioned items plus separators make six.
  EXPECT_EQ(GetMenuItemCount(f.File1), 6) << "separators stay";
  HKEY k;
  bool written = false;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &k) == ERROR_SUCCESS) {
    written = RegQueryValueExW(k, L"BackupFile", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(k);
  }
  EXPECT_FALSE(written) << "relabelling the check boxes runs no click handler";

  // Without a language file every text is the built-in one; the third heading reads "Info".
  LanguageFile.clear();
  f.SetLanguage();
  EXPECT_EQ(f.PageControl1.TabCaption(0), L"  Scan  ");
  EXPECT_EQ(ui::MenuCaption(f.MainMenu1, 0, MF_BYPOSITION), L"Menu");
  EXPECT_EQ(ui::MenuCaption(f.MainMenu1, 2, MF_BYPOSITION), L"Info");
  EXPECT_EQ(ui::MenuCaption(f.Resources1, IDM_ABOUT1, MF_BYCOMMAND), L"About");
  EXPECT_EQ(about.Caption(), L"About");
  EXPECT_EQ(f.CheckBox2.Caption(), L"Backup registry before deletion");
}

// Broken language files behave like missing ones: every text is built-in.
TEST(SetLanguage, EmptyBinaryAndMissingLanguageFilesGiveTheBuiltInTexts) {
  TLanguageSettings settings;
  TForm1& f = test::MainForm();
  test::TTempDir dir;
  test::WriteFileBytes(dir.Path + L"Empty.ini", "");
  // Bytes that make no readable ini text.
  test::WriteFileBytes(dir.Path + L"Binary.ini", std::string("\x7F" "ELF\x02\x01\x00\xFF\xFE\x00\x00=\r\n", 15));
  CreateDirectoryW((dir.Path + L"Folder.ini").c_str(), nullptr);
  for (const wchar_t* name : {L"Empty.ini", L"Binary.ini", L"Missing.ini", L"Folder.ini"}) {
    SCOPED_TRACE(Narrow(name));
    // Changed first, so the check proves SetLanguage put the built-in caption back.
    f.Button1.SetCaption(L"changed");
    LanguageFile = dir.Path + name;
    f.SetLanguage();
    EXPECT_EQ(f.Button1.Caption(), L"Scan");
    EXPECT_EQ(ui::MenuCaption(f.MainMenu1, 2, MF_BYPOSITION), L"Info");
  }
}
