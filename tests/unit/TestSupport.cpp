/*
 * Registry guards read the state of a key or value in their constructor and write it back in their
 * destructor, so a test can change the registry freely within its scope. TReadOnlyKey saves a
 * key's access list, installs a read-only one and restores the saved list at the end. The file
 * helpers make unique temporary folders and read or write raw bytes. TBoxRecorder sends message
 * boxes to a list through the UI layer's handler, and MainForm and AboutBox build the shared
 * windows once, on first use.
 */
#include "tests/unit/TestSupport.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include "tools/uFrmAbout.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

namespace test {

// When the key cannot be opened, existed_ stays false and the destructor deletes the value. The
// first query gets only the type and size, and the second reads the data into a buffer of that
// size.
TRegValueGuard::TRegValueGuard(HKEY hRoot, std::wstring sKey, std::wstring sName)
    : root_(hRoot), key_(std::move(sKey)), name_(std::move(sName)) {
  HKEY k;
  if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  DWORD size = 0;
  if (RegQueryValueExW(k, name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    existed_ = true;
    data_.resize(size);
    RegQueryValueExW(k, name_.c_str(), nullptr, &type_, data_.data(), &size);
  }
  RegCloseKey(k);
}

TRegValueGuard::~TRegValueGuard() {
  if (existed_) {
    // SetValue makes the key again if the test removed it, then writes back the saved type and
    // bytes.
    SetValue(root_, key_, name_, type_, data_.data(), static_cast<DWORD>(data_.size()));
    return;
  }
  HKEY k;
  // A value that was absent is removed. When the key is gone too, there is nothing to do.
  if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueW(k, name_.c_str());
  RegCloseKey(k);
}

TRegKeyGuard::TRegKeyGuard(HKEY hRoot, std::wstring sKey) : root_(hRoot), key_(std::move(sKey)) {
  HKEY k;
  existed_ = RegOpenKeyExW(root_, key_.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS;
  if (existed_) RegCloseKey(k);
}

TRegKeyGuard::~TRegKeyGuard() {
  // Only a key that was absent at the start is removed: its tree first, then the key.
  if (!existed_) RegDeleteTreeW(root_, key_.c_str()), RegDeleteKeyW(root_, key_.c_str());
}

TReadOnlyKey::TReadOnlyKey(HKEY hRoot, std::wstring sKey) : root_(hRoot), key_(std::move(sKey)) {
  HKEY k;
  // WRITE_DAC is needed to replace the access list, and READ_CONTROL to save the current one.
  if (RegOpenKeyExW(root_, key_.c_str(), 0, READ_CONTROL | WRITE_DAC, &k) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open the key to change its access list";
    return;
  }
  DWORD size = 0;
  // This first call only reports the size that the saved list needs.
  RegGetKeySecurity(k, DACL_SECURITY_INFORMATION, nullptr, &size);
  saved_.resize(size);
  EXPECT_EQ(RegGetKeySecurity(k, DACL_SECURITY_INFORMATION, saved_.data(), &size), ERROR_SUCCESS);
  PSECURITY_DESCRIPTOR sd = nullptr;
  // The new list is built from an SDDL string and freed with LocalFree after use, as the
  // conversion call requires.
  ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &sd, nullptr);
  EXPECT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
  LocalFree(sd);
  RegCloseKey(k);
}

TReadOnlyKey::~TReadOnlyKey() {
  // An empty saved_ means the constructor stopped early and changed nothing.
  if (saved_.empty()) return;
  HKEY k;
  if (RegOpenKeyExW(root_, key_.c_str(), 0, WRITE_DAC, &k) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot give the key its access list back";
    return;
  }
  EXPECT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, saved_.data()), ERROR_SUCCESS);
  RegCloseKey(k);
}

void SetValue(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, DWORD type, const void* data,
              DWORD size) {
  HKEY k;
  // RegCreateKeyExW also opens an existing key. On failure the ASSERT returns from this function
  // without writing.
  ASSERT_EQ(RegCreateKeyExW(hRoot, sKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(k, sName.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(k);
}

void SetString(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sText,
               DWORD type) {
  // The size counts the terminating null, so "ab" takes (2 + 1) * 2 = 6 bytes.
  SetValue(hRoot, sKey, sName, type, sText.c_str(), static_cast<DWORD>((sText.size() + 1) * sizeof(wchar_t)));
}

void SetDword(HKEY hRoot, const std::wstring& sKey, const std::wstring& sName, DWORD value) {
  SetValue(hRoot, sKey, sName, REG_DWORD, &value, sizeof(value));
}

TTempDir::TTempDir() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The process id and a counter shared by every TTempDir keep names apart. A name that already
  // exists makes CreateDirectoryW fail, and the loop tries the next number.
  static int counter = 0;
  for (;;) {
    Path = std::wstring(temp) + L"tarvik-unit-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + L"\\";
    if (CreateDirectoryW(Path.c_str(), nullptr)) break;
  }
}

TTempDir::~TTempDir() { RemoveTree(Path); }

void RemoveTree(const std::wstring& sDir) {
  // Accepts the folder with or without a trailing backslash.
  std::wstring dir = sDir.back() == L'\\' ? sDir : sDir + L"\\";
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = dir + name;
      // Clearing the attributes lets read-only files and folders be removed.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path + L"\\");
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  // The folder itself goes last, once its contents are gone.
  RemoveDirectoryW(dir.c_str());
}

void WriteFileBytes(const std::wstring& sPath, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file, and the file is not shared while it is written.
  HANDLE h = CreateFileW(sPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

std::string ReadFileBytes(const std::wstring& sPath) {
  // A missing or unopenable file reads as empty text, the same as an empty file.
  HANDLE h = CreateFileW(sPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(h);
  return bytes;
}

TBoxRecorder::TBoxRecorder() {
  // The handler holds this, so the recorder must outlive every box it records. The destructor
  // clears the handler rather than restoring an earlier one.
  ui::SetMessageBoxHandler([this](const std::wstring& sText, const std::wstring& sCaption, UINT style) {
    Boxes.push_back({sText, sCaption, style});
    return Answer;
  });
}

TBoxRecorder::~TBoxRecorder() { ui::SetMessageBoxHandler(nullptr); }

TForm1& MainForm() {
  // The window is built once: the application is initialised, the global Form1 is set before
  // Create runs, and the form is never freed. Every call, the first one included, clears the
  // findings list.
  static TForm1* form = [] {
    ui::InitializeApplication(L"Tarvik Trojan Remover");
    auto* f = new TForm1;
    Form1 = f;
    f->Create();
    return f;
  }();
  form->LV.Clear();
  return *form;
}

TFrmAbout& AboutBox() {
  // MainForm runs first so the application exists, and it also clears the findings list.
  static TFrmAbout* about = [] {
    MainForm();
    auto* a = new TFrmAbout;
    a->Create();
    FrmAbout = a;
    return a;
  }();
  return *about;
}

}  // namespace test
