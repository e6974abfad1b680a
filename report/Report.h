#pragma once
// The report of an unattended scan.
#include <string>

#include "ui/Controls.h"

// Writes the findings of LV to sFileName (empty: to standard output when the process has one).
// True when every line was written and the file closed.
bool WriteScanReport(const ui::TListView& LV, const std::wstring& sFileName);
