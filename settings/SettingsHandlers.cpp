// The Settings tab: each backup option is stored the moment it changes.
#include "app/Unit1.h"
#include "settings/uSaveReg.h"

void TForm1::CheckBox1Click() { WriteBoolSetting(L"BackupFile", CheckBox1.Checked()); }

void TForm1::CheckBox2Click() { WriteBoolSetting(L"BackupReg", CheckBox2.Checked()); }
