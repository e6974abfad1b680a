/*
 * Writes the findings in LV as a small report. The title, publisher lines and a blank line come
 * first, then one quoted caption/detail pair per row, or "Nothing found.". The same line writer
 * serves both standard output and a file.
 */
#include "report/Report.h"

#include <functional>

#include "app/Texts.h"
#include "sys/TextFile.h"

namespace {

void WriteReportLines(const ui::TListView& LV, const std::function<void(const std::wstring&)>& fWriteLine) {
  fWriteLine(ProductTitle);
  fWriteLine(PublisherNotice);
  fWriteLine(PublisherWebAddress);
  fWriteLine(L"");
  if (LV.Count() == 0) {
    fWriteLine(L"Nothing found.");
    return;
  }
  const int count = LV.Count();
  // Each row gives its caption and first subitem, each wrapped in double quotes and separated by a
  // comma.
  for (int i = 0; i < count; ++i) fWriteLine(L"\"" + LV.Caption(i) + L"\",\"" + LV.SubItem(i, 1) + L"\"");
}

}  // namespace

bool WriteScanReport(const ui::TListView& LV, const std::wstring& sFileName) {
  try {
    if (sFileName.empty()) {
      HANDLE out = StandardOutput();
      // A process without standard output gets false and writes nothing.
      if (!out) return false;
      WriteReportLines(LV, [out](const std::wstring& s) { WriteAnsiLine(out, s); });
      return true;
    }
    TAnsiTextWriter report(sFileName, TAnsiTextWriter::TMode::Rewrite);
    WriteReportLines(LV, [&report](const std::wstring& s) { report.WriteLine(s); });
    report.Close();
    return true;
  } catch (...) {
    return false;
  }
}
