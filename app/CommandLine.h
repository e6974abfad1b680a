#pragma once
// The program's own command-line splitting.
#include <string>

// Argument i of the command line sCommandLine (argument 0 is the program as written there).
// Empty text past the last argument.
std::wstring ParamStrOf(const std::wstring& sCommandLine, int i);
// Number of arguments after argument 0 in sCommandLine: counting stops at the first empty one.
int ParamCountOf(const std::wstring& sCommandLine);

// The same for this process: argument 0 is the executable's full path as the system reports it.
std::wstring ParamStr(int i);
int ParamCount();
