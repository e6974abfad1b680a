// The main window and the about box as a person sees and uses them: the real program, started in
// the test prefix, looked at and pressed through window messages.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/Unit1Res.h"
#include "sys/Handles.h"
#include "tests/e2e/GuiDriver.h"
#include "tests/e2e/Harness.h"
#include "tools/uFrmAboutRes.h"

using namespace e2e;

namespace {

// The program's window, started from an install, with its first timer tick awaited.
class TWindowRun {
public:
  // Session is declared before Main, so it is built first: the program is started with the given
  // arguments before the main window is awaited. Main may end up null when no window appears,
  // which is why the tests assert on it before using it.
  explicit TWindowRun(const TInstall& install, const std::wstring& sArgs = L"")
      : Session(install.Exe, sArgs), Main(Session.WaitForMainWindow()) {}
  // Closes only a window that still exists, so a program that has already ended (for example after
  // Exit) is not waited on again. A program that ignores WM_CLOSE is left after the bounded wait.
  ~TWindowRun() {
    if (Main && IsWindow(Main)) {
      PostMessageW(Main, WM_CLOSE, 0, 0);
      Session.WaitForExit(10000);
    }
  }
  // Owns the started process; Process() and the Pid lookups go through it.
  TSession Session;
  // Null when WaitForMainWindow found nothing; every helper below assumes it is set.
  HWND Main;

  // Looks the id up among the main window's descendants, so controls on any page or panel are
  // found.
  HWND Control(int id) const { return ControlById(Main, id); }
  HANDLE Process() const { return Session.Process; }
  // The first tick ends by storing the language ("Lang"); the test has emptied the settings before.
  bool WaitForFirstTick() const {
    // Returns false when WaitUntil gives up, which callers turn into a failed ASSERT_TRUE. It only
    // works because TSettingsGuard removed any stored "Lang" beforehand.
    return WaitUntil([] { return ValueExists(HKEY_CURRENT_USER, SettingsKey, L"Lang"); });
  }
  // Only BST_CHECKED counts, so an indeterminate box would read as unticked.
  bool Checked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // Shows a page by clicking its tab.
  void ShowPage(int index) const {
    HWND tab = Control(IDC_PAGECONTROL1);
    // The tab control writes the rectangle into its own process, so the buffer has to be allocated
    // there and copied back with Read.
    TRemoteMemory mem(Process(), sizeof(RECT));
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), mem.At());
    RECT r{};
    mem.Read(&r, sizeof(r));
    // Aims at the middle of the tab, in the tab control's client coordinates: a tab at {left 0,
    // top 0, right 80, bottom 24} is clicked at (40, 12).
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // Both messages are sent, not posted, so the page switch has been handled by the time ShowPage
    // returns.
    SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tab, WM_LBUTTONUP, 0, at);
  }
  std::vector<std::wstring> Tabs() const {
    std::vector<std::wstring> tabs;
    // The window has exactly three tabs. Captions come back in tab order, which is the order
    // BuiltInTabs and the expectations use.
    for (int i = 0; i < 3; ++i) tabs.push_back(TabCaption(Process(), Control(IDC_PAGECONTROL1), i));
    return tabs;
  }
  std::vector<std::wstring> Columns() const {
    std::vector<std::wstring> columns;
    // Reads the three report columns in column order, the same way Tabs reads the tabs.
    for (int i = 0; i < 3; ++i) columns.push_back(ColumnCaption(Process(), Control(IDC_LV), i));
    return columns;
  }
};

// The source tree, for the files that ship beside the program: TARVIK_SOURCE, or else two folders up
// from the program under test (build/<preset>/TarvikRemover.exe). The test runner passes only the first
// of several environment entries, so the second way is the one that usually counts.
std::wstring SourceDir() {
  // The source variable wins when set. Otherwise the program's own path is followed by three "..":
  // the first strips the file name. For example, /src/build/p/X.exe/../../../ lands on /src/.
  const char* source = std::getenv("TARVIK_SOURCE");
  const char* exe = std::getenv("TARVIK_EXE");
  // With neither variable set the path is empty and SourceDir returns plain "Z:", so any copy from
  // it fails.
  std::string unix = source ? std::string(source) + "/" : exe ? std::string(exe) + "/../../../" : "";
  // Widens byte by byte, which keeps only ASCII paths intact.
  std::wstring w(unix.begin(), unix.end());
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  // The forward-slash host path is turned into a Windows path on the Z: drive, which the test
  // prefix is taken to map onto the host's root.
  return L"Z:" + w;
}

// Copies a shipped language file into the install's Langs folder. If the folder already exists,
// CreateDirectoryW fails and that result is ignored. A failed copy stops only this helper, because
// ASSERT_TRUE returns from the void function and leaves the test itself running.
void InstallLanguage(const TInstall& install, const std::wstring& sName) {
  CreateDirectoryW((install.Dir + L"Langs").c_str(), nullptr);
  // FALSE as the last argument lets the copy overwrite a file of the same name.
  ASSERT_TRUE(CopyFileW((SourceDir() + L"dist\\Langs\\" + sName + L".ini").c_str(),
                        (install.Dir + L"Langs\\" + sName + L".ini").c_str(), FALSE));
}

// A language of the tests' own: every window text of the 25 lookups, marked so that each shows.
const std::vector<std::pair<std::wstring, std::wstring>> Testish = {
    {L"TabSheet1.Caption", L"T-Scan"},
    {L"TabSheet2.Caption", L"T-Settings"},
    {L"TabSheet3.Caption", L"T-Language"},
    {L"LV.Columns[0].Caption", L"T-File"},
    {L"LV.Columns[1].Caption", L"T-Action"},
    {L"LV.Columns[2].Caption", L"T-Key"},
    {L"Button1.Caption", L"T-Scan now"},
    {L"Button2.Caption", L"T-Delete"},
    {L"CheckBox1.Caption", L"T-Backup file"},
    {L"CheckBox2.Caption", L"T-Backup registry"},
    {L"Fil1.Caption", L"T-Menu"},
    {L"FrmAbout.Caption", L"T-About"},
    {L"Z_NOT_DETECTED", L"T-Nothing found"},
    {L"Z_DETECTED", L"T-Found"},
};

// Reads a value of any type into a DWORD buffer. The result of RegGetValueW is not checked: a
// missing or unreadable value reads as 0 with type REG_NONE. Callers therefore check ValueExists
// first when 0 is a meaningful answer.
DWORD GetDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD& type) {
  DWORD value = 0, size = sizeof(value);
  type = REG_NONE;
  // RRF_RT_ANY accepts every stored type, so type reports what is really there, such as REG_DWORD.
  RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY, &type, &value, &size);
  return value;
}

