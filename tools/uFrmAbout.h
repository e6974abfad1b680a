#pragma once
// The about box: created once at start-up, shown modally over the main window on request.
#include "ui/Form.h"

class TFrmAbout : public ui::TForm {
public:
  void Create();
};

extern TFrmAbout* FrmAbout;
