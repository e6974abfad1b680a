// Program entry: application, main window, about box, the start-up timer, the message loop.
#include <windows.h>

#include "app/Texts.h"
#include "app/Unit1.h"
#include "tools/uFrmAbout.h"
#include "ui/Application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ui::InitializeApplication(ApplicationTitleText);
  static TForm1 form1;
  Form1 = &form1;
  form1.Create();
  static TFrmAbout frmAbout;
  FrmAbout = &frmAbout;
  frmAbout.Create();
  form1.Timer1.SetEnabled(true);
  form1.CenterOnScreen();
  form1.Show();
  return ui::RunMessageLoop();
}