// A control's place as the layout gives it; a label may be wider, when its text needs the room.
void ExpectPlace(HWND h, const TPlace& expected, bool bLabel) {
  // The width is clamped only for labels, and only downward. If the layout says 183 and the label
  // is 200 wide, the check passes; at 170 wide it fails.
  TPlace place = PlaceOf(h);
  if (bLabel && place.Width > expected.Width) place.Width = expected.Width;
  // The failure message shows the control's real, unclamped place.
  EXPECT_EQ(place, expected) << "control " << GetDlgCtrlID(h) << " is at " << Describe(PlaceOf(h));
}

// Each built-in tab caption carries two spaces on either side. A translated caption is expected
// padded the same way.
const std::vector<std::wstring> BuiltInTabs = {L"  Scan  ", L"  Settings  ", L"  Language  "};
// The list's column texts from the layout, seen whenever no language file has been applied.
const std::vector<std::wstring> BuiltInColumns = {L"Suspicious File", L"Action", L"Registry Key"};

}  // namespace

// Checks geometry only after the first tick, so anything the tick changes is already in place.
TEST(Window, ControlsSitWhereTheLayoutPutsThem) {
  TSettingsGuard settings;
  TInstall install(L"gui-layout");
  TWindowRun run(install);
  ASSERT_NE(run.Main, nullptr);
  ASSERT_TRUE(run.WaitForFirstTick());

  RECT client;
  GetClientRect(run.Main, &client);
  // 708 by 432 is the client area, not counting the frame and caption.
  EXPECT_EQ(client.right, 708);
  EXPECT_EQ(client.bottom, 432);
  LONG style = GetWindowLongW(run.Main, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX) << "maximise is not offered";
  EXPECT_FALSE(style & WS_THICKFRAME) << "the border is fixed";
  RECT window;
  GetWindowRect(run.Main, &window);
  // Centring allows one pixel of slack because both midpoints are halved with integer division.
  EXPECT_NEAR((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((window.top + window.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

  struct TCase {
    int Id;
    const char* Name;
    TPlace Place;
  };
  // Each place is compared as PlaceOf reports it. The list view's small offsets, such as {11, 16},
  // show these are relative to the control's own parent, not to the main window.
  const TCase cases[] = {
      {IDC_IMAGE1, "Image1", {21, 12, 41, 37}},
      {IDC_LABEL4, "Label4", {78, 19, 183, 20}},
      {IDC_IMGFACEBOOKLIKE, "imgFacebookLike", {509, 19, 61, 24}},
      {IDC_IMGTWEET, "imgTweet", {591, 18, 61, 24}},
      {IDC_BEVEL1, "Bevel1", {0, 59, 708, 2}},
      {IDC_PAGECONTROL1, "PageControl1", {17, 84, 676, 330}},
      {IDC_LV, "LV", {11, 16, 646, 177}},
      {IDC_PROGRESSBAR1, "ProgressBar1", {11, 208, 646, 26}},
      {IDC_BUTTON1, "Button1", {11, 247, 122, 33}},
      {IDC_BUTTON2, "Button2", {139, 247, 118, 33}},
      {IDC_LABEL3, "Label3", {488, 256, 153, 13}},
      {IDC_CHECKBOX1, "CheckBox1", {24, 24, 529, 17}},
      {IDC_CHECKBOX2, "CheckBox2", {24, 48, 529, 17}},
      {IDC_CBLANG, "cbLang", {28, 31, 205, 21}},
  };
  for (const TCase& c : cases) {
    HWND h = run.Control(c.Id);
    ASSERT_NE(h, nullptr) << c.Name;
    // Only Label4 and Label3 hold text that may need more room, so only they get the label slack.
    ExpectPlace(h, c.Place, c.Id == IDC_LABEL4 || c.Id == IDC_LABEL3);
  }
  // The header panel, and the three pages inside the tab control.
  HWND panel = GetParent(run.Control(IDC_IMAGE1));
  // The panel spans the whole client width and ends at y 59, where Bevel1 begins.
  EXPECT_EQ(PlaceOf(panel), (TPlace{0, 0, 708, 59}));
  EXPECT_EQ(GetParent(run.Control(IDC_LABEL4)), panel);
  HWND tab = run.Control(IDC_PAGECONTROL1);
  // The list view's parent is taken to be the Scan page; the other Scan controls must share it.
  HWND scanPage = GetParent(run.Control(IDC_LV));
  for (int id : {IDC_PROGRESSBAR1, IDC_BUTTON1, IDC_BUTTON2, IDC_LABEL3}) EXPECT_EQ(GetParent(run.Control(id)), scanPage);
  EXPECT_EQ(GetParent(run.Control(IDC_CHECKBOX2)), GetParent(run.Control(IDC_CHECKBOX1)));
  // A grandparent check: each of these controls sits on a page, and each page is a direct child of
  // the tab control.
  for (int id : {IDC_LV, IDC_CHECKBOX1, IDC_CBLANG}) EXPECT_EQ(GetParent(GetParent(run.Control(id))), tab);
  // Same remote-buffer need as in ShowPage: TCM_GETITEMRECT fills memory inside the program.
  TRemoteMemory mem(run.Process(), sizeof(RECT));
  SendMessageW(tab, TCM_GETITEMRECT, 0, mem.At());
  RECT tabRect{};
  mem.Read(&tabRect, sizeof(tabRect));
  EXPECT_EQ(tabRect.bottom - tabRect.top, 24) << "tab height";

  // The findings list: a report with check boxes, grid lines, whole-row and single selection, maroon
  // text, editable captions and headers that do not sort.
  HWND lv = run.Control(IDC_LV);
  LONG lvStyle = GetWindowLongW(lv, GWL_STYLE);
  EXPECT_EQ(lvStyle & LVS_TYPEMASK, LVS_REPORT);
  EXPECT_TRUE(lvStyle & LVS_SINGLESEL);
  EXPECT_TRUE(lvStyle & LVS_EDITLABELS);
  EXPECT_TRUE(lvStyle & LVS_NOSORTHEADER);
  // The extended styles are fetched by message, because they are not kept in GWL_EXSTYLE.
  DWORD ex = static_cast<DWORD>(SendMessageW(lv, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
  for (DWORD flag : {LVS_EX_CHECKBOXES, LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT, LVS_EX_FLATSB})
    EXPECT_TRUE(ex & flag) << std::hex << flag;
  EXPECT_EQ(SendMessageW(lv, LVM_GETTEXTCOLOR, 0, 0), static_cast<LRESULT>(RGB(128, 0, 0)));
  // Without HDS_BUTTONS the header items are not pushable buttons, which fits the no-sort style
  // checked above.
  EXPECT_FALSE(GetWindowLongW(reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0)), GWL_STYLE) & HDS_BUTTONS);
  const int widths[] = {280, 160, 400};
  // The widths add up to 280 + 160 + 400 = 840, more than the list's 646 pixels.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SendMessageW(lv, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0), widths[i]);

  // The state at start: Scan page shown, list empty, Delete off, progress bar still, both options on.
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(IsWindowVisible(scanPage));
  // The Settings page is hidden while the Scan page shows.
  EXPECT_FALSE(IsWindowVisible(GetParent(run.Control(IDC_CHECKBOX1))));
  EXPECT_EQ(RowCount(lv), 0);
  EXPECT_TRUE(IsWindowEnabled(run.Control(IDC_BUTTON1)));
  EXPECT_FALSE(IsWindowEnabled(run.Control(IDC_BUTTON2)));
  HWND progress = run.Control(IDC_PROGRESSBAR1);
  // A progress bar in marquee mode would show motion even with nothing running, so its absence and
  // position 0 mean "still".
  EXPECT_FALSE(GetWindowLongW(progress, GWL_STYLE) & PBS_MARQUEE);
  EXPECT_EQ(SendMessageW(progress, PBM_GETPOS, 0, 0), 0);
  EXPECT_TRUE(run.Checked(IDC_CHECKBOX1));
  EXPECT_TRUE(run.Checked(IDC_CHECKBOX2));
  EXPECT_EQ(TextOf(run.Control(IDC_LABEL4)), L"Tarvik Trojan Remover");
  EXPECT_EQ(TextOf(run.Control(IDC_LABEL3)), L"www.quorvane.example");
}

// Tab order is checked through GetNextDlgTabItem, which skips controls that are disabled or
// hidden.
TEST(Window, TabsShowTheirPagesAndTheKeyboardWalksEachPageInOrder) {
  TSettingsGuard settings;
  TInstall install(L"gui-tabs");
  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  HWND lv = run.Control(IDC_LV), b1 = run.Control(IDC_BUTTON1), b2 = run.Control(IDC_BUTTON2);
  // Delete is off at start and so is left out; with it on, the order is list, Scan, Delete.
  EnableWindow(b2, TRUE);
  // Because disabled controls are skipped, Delete must be enabled here for the full order to
  // appear.
  EXPECT_EQ(GetNextDlgTabItem(run.Main, lv, FALSE), b1);
  EXPECT_EQ(GetNextDlgTabItem(run.Main, b1, FALSE), b2);
  // Puts Delete back to its start state before the pages are switched.
  EnableWindow(b2, FALSE);

  // One control per page: its parent identifies that page's window.
  const int pageOf[] = {IDC_LV, IDC_CHECKBOX1, IDC_CBLANG};
  // Ends on page 0, so every page is both shown and hidden once. Each pass requires exactly one
  // visible page.
  for (int shown : {1, 2, 0}) {
    run.ShowPage(shown);
    for (int page = 0; page < 3; ++page)
      EXPECT_EQ(IsWindowVisible(GetParent(run.Control(pageOf[page]))) != FALSE, page == shown)
          << "page " << page << " with tab " << shown << " chosen";
  }
  // The check boxes must be visible to be found by the tab walk, so the Settings page is shown
  // first.
  run.ShowPage(1);
  EXPECT_EQ(GetNextDlgTabItem(run.Main, run.Control(IDC_CHECKBOX1), FALSE), run.Control(IDC_CHECKBOX2));
}

TEST(Window, ALanguagePickRelabelsTheWholeWindowAtOnceAndIsKeptForTheNextStart) {
  TSettingsGuard settings;
  TInstall install(L"gui-language");
  // English comes from the source tree's dist folder; Testish is written by the test itself.
  InstallLanguage(install, L"English");
  WriteLanguageFile(install.Dir + L"Langs\\Testish.ini", Testish);
  {
    TWindowRun run(install);
    ASSERT_TRUE(run.WaitForFirstTick());
    HWND cb = run.Control(IDC_CBLANG);
    // The combo's order is not assumed, so the items are sorted before the comparison.
    std::vector<std::wstring> items = ComboItems(cb);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::wstring>{L"English", L"Testish"}));
    // No stored choice: the language of the user's locale, English in the test prefix.
    wchar_t locale[128] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, locale, 128);
    // Guards the expectation below: the English pick comes from the locale, not from any stored
    // value.
    ASSERT_STREQ(locale, L"English") << "the test prefix runs with an English locale";
    EXPECT_EQ(SelectedItem(cb), L"English");
    // The first tick stores the language it chose, even though the user picked nothing.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, SettingsKey, L"Lang"), L"English");
    // English is applied over the built-in texts and leaves the tabs exactly as laid out.
    EXPECT_EQ(run.Tabs(), BuiltInTabs);

    std::vector<std::wstring> list = ComboItems(cb);
    // The index is taken in the combo's own, unsorted order, because that order is what
    // PickComboItem uses.
    int testish = static_cast<int>(std::find(list.begin(), list.end(), L"Testish") - list.begin());
    // The Language page is shown so that the combo is visible when it is used.
    run.ShowPage(2);
    PickComboItem(cb, testish);
    EXPECT_EQ(run.Tabs(), (std::vector<std::wstring>{L"  T-Scan  ", L"  T-Settings  ", L"  T-Language  "}));
    EXPECT_EQ(run.Columns(), (std::vector<std::wstring>{L"T-File", L"T-Action", L"T-Key"}));
    EXPECT_EQ(TextOf(run.Control(IDC_BUTTON1)), L"T-Scan now");
    EXPECT_EQ(TextOf(run.Control(IDC_BUTTON2)), L"T-Delete");
    EXPECT_EQ(TextOf(run.Control(IDC_CHECKBOX1)), L"T-Backup file");
    EXPECT_EQ(TextOf(run.Control(IDC_CHECKBOX2)), L"T-Backup registry");
    // The about box is looked up with FindAnyProcessWindow because it has not been shown yet; it
    // still exists and is relabelled too.
    EXPECT_EQ(TextOf(FindAnyProcessWindow(run.Session.Pid, L"TFrmAbout")), L"T-About");
    EXPECT_EQ(TextOf(run.Main), L"Tarvik Trojan Remover v1.9.3") << "the window caption never changes";
    EXPECT_EQ(TextOf(run.Control(IDC_LABEL4)), L"Tarvik Trojan Remover");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, SettingsKey, L"Lang"), L"Testish");
    // The relabelling wrote no option.
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, SettingsKey, L"BackupFile"));
  }
  // Started after the first run has closed. The stored choice is only applied during start-up, so
  // the test waits on the tab text rather than reading it at once.
  TWindowRun again(install);
  ASSERT_NE(again.Main, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return again.Tabs()[0] == L"  T-Scan  "; }));
  HWND cb = again.Control(IDC_CBLANG);
  EXPECT_EQ(SelectedItem(cb), L"Testish");
}

