/*
 * Plants files, folders and registry values for detection tests and undoes them in the destructor,
 * and reads scan reports back as row texts. TPlanting records each path, and for values the
 * previous data or its absence, before making any change, so that teardown can restore the
 * registry and delete what was made. TReadOnlyKey swaps a key's access list for its own lifetime.
 * ScanRows runs the program through RunProgram with a log option and returns the report rows,
 * which tests compare against texts built by RowText.
 */
#include "tests/e2e/Planting.h"

#include <sddl.h>

#include <gtest/gtest.h>

namespace e2e {

const wchar_t* const RunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t* const WinlogonKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
const std::wstring HKCU_Run = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
const std::wstring HKLM_Run = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
const std::wstring UserinitPath = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Userinit";

namespace {

// Accepts a folder with or without a trailing backslash. Attributes are cleared on folders too, so
// that read-only subfolders can be removed.
void RemoveAll(const std::wstring& sDir) {
  std::wstring dir = sDir.back() == L'\\' ? sDir : sDir + L"\\";
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = dir + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveAll(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

// Converts to the ANSI code page with no terminating NUL, because the explicit length excludes it.
std::string Ansi(const std::wstring& s) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

// Undoes changes in reverse order. When one value was planted twice, the first saved state is
// restored last and wins. Files go before folders, so a planted file inside a planted folder is
// deleted first. A value whose key can no longer be opened is skipped.
TPlanting::~TPlanting() {
  for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
    HKEY k;
    if (RegOpenKeyExW(it->Root, it->Key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) continue;
    if (it->Existed)
      RegSetValueExW(k, it->Name.c_str(), 0, it->Type, reinterpret_cast<const BYTE*>(it->Data.data()),
                     static_cast<DWORD>(it->Data.size()));
    else
      RegDeleteValueW(k, it->Name.c_str());
    RegCloseKey(k);
  }
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
    SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(it->c_str());
  }
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) RemoveAll(*it);
}

// The path is recorded before writing. A write that fails halfway therefore still gets cleaned up.
void TPlanting::File(const std::wstring& sPath, const std::string& bytes, DWORD attributes) {
  ASSERT_FALSE(Exists(sPath)) << Narrow(sPath) << " is already there";
  files_.push_back(sPath);
  WriteBytes(sPath, bytes);
  if (attributes != FILE_ATTRIBUTE_NORMAL) SetFileAttributesW(sPath.c_str(), attributes);
}

void TPlanting::Folder(const std::wstring& sPath) {
  ASSERT_FALSE(Exists(sPath)) << Narrow(sPath) << " is already there";
  folders_.push_back(sPath);
  ASSERT_TRUE(CreateDirectoryW(sPath.c_str(), nullptr)) << Narrow(sPath);
}

// The old state is read first: a size query without data, then the data itself. It is recorded
// before the new data is written, so a failed write is still restored. A failed key creation
// returns through ASSERT_EQ before anything is recorded.
void TPlanting::Value(HKEY root, const std::wstring& sKey, const std::wstring& sName, DWORD type,
                      const std::string& data) {
  TSaved saved{root, sKey, sName, false, 0, {}};
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(root, sKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
  DWORD size = 0;
  if (RegQueryValueExW(k, sName.c_str(), nullptr, &saved.Type, nullptr, &size) == ERROR_SUCCESS) {
    saved.Existed = true;
    saved.Data.resize(size);
    RegQueryValueExW(k, sName.c_str(), nullptr, &saved.Type, reinterpret_cast<BYTE*>(saved.Data.data()), &size);
  }
  values_.push_back(saved);
  EXPECT_EQ(RegSetValueExW(k, sName.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                           static_cast<DWORD>(data.size())),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

void TPlanting::Text(HKEY root, const std::wstring& sKey, const std::wstring& sName, const std::wstring& sText,
                     DWORD type) {
  // Stores the text as UTF-16 bytes including the NUL, which is the layout REG_SZ data needs.
  Value(root, sKey, sName, type, Utf16(sText));
}

// Saves the key's current DACL, using a size query with a null buffer first. It then sets a
// protected DACL that allows only key read to everyone. When the key cannot be opened, saved_
// stays empty and the destructor does nothing.
TReadOnlyKey::TReadOnlyKey(HKEY hRoot, std::wstring sKey) : root_(hRoot), key_(std::move(sKey)) {
  HKEY k;
  if (RegOpenKeyExW(root_, key_.c_str(), 0, READ_CONTROL | WRITE_DAC, &k) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot open " << Narrow(key_) << " to change its access list";
    return;
  }
  DWORD size = 0;
  RegGetKeySecurity(k, DACL_SECURITY_INFORMATION, nullptr, &size);
  saved_.resize(size);
  EXPECT_EQ(RegGetKeySecurity(k, DACL_SECURITY_INFORMATION, saved_.data(), &size), ERROR_SUCCESS);
  PSECURITY_DESCRIPTOR sd = nullptr;
  ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &sd, nullptr);
  EXPECT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, sd), ERROR_SUCCESS);
  LocalFree(sd);
  RegCloseKey(k);
}

// Opening needs only WRITE_DAC. This relies on the key's owner keeping that right even under the
// read-only DACL.
TReadOnlyKey::~TReadOnlyKey() {
  if (saved_.empty()) return;
  HKEY k;
  if (RegOpenKeyExW(root_, key_.c_str(), 0, WRITE_DAC, &k) != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot give " << Narrow(key_) << " its access list back";
    return;
  }
  EXPECT_EQ(RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, saved_.data()), ERROR_SUCCESS);
  RegCloseKey(k);
}

// The raw bytes of the wide string plus its NUL, e.g. L"ab" gives 6 bytes with 2-byte wchar_t.
std::string Utf16(const std::wstring& s) {
  return std::string(reinterpret_cast<const char*>(s.c_str()), (s.size() + 1) * sizeof(wchar_t));
}

// Bytes 60 to 63 hold peOffset little-endian, e.g. 128 gives 0x80 0 0 0. size must be at least 64
// for those bytes to exist. Signature bytes that would fall past the end are left out.
std::string PEImage(size_t size, unsigned peOffset) {
  std::string bytes(size, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<char>((peOffset >> (8 * i)) & 0xFF);
  const char signature[4] = {'P', 'E', 0, 0};
  for (size_t i = 0; i < 4 && peOffset + i < size; ++i) bytes[peOffset + i] = signature[i];
  return bytes;
}

// Empty when the path does not exist or its short form needs 1024 or more characters.
std::wstring ShortPathOf(const std::wstring& sPath) {
  wchar_t buffer[1024] = {};
  DWORD n = GetShortPathNameW(sPath.c_str(), buffer, 1024);
  return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

// The buffer size is the registry's limit on value name length. len is reset on each pass because
// RegEnumValueW overwrites it with the name's length. The loop ends at the first failure, normally
// when no items are left.
std::vector<std::wstring> ValueNamesOf(HKEY root, const std::wstring& sKey) {
  std::vector<std::wstring> names;
  HKEY k;
  if (RegOpenKeyExW(root, sKey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return names;
  std::wstring buffer(16384, L'\0');
  for (DWORD i = 0;; ++i) {
    DWORD len = static_cast<DWORD>(buffer.size());
    if (RegEnumValueW(k, i, buffer.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(buffer.data(), len);
  }
  RegCloseKey(k);
  return names;
}

// Quotes both columns and joins them with a comma, e.g. {L"a", L"b"} gives "\"a\",\"b\"".
std::string RowText(const TRow& row) {
  std::string text = "\"";
  text.append(Ansi(row.first)).append("\",\"").append(Ansi(row.second)).append("\"");
  return text;
}

std::vector<std::string> RowTexts(const std::vector<TRow>& rows) {
  std::vector<std::string> texts;
  for (const TRow& row : rows) texts.push_back(RowText(row));
  return texts;
}

// An old report is deleted first so that a run that writes none cannot pass on stale content. The
// first four lines are skipped as the header, so fewer than five lines count as no report.
std::vector<std::string> ScanRows(const TInstall& install) {
  const std::wstring report = install.Dir + L"report.txt";
  DeleteFileW(report.c_str());
  TRun run = RunProgram(install.Exe, L"-log \"" + report + L"\"", nullptr, 120000);
  EXPECT_FALSE(run.TimedOut);
  EXPECT_EQ(run.ExitCode, 0u);
  for (const TBox& box : run.Boxes) ADD_FAILURE() << "box: " << Narrow(box.Caption) << ": " << Narrow(box.Text);
  std::vector<std::string> lines = SplitCrLf(ReadBytes(report));
  if (lines.size() < 5) {
    ADD_FAILURE() << "no report";
    return {};
  }
  std::vector<std::string> rows(lines.begin() + 4, lines.end());
  if (rows == std::vector<std::string>{"Nothing found."}) rows.clear();
  return rows;
}

}  // namespace e2e
