/*
 * Keeps the program's options as values under one HKEY_CURRENT_USER key. Each call goes through
 * WithSettingsKey, which opens the key, runs one read or write on it and closes it again. On an
 * unopened key it returns the caller's fallback: false, an empty string, or nothing for writes.
 */
#include "settings/uSaveReg.h"

#include "sys/Registry.h"

namespace {

constexpr const wchar_t* SettingsKey = L"\\Software\\Quorvane\\OskelRemover\\";

// Opens the settings key with creation allowed and runs fStep on it; returns fallback when the key cannot be opened.
template <class R, class F>
R WithSettingsKey(R fallback, F fStep) {
  TRegAccessor reg(HKEY_CURRENT_USER);
  if (!reg.OpenKey(SettingsKey, true)) return fallback;
  R result = fStep(reg);
  reg.CloseKey();
  return result;
}

}  // namespace

bool SettingExists(const std::wstring& sName) {
  return WithSettingsKey(false, [&](TRegAccessor& reg) { return reg.ValueExists(sName); });
}

bool ReadBoolSetting(const std::wstring& sName) {
  // A missing value reads as false rather than raising.
  return WithSettingsKey(false, [&](TRegAccessor& reg) { return reg.ValueExists(sName) && reg.ReadBool(sName); });
}

void WriteBoolSetting(const std::wstring& sName, bool bFlag) {
  // The lambda returns a dummy 0 because WithSettingsKey needs a result type.
  WithSettingsKey(0, [&](TRegAccessor& reg) {
    reg.WriteBool(sName, bFlag);
    return 0;
  });
}

std::wstring ReadStringSetting(const std::wstring& sName) {
  return WithSettingsKey(std::wstring(), [&](TRegAccessor& reg) {
    return reg.ValueExists(sName) ? reg.ReadString(sName) : std::wstring();
  });
}

void WriteStringSetting(const std::wstring& sName, const std::wstring& sText) {
  WithSettingsKey(0, [&](TRegAccessor& reg) {
    reg.WriteString(sName, sText);
    return 0;
  });
}
