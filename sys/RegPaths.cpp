/*
 * Maps the seven predefined root handles to and from their names, splits text registry paths into
 * root, key and value name, and wraps value tests, deletes and string reads and writes. The value
 * helpers open the key with RegOpenKeyExW, hand the open key and the value name to a small
 * callback, and leave any registry error in the thread's last error before returning false. String
 * reads and writes go through TRegAccessor instead, which raises ERegistryException on failure.
 */
#include "sys/Text.h"
#include "sys/uReg.h"

const std::array<const wchar_t*, 7> RootKeyNames = {
    L"HKEY_CLASSES_ROOT",     L"HKEY_CURRENT_USER",   L"HKEY_LOCAL_MACHINE", L"HKEY_USERS",
    L"HKEY_PERFORMANCE_DATA", L"HKEY_CURRENT_CONFIG", L"HKEY_DYN_DATA"};

namespace {
constexpr ULONG_PTR FirstRootHandle = 0x80000000;
// The detour through LONG sign-extends on 64-bit builds, giving the same value the Windows headers
// use: i = 1 gives 0xFFFFFFFF80000001, HKEY_CURRENT_USER.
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
  // Matching folds a to z only, so any case spelling works; an unknown name falls back to
  // HKEY_CLASSES_ROOT, and a caller cannot tell that from the real name.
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
  // "A\B\C" gives 4; a backslash in the first position gives 1, never 0.
  return p == std::wstring::npos ? 0 : static_cast<int>(p) + 1;
}

namespace {

// Opens sKey and hands the open key and the value name to fAct.
template <class F>
bool WithValue(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, REGSAM access, F fAct) {
  TRegKey k;
  // The registry calls return their error instead of setting it; leave it for GetLastError.
  LONG rc = RegOpenKeyExW(hRoot, sKey.c_str(), 0, access, k.Put());
  // fAct runs only on an opened key, and its result takes the place of rc, so a failed open and a
  // failed action end the same way.
  if (rc == ERROR_SUCCESS) rc = fAct(k.Get(), sName);
  if (rc != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(rc));
  return rc == ERROR_SUCCESS;
}

LONG QueryValue(HKEY k, const std::wstring& name) {
  return RegQueryValueExW(k, name.c_str(), nullptr, nullptr, nullptr, nullptr);
}
LONG DeleteValue(HKEY k, const std::wstring& name) { return RegDeleteValueW(k, name.c_str()); }

// A key-and-value path: the value name is what follows the last backslash.
template <class F>
bool WithValuePath(HKEY hRoot, const std::wstring& sPath, REGSAM access, F fAct) {
  int p = LastDelimiterPos(L'\\', sPath);
  if (p == 0) return false;
  // p - 1 is the backslash itself: "A\B\Name" gives p = 4, key "A\B" and name "Name", while
  // "\Name" names a value of the root itself; a path with no backslash returns false and leaves
  // the last error untouched.
  return WithValue(hRoot, sPath.substr(0, static_cast<size_t>(p - 1)), sPath.substr(static_cast<size_t>(p)), access,
                   fAct);
}

}  // namespace

bool RegValueExists(HKEY hRoot, const std::wstring& sPath) { return WithValuePath(hRoot, sPath, KEY_READ, QueryValue); }

bool RegDeleteValuePath(HKEY hRoot, const std::wstring& sPath) {
  return WithValuePath(hRoot, sPath, KEY_WRITE, DeleteValue);
}

bool RegValueExists(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName) {
  return WithValue(hRoot, sKey, sName, KEY_READ, QueryValue);
}

bool RegDeleteValueIn(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName) {
  return WithValue(hRoot, sKey, sName, KEY_SET_VALUE, DeleteValue);
}

std::wstring ReadRegString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName) {
  TRegAccessor reg(hRoot, KEY_READ);  // reading neither creates the key nor asks to change it
  // A missing key and a missing value both give empty text, the same as an empty value.
  if (reg.OpenKey(sKey, false) && reg.ValueExists(sName)) return reg.ReadString(sName);
  return {};
}

void WriteRegString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sText) {
  TRegAccessor reg(hRoot);
  if (reg.OpenKey(sKey, true)) reg.WriteString(sName, sText);
}

bool HasWow64Views() {
#ifdef _WIN64
  return RegKeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node");
#else
  return false;
#endif
}

bool RegKeyExists(HKEY hRoot, const std::wstring& sKey) {
  const std::wstring key = (!sKey.empty() && sKey[0] == L'\\') ? sKey.substr(1) : sKey;
  TRegKey k;
  return RegOpenKeyExW(hRoot, key.c_str(), 0, KEY_READ, k.Put()) == ERROR_SUCCESS;
}
