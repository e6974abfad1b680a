/*
 * Builds the about box's window with its fonts, pictures, labels and links, and ties each
 * clickable label or picture to a handler that opens a web address or the license text through the
 * shared actions. The form keeps the fonts and bitmaps for its whole life; the controls only use
 * their handles.
 */
#include "tools/uFrmAbout.h"

#include "app/Texts.h"
#include "app/Unit1.h"
#include "resources/resource.h"
#include "sys/uReg.h"
#include "tools/Actions.h"
#include "tools/uFrmAboutRes.h"

TFrmAbout* FrmAbout = nullptr;

namespace {

constexpr int ClientWidth = 449, ClientHeight = 293;
constexpr COLORREF LinkColour = RGB(0, 0, 128);

}  // namespace

void TFrmAbout::Create() {
  SetFont(L"Tahoma", 11);
  CreateForm(L"TFrmAbout", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, WS_EX_DLGMODALFRAME, ClientWidth,
             ClientHeight, nullptr, Form1 ? Form1->Handle : nullptr);
  // Closing hides the box instead of destroying it, so the one instance made at start-up can be
  // shown again.
  closeHides_ = true;
  SetCaption(L"About");
  SetClientSize(ClientWidth, ClientHeight);

  fontName_.Reset(ui::CreateUiFont(L"Tahoma", 13, FW_BOLD));
  fontBold_.Reset(ui::CreateUiFont(L"Tahoma", 11, FW_BOLD));
  fontLink_.Reset(ui::CreateUiFont(L"Tahoma", 11, FW_BOLD, true));
  pictureLogo_.Reset(ui::LoadAlphaBitmap(IDB_LOGO));
  pictureFacebook_.Reset(ui::LoadAlphaBitmap(IDB_FACEBOOK));
  pictureTwitter_.Reset(ui::LoadAlphaBitmap(IDB_TWITTER));
  auto bold = static_cast<HFONT>(fontBold_.Get());
  auto link = static_cast<HFONT>(fontLink_.Get());

  // A white band across the top holds the logo; the bevel placed at y 53 draws the line right
  // under it.
  Panel1 = ui::CreateContainer(Handle, 0, 0, ClientWidth, 53, RGB(255, 255, 255));
  Image1.Create(Panel1, IDC_ABOUT_IMAGE1, 42, 16, 154, 31, static_cast<HBITMAP>(pictureLogo_.Get()));
  Bevel2.Create(Handle, IDC_ABOUT_BEVEL2, 0, 53, ClientWidth, 2);
  Label1.Create(L"Quorvane Tarvik Trojan Remover", Handle, IDC_ABOUT_LABEL1, 42, 80, 234, 16,
                static_cast<HFONT>(fontName_.Get()));
  Label7.Create(L"v1.9.3.0 (14 January 2016)", Handle, IDC_ABOUT_LABEL7, 42, 111, 151, 13, bold);
  Label2.Create(PublisherNotice, Handle, IDC_ABOUT_LABEL2, 42, 139, 177, 13, bold);
  // The link labels get the underlined bold font, a dark blue text colour and the hand cursor, so
  // they read as links.
  Label3.Create(PublisherWebAddress, Handle, IDC_ABOUT_LABEL3, 42, 166, 133, 13, link);
  Label3.SetTextColor(LinkColour);
  Label3.SetHandCursor();
  Label4.Create(L"End User License Agreement", Handle, IDC_ABOUT_LABEL4, 42, 195, 161, 13, link);
  Label4.SetTextColor(LinkColour);
  Label4.SetHandCursor();
  imgFacebookLike.Create(Handle, IDC_ABOUT_IMGFACEBOOKLIKE, 42, 231, 36, 33,
                         static_cast<HBITMAP>(pictureFacebook_.Get()));
  imgFacebookLike.SetHandCursor();
  imgTweet.Create(Handle, IDC_ABOUT_IMGTWEET, 93, 231, 36, 33, static_cast<HBITMAP>(pictureTwitter_.Get()));
  imgTweet.SetHandCursor();

  // Labels and pictures report clicks as STN_CLICKED commands carrying their ids; each id runs the
  // handler bound here.
  Bind(IDC_ABOUT_LABEL3, [this] { Label3Click(); });
  Bind(IDC_ABOUT_LABEL4, [this] { Label4Click(); });
  Bind(IDC_ABOUT_IMGFACEBOOKLIKE, [this] { imgFacebookLikeClick(); });
  Bind(IDC_ABOUT_IMGTWEET, [this] { imgTweetClick(); });
}

void TFrmAbout::Label3Click() { OpenWebAddress(PublisherHomepageUrl); }

// The license text is looked for next to the program; when that file is missing, the click does
// nothing.
void TFrmAbout::Label4Click() { OpenExistingFile(AppDir() + L"Eula.txt"); }

void TFrmAbout::imgFacebookLikeClick() { OpenWebAddress(PublisherFacebookUrl); }

void TFrmAbout::imgTweetClick() { OpenWebAddress(PublisherTwitterUrl); }
