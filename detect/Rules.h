#pragma once
// Detection rules' helpers: the known names, Run lookups, file tests and command path normalisation.
#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern const std::array<const wchar_t*, 5> KnownFileNames;

// A string value of a Run key and the path of the file its command starts.
struct TRunCommand {
  std::wstring Name;
  std::wstring Path;  // LongPathOf(NormalizeCommandPath(text))
};
using TRunCommands = std::vector<TRunCommand>;
// The REG_SZ values of sKey under hRoot that can be read, in enumeration order; the message queue is
// pumped once per value. Empty when the key cannot be opened.
TRunCommands ReadRunCommands(HKEY hRoot, const std::wstring& sKey);

// The Run commands of one scan pass: while a pass is open each key is read once, at its first use,
// and forgotten when the pass ends; outside a pass every use reads the key afresh.
class TRunCommandCache {
public:
  // Opens a pass for the life of the object; it ends with it, also when a rule raises.
  class TPass {
  public:
    explicit TPass(TRunCommandCache& cache);
    ~TPass();
    TPass(const TPass&) = delete;
    TPass& operator=(const TPass&) = delete;

  private:
    TRunCommandCache& cache_;
  };

  // The key's commands; valid until the pass ends (outside a pass: until the next use).
  const TRunCommands& Of(HKEY hRoot, const std::wstring& sKey);
  // The registry path of the value whose command starts sPath (letters A to Z folded), the last such
  // value in enumeration order; empty text when none does.
  std::wstring FindRunValueFor(HKEY hRoot, const std::wstring& sKey, const std::wstring& sPath);

private:
  bool inPass_ = false;
  std::map<std::pair<HKEY, std::wstring>, TRunCommands> keys_;
};

// The same lookup, reading the key afresh.
std::wstring FindRunValueFor(HKEY hRoot, const std::wstring& sKey, const std::wstring& sPath);
int CountFiles(const std::wstring& sFolder, const std::wstring& sMask);
bool IsPEFile(const std::wstring& sPath);
unsigned long long FileSize64(const std::wstring& sPath);
constexpr unsigned long long MaxGuidFileSize = 2000000;

// With bWow64, the command of the 32-bit view of 64-bit Windows, as the 32-bit program that Windows
// starts from it sees it: a bare name is looked for in SysWOW64, and a path in the system folder means
// the same path in SysWOW64.
std::wstring NormalizeCommandPath(std::wstring sText, bool bWow64 = false);
// A path in the system folder (also as WindowsDir + "\system32\...") as the same path in SysWOW64;
// any other path, and every path where there is no SysWOW64, unchanged.
std::wstring RedirectedToWow64(const std::wstring& sPath);
// The Run key is the 32-bit view's.
bool IsWow64RunKey(HKEY hRoot, const std::wstring& sKey);
// The long form of a path: GetLongPathNameW when the system has it, else the shell's parse of the
// path; the path unchanged when neither knows it.
std::wstring LongPathOf(const std::wstring& sPath);
// The shell's way alone: the file-system path of the parsed item, or empty text.
std::wstring ShellParsedPathOf(const std::wstring& sPath);
