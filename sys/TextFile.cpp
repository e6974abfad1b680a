/*
 * Writes text lines in the ANSI code page: TAnsiTextWriter adds CR LF to each line, collects the
 * bytes in buffer_ and writes them with WriteAll whenever BufferSize is reached, and Close writes
 * the rest and closes the handle. WriteAnsiLine writes one line straight to a given handle,
 * unbuffered. Failures raise EInOutError carrying the Windows error code.
 */
#include "sys/TextFile.h"

#include "sys/Errors.h"
#include "sys/Text.h"

namespace {

[[noreturn]] void RaiseInOut(DWORD code) { throw EInOutError(L"I/O error " + IntToText(code)); }

void WriteAll(HANDLE h, const std::string& bytes) {
  DWORD written = 0;
  if (!bytes.empty() &&
      (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written != bytes.size()))
    RaiseInOut(GetLastError());
}

}  // namespace

TAnsiTextWriter::TAnsiTextWriter(const std::wstring& sFileName, TMode mode) {
  // A 260-character name raises ERROR_FILENAME_EXCED_RANGE before CreateFileW is called.
  if (sFileName.size() > MaxTextFileName) RaiseInOut(ERROR_FILENAME_EXCED_RANGE);
  if (mode == TMode::Rewrite)
    file_.Reset(CreateFileW(sFileName.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  else
    file_.Reset(CreateFileW(sFileName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_) RaiseInOut(GetLastError());
  if (mode == TMode::Append && SetFilePointer(file_.Get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
      GetLastError() != NO_ERROR)
    RaiseInOut(GetLastError());
}

void TAnsiTextWriter::WriteLine(const std::wstring& sText) {
  std::string bytes = ToAnsi(sText) + "\r\n";
  for (char c : bytes) {
    buffer_ += c;
    // A 300-byte line gives two writes of 128 bytes and leaves 44 bytes in the buffer.
    if (buffer_.size() == BufferSize) Flush();
  }
}

void TAnsiTextWriter::Flush() {
  std::string bytes;
  // Swapping empties buffer_ before the write, so a raised error does not leave the same bytes to
  // be written again.
  bytes.swap(buffer_);
  WriteAll(file_.Get(), bytes);
}

void TAnsiTextWriter::Close() {
  Flush();
  if (!CloseHandle(file_.Release())) RaiseInOut(GetLastError());
}

namespace {

HANDLE StandardHandle(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return (h == INVALID_HANDLE_VALUE) ? nullptr : h;
}

}  // namespace

HANDLE StandardOutput() { return StandardHandle(STD_OUTPUT_HANDLE); }

HANDLE StandardError() { return StandardHandle(STD_ERROR_HANDLE); }

void WriteAnsiLine(HANDLE h, const std::wstring& sText) { WriteAll(h, ToAnsi(sText) + "\r\n"); }
