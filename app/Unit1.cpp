/*
 * Builds the hidden main window. Create loads the icon, creates the form, attaches the menus,
 * sizes the client area, builds the tab controls and binds every command and timer id to its
 * handler. It then sets up Timer1 and OnShow, and runs FormCreate last. The timer is only
 * configured here; wWinMain enables it, and Timer1Timer reads the saved settings and language once
 * the message loop runs.
 */
#include "app/Unit1.h"

#include <commctrl.h>

#include "app/Texts.h"
#include "app/Unit1Res.h"
#include "resources/resource.h"
#include "sys/uReg.h"
#include "ui/Application.h"
#include "ui/Menus.h"

// Set by wWinMain before it calls Create.
TForm1* Form1 = nullptr;

namespace {

// The form, the header panel and the bevel all use this width.
constexpr int ClientWidth = 708, ClientHeight = 432;
constexpr COLORREF HeaderColour = RGB(31, 43, 71);
constexpr COLORREF ListColour = RGB(128, 0, 0);
constexpr COLORREF LinkColour = RGB(0, 0, 128);

}  // namespace

void TForm1::Create() {
  // Zero sizes with LR_DEFAULTSIZE load the icon at the system's default icon size.
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAINICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  SetFont(L"Verdana", 11);
  CreateForm(L"TForm1", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
             WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, ClientWidth, ClientHeight, icon);
  SetCaption(ProductTitle);
  CreateMenus();
  // This runs after CreateMenus: the menu bar takes height from the window, so the client area is
  // set once the bar is attached to keep it at 708 by 432.
  SetClientSize(ClientWidth, ClientHeight);
  CreateControls();
  BindEvents();
  // The owner window and id route the timer's tick to the IDT_TIMER1 binding. With a 1 ms
  // interval, Timer1Timer runs as soon as the loop starts, and it switches the timer off itself.
  Timer1.Owner = Handle;
  Timer1.Id = IDT_TIMER1;
  Timer1.Interval = 1;
  // FormShow holds the command-line modes, so it must be wired before the window is first shown.
  OnShow = [this] { FormShow(); };
  // FormCreate runs only after every control exists, since it sets the caption again.
  ui::Guarded([this] { FormCreate(); });
}

void TForm1::CreateMenus() {
  File1 = CreatePopupMenu();
  ui::AddMenuItem(File1, IDM_REBOOTSYSTEM1, L"Reboot System");
  ui::AddMenuItem(File1, 0, L"-");  // N4
  ui::AddMenuItem(File1, IDM_OPENCHANGELOG1, L"Open Changelog");
  ui::AddMenuItem(File1, IDM_OPENEULA1, L"Open EULA");
  ui::AddMenuItem(File1, 0, L"-");  // N3
  ui::AddMenuItem(File1, IDM_EXIT1, L"Exit");

  Utilities1 = CreatePopupMenu();
  ui::AddMenuItem(Utilities1, IDM_ASKMANAGER1, L"Task Manager");
  ui::AddMenuItem(Utilities1, IDM_REGISTRYEDITOR1, L"Registry Editor");

  Resources1 = CreatePopupMenu();
  ui::AddMenuItem(Resources1, IDM_QUORVANEHOMEPAGE1, L"Homepage");
  ui::AddMenuItem(Resources1, IDM_ABOUT1, L"About");

  MainMenu1 = CreateMenu();
  ui::AddSubmenu(MainMenu1, File1, L"Menu");
  ui::AddSubmenu(MainMenu1, Utilities1, L"Utilities");
  ui::AddSubmenu(MainMenu1, Resources1, L"Help");
  // The three popups become the bar's drop-downs. PopupMenu1 is not in the bar; BindEvents
  // attaches it to the list.
  SetMenu(Handle, MainMenu1);

  PopupMenu1 = CreatePopupMenu();
  ui::AddMenuItem(PopupMenu1, IDM_OPENCONTAININGFOLDER1, L"Open containing folder");
  ui::AddMenuItem(PopupMenu1, 0, L"-");  // N1
  ui::AddMenuItem(PopupMenu1, IDM_SHOWFILEPROPERTIES1, L"Show file properties");
  ui::AddMenuItem(PopupMenu1, 0, L"-");  // N2
  ui::AddMenuItem(PopupMenu1, IDM_OPENINREGEDIT1, L"Open in Regedit");
}

