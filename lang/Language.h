#pragma once
// Language texts: the current language file and its reader.
#include <string>

// Full path of the current language file; empty until the first language choice.
extern std::wstring LanguageFile;

// Reads key sKey of section sSection from an INI file (UTF-16LE with BOM, UTF-8 with BOM, otherwise
// the ANSI code page). Section and key are found in any letter case, the first of two equal keys wins,
// spaces and tabs around key and text are dropped, one pair of matching quotes is dropped and the
// text is cut to 2047 characters. Gives sDefault when the file, the section or the key is missing.
std::wstring ReadIniText(const std::wstring& sFileName, const std::wstring& sSection, const std::wstring& sKey,
                         const std::wstring& sDefault);

constexpr size_t MaxLanguageText = 2047;