// A translation as everyday editors save it: UTF-8 with its byte-order mark, in front of the section
// header. Picked in the Language tab, it shows its texts exactly, also those beyond the ANSI code page.
TEST(Window, AUtf8LanguageFileWithItsMarkShowsItsTextsExactly) {
  TSettingsGuard settings;
  TInstall install(L"gui-language-utf8");
  InstallLanguage(install, L"English");
  // Written with TEncoding::Utf8, which puts the byte-order mark in front of the section header.
  // CheckBox2 is left out on purpose.
  WriteLanguageFile(install.Dir + L"Langs\\Utf8.ini",
                    {
                        {L"TabSheet1.Caption", L"Analyse \u00e9t\u00e9"},                      // French
                        {L"TabSheet2.Caption", L"Einstellungen \u00fc\u00df"},                 // German
                        {L"TabSheet3.Caption", L"\u8bed\u8a00"},                               // Chinese
                        {L"LV.Columns[0].Caption", L"\u0424\u0430\u0439\u043b"},               // Cyrillic
                        {L"LV.Columns[1].Caption", L"\u0394\u03c1\u03ac\u03c3\u03b7"},          // Greek
                        {L"LV.Columns[2].Caption", L"Klucz \u017ar\u00f3d\u0142a"},            // Polish
                        {L"Button1.Caption", L"Skanuj \u2192 \U0001F50D"},                   // an arrow, an emoji
                        {L"Button2.Caption", L"Usu\u0144"},
                        {L"CheckBox1.Caption", L"\u00bfCopia del archivo? \u20ac"},
                        {L"FrmAbout.Caption", L"\u00c0 propos"},
                    },
                    TEncoding::Utf8);
  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  HWND cb = run.Control(IDC_CBLANG);
  std::vector<std::wstring> list = ComboItems(cb);
  auto utf8 = std::find(list.begin(), list.end(), L"Utf8");
  // An entry named after the file must be listed; its position is then taken from the combo's own
  // order.
  ASSERT_NE(utf8, list.end());
  run.ShowPage(2);
  PickComboItem(cb, static_cast<int>(utf8 - list.begin()));
  // Padding is added around the translated text just as it is around the built-in captions.
  EXPECT_EQ(run.Tabs(), (std::vector<std::wstring>{L"  Analyse \u00e9t\u00e9  ", L"  Einstellungen \u00fc\u00df  ",
                                                  L"  \u8bed\u8a00  "}));
  EXPECT_EQ(run.Columns(), (std::vector<std::wstring>{L"\u0424\u0430\u0439\u043b", L"\u0394\u03c1\u03ac\u03c3\u03b7",
                                                     L"Klucz \u017ar\u00f3d\u0142a"}));
  EXPECT_EQ(TextOf(run.Control(IDC_BUTTON1)), L"Skanuj \u2192 \U0001F50D");
  EXPECT_EQ(TextOf(run.Control(IDC_BUTTON2)), L"Usu\u0144");
  EXPECT_EQ(TextOf(run.Control(IDC_CHECKBOX1)), L"\u00bfCopia del archivo? \u20ac");
  // A key missing from the chosen file keeps the text it had before, here the layout's own
  // caption.
  EXPECT_EQ(TextOf(run.Control(IDC_CHECKBOX2)), L"Backup registry before deletion") << "a key the file lacks";
  EXPECT_EQ(TextOf(FindAnyProcessWindow(run.Session.Pid, L"TFrmAbout")), L"\u00c0 propos");
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, SettingsKey, L"Lang"), L"Utf8");
}

