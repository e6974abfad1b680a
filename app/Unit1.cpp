#include "app/Unit1.h"

#include <commctrl.h>

#include "app/Texts.h"
#include "app/Unit1Res.h"
#include "resources/resource.h"
#include "sys/uReg.h"
#include "ui/Application.h"

TForm1* Form1 = nullptr;

namespace {

constexpr int ClientWidth = 708, ClientHeight = 432;
constexpr COLORREF HeaderColour = RGB(31, 43, 71);
constexpr COLORREF ListColour = RGB(128, 0, 0);
constexpr COLORREF LinkColour = RGB(0, 0, 128);

HFONT MakeFont(const wchar_t* sFace, int height, int weight, bool bUnderline) {
  return CreateFontW(-height, 0, 0, 0, weight, FALSE, bUnderline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, sFace);
}

}  // namespace

void TForm1::Create() {
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAINICON), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  SetFont(L"Verdana", 11);
  CreateForm(L"TForm1", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
             WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, ClientWidth, ClientHeight, icon);
  SetCaption(ProductTitle);
  CreateMenus();
  CreateControls();
  BindEvents();
  Timer1.Owner = Handle;
  Timer1.Id = IDT_TIMER1;
  Timer1.Interval = 1;
  OnShow = [this] { FormShow(); };
  ui::Guarded([this] { FormCreate(); });
}

void TForm1::CreateMenus() {
  File1 = CreatePopupMenu();
  AppendMenuW(File1, MF_STRING, IDM_REBOOTSYSTEM1, L"Reboot System");
  AppendMenuW(File1, MF_SEPARATOR, 0, nullptr);  // N4
  AppendMenuW(File1, MF_STRING, IDM_OPENCHANGELOG1, L"Open Changelog");
  AppendMenuW(File1, MF_STRING, IDM_OPENEULA1, L"Open EULA");
  AppendMenuW(File1, MF_SEPARATOR, 0, nullptr);  // N3
  AppendMenuW(File1, MF_STRING, IDM_EXIT1, L"Exit");

  Utilities1 = CreatePopupMenu();
  AppendMenuW(Utilities1, MF_STRING, IDM_ASKMANAGER1, L"Task Manager");
  AppendMenuW(Utilities1, MF_STRING, IDM_REGISTRYEDITOR1, L"Registry Editor");

  Resources1 = CreatePopupMenu();
  AppendMenuW(Resources1, MF_STRING, IDM_QUORVANEHOMEPAGE1, L"Homepage");
  AppendMenuW(Resources1, MF_STRING, IDM_ABOUT1, L"About");

  MainMenu1 = CreateMenu();
  AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(File1), L"Menu");
  AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(Utilities1), L"Utilities");
  AppendMenuW(MainMenu1, MF_POPUP, reinterpret_cast<UINT_PTR>(Resources1), L"Help");
  SetMenu(Handle, MainMenu1);

  PopupMenu1 = CreatePopupMenu();
  AppendMenuW(PopupMenu1, MF_STRING, IDM_OPENCONTAININGFOLDER1, L"Open containing folder");
  AppendMenuW(PopupMenu1, MF_SEPARATOR, 0, nullptr);  // N1
  AppendMenuW(PopupMenu1, MF_STRING, IDM_SHOWFILEPROPERTIES1, L"Show file properties");
  AppendMenuW(PopupMenu1, MF_SEPARATOR, 0, nullptr);  // N2
  AppendMenuW(PopupMenu1, MF_STRING, IDM_OPENINREGEDIT1, L"Open in Regedit");
}

