/*
 * Folds letter case and compares text for A to Z only, trims blanks, handles backslashes and
 * folder parts, tests existence through GetFileAttributesW, and converts wide text to a code page
 * with WideCharToMultiByte.
 */
#include "sys/Text.h"

#include <windows.h>

std::wstring LowerAZ(std::wstring s) {
  for (auto& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + (L'a' - L'A'));
  return s;
}

std::wstring UpperAZ(std::wstring s) {
  for (auto& c : s)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - (L'a' - L'A'));
  return s;
}

bool SameTextAZ(const std::wstring& a, const std::wstring& b) { return LowerAZ(a) == LowerAZ(b); }

bool ContainsText(const std::wstring& s, const std::wstring& sub) {
  return !sub.empty() && s.find(sub) != std::wstring::npos;
}

std::wstring TrimBlanks(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= L' ') ++b;
  while (e > b && s[e - 1] <= L' ') --e;
  return s.substr(b, e - b);
}

std::wstring IncludeTrailingBackslash(const std::wstring& s) {
  if (!s.empty() && s.back() == L'\\') return s;
  return s + L"\\";
}

std::wstring FolderPartOf(const std::wstring& path) {
  // "C:\dir\f.txt" gives "C:\dir\", and "C:f.txt" gives "C:".
  size_t p = path.find_last_of(L"\\:");
  return p == std::wstring::npos ? std::wstring() : path.substr(0, p + 1);
}

std::wstring IntToText(long long n) { return std::to_wstring(n); }

bool FileExists(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  // Any failure, a missing path or refused access alike, counts as absent.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string TextInCodePage(unsigned codePage, const std::wstring& s) {
  if (s.empty()) return {};
  const int length = static_cast<int>(s.size());
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  int n = WideCharToMultiByte(codePage, flags, s.data(), length, nullptr, 0, nullptr, nullptr);
  if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS) {  // UTF-8 has no best fit, and holds every character
    flags = 0;
    // Once the flags are dropped for the size query, the conversion below uses the same cleared
    // flags.
    n = WideCharToMultiByte(codePage, flags, s.data(), length, nullptr, 0, nullptr, nullptr);
  }
  // A failed conversion gives n = 0 and so empty text.
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  // The length is passed explicitly, so the output holds no terminating NUL.
  if (n > 0) WideCharToMultiByte(codePage, flags, s.data(), length, out.data(), n, nullptr, nullptr);
  return out;
}

std::string ToAnsi(const std::wstring& s) { return TextInCodePage(CP_ACP, s); }