// A stored language without a file: nothing selected, "Lang" stored empty, built-in texts; at the
// next start the empty choice selects English.
TEST(Window, AStoredLanguageWithoutFileFallsBackToBuiltInTextsThenToEnglish) {
  TSettingsGuard settings;
  TInstall install(L"gui-language-missing");
  InstallLanguage(install, L"English");
  InstallLanguage(install, L"Italian");
  // No Klingon.ini exists, so the stored name can match nothing in the list.
  SetString(HKEY_CURRENT_USER, SettingsKey, L"Lang", L"Klingon");
  {
    TWindowRun run(install);
    ASSERT_NE(run.Main, nullptr);
    // The first tick clears "Lang" when the stored name has no file, so the wait on that value
    // also marks the end of the tick.
    ASSERT_TRUE(WaitUntil([] { return GetString(HKEY_CURRENT_USER, SettingsKey, L"Lang").empty(); }));
    // CB_ERR from CB_GETCURSEL means no item is selected.
    EXPECT_EQ(SendMessageW(run.Control(IDC_CBLANG), CB_GETCURSEL, 0, 0), CB_ERR);
    // Both installed files are still listed even though neither is chosen.
    EXPECT_EQ(ComboItems(run.Control(IDC_CBLANG)).size(), 2u);
    EXPECT_EQ(run.Tabs(), BuiltInTabs);
    EXPECT_EQ(run.Columns(), BuiltInColumns);
  }
  SetString(HKEY_CURRENT_USER, SettingsKey, L"Lang", L"italian");  // other letter case: no match
  {
    TWindowRun run(install);
    // The match is case-sensitive, so "italian" is treated like a missing file and is cleared too.
    ASSERT_TRUE(WaitUntil([] { return GetString(HKEY_CURRENT_USER, SettingsKey, L"Lang").empty(); }));
    EXPECT_EQ(SendMessageW(run.Control(IDC_CBLANG), CB_GETCURSEL, 0, 0), CB_ERR);
  }
  // With "Lang" stored as empty, the start behaves as if nothing was stored, and the locale picks
  // English.
  TWindowRun run(install);
  ASSERT_TRUE(WaitUntil([] { return GetString(HKEY_CURRENT_USER, SettingsKey, L"Lang") == L"English"; }));
  HWND cb = run.Control(IDC_CBLANG);
  EXPECT_EQ(SelectedItem(cb), L"English");
}

