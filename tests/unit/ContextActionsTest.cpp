// The popup menu of the findings list, the helpers of its actions and the commands that need no window.
#include <gtest/gtest.h>

#include "app/Unit1Res.h"
#include "sys/uReg.h"
#include "tests/unit/TestSupport.h"
#include "tools/Actions.h"
#include "tools/uFrmAbout.h"
#include "ui/Controls.h"
#include "ui/Menus.h"

namespace {

// GetMenuState returns -1 for an id the menu lacks, which has both bits set, so a missing item
// reads as disabled here.
bool Enabled(HMENU menu, UINT id) { return !(GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)); }

// What RecordRestart last received: the flags of its latest call and the number of calls, reset by
// the test before use.
UINT g_flags = 0;
int g_calls = 0;
// Takes the place of ExitWindowsCall in the reboot test; it only records, and returns FALSE so no
// restart is asked of the system.
BOOL WINAPI RecordRestart(UINT flags, DWORD) {
  g_flags = flags;
  ++g_calls;
  return FALSE;
}

}  // namespace

TEST(KeyPathOf, IsTheTextBeforeTheLastBackslash) {
  // The key is everything before the last backslash: a trailing backslash cuts only itself, a
  // doubled backslash inside stays, and text without any backslash gives an empty key.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Userinit",
       L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"},
      {L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\{1A2B-3C}",
       L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"},
      {L"HKEY_CURRENT_USER\\\\Run\\x", L"HKEY_CURRENT_USER\\\\Run"},
      {L"HKEY_CURRENT_USER\\Run\\", L"HKEY_CURRENT_USER\\Run"},
      {L"Userinit", L""},
      {L"", L""},
  };
  for (const auto& [path, key] : cases) EXPECT_EQ(KeyPathOf(path), key);
}

TEST(IsVistaOrLater, HoldsOnTheWindowsThatWineStandsFor) { EXPECT_TRUE(IsVistaOrLater()); }

// Before the popup opens, each item is enabled from the selected row: its folder, its file, its key.
TEST(PopupMenu1Popup, EnablesTheItemsThatCanWorkForTheSelectedRow) {
  TForm1& f = test::MainForm();
  test::TTempDir dir;
  test::WriteFileBytes(dir.Path + L"sdra64.exe", "MZ");
  const std::wstring key = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\x";
  struct TCase {
    std::wstring File, Reg;
    bool Folder, Properties, Regedit;
  };
  // Folder needs the file's folder to exist, even when the file is gone; Properties needs an
  // existing file that is not a folder; Regedit needs only a non-empty key. The last row is the
  // temporary folder itself, without its trailing backslash, so its parent exists but it is not a
  // file.
  const TCase cases[] = {
      {dir.Path + L"sdra64.exe", key, true, true, true},
      {dir.Path + L"deleted.exe", L"", true, false, false},
      {dir.Path + L"gone\\ntos.exe", key, false, false, true},
      {L"", key, false, false, true},
      {dir.Path.substr(0, dir.Path.size() - 1), L"", true, false, false},  // a folder is not a file
  };
  for (const TCase& c : cases) f.AddToListView(c.File, c.Reg);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(i);
    f.LV.SelectRow(i);
    // Called directly, as the handler that runs before the menu is shown, so the states read below
    // are the ones it just set.
    f.PopupMenu1Popup();
    EXPECT_EQ(Enabled(f.PopupMenu1, IDM_OPENCONTAININGFOLDER1), cases[i].Folder);
    EXPECT_EQ(Enabled(f.PopupMenu1, IDM_SHOWFILEPROPERTIES1), cases[i].Properties);
    EXPECT_EQ(Enabled(f.PopupMenu1, IDM_OPENINREGEDIT1), cases[i].Regedit);
  }
  // Row -1 clears the selection; every item must then be off.
  f.LV.SelectRow(-1);
  f.PopupMenu1Popup();
  for (UINT id : {IDM_OPENCONTAININGFOLDER1, IDM_SHOWFILEPROPERTIES1, IDM_OPENINREGEDIT1})
    EXPECT_FALSE(Enabled(f.PopupMenu1, id)) << "no selected row";
  // Five items, a count that enabling and disabling must leave unchanged.
  EXPECT_EQ(GetMenuItemCount(f.PopupMenu1), 5) << "separators untouched";
}

