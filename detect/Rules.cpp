// Detection rules. Filled in with the detection work.
#include "detect/Rules.h"

#include "app/Unit1.h"

const std::array<const wchar_t*, 5> KnownFileNames = {L"ntos.exe", L"oembios.exe", L"twext.exe", L"sdra64.exe",
                                                      L"pdfupd.exe"};

// These bodies report nothing: no check adds a finding, counts are 0, IsPEFile is false and
// FileSize64 is 0.
void TForm1::ScanFolder(const std::wstring&, const std::wstring&) {}
void TForm1::CheckSuspectFile(const std::wstring&) {}
void TForm1::CheckRunUserinitValue(const std::wstring&, HKEY, const std::wstring&) {}
void TForm1::ScanGuidRunEntries(const std::wstring&, HKEY) {}
std::wstring FindRunValueFor(HKEY, const std::wstring&, const std::wstring&) { return {}; }
int CountFiles(const std::wstring&, const std::wstring&) { return 0; }
bool IsPEFile(const std::wstring&) { return false; }
unsigned long long FileSize64(const std::wstring&) { return 0; }
// The path helpers here hand their input back unchanged.
std::wstring NormalizeCommandPath(std::wstring sText) { return sText; }
std::wstring LongPathOf(const std::wstring& sPath) { return sPath; }