TEST(Window, CheckBoxesStoreTheirStateAtOnceAndGetItBackAtTheNextStart) {
  TSettingsGuard settings;
  TInstall install(L"gui-options");
  {
    TWindowRun run(install);
    ASSERT_TRUE(run.WaitForFirstTick());
    EXPECT_FALSE(ValueExists(HKEY_CURRENT_USER, SettingsKey, L"BackupFile")) << "nothing stored before a change";
    // The Settings page is shown so that the presses reach visible check boxes.
    run.ShowPage(1);
    // CheckBox1 starts ticked, so one press unticks it, and 0 is stored as a REG_DWORD.
    Press(run.Control(IDC_CHECKBOX1));
    ASSERT_TRUE(WaitUntil([] { return ValueExists(HKEY_CURRENT_USER, SettingsKey, L"BackupFile"); }));
    DWORD type;
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", type), 0u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // Two presses untick and then tick again. The wait requires both the ticked state and the
    // stored 1, so the second press has been handled before it ends.
    Press(run.Control(IDC_CHECKBOX2));
    Press(run.Control(IDC_CHECKBOX2));
    ASSERT_TRUE(WaitUntil([&] {
      return run.Checked(IDC_CHECKBOX2) && ValueExists(HKEY_CURRENT_USER, SettingsKey, L"BackupReg") &&
             GetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupReg", type) == 1;
    }));
    // Pressing one box leaves the other box's state alone.
    EXPECT_FALSE(run.Checked(IDC_CHECKBOX1));
  }
  TWindowRun run(install);
  ASSERT_NE(run.Main, nullptr);
  // The stored state is loaded by the first tick, after the window appears, so it is awaited.
  ASSERT_TRUE(WaitUntil([&] { return !run.Checked(IDC_CHECKBOX1); })) << "the unticked option comes back";
  EXPECT_TRUE(run.Checked(IDC_CHECKBOX2));
}

// The stored options as the first tick reads them: a missing value leaves the layout's tick, a 5 reads
// as on, and a text stops the tick with the default error box, leaving the window as laid out.
TEST(Window, FirstTickLoadsStoredOptionsAndStopsAtAValueOfTheWrongType) {
  TSettingsGuard settings;
  TInstall install(L"gui-tick");
  // The Italian file lets each case wait for its translated tab caption, which is the proof that
  // the whole tick has run.
  InstallLanguage(install, L"Italian");
  struct TCase {
    const char* Name;
    DWORD BackupFileType;  // REG_NONE: not stored
    DWORD BackupFile;
    bool CheckBox1;
  };
  // Any stored non-zero number reads as ticked, only 0 unticks, and a missing value leaves the
  // layout's tick.
  const TCase cases[] = {{"missing", REG_NONE, 0, true}, {"zero", REG_DWORD, 0, false}, {"five", REG_DWORD, 5, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh guard for each case, so a BackupFile value from one case cannot leak into the next.
    TSettingsGuard each;
    // BackupReg 0 makes CheckBox2 come up unticked in every case, which shows that loading reached
    // that value.
    SetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupReg", 0);
    if (c.BackupFileType == REG_DWORD) SetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", c.BackupFile);
    SetString(HKEY_CURRENT_USER, SettingsKey, L"Lang", L"Italian");
    TWindowRun run(install);
    ASSERT_NE(run.Main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return run.Tabs()[0] == L"  Scansione  "; }));
    EXPECT_EQ(run.Checked(IDC_CHECKBOX1), c.CheckBox1);
    EXPECT_FALSE(run.Checked(IDC_CHECKBOX2));
    DWORD type;
    // Loading stores nothing: a missing value stays missing.
    EXPECT_EQ(ValueExists(HKEY_CURRENT_USER, SettingsKey, L"BackupFile"), c.BackupFileType == REG_DWORD);
    if (c.BackupFileType == REG_DWORD) {
      EXPECT_EQ(GetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", type), c.BackupFile) << "a 5 is not rewritten";
    }
  }

  // A text in place of a number. This is the value type the first tick refuses.
  SetString(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", L"1");
  SetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupReg", 0);
  SetString(HKEY_CURRENT_USER, SettingsKey, L"Lang", L"Italian");
  TWindowRun run(install);
  TBox box;
  // WaitForBox also answers the error box, so the program can go on past it.
  ASSERT_TRUE(run.Session.WaitForBox(box));
  EXPECT_EQ(box.Caption, L"Tarvik Trojan Remover");
  EXPECT_EQ(box.Text, L"Invalid data type for 'BackupFile'");
  ASSERT_NE(run.Main, nullptr);
  // The rest of the tick did not run: the second option is not loaded, no language is listed or
  // applied, and the window goes on with its layout captions.
  EXPECT_TRUE(run.Checked(IDC_CHECKBOX2));
  EXPECT_EQ(ComboItems(run.Control(IDC_CBLANG)).size(), 0u);
  EXPECT_EQ(run.Tabs(), BuiltInTabs);
  // The stored language is neither applied nor rewritten, because the tick stopped before the
  // language step.
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, SettingsKey, L"Lang"), L"Italian");
  EXPECT_TRUE(IsWindowEnabled(run.Control(IDC_BUTTON1))) << "the program goes on";
}

