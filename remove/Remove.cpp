#include "app/Unit1.h"

// Filled in with the removal pass.
void TForm1::Remove(bool, bool) {}
void TForm1::FixRunValue(const std::wstring&) { ExitProcess(0); }
void TForm1::FixUserinitValue(const std::wstring&) {}
