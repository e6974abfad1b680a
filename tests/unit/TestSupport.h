#pragma once
// Support for unit tests that run inside the test prefix: registry and file guards that put things
// back, a recorder for message boxes, and the one main window the tests share.
#include <windows.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "tools/uFrmAbout.h"

namespace test {

// Saves a registry value (or its absence) and puts it back at the end of the test.
class TRegValueGuard {
public:
  TRegValueGuard(HKEY hRoot, std::wstring sKey, std::wstring sName);
  ~TRegValueGuard();

private:
  HKEY root_;
  std::wstring key_, name_;
  bool existed_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> data_;
};

// Deletes a key with its subkeys at the end of the test when it did not exist at the start.
class TRegKeyGuard {
public:
  TRegKeyGuard(HKEY hRoot, std::wstring sKey);
  ~TRegKeyGuard();

private:
  HKEY root_;
  std::wstring key_;
  bool existed_;
};

// A registry key that everybody may read and nobody may change, for the life of the object.
class TReadOnlyKey {
public:
  TReadOnlyKey(HKEY hRoot, std::wstring sKey);
  ~TReadOnlyKey();

private:
  HKEY root_;
  std::wstring key_;
  std::string saved_;  // the key's own access list
};

void SetValue(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, DWORD type, const void* data,
              DWORD size);
void SetString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sText,
               DWORD type = REG_SZ);
void SetDword(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, DWORD value);

// A fresh folder under the temporary folder, removed with its contents at the end. Ends in a backslash.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  std::wstring Path;
};
void RemoveTree(const std::wstring& sDir);
void WriteFileBytes(const std::wstring& sPath, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& sPath);

// Records every message box instead of showing it, answering each with Answer.
struct TBox {
  std::wstring Text, Caption;
  UINT Style;
};
class TBoxRecorder {
public:
  TBoxRecorder();
  ~TBoxRecorder();
  std::vector<TBox> Boxes;
  int Answer = IDOK;
};

// The main window shared by the tests (created hidden on first use; FormCreate has run).
// The findings list is emptied on each call.
TForm1& MainForm();
// The about box of that main window (created hidden on first use).
TFrmAbout& AboutBox();

}  // namespace test
