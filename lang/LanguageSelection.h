#pragma once
// The language list of the Language tab and the choice of the initial language.
#include <string>

#include "ui/Controls.h"

// Appends to cbList the name of every language file ("*.ini", hidden ones included, folders left out)
// in sFolder, in the order the file system gives them. Nothing when the folder does not exist; a
// failure ends the listing, keeping what was appended.
void ListLanguageFiles(ui::TComboBox& cbList, const std::wstring& sFolder);
// A file name without its folder and extension: ".ini" alone gives empty text.
std::wstring FileBaseName(const std::wstring& sPath);
// English name of the language of the user's default locale ("Italian"); empty when Windows cannot say.
std::wstring UserLanguageName();
// The language looked for when the stored choice is empty, or when none is stored and the locale gives none.
inline constexpr const wchar_t* FallbackLanguageName = L"English";
