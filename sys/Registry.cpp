/*
 * Keeps at most one open key per TRegAccessor, which OpenKey opens or creates under RootKey with
 * the Access rights; every read and write then works on that key. OpenKey closes any earlier key
 * first, and CloseKey flushes it when LazyWrite is off. Failed reads and writes raise
 * ERegistryException, while ValueExists and GetDataType report a missing key or value as false or
 * None.
 */
#include "sys/Registry.h"

#include "sys/Errors.h"

namespace {

[[noreturn]] void RaiseRegistry(const wchar_t* sFormat, const std::wstring& sName) {
  std::wstring s = sFormat;
  s.replace(s.find(L"%s"), 2, sName);
  throw ERegistryException(s);
}

}  // namespace

bool TRegAccessor::OpenKey(const std::wstring& sPath, bool bCanCreate) {
  // Closing first means a failed open leaves no key open, so later reads find none rather than the
  // earlier key.
  CloseKey();
  std::wstring path = (!sPath.empty() && sPath[0] == L'\\') ? sPath.substr(1) : sPath;
  HKEY h = nullptr;
  LONG rc;
  if (bCanCreate) {
    DWORD disposition = 0;
    rc = RegCreateKeyExW(RootKey, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, Access, nullptr, &h,
                         &disposition);
  } else {
    rc = RegOpenKeyExW(RootKey, path.c_str(), 0, Access, &h);
  }
  if (rc != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(rc));  // the registry call returns its error instead of setting it
    return false;
  }
  key_.Reset(h);
  return true;
}

void TRegAccessor::CloseKey() {
  if (!key_.Valid()) return;
  if (!LazyWrite) RegFlushKey(key_.Get());
  key_.Reset();
}

bool TRegAccessor::ValueExists(const std::wstring& sName) const {
  return key_.Valid() && RegQueryValueExW(key_.Get(), sName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

TRegDataType TRegAccessor::GetDataType(const std::wstring& sName) const {
  DWORD type = 0;
  if (!key_.Valid() || RegQueryValueExW(key_.Get(), sName.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
    return TRegDataType::None;
  switch (type) {
    case REG_SZ: return TRegDataType::String;
    case REG_EXPAND_SZ: return TRegDataType::ExpandString;
    case REG_DWORD: return TRegDataType::Integer;
    case REG_BINARY: return TRegDataType::Binary;
    // REG_MULTI_SZ, REG_QWORD and every other type read as None, the same as a missing value.
    default: return TRegDataType::None;
  }
}

std::wstring TRegAccessor::ReadString(const std::wstring& sName) const {
  if (!key_.Valid()) return {};
  // The size query and the read are two calls, so the value can change in between; up to eight
  // rounds are tried before giving up.
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExW(key_.Get(), sName.c_str(), nullptr, &type, nullptr, &size);
    // A missing value is empty text here, while ReadBool raises for one.
    if (rc == ERROR_FILE_NOT_FOUND) return {};
    if (rc != ERROR_SUCCESS) RaiseRegistry(L"Failed to get data for '%s'", sName);
    if (type != REG_SZ && type != REG_EXPAND_SZ) RaiseRegistry(L"Invalid data type for '%s'", sName);
    if (size == 0) return {};
    // size is in bytes; the extra character stays NUL because only size bytes are asked for, so a
    // value stored without its terminator still ends: 6 bytes give a 4-character buffer.
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    rc = RegQueryValueExW(key_.Get(), sName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
    if (rc == ERROR_MORE_DATA) continue;  // the value grew meanwhile: ask again
    if (rc == ERROR_FILE_NOT_FOUND) return {};
    if (rc != ERROR_SUCCESS) RaiseRegistry(L"Failed to get data for '%s'", sName);
    if (type != REG_SZ && type != REG_EXPAND_SZ) RaiseRegistry(L"Invalid data type for '%s'", sName);
    buffer.resize(got / sizeof(wchar_t));
    size_t nul = buffer.find(L'\0');
    // got is in bytes; cutting at the first NUL drops the terminator and anything after it: "abc"
    // with its NUL is 8 bytes, 4 characters, then "abc".
    if (nul != std::wstring::npos) buffer.resize(nul);
    return buffer;
  }
  RaiseRegistry(L"Failed to get data for '%s'", sName);
}

namespace {

void WriteText(HKEY key, const std::wstring& sName, const std::wstring& sText, DWORD type) {
  if (!key || RegSetValueExW(key, sName.c_str(), 0, type, reinterpret_cast<const BYTE*>(sText.c_str()),
                             static_cast<DWORD>((sText.size() + 1) * sizeof(wchar_t))) != ERROR_SUCCESS)
    RaiseRegistry(L"Failed to set data for '%s'", sName);
}

}  // namespace

void TRegAccessor::WriteString(const std::wstring& sName, const std::wstring& sText) {
  WriteText(key_.Get(), sName, sText, REG_SZ);
}

void TRegAccessor::WriteExpandString(const std::wstring& sName, const std::wstring& sText) {
  WriteText(key_.Get(), sName, sText, REG_EXPAND_SZ);
}

bool TRegAccessor::ReadBool(const std::wstring& sName) const {
  DWORD type = 0, value = 0, size = sizeof(value);
  // A value longer than four bytes fails this query and raises the get-data error before its type
  // is checked.
  if (!key_.Valid() ||
      RegQueryValueExW(key_.Get(), sName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS)
    RaiseRegistry(L"Failed to get data for '%s'", sName);
  if (type != REG_DWORD) RaiseRegistry(L"Invalid data type for '%s'", sName);
  return value != 0;
}

void TRegAccessor::WriteBool(const std::wstring& sName, bool bFlag) {
  DWORD value = bFlag ? 1 : 0;
  if (!key_.Valid() || RegSetValueExW(key_.Get(), sName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                      sizeof(value)) != ERROR_SUCCESS)
    RaiseRegistry(L"Failed to set data for '%s'", sName);
}

std::vector<std::wstring> TRegAccessor::GetValueNames() const {
  std::vector<std::wstring> names;
  if (!key_.Valid()) return names;
  std::wstring buffer(16384, L'\0');  // the longest value name the registry allows, and its NUL
  for (DWORD i = 0;; ++i) {
    // RegEnumValueW overwrites len with the name's length, so it is reset to the buffer size each
    // round.
    DWORD len = static_cast<DWORD>(buffer.size());
    LONG rc = RegEnumValueW(key_.Get(), i, buffer.data(), &len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    // Any other error ends the listing quietly, returning the names found so far.
    if (rc != ERROR_SUCCESS) break;
    names.emplace_back(buffer.data(), len);
  }
  return names;
}
