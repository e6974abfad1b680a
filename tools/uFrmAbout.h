#pragma once
// The about box: created once at start-up, shown modally over the main window on request.
#include "sys/Handles.h"
#include "ui/Controls.h"
#include "ui/Form.h"

class TFrmAbout : public ui::TForm {
public:
  // Creates the (hidden) about box, owned by the main window.
  void Create();

  HWND Panel1 = nullptr;
  ui::TImage Image1, imgFacebookLike, imgTweet;
  ui::TBevel Bevel2;
  ui::TLabel Label1, Label7, Label2, Label3, Label4;

  void Label3Click();
  void Label4Click();
  void imgFacebookLikeClick();
  void imgTweetClick();

private:
  TGdiObject fontName_, fontBold_, fontLink_;
  TGdiObject pictureLogo_, pictureFacebook_, pictureTwitter_;
};

extern TFrmAbout* FrmAbout;