void TForm1::CreateControls() {
  HFONT font = Font();
  // The fonts and bitmaps live in members so they outlast the controls, which are given only their
  // handles.
  fontBold_.Reset(ui::CreateUiFont(L"Verdana", 11, FW_BOLD));
  fontTitle_.Reset(ui::CreateUiFont(L"Verdana", 17));
  fontLink_.Reset(ui::CreateUiFont(L"Verdana", 11, FW_BOLD, true));
  fontList_.Reset(ui::CreateUiFont(L"Verdana", 11));
  pictureLogo_.Reset(ui::LoadAlphaBitmap(IDB_HEADERICON));
  pictureLike_.Reset(ui::LoadAlphaBitmap(IDB_LIKE));
  pictureTweet_.Reset(ui::LoadAlphaBitmap(IDB_TWEET));
  HFONT bold = static_cast<HFONT>(fontBold_.Get());

  // Header
  Panel1 = ui::CreateContainer(Handle, 0, 0, ClientWidth, 59, HeaderColour);
  // Header controls are children of Panel1, so their coordinates are inside the 59-pixel header.
  Image1.Create(Panel1, IDC_IMAGE1, 21, 12, 41, 37, static_cast<HBITMAP>(pictureLogo_.Get()));
  Label4.Create(ApplicationTitleText, Panel1, IDC_LABEL4, 78, 19, 183, 20, static_cast<HFONT>(fontTitle_.Get()));
  Label4.SetTextColor(RGB(255, 255, 255));
  imgFacebookLike.Create(Panel1, IDC_IMGFACEBOOKLIKE, 509, 19, 61, 24, static_cast<HBITMAP>(pictureLike_.Get()));
  imgFacebookLike.SetHandCursor();
  imgTweet.Create(Panel1, IDC_IMGTWEET, 591, 18, 61, 24, static_cast<HBITMAP>(pictureTweet_.Get()));
  imgTweet.SetHandCursor();
  // A 2-pixel line right under the header, which ends at y 59.
  Bevel1.Create(Handle, IDC_BEVEL1, 0, 59, ClientWidth, 2);

  // Tabs
  PageControl1.Create(Handle, IDC_PAGECONTROL1, 17, 84, 676, 330, 24, font);
  TabSheet1 = PageControl1.AddSheet(L"  Scan  ");
  TabSheet2 = PageControl1.AddSheet(L"  Settings  ");
  TabSheet3 = PageControl1.AddSheet(L"  Language  ");

  // Scan tab, in keyboard order: the list, Scan, Delete
  LV.Create(WC_LISTVIEWW, L"",
            LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_NOSORTHEADER | WS_TABSTOP,
            WS_EX_CLIENTEDGE, TabSheet1, IDC_LV, 11, 16, 646, 177, static_cast<HFONT>(fontList_.Get()));
  // The check boxes mark the rows for removal; the -log -remove mode checks every row before
  // calling Remove.
  SendMessageW(LV.Handle, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  SendMessageW(LV.Handle, LVM_SETTEXTCOLOR, 0, ListColour);
  // AddToListView fills the columns in this order: the file as caption, the action text, then the
  // registry path. The widths total 840, more than the list's 646, so the list scrolls sideways.
  LV.AddColumn(L"Suspicious File", 280);
  LV.AddColumn(L"Action", 160);
  LV.AddColumn(L"Registry Key", 400);
  ProgressBar1.Create(PROGRESS_CLASSW, L"", PBS_SMOOTH | PBS_SMOOTHREVERSE, 0, TabSheet1, IDC_PROGRESSBAR1, 11, 208,
                      646, 26, nullptr);
  Button1.Create(L"BUTTON", L"Scan", BS_PUSHBUTTON | WS_TABSTOP, 0, TabSheet1, IDC_BUTTON1, 11, 247, 122, 33, bold);
  Button2.Create(L"BUTTON", L"Delete", BS_PUSHBUTTON | WS_TABSTOP, 0, TabSheet1, IDC_BUTTON2, 139, 247, 118, 33, font);
  // Delete stays off until an interactive scan finds something.
  Button2.SetEnabled(false);
  Label3.Create(PublisherWebAddress, TabSheet1, IDC_LABEL3, 488, 256, 153, 13, static_cast<HFONT>(fontLink_.Get()));
  Label3.SetTextColor(LinkColour);
  Label3.SetHandCursor();

  // Settings tab
  CheckBox1.Create(L"BUTTON", L"Backup file before deletion", BS_AUTOCHECKBOX | WS_TABSTOP, 0, TabSheet2,
                   IDC_CHECKBOX1, 24, 24, 529, 17, font);
  CheckBox2.Create(L"BUTTON", L"Backup registry before deletion", BS_AUTOCHECKBOX | WS_TABSTOP, 0, TabSheet2,
                   IDC_CHECKBOX2, 24, 48, 529, 17, font);
  SendMessageW(CheckBox1.Handle, BM_SETCHECK, BST_CHECKED, 0);  // the layout state: no click handler runs
  SendMessageW(CheckBox2.Handle, BM_SETCHECK, BST_CHECKED, 0);

  // Language tab: a pick-only list; the window's height includes the dropped-down list
  cbLang.Create(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, TabSheet3, IDC_CBLANG, 28, 31, 205,
                200, font);
  // Each round measures the closed box and changes the selection field's height (index -1) by the
  // difference. For example, a 24-pixel box shrinks the field by 3. Up to three rounds are made in
  // case one change does not land exactly.
  for (int round = 0; round < 3; ++round) {  // the closed list is 21 pixels high, whatever its font
    RECT closed;
    GetWindowRect(cbLang.Handle, &closed);
    if (closed.bottom - closed.top == 21) break;
    LRESULT field = SendMessageW(cbLang.Handle, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    SendMessageW(cbLang.Handle, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field + 21 - (closed.bottom - closed.top));
  }

  // The Scan sheet is the one shown first.
  PageControl1.SetActivePage(0);
}

void TForm1::BindEvents() {
  Bind(IDT_TIMER1, [this] { Timer1Timer(); });
  Bind(IDC_BUTTON1, [this] { Button1Click(); });
  Bind(IDC_BUTTON2, [this] { Button2Click(); });
  Bind(IDC_CHECKBOX1, [this] { CheckBox1Click(); });
  Bind(IDC_CHECKBOX2, [this] { CheckBox2Click(); });
  Bind(IDC_CBLANG, [this] { cbLangChange(); });
  Bind(IDC_LABEL3, [this] { Label3Click(); });
  Bind(IDC_IMGFACEBOOKLIKE, [this] { imgFacebookLikeClick(); });
  Bind(IDC_IMGTWEET, [this] { imgTweetClick(); });
  // The popup belongs to the findings list, with PopupMenu1Popup as its callback.
  AttachPopupMenu(LV.Handle, PopupMenu1, [this] { PopupMenu1Popup(); });
  Bind(IDM_OPENCONTAININGFOLDER1, [this] { OpenContainingFolder1Click(); });
  Bind(IDM_SHOWFILEPROPERTIES1, [this] { ShowFileProperties1Click(); });
  Bind(IDM_OPENINREGEDIT1, [this] { OpeninRegedit1Click(); });
  Bind(IDM_REBOOTSYSTEM1, [this] { RebootSystem1Click(); });
  Bind(IDM_OPENCHANGELOG1, [this] { OpenChangelog1Click(); });
  Bind(IDM_OPENEULA1, [this] { OpenEULA1Click(); });
  Bind(IDM_EXIT1, [this] { Exit1Click(); });
  Bind(IDM_ASKMANAGER1, [this] { askManager1Click(); });
  Bind(IDM_REGISTRYEDITOR1, [this] { RegistryEditor1Click(); });
  Bind(IDM_QUORVANEHOMEPAGE1, [this] { QuorvaneHomepage1Click(); });
  Bind(IDM_ABOUT1, [this] { About1Click(); });
}

// An interactive scan shows the result box; the Delete button removes without silence and without
// a reboot.
void TForm1::Button1Click() { Scan(false); }

void TForm1::Button2Click() { Remove(false, false); }