void TForm1::CreateControls() {
  HFONT font = Font();
  fontBold_.Reset(MakeFont(L"Verdana", 11, FW_BOLD, false));
  fontTitle_.Reset(MakeFont(L"Verdana", 17, FW_NORMAL, false));
  fontLink_.Reset(MakeFont(L"Verdana", 11, FW_BOLD, true));
  fontList_.Reset(MakeFont(L"Verdana", 11, FW_NORMAL, false));
  HFONT bold = static_cast<HFONT>(fontBold_.Get());

  // Header
  Panel1 = ui::CreateContainer(Handle, 0, 0, ClientWidth, 59, HeaderColour);
  Image1.Create(L"STATIC", L"", SS_OWNERDRAW, 0, Panel1, IDC_IMAGE1, 21, 12, 41, 37, nullptr);
  Label4.Create(L"STATIC", ApplicationTitleText, SS_LEFT | SS_NOPREFIX, 0, Panel1, IDC_LABEL4, 78, 19, 183, 20,
                static_cast<HFONT>(fontTitle_.Get()));
  Label4.SetTextColor(RGB(255, 255, 255));
  imgFacebookLike.Create(L"STATIC", L"", SS_OWNERDRAW | SS_NOTIFY, 0, Panel1, IDC_IMGFACEBOOKLIKE, 509, 19, 61, 24,
                         nullptr);
  imgFacebookLike.SetHandCursor();
  imgTweet.Create(L"STATIC", L"", SS_OWNERDRAW | SS_NOTIFY, 0, Panel1, IDC_IMGTWEET, 591, 18, 61, 24, nullptr);
  imgTweet.SetHandCursor();
  Bevel1.Create(L"STATIC", L"", SS_ETCHEDHORZ, 0, Handle, IDC_BEVEL1, 0, 59, ClientWidth, 2, nullptr);

  // Tabs
  PageControl1.Create(WC_TABCONTROLW, L"", WS_CLIPSIBLINGS | WS_TABSTOP, 0, Handle, IDC_PAGECONTROL1, 17, 84, 676,
                      330, font);
  const wchar_t* tabs[] = {L"  Scan  ", L"  Settings  ", L"  Language  "};
  for (int i = 0; i < 3; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(tabs[i]);
    SendMessageW(PageControl1.Handle, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  SendMessageW(PageControl1.Handle, TCM_SETITEMSIZE, 0, MAKELPARAM(0, 24));
  RECT page{17, 84, 17 + 676, 84 + 330};
  SendMessageW(PageControl1.Handle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  HWND* sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3};
  for (HWND* sheet : sheets)
    *sheet = ui::CreateContainer(Handle, page.left, page.top, page.right - page.left, page.bottom - page.top,
                                 GetSysColor(COLOR_BTNFACE));

  // Scan tab
  LV.Create(WC_LISTVIEWW, L"",
            LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_NOSORTHEADER | WS_TABSTOP,
            WS_EX_CLIENTEDGE, TabSheet1, IDC_LV, 11, 16, 646, 177, static_cast<HFONT>(fontList_.Get()));
  SendMessageW(LV.Handle, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  SendMessageW(LV.Handle, LVM_SETTEXTCOLOR, 0, ListColour);
  LV.AddColumn(L"Suspicious File", 280);
  LV.AddColumn(L"Action", 160);
  LV.AddColumn(L"Registry Key", 400);
  ProgressBar1.Create(PROGRESS_CLASSW, L"", PBS_SMOOTH | PBS_SMOOTHREVERSE, 0, TabSheet1, IDC_PROGRESSBAR1, 11, 208,
                      646, 26, nullptr);
  Button1.Create(L"BUTTON", L"Scan", BS_PUSHBUTTON | WS_TABSTOP, 0, TabSheet1, IDC_BUTTON1, 11, 247, 122, 33, bold);
  Button2.Create(L"BUTTON", L"Delete", BS_PUSHBUTTON | WS_TABSTOP, 0, TabSheet1, IDC_BUTTON2, 139, 247, 118, 33, font);
  Button2.SetEnabled(false);
  Label3.Create(L"STATIC", PublisherWebAddress, SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 0, TabSheet1, IDC_LABEL3, 488, 256,
                153, 13, static_cast<HFONT>(fontLink_.Get()));
  Label3.SetTextColor(LinkColour);
  Label3.SetHandCursor();

  // Settings tab
  CheckBox1.Create(L"BUTTON", L"Backup file before deletion", BS_AUTOCHECKBOX | WS_TABSTOP, 0, TabSheet2,
                   IDC_CHECKBOX1, 24, 24, 529, 17, font);
  CheckBox2.Create(L"BUTTON", L"Backup registry before deletion", BS_AUTOCHECKBOX | WS_TABSTOP, 0, TabSheet2,
                   IDC_CHECKBOX2, 24, 48, 529, 17, font);
  SendMessageW(CheckBox1.Handle, BM_SETCHECK, BST_CHECKED, 0);  // the layout state: no click handler runs
  SendMessageW(CheckBox2.Handle, BM_SETCHECK, BST_CHECKED, 0);

  // Language tab: the height includes the drop-down list
  cbLang.Create(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, TabSheet3, IDC_CBLANG, 28, 31, 205,
                200, font);

  ShowTab(0);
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

void TForm1::SetTabCaption(int index, const std::wstring& sCaption) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(sCaption.c_str());
  SendMessageW(PageControl1.Handle, TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

std::wstring TForm1::TabCaption(int index) const {
  wchar_t buffer[2048] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = buffer;
  item.cchTextMax = 2048;
  SendMessageW(PageControl1.Handle, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return item.pszText ? item.pszText : L"";
}

void TForm1::ShowTab(int index) {
  SendMessageW(PageControl1.Handle, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  HWND sheets[] = {TabSheet1, TabSheet2, TabSheet3};
  for (int i = 0; i < 3; ++i) ShowWindow(sheets[i], i == index ? SW_SHOW : SW_HIDE);
}

bool TForm1::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->hwndFrom == PageControl1.Handle && hdr->code == TCN_SELCHANGE) {
        ShowTab(static_cast<int>(SendMessageW(PageControl1.Handle, TCM_GETCURSEL, 0, 0)));
        result = 0;
        return true;
      }
      if (hdr->hwndFrom == LV.Handle && hdr->code == LVN_BEGINLABELEDITW) {
        result = FALSE;  // the first column is editable in place
        return true;
      }
      if (hdr->hwndFrom == LV.Handle && hdr->code == LVN_ENDLABELEDITW) {
        result = reinterpret_cast<NMLVDISPINFOW*>(lParam)->item.pszText != nullptr;  // keep the edited text
        return true;
      }
      return false;
    }
    case WM_CONTEXTMENU: {
      if (reinterpret_cast<HWND>(wParam) != LV.Handle) return false;
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (lParam == -1) {  // from the keyboard: open at the list's corner
        RECT r;
        GetWindowRect(LV.Handle, &r);
        pt = {r.left + 8, r.top + 8};
      }
      PopupMenu1Popup();
      TrackPopupMenu(PopupMenu1, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, Handle, nullptr);
      result = 0;
      return true;
    }
  }
  return false;
}

void TForm1::Button1Click() { Scan(false); }

void TForm1::Button2Click() { Remove(false, false); }
