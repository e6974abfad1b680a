#pragma once
// Detection rules' helpers: the known names, Run lookups, file tests and command path normalisation.
#include <windows.h>

#include <array>
#include <string>

extern const std::array<const wchar_t*, 5> KnownFileNames;

std::wstring FindRunValueFor(HKEY hRoot, const std::wstring& sKey, const std::wstring& sPath);
int CountFiles(const std::wstring& sFolder, const std::wstring& sMask);
bool IsPEFile(const std::wstring& sPath);
unsigned long long FileSize64(const std::wstring& sPath);
constexpr unsigned long long MaxGuidFileSize = 2000000;

std::wstring NormalizeCommandPath(std::wstring sText);
std::wstring LongPathOf(const std::wstring& sPath);