// Without a selected row, or with one but no focus mark, Open in Regedit leaves LastKey alone.
TEST(OpeninRegedit1Click, DoesNothingWithoutASelectedAndFocusedRow) {
  TForm1& f = test::MainForm();
  // The guard puts the user's LastKey back afterwards; the known text shows whether the click
  // wrote a key.
  test::TRegValueGuard lastKey(HKEY_CURRENT_USER, RegeditAppletKey, L"LastKey");
  test::SetString(HKEY_CURRENT_USER, RegeditAppletKey, L"LastKey", L"Computer\\untouched");
  f.AddToListView(L"C:\\x\\ntos.exe", L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Run\\ntos");
  f.LV.SelectRow(-1);
  f.OpeninRegedit1Click();
  // A state mask of LVIS_SELECTED alone selects row 0 without moving the focus mark to it, giving
  // the selected but unfocused row of the second click.
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageW(f.LV.Handle, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
  ASSERT_EQ(f.LV.SelectedIndex(), 0);
  ASSERT_EQ(f.LV.FocusedIndex(), -1);
  f.OpeninRegedit1Click();
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, RegeditAppletKey, L"LastKey"), L"Computer\\untouched");
}

TEST(RebootSystem1Click, RestartsAtOnceWithForceAndAsksNothing) {
  TForm1& f = test::MainForm();
  test::TBoxRecorder boxes;
  // The restart call is swapped before the click and put back before any check.
  TExitWindowsFn saved = ExitWindowsCall;
  ExitWindowsCall = RecordRestart;
  g_calls = 0;
  f.RebootSystem1Click();
  ExitWindowsCall = saved;
  EXPECT_EQ(g_calls, 1);
  // Both flags at once: restart, and close programs without asking them.
  EXPECT_EQ(g_flags, static_cast<UINT>(EWX_REBOOT | EWX_FORCE));
  EXPECT_TRUE(boxes.Boxes.empty());
}

TEST(MenuHotkeys, EachItemGetsALetterNoEarlierItemTook) {
  // The position counts in the plain text; npos leaves the text without any mark.
  const std::pair<size_t, const wchar_t*> marks[] = {{0, L"&Open"}, {std::wstring::npos, L"Open"}, {2, L"Op&en"}};
  for (const auto& [pos, shown] : marks) EXPECT_EQ(ui::MarkHotkey(L"Open", pos), shown);
  // An ampersand already in the text is doubled so it shows as itself; index 7 of "Save & Exit" is
  // the E.
  EXPECT_EQ(ui::MarkHotkey(L"Save & Exit", 7), L"Save && &Exit");
  // The reverse: single ampersands go, doubled ones become one.
  EXPECT_EQ(ui::StripHotkey(L"Save && &Exit"), L"Save & Exit");

  // Each item takes, without regard to case, the first free initial of its words, then the first
  // free letter of its text; separators take none. "Options" finds O taken and gets p, "Open
  // folder" skips O for f, "OOO" has only O.
  HMENU menu = CreatePopupMenu();
  ui::AddMenuItem(menu, 1, L"Open containing folder");
  ui::AddMenuItem(menu, 0, L"-");
  ui::AddMenuItem(menu, 2, L"Options");
  ui::AddMenuItem(menu, 3, L"Open folder");
  ui::AddMenuItem(menu, 4, L"OOO");
  ui::AddMenuItem(menu, 5, L"Tom & Jerry");
  auto shown = [&](UINT id) {
    wchar_t s[64] = {};
    GetMenuStringW(menu, id, s, 64, MF_BYCOMMAND);
    return std::wstring(s);
  };
  EXPECT_EQ(shown(1), L"&Open containing folder");
  EXPECT_EQ(shown(2), L"O&ptions");
  EXPECT_EQ(shown(3), L"Open &folder");
  EXPECT_EQ(shown(4), L"OOO") << "every letter taken: no accelerator";
  EXPECT_EQ(shown(5), L"&Tom && Jerry");
  // A new caption makes the whole menu choose again in order: Folder takes F, so Options now gets
  // O and Open folder, with O and f gone, gets p.
  ui::SetMenuCaption(menu, 1, MF_BYCOMMAND, L"Folder");
  EXPECT_EQ(shown(1), L"&Folder");
  EXPECT_EQ(shown(2), L"&Options") << "letters are chosen again";
  EXPECT_EQ(shown(3), L"O&pen folder");
  // MenuCaption gives the text without hotkey marks, the ampersand written once.
  EXPECT_EQ(ui::MenuCaption(menu, 5, MF_BYCOMMAND), L"Tom & Jerry");
  DestroyMenu(menu);
}

