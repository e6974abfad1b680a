#pragma once
// Small fixtures for the detection tests: planted files that go away at the end of the test, file
// images with a chosen header, and the system's own short form of a path.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/TestSupport.h"

namespace test {

// A file written for the test and deleted at its end. The path must be free at the start.
class TPlantedFile {
public:
  TPlantedFile(std::wstring sPath, const std::string& bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
      : Path(std::move(sPath)) {
    EXPECT_EQ(GetFileAttributesW(Path.c_str()), INVALID_FILE_ATTRIBUTES) << "already there";
    WriteFileBytes(Path, bytes);
    if (attributes != FILE_ATTRIBUTE_NORMAL) SetFileAttributesW(Path.c_str(), attributes);
  }
  ~TPlantedFile() {
    SetFileAttributesW(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Path.c_str());
  }
  TPlantedFile(const TPlantedFile&) = delete;
  TPlantedFile& operator=(const TPlantedFile&) = delete;
  std::wstring Path;
};

// An image of `size` bytes (at least 64) that starts with "MZ" and stores `peOffset` at byte 60;
// "PE\0\0" is written at that offset when it lies inside the image.
inline std::string ImageWithHeader(size_t size, unsigned peOffset = 64, const char* signature = "PE\0\0") {
  std::string bytes(size, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  for (int i = 0; i < 4; ++i) bytes[60 + i] = static_cast<char>((peOffset >> (8 * i)) & 0xFF);
  for (size_t i = 0; i < 4 && peOffset + i < size; ++i) bytes[peOffset + i] = signature[i];
  return bytes;
}

inline std::wstring ShortPathOf(const std::wstring& sPath) {
  wchar_t buffer[1024] = {};
  DWORD n = GetShortPathNameW(sPath.c_str(), buffer, 1024);
  return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

inline std::string Narrow(const std::wstring& s) {
  int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace test
