#pragma once
// Text helpers shared by every subsystem. Comparisons that ignore letter case fold A to Z only.
#include <string>

std::wstring LowerAZ(std::wstring s);
std::wstring UpperAZ(std::wstring s);
bool SameTextAZ(const std::wstring& a, const std::wstring& b);
// True when sub occurs in s; an empty sub never occurs.
bool ContainsText(const std::wstring& s, const std::wstring& sub);
// Leading and trailing characters with codes 0 to 32 removed.
std::wstring TrimBlanks(const std::wstring& s);
std::wstring IncludeTrailingBackslash(const std::wstring& s);
// Everything up to and including the last backslash or colon; empty when there is neither.
std::wstring FolderPartOf(const std::wstring& path);
std::wstring IntToText(long long n);

// File-system tests made at the moment of use.
bool FileExists(const std::wstring& path);  // a directory does not count
bool DirectoryExists(const std::wstring& path);

// s in the given code page. A character the code page cannot hold is written as the code page's
// default character, never as a look-alike: a fullwidth or accented letter would otherwise name
// another, believable file.
std::string TextInCodePage(unsigned codePage, const std::wstring& s);
// The same in the system's ANSI code page: the form of every text file the program writes.
std::string ToAnsi(const std::wstring& s);
// Longest file name the text-file writers accept.
constexpr size_t MaxTextFileName = 259;