// Scan and Delete as the user presses them: the outcome box is answered, the buttons follow it.
// A known trojan file is planted; whatever the scan lists decides which box comes and what Delete does.
TEST(Window, ScanTellsItsOutcomeAndEnablesDeleteOnlyForFindings) {
  TSettingsGuard settings;
  TInstall install(L"gui-scan");
  CreateDirectoryW((install.Dir + L"Langs").c_str(), nullptr);
  WriteLanguageFile(install.Dir + L"Langs\\Testish.ini", Testish);
  SetString(HKEY_CURRENT_USER, SettingsKey, L"Lang", L"Testish");
  // The file is named like a known trojan and put in the user's AppData folder, where the scan is
  // expected to look.
  std::wstring planted = AppDataFolder() + L"sdra64.exe";
  WriteBytes(planted, "MZ not really a program");
  // The destructor removes the planted file even when an assertion leaves the test early.
  struct TRemovePlanted {
    std::wstring Path;
    ~TRemovePlanted() { DeleteFileW(Path.c_str()); }
  } cleanup{planted};

  TWindowRun run(install);
  ASSERT_NE(run.Main, nullptr);
  // Waiting for the Testish caption makes sure the language is applied, so the box text can be
  // matched against Testish strings.
  ASSERT_TRUE(WaitUntil([&] { return run.Tabs()[0] == L"  T-Scan  "; }));
  Press(run.Control(IDC_BUTTON1));
  TBox box;
  // The outcome box is answered with OK. The scan is given up to 60000 before the test gives up.
  ASSERT_TRUE(run.Session.WaitForBox(box, IDOK, 60000));
  EXPECT_EQ(box.Caption, L"Scan Finished");
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(run.Control(IDC_BUTTON1)) != FALSE; }));
  HWND lv = run.Control(IDC_LV);
  int rows = RowCount(lv);
  // rfind with position 0 only matches at the start, so the box text has to begin with the message
  // for its case.
  EXPECT_EQ(box.Text.rfind(rows > 0 ? L"T-Found" : L"T-Nothing found", 0), 0u) << Narrow(box.Text);
  EXPECT_EQ(IsWindowEnabled(run.Control(IDC_BUTTON2)) != FALSE, rows > 0);
  EXPECT_FALSE(GetWindowLongW(run.Control(IDC_PROGRESSBAR1), GWL_STYLE) & PBS_MARQUEE);
  // With nothing listed, Delete has nothing to act on and the test ends here.
  if (rows == 0) return;

  // Findings: tick them all and press Delete; a restart question is answered No.
  for (int i = 0; i < rows; ++i) {
    // LVM_SETITEMSTATE reads its LVITEMW from the program's address space, so the item is written
    // there first.
    TRemoteMemory mem(run.Process(), sizeof(LVITEMW));
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // In a list with check boxes, state image 2 is the ticked box.
    item.state = INDEXTOSTATEIMAGEMASK(2);
    mem.Write(&item, sizeof(item));
    SendMessageW(lv, LVM_SETITEMSTATE, static_cast<WPARAM>(i), mem.At());
  }
  Press(run.Control(IDC_BUTTON2));
  // A restart question may or may not come. If it does, it is answered No and must carry the
  // caption "Info".
  if (run.Session.WaitForBox(box, IDNO, 30000)) {
    EXPECT_EQ(box.Caption, L"Info");
  }
  EXPECT_TRUE(WaitUntil([&] { return !Exists(planted); })) << "the planted file is removed";
}

TEST(Window, RightClickInTheListOpensThePopupMenuAndOpenInRegeditGoesToTheFindingsKey) {
  TSettingsGuard settings;
  // The guard puts the Registry Editor's LastKey back afterwards, because the test changes it.
  TValueGuard lastKey(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit", L"LastKey");
  TInstall install(L"gui-popup");
  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  HWND lv = run.Control(IDC_LV);
  // The messages are posted, not sent: the popup menu runs its own modal loop, and a sent message
  // would block until the menu closed.
  PostMessageW(lv, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 120));
  PostMessageW(lv, WM_RBUTTONUP, 0, MAKELPARAM(300, 120));
  HWND popup = nullptr;
  // "#32768" is the system class of popup menu windows.
  ASSERT_TRUE(WaitUntil([&] { return (popup = FindProcessWindow(run.Session.Pid, L"#32768")) != nullptr; }))
      << "no popup menu";
  // Escape closes the menu without choosing anything, and the next wait confirms it is gone.
  PostMessageW(popup, WM_KEYDOWN, VK_ESCAPE, 0);
  ASSERT_TRUE(WaitUntil([&] { return FindProcessWindow(run.Session.Pid, L"#32768") == nullptr; }));

  // A finding started by the Winlogon value, chosen in the list.
  AddRow(run.Process(), lv, L"C:\\windows\\system32\\sdra64.exe", L"No action taken",
         L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Userinit");
  SelectRow(run.Process(), lv, 0);
  ChooseCommand(run.Main, IDM_OPENINREGEDIT1);
  // The key is expected without its last part, the value name, and with "Computer\" in front,
  // because that is the form the Registry Editor opens at. Userinit is dropped and Winlogon is the
  // target.
  EXPECT_TRUE(WaitUntil([] {
    return GetString(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit",
                     L"LastKey") == L"Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
  }));
  EXPECT_TRUE(WaitUntil([] { return FindTopWindow(L"RegEdit_RegEdit") != nullptr; }, 20000))
      << "the Registry Editor is started";
  // Ends the Registry Editor this test started, so it cannot satisfy the wait in a later test.
  EndProgramsWithWindow(L"RegEdit_RegEdit");
}

TEST(Window, ARowsFileEditedInPlaceIsTheTextTheListHoldsAfterwards) {
  TSettingsGuard settings;
  TInstall install(L"gui-edit");
  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  HWND lv = run.Control(IDC_LV);
  AddRow(run.Process(), lv, L"C:\\first.exe", L"No action taken", L"");
  AddRow(run.Process(), lv, L"C:\\second.exe", L"No action taken", L"");
  // The list view has to have focus before LVM_EDITLABELW starts an edit, so the main window is
  // brought forward and focus is sent to the list.
  SetForegroundWindow(run.Main);
  SendMessageW(lv, WM_SETFOCUS, 0, 0);
  // Edits row 1, the second row, so the check below also shows that row 0 is left untouched.
  HWND edit = reinterpret_cast<HWND>(SendMessageW(lv, LVM_EDITLABELW, 1, 0));
  ASSERT_NE(edit, nullptr) << "the first column can be edited";
  // The local string pointer works because the system marshals WM_SETTEXT across processes.
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\edited.exe"));
  // Return commits the edit. It is posted so that the list view handles it in its own loop.
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(WaitUntil([&] { return RowText(run.Process(), lv, 1, 0) == L"C:\\edited.exe"; }));
  // A click on a column header sorts nothing.
  HWND header = reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0));
  // Clicks inside the first column's header at (20, 8).
  PostMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 8));
  PostMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(20, 8));
  // A sort leaves nothing to wait for, so a fixed pause gives any sort the time to happen.
  Sleep(300);
  EXPECT_EQ(RowText(run.Process(), lv, 0, 0), L"C:\\first.exe");
  EXPECT_EQ(RowText(run.Process(), lv, 1, 0), L"C:\\edited.exe");
}