// The fonts of the two windows: Verdana in the main window, Tahoma in the about box, or the platform's
// stand-in where one is missing.
TEST(WindowFonts, FollowTheLayout) {
  TForm1& f = test::MainForm();
  TFrmAbout* about = &test::AboutBox();
  // Empty when Verdana is missing; then only size, weight, underline and an existing face are
  // checked.
  std::wstring face = ui::FontFaceExists(L"Verdana") ? L"Verdana" : L"";
  struct TCase {
    HWND Control;
    LONG Height, Weight;
    bool Underline;
  };
  // Negative heights are character heights in logical units, as LOGFONT stores them, not cell
  // heights.
  const TCase cases[] = {
      {f.Button2.Handle, -11, FW_NORMAL, false}, {f.Button1.Handle, -11, FW_BOLD, false},
      {f.Label3.Handle, -11, FW_BOLD, true},     {f.Label4.Handle, -17, FW_NORMAL, false},
      {f.LV.Handle, -11, FW_NORMAL, false},      {f.CheckBox1.Handle, -11, FW_NORMAL, false},
      {about->Label1.Handle, -13, FW_BOLD, false}, {about->Label7.Handle, -11, FW_BOLD, false},
      {about->Label4.Handle, -11, FW_BOLD, true},
  };
  for (const TCase& c : cases) {
    LOGFONTW lf{};
    // A control with no font set answers WM_GETFONT with NULL, and GetObjectW then fails, stopping
    // this case.
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(c.Control, WM_GETFONT, 0, 0)), sizeof(lf), &lf));
    EXPECT_EQ(lf.lfHeight, c.Height);
    EXPECT_EQ(lf.lfWeight, c.Weight);
    EXPECT_EQ(lf.lfUnderline != 0, c.Underline);
    EXPECT_TRUE(ui::FontFaceExists(lf.lfFaceName)) << "a font the system has, not a name it maps to another";
    if (!face.empty()) {
      EXPECT_STREQ(lf.lfFaceName, face.c_str());
    }
  }
}

// Links and pictures that react to clicks show the hand cursor, wherever they sit; other controls
// keep theirs.
TEST(HandCursor, ShowsOverClickableLabelsAndPictures) {
  TForm1& f = test::MainForm();
  TFrmAbout& about = test::AboutBox();
  const std::pair<HWND, bool> cases[] = {
      {f.Label3.Handle, true},         {f.imgTweet.Handle, true},          {f.imgFacebookLike.Handle, true},
      {about.Label3.Handle, true},     {about.Label4.Handle, true},        {about.imgTweet.Handle, true},
      {f.Button1.Handle, false},       {f.Label4.Handle, false},           {about.Label1.Handle, false},
  };
  for (const auto& [control, hand] : cases) {
    // The arrow first, so a hand seen afterwards can only come from the handler.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // The message the parent gets when the mouse moves over the child: the child's handle in
    // wParam, the client-area hit in the low word and the mouse message in the high word.
    LRESULT handled = SendMessageW(GetParent(control), WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor() == LoadCursorW(nullptr, IDC_HAND), hand) << GetDlgCtrlID(control);
    // A nonzero answer tells Windows the cursor is set; other controls must answer zero and leave
    // the arrow.
    EXPECT_EQ(handled != 0, hand) << GetDlgCtrlID(control);
  }
}
