/*
 * Reads one text of the language file. The whole file is read into memory, its encoding is chosen
 * from a byte-order mark and it is turned into wide text. Its lines are then scanned for the key
 * inside the named section. SetLanguageVar reads through LanguageFile, so that path must be set
 * before texts are read, and every call reopens and rescans the file.
 */
#include "lang/Language.h"

#include <windows.h>

#include <string_view>

#include "app/Unit1.h"
#include "sys/Handles.h"
#include "sys/Text.h"

// Set when a language is chosen. While it names no existing file, SetLanguageVar returns each
// default.
std::wstring LanguageFile;

namespace {

// Reads in chunks of at most 1 << 24 bytes so each ReadFile length fits a DWORD, and rejects
// negative sizes or sizes above 0x7FFFFFFF. A read of zero bytes ends the loop, and the buffer is
// then cut to what arrived, so a file that shrank gives its shorter content rather than an error.
bool ReadWholeFile(const std::wstring& sFileName, std::string& bytes) {
  // Asks for every sharing mode, so the open does not fail merely because another process has the
  // file open for writing or deleting.
  TFileHandle file(CreateFileW(sFileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || size.QuadPart > 0x7FFFFFFF) return false;
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    if (!ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr)) return false;
    if (got == 0) break;  // the file shrank meanwhile
    done += got;
  }
  bytes.resize(done);
  return true;
}

// Makes a sizing call, then converts into a string of exactly that length. A failed sizing call (n
// is 0) gives empty text rather than an error. The int casts hold because ReadWholeFile caps the
// size at 0x7FFFFFFF.
std::wstring FromCodePage(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(), n);
  return text;
}

// UTF-16LE after its byte-order mark, UTF-8 after its byte-order mark, otherwise the ANSI code page.
std::wstring DecodeText(const std::string& bytes) {
  // An odd trailing byte is dropped by the division: 7 bytes give (7 - 2) / 2 = 2 characters after
  // the mark.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::wstring text((bytes.size() - 2) / 2, L'\0');
    memcpy(text.data(), bytes.data() + 2, text.size() * sizeof(wchar_t));
    return text;
  }
  // The three-byte UTF-8 mark is skipped before conversion.
  if (bytes.starts_with("\xEF\xBB\xBF")) return FromCodePage(CP_UTF8, std::string_view(bytes).substr(3));
  return FromCodePage(CP_ACP, bytes);
}

// Only spaces and tabs are trimmed; other whitespace stays part of the text.
std::wstring_view TrimSpaceTab(std::wstring_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
  while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t')) --e;
  return s.substr(b, e - b);
}

// The length check runs before the case-insensitive SameTextAZ, which needs an owned copy of the
// view.
bool SameAZ(std::wstring_view a, const std::wstring& b) { return a.size() == b.size() && SameTextAZ(std::wstring(a), b); }

}  // namespace

// CR and LF each end a line, so CR LF produces an empty line between them, which is skipped. Each
// header line sets inSection afresh, so a later header with the same name reopens the section, and
// the first matching key returns at once.
std::wstring ReadIniText(const std::wstring& sFileName, const std::wstring& sSection, const std::wstring& sKey,
                         const std::wstring& sDefault) {
  std::string bytes;
  if (!ReadWholeFile(sFileName, bytes)) return sDefault;
  const std::wstring text = DecodeText(bytes);
  bytes.clear();
  std::wstring_view all(text);
  bool inSection = false;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t end = all.find_first_of(L"\r\n", pos);
    if (end == std::wstring_view::npos) end = all.size();
    std::wstring_view line = TrimSpaceTab(all.substr(pos, end - pos));
    // When end is the text's size, pos goes one past it and the loop ends.
    pos = end + 1;
    if (!line.empty() && line.front() == L'[') {
      size_t close = line.find(L']');
      // A header without ']' takes the rest of the line as its name, so "[Language" still matches.
      std::wstring_view name = line.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1);
      inSection = SameAZ(TrimSpaceTab(name), sSection);
      continue;
    }
    if (!inSection) continue;
    size_t eq = line.find(L'=');
    if (eq == std::wstring_view::npos || !SameAZ(TrimSpaceTab(line.substr(0, eq)), sKey)) continue;
    std::wstring_view value = TrimSpaceTab(line.substr(eq + 1));
    // "'Scan'" gives Scan, while a lone or mismatched quote is kept as text.
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    value = value.substr(0, std::min(value.size(), value.find(L'\0')));  // the reader gives NUL-ended text
    return std::wstring(value.substr(0, MaxLanguageText));
  }
  return sDefault;
}

// A missing file gives the default without opening anything. An exception while reading also gives
// the default.
std::wstring TForm1::SetLanguageVar(const std::wstring& sKeyName, const std::wstring& sDefault) {
  if (!FileExists(LanguageFile)) return sDefault;
  try {
    return ReadIniText(LanguageFile, L"Language", sKeyName, sDefault);
  } catch (...) {  // a file too large to hold counts as unreadable
    return sDefault;
  }
}
