#include "tools/uFrmAbout.h"

TFrmAbout* FrmAbout = nullptr;

// Filled in with the whole window.
void TFrmAbout::Create() {}