TEST(Window, TheAboutBoxIsOneWindowShownModallyOverTheMainWindow) {
  TSettingsGuard settings;
  TInstall install(L"gui-about");
  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  HWND first = nullptr;
  // The about box is opened twice, to show it is one window that is reused, not created again.
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    ChooseCommand(run.Main, IDM_ABOUT1);
    HWND about = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (about = FindProcessWindow(run.Session.Pid, L"TFrmAbout")) != nullptr; }));
    if (time == 0) first = about;
    EXPECT_EQ(about, first) << "the same window each time";
    EXPECT_EQ(TextOf(about), L"About");
    // While the about box is shown modally, the main window is disabled.
    EXPECT_FALSE(IsWindowEnabled(run.Main)) << "modal: the main window takes no input";
    RECT a, m, client;
    GetWindowRect(about, &a);
    GetWindowRect(run.Main, &m);
    // The about box is centred over the main window within one pixel, not over the screen.
    EXPECT_NEAR((a.left + a.right) / 2, (m.left + m.right) / 2, 1);
    EXPECT_NEAR((a.top + a.bottom) / 2, (m.top + m.bottom) / 2, 1);
    GetClientRect(about, &client);
    EXPECT_EQ(client.right, 449);
    EXPECT_EQ(client.bottom, 293);
    LONG style = GetWindowLongW(about, GWL_STYLE);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    if (time == 0) {
      struct TCase {
        int Id;
        TPlace Place;
        const wchar_t* Text;
      };
      const TCase cases[] = {
          {IDC_ABOUT_IMAGE1, {42, 16, 154, 31}, L""},
          {IDC_ABOUT_BEVEL2, {0, 53, 449, 2}, L""},
          {IDC_ABOUT_LABEL1, {42, 80, 234, 16}, L"Quorvane Tarvik Trojan Remover"},
          {IDC_ABOUT_LABEL7, {42, 111, 151, 13}, L"v1.9.3.0 (14 January 2016)"},
          {IDC_ABOUT_LABEL2, {42, 139, 177, 13}, L"Copyright (c) 2016 Quorvane Software"},
          {IDC_ABOUT_LABEL3, {42, 166, 133, 13}, L"www.quorvane.example"},
          {IDC_ABOUT_LABEL4, {42, 195, 161, 13}, L"End User License Agreement"},
          {IDC_ABOUT_IMGFACEBOOKLIKE, {42, 231, 36, 33}, L""},
          {IDC_ABOUT_IMGTWEET, {93, 231, 36, 33}, L""},
      };
      for (const TCase& c : cases) {
        HWND h = ControlById(about, c.Id);
        ASSERT_NE(h, nullptr) << c.Id;
        // Entries with text get the label slack; the images and the bevel must match exactly.
        ExpectPlace(h, c.Place, *c.Text != L'\0');
        EXPECT_EQ(TextOf(h), c.Text);
      }
      // The about box's header panel spans its full 449-pixel width.
      EXPECT_EQ(PlaceOf(GetParent(ControlById(about, IDC_ABOUT_IMAGE1))), (TPlace{0, 0, 449, 53}));
    }
    PostMessageW(about, WM_CLOSE, 0, 0);
    // Closing is done once the box is hidden and the main window is enabled again. The second
    // round needs both.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(about) && IsWindowEnabled(run.Main); }));
    // The handle stays valid after closing, which is what lets the second round compare it with
    // the first.
    EXPECT_TRUE(IsWindow(about)) << "closing hides the about box";
  }
}

// Each label of the about box shows its whole text: the text, drawn in the label's font (Tahoma, bold)
// as a label draws it, ends inside the label, and the label on the screen shows exactly that drawing.
TEST(Window, TheAboutBoxLabelsShowTheirWholeTexts) {
  TSettingsGuard settings;
  TInstall install(L"gui-about-labels");
  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  ChooseCommand(run.Main, IDM_ABOUT1);
  HWND about = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    about = FindProcessWindow(run.Session.Pid, L"TFrmAbout");
    return about && IsWindowVisible(about);
  }));
  struct TCase {
    int Id;
    int Height;  // character height in pixels
    bool Underline;
  };
  const TCase cases[] = {
      {IDC_ABOUT_LABEL1, 13, false}, {IDC_ABOUT_LABEL7, 11, false}, {IDC_ABOUT_LABEL2, 11, false},
      {IDC_ABOUT_LABEL3, 11, true},  {IDC_ABOUT_LABEL4, 11, true},
  };
  // The label's background is taken to be the button face colour, which both drawings and the
  // screen capture use.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (const TCase& c : cases) {
    HWND label = ControlById(about, c.Id);
    ASSERT_NE(label, nullptr) << c.Id;
    const std::wstring text = TextOf(label);
    SCOPED_TRACE(Narrow(text));
    // A negative height asks for that character height in pixels, not the cell height.
    TGdiObject font(CreateFontW(-c.Height, 0, 0, 0, FW_BOLD, FALSE, c.Underline, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                L"Tahoma"));
    const auto hFont = static_cast<HFONT>(font.Get());
    const TPlace place = PlaceOf(label);
    // Drawn at twice the label's width so nothing is clipped. The drawing's true extent then shows
    // whether the whole text fits inside the label.
    const TInk whole = DrawnInk(text, hFont, 2 * place.Width, place.Height, face);
    ASSERT_GT(whole.Columns(), 0) << "the text draws";
    EXPECT_LE(whole.Columns(), place.Width) << "the last glyph ends inside the label";
    // The same text drawn at the label's real size is what the screen has to show, pixel for
    // pixel.
    const TInk expected = DrawnInk(text, hFont, place.Width, place.Height, face);
    // The wait allows for the label to be painted after the box becomes visible.
    EXPECT_TRUE(WaitUntil([&] { return ScreenInk(label, face) == expected; }, 5000))
        << "the label on the screen shows the text in its font";
  }
}

TEST(Window, ExitEndsTheProgramAtOnceWithCodeZero) {
  TSettingsGuard settings;
  TInstall install(L"gui-exit");
  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  ChooseCommand(run.Main, IDM_EXIT1);
  // The wait is made without a limit, and 0 is the exit code Exit must produce.
  EXPECT_EQ(run.Session.WaitForExit(), 0u);
}

