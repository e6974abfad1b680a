#include "sys/Text.h"
#include "sys/uReg.h"

const std::array<const wchar_t*, 7> RootKeyNames = {
    L"HKEY_CLASSES_ROOT",     L"HKEY_CURRENT_USER",   L"HKEY_LOCAL_MACHINE", L"HKEY_USERS",
    L"HKEY_PERFORMANCE_DATA", L"HKEY_CURRENT_CONFIG", L"HKEY_DYN_DATA"};

namespace {
constexpr ULONG_PTR FirstRootHandle = 0x80000000;
HKEY RootHandle(size_t i) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(FirstRootHandle + i))); }
}  // namespace

std::wstring RootKeyName(HKEY hRoot) {
  for (size_t i = 0; i < RootKeyNames.size(); ++i)
    if (hRoot == RootHandle(i)) return RootKeyNames[i];
  return {};
}

HKEY RootKeyFromName(const std::wstring& sName) {
  std::wstring upper = UpperAZ(sName);
  for (size_t i = 0; i < RootKeyNames.size(); ++i)
    if (upper == RootKeyNames[i]) return RootHandle(i);
  return HKEY_CLASSES_ROOT;
}

std::wstring RootNameOf(const std::wstring& sPath) {
  size_t p = sPath.find(L'\\');
  return p == std::wstring::npos ? std::wstring() : sPath.substr(0, p);
}

std::wstring SubPathOf(const std::wstring& sPath) {
  size_t p = sPath.find(L'\\');
  return (p == std::wstring::npos ? sPath : sPath.substr(p + 1)).substr(0, 255);
}

int LastDelimiterPos(wchar_t c, const std::wstring& s) {
  size_t p = s.rfind(c);
  return p == std::wstring::npos ? 0 : static_cast<int>(p) + 1;
}

namespace {

// Opens the key part of a key-and-value path and hands the open key and the value name to fAct.
template <class F>
bool WithValuePath(HKEY hRoot, const std::wstring& sPath, REGSAM access, F fAct) {
  int p = LastDelimiterPos(L'\\', sPath);
  if (p == 0) return false;
  std::wstring key = sPath.substr(0, static_cast<size_t>(p - 1));
  std::wstring name = sPath.substr(static_cast<size_t>(p));
  TRegKey k;
  // The registry calls return their error instead of setting it; leave it for GetLastError.
  LONG rc = RegOpenKeyExW(hRoot, key.c_str(), 0, access, k.Put());
  if (rc == ERROR_SUCCESS) rc = fAct(k.Get(), name);
  if (rc != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(rc));
  return rc == ERROR_SUCCESS;
}

}  // namespace

bool RegValueExists(HKEY hRoot, const std::wstring& sPath) {
  return WithValuePath(hRoot, sPath, KEY_READ, [](HKEY k, const std::wstring& name) {
    return RegQueryValueExW(k, name.c_str(), nullptr, nullptr, nullptr, nullptr);
  });
}

bool RegDeleteValuePath(HKEY hRoot, const std::wstring& sPath) {
  return WithValuePath(hRoot, sPath, KEY_WRITE,
                       [](HKEY k, const std::wstring& name) { return RegDeleteValueW(k, name.c_str()); });
}

std::wstring ReadRegString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName) {
  TRegAccessor reg(hRoot, KEY_READ);  // reading neither creates the key nor asks to change it
  if (reg.OpenKey(sKey, false) && reg.ValueExists(sName)) return reg.ReadString(sName);
  return {};
}

void WriteRegString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sText) {
  TRegAccessor reg(hRoot);
  if (reg.OpenKey(sKey, true)) reg.WriteString(sName, sText);
}
