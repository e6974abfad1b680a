/*
 * Splits a command-line text into arguments the way this program reads them. GetParamStr skips
 * blanks and empty "" pairs, then reads one argument in which each quoted run keeps its spaces and
 * loses its quotes. ParamStrOf and ParamCountOf walk the text from its start one argument at a
 * time. ParamStr and ParamCount apply them to this process, except that ParamStr(0) comes from the
 * module's path.
 */
#include "app/CommandLine.h"

#include <windows.h>

namespace {

// Reads one argument starting at p; returns where the next one starts.
const wchar_t* GetParamStr(const wchar_t* p, std::wstring& s) {
  s.clear();
  for (;;) {
    while (*p >= 1 && *p <= L' ') ++p;
    // A "" pair between blanks is an empty argument and is skipped, so a "" b yields a, then b.
    if (p[0] == L'"' && p[1] == L'"')
      p += 2;
    else
      break;
  }
  // Quoted and unquoted runs join into one argument: ab"c d"e gives abc de, and "C:\Program
  // Files\a.exe" -x gives C:\Program Files\a.exe first.
  while (*p > L' ') {
    if (*p == L'"') {
      ++p;
      while (*p != L'\0' && *p != L'"') s += *p++;
      // An unclosed quote runs to the end of the text.
      if (*p != L'\0') ++p;
    } else {
      s += *p++;
    }
  }
  return p;
}

}  // namespace

std::wstring ParamStrOf(const std::wstring& sCommandLine, int i) {
  std::wstring s;
  const wchar_t* p = sCommandLine.c_str();
  for (int n = 0; n <= i; ++n) {
    p = GetParamStr(p, s);
    // GetParamStr returns empty text only at the end of the command line, so asking past the last
    // argument gives empty text.
    if (s.empty()) return {};
  }
  return s;
}

int ParamCountOf(const std::wstring& sCommandLine) {
  std::wstring s;
  // This first call consumes argument 0, which is not counted.
  const wchar_t* p = GetParamStr(sCommandLine.c_str(), s);
  int count = 0;
  for (;;) {
    p = GetParamStr(p, s);
    if (s.empty()) return count;
    ++count;
  }
}

std::wstring ParamStr(int i) {
  if (i == 0) {
    wchar_t buffer[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1);
    // The length is bounded by the buffer in case the path fills it without a terminator.
    return std::wstring(buffer, wcsnlen(buffer, MAX_PATH + 1));
  }
  return ParamStrOf(GetCommandLineW(), i);
}

int ParamCount() { return ParamCountOf(GetCommandLineW()); }