namespace {

// Points the shell's "open" of a class of documents (a file extension's class, or a web scheme) at
// a recorder that appends what it was asked to open to a file; put back at the end.
class TOpenRecorder {
public:
  // The members are built in their declared order: created_ is read before guard_ exists, so it
  // records whether the key was there before the test.
  TOpenRecorder(const std::wstring& sClass, const std::wstring& sLog)
      : key_(L"Software\\Classes\\" + sClass + L"\\shell\\open\\command"),
        created_(!KeyExists(key_)),
        guard_(HKEY_LOCAL_MACHINE, key_, L"") {
    // The default value of the key becomes a command that appends %1, the thing asked to open, to
    // the log through cmd's echo.
    SetString(HKEY_LOCAL_MACHINE, key_, L"", L"C:\\windows\\system32\\cmd.exe /c echo %1>>\"" + sLog + L"\"");
  }
  // A key the test created is deleted with its whole tree. A key that already existed is only put
  // back by guard_.
  ~TOpenRecorder() {
    if (created_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str());
  }
  // Only tests whether the key can be opened for reading.
  static bool KeyExists(const std::wstring& sKey) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, sKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
  }

private:
  std::wstring key_;
  bool created_;
  TValueGuard guard_;
};

std::string Lower(std::string s) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The documents beside the program and the web links open through the shell; a missing document
// opens nothing and says nothing.
TEST(Window, DocumentsAndWebLinksOpenThroughTheShell) {
  TSettingsGuard settings;
  TInstall install(L"gui-documents");
  const std::wstring log = install.Dir + L"opened.txt";
  // Recorded before txtClass is built, so it reflects whether the .txt class key existed before
  // the test.
  bool txtClassMade = !TOpenRecorder::KeyExists(L"Software\\Classes\\.txt");
  TValueGuard txtClass(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.txt", L"");
  // Points .txt files at the txtfile class, so the recorder below receives every text document
  // opened.
  SetString(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.txt", L"", L"txtfile");
  // The first recorder handles text documents; the second handles https links. Both write to the
  // same log.
  TOpenRecorder documents(L"txtfile", log), web(L"https", log);
  struct TRemoveKey {
    bool Made;
    // The .txt key is removed only if the test created it.
    ~TRemoveKey() {
      if (Made) RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.txt");
    }
  } txtKey{txtClassMade};

  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  // The log is lowercased, so names and addresses match whatever letter case the shell passed on.
  auto opened = [&] { return Lower(ReadBytes(log)); };
  // No Changelog.txt and no EULA.txt beside the program: nothing is opened and no box appears.
  ChooseCommand(run.Main, IDM_OPENCHANGELOG1);
  ChooseCommand(run.Main, IDM_OPENEULA1);
  // There is nothing to wait for when nothing should open, so a fixed pause gives any open the
  // time to show up.
  Sleep(1500);
  EXPECT_FALSE(Exists(log));
  // "#32770" is the dialog class a message box uses, so a null result means no box came up.
  EXPECT_EQ(FindProcessWindow(run.Session.Pid, L"#32770"), nullptr);

  WriteBytes(install.Dir + L"Changelog.txt", "v1.9.3\r\n");
  WriteBytes(install.Dir + L"eula.txt", "licence\r\n");  // any letter case will do
  ChooseCommand(run.Main, IDM_OPENCHANGELOG1);
  EXPECT_TRUE(WaitUntil([&] { return opened().find("changelog.txt") != std::string::npos; })) << opened();
  ChooseCommand(run.Main, IDM_OPENEULA1);
  EXPECT_TRUE(WaitUntil([&] { return opened().find("eula.txt") != std::string::npos; })) << opened();

  struct TLink {
    const char* Name;
    std::function<void()> Click;
    const char* Address;
  };
  // The about box is found even though it has not been shown, and its controls are clicked
  // directly.
  HWND about = FindAnyProcessWindow(run.Session.Pid, L"TFrmAbout");
  const TLink links[] = {
      {"web address", [&] { ClickControl(run.Control(IDC_LABEL3)); }, "https://www.quorvane.example/"},
      {"Like", [&] { ClickControl(run.Control(IDC_IMGFACEBOOKLIKE)); }, "https://www.quorvane.example/social/facebook"},
      {"Tweet", [&] { ClickControl(run.Control(IDC_IMGTWEET)); }, "https://www.quorvane.example/social/twitter"},
      {"Homepage", [&] { ChooseCommand(run.Main, IDM_QUORVANEHOMEPAGE1); }, "https://www.quorvane.example/"},
      {"about box address", [&] { ClickControl(ControlById(about, IDC_ABOUT_LABEL3)); },
       "https://www.quorvane.example/"},
      {"about box Facebook", [&] { ClickControl(ControlById(about, IDC_ABOUT_IMGFACEBOOKLIKE)); },
       "https://www.quorvane.example/social/facebook"},
      {"about box Twitter", [&] { ClickControl(ControlById(about, IDC_ABOUT_IMGTWEET)); },
       "https://www.quorvane.example/social/twitter"},
  };
  for (const TLink& link : links) {
    SCOPED_TRACE(link.Name);
    // The log is deleted before each link, so an address recorded by an earlier link cannot
    // satisfy the next check.
    DeleteFileW(log.c_str());
    link.Click();
    EXPECT_TRUE(WaitUntil([&] { return opened().find(link.Address) != std::string::npos; })) << opened();
  }
  DeleteFileW(log.c_str());
  // The about box's fourth label opens the EULA document through the same .txt class.
  ClickControl(ControlById(about, IDC_ABOUT_LABEL4));
  EXPECT_TRUE(WaitUntil([&] { return opened().find("eula.txt") != std::string::npos; })) << opened();
}

// The two utilities start Windows programs that nothing waits for.
TEST(Window, UtilitiesStartTaskManagerAndTheRegistryEditor) {
  TSettingsGuard settings;
  TInstall install(L"gui-utilities");
  TWindowRun run(install);
  ASSERT_TRUE(run.WaitForFirstTick());
  struct TCase {
    int Command;
    const wchar_t* WindowClass;
    const wchar_t* Title;
  };
  // Task Manager is found by its dialog class together with its title. The Registry Editor has its
  // own class and needs no title.
  const TCase cases[] = {{IDM_ASKMANAGER1, L"#32770", L"Task Manager"},
                         {IDM_REGISTRYEDITOR1, L"RegEdit_RegEdit", nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.WindowClass));
    ChooseCommand(run.Main, c.Command);
    // Each program may take up to 20000 to show its window.
    EXPECT_TRUE(WaitUntil([&] { return FindTopWindow(c.WindowClass, c.Title) != nullptr; }, 20000));
    // Each started program is ended before the next case, so a leftover window cannot match a
    // later wait.
    EndProgramsWithWindow(c.WindowClass, c.Title);
    // The main window stays enabled, because the program does not wait on what it started.
    EXPECT_TRUE(IsWindowEnabled(run.Main)) << "nothing waits for the program";
  }
}
