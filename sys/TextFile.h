#pragma once
// Plain text files written by the program: ANSI code page, no byte-order mark, CR LF after every
// line. Names longer than 259 characters are refused before any file is touched. Every failure
// raises EInOutError.
#include <windows.h>

#include <string>

#include "sys/Handles.h"

class TAnsiTextWriter {
public:
  enum class TMode { Rewrite, Append };
  // Rewrite: create or empty the file. Append: open the existing file and write at its end.
  // Other processes may read the file while it is open, not write it.
  TAnsiTextWriter(const std::wstring& sFileName, TMode mode);
  // The writer needs Close() to report a failed flush; destruction alone closes quietly.
  ~TAnsiTextWriter() = default;
  void WriteLine(const std::wstring& sText);
  void Close();

  // Bytes pass through a buffer of this size on their way to the file.
  static constexpr size_t BufferSize = 128;

private:
  void Flush();
  TFileHandle file_;
  std::string buffer_;
};

// A standard-output / standard-error handle the process was given, or none.
HANDLE StandardOutput();
HANDLE StandardError();
// Writes lines to a handle the program does not own (standard output or error), through the same
// conversion.
void WriteAnsiLine(HANDLE h, const std::wstring& sText);
