#pragma once
// The settings store: values of HKEY_CURRENT_USER\Software\Quorvane\OskelRemover.
// Each routine opens the key (creating it), does one thing and closes it; registry errors pass to the caller.
#include <string>

bool SettingExists(const std::wstring& sName);
bool ReadBoolSetting(const std::wstring& sName);
void WriteBoolSetting(const std::wstring& sName, bool bFlag);
std::wstring ReadStringSetting(const std::wstring& sName);
void WriteStringSetting(const std::wstring& sName, const std::wstring& sText);
