#pragma once
// The registry accessor: bound to one root key and at most one open key at a time.
// Reads and writes raise ERegistryException with the message the user sees.
#include <windows.h>

#include <string>
#include <vector>

#include "sys/Handles.h"

enum class TRegDataType { None, String, ExpandString, Integer, Binary };

class TRegAccessor {
public:
  // An accessor that only reads asks for KEY_READ: a key whose access list refuses writing still opens.
  explicit TRegAccessor(HKEY hRoot = HKEY_CURRENT_USER, REGSAM access = KEY_ALL_ACCESS)
      : RootKey(hRoot), Access(access) {}
  ~TRegAccessor() { CloseKey(); }
  TRegAccessor(const TRegAccessor&) = delete;
  TRegAccessor& operator=(const TRegAccessor&) = delete;

  HKEY RootKey;
  REGSAM Access;  // asked for when a key is opened or created
  bool LazyWrite = true;  // when off, closing flushes the key first

  // Path relative to the root; a leading backslash is dropped. Returns whether a key is now open.
  bool OpenKey(const std::wstring& sPath, bool bCanCreate);
  void CloseKey();
  bool HasOpenKey() const { return key_.Valid(); }

  bool ValueExists(const std::wstring& sName) const;
  TRegDataType GetDataType(const std::wstring& sName) const;
  std::wstring ReadString(const std::wstring& sName) const;
  void WriteString(const std::wstring& sName, const std::wstring& sText);
  void WriteExpandString(const std::wstring& sName, const std::wstring& sText);  // REG_EXPAND_SZ
  bool ReadBool(const std::wstring& sName) const;
  void WriteBool(const std::wstring& sName, bool bFlag);
  std::vector<std::wstring> GetValueNames() const;

private:
  TRegKey key_;
};
