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
// The long form of a path: GetLongPathNameW when the system has it, else the shell's parse of the
// path; the path unchanged when neither knows it.
std::wstring LongPathOf(const std::wstring& sPath);
// The shell's way alone: the file-system path of the parsed item, or empty text.
std::wstring ShellParsedPathOf(const std::wstring& sPath);
