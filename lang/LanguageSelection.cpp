// The Language tab: the list of language files, the initial choice and relabelling the window.
#include "app/Unit1.h"

// Filled in with the whole window.
void TForm1::InitializeLanguage() {}
void TForm1::cbLangChange() {}
void TForm1::SetLanguage() {}
