// The file tests of the GUID rule: the executable header, the size, and the count of visible files.
#include <gtest/gtest.h>

#include <vector>

#include "detect/Rules.h"
#include "sys/uReg.h"
#include "tests/unit/DetectFixtures.h"

using namespace test;

// The smallest image passing is a 64-byte MZ header followed by the 248-byte NT header, so the
// check reads all 248 bytes at the stored offset and wants "PE" and two zero bytes there.
TEST(IsPEFile, HeaderTestOnSmallImages) {
  TTempDir dir;
  // 64 + 248 - 1 = 311 bytes: the header read runs one byte past the end and must fail.
  std::string shortByOne = ImageWithHeader(64 + 248);
  shortByOne.pop_back();
  // An offset of 0xFFFF points far past the 64 bytes present.
  std::string onlyMz = ImageWithHeader(64, 0xFFFF);
  std::string zm = ImageWithHeader(400);
  // Swapping the first two bytes gives "ZM", which must fail although the rest of the image is
  // sound.
  std::swap(zm[0], zm[1]);
  struct TCase {
    const char* Name;
    std::string Bytes;
    bool PE;
  } cases[] = {
      {"smallest image with both headers", ImageWithHeader(64 + 248), true},
      {"NT header at a later offset", ImageWithHeader(4096, 0x400), true},
      {"one byte short of the 248-byte read", shortByOne, false},
      {"no header at the stored offset", ImageWithHeader(4096, 0x400, "\0\0\0\0"), false},
      {"lower-case signature", ImageWithHeader(4096, 0x80, "pe\0\0"), false},
      {"signature without its zero bytes", ImageWithHeader(4096, 0x80, "PE\0\1"), false},
      {"offset past the end", ImageWithHeader(400, 0x10000), false},
      {"offset of 2 GB", ImageWithHeader(400, 0x80000000u), false},
      {"offset far beyond 2 GB", ImageWithHeader(400, 0xFFFFFFF0u), false},
      {"offset 0: the MZ header itself", ImageWithHeader(400, 0), false},
      {"only the 64-byte MZ header", onlyMz, false},
      {"63 bytes", ImageWithHeader(64 + 248).substr(0, 63), false},
      {"\"ZM\" in front", zm, false},
      {"text file", "@echo off\r\nrem not a program\r\n", false},
      {"empty file", "", false},
  };
  int i = 0;
  for (const TCase& c : cases) {
    // A file name of its own per case, so no case reads another's bytes.
    TPlantedFile f(dir.Path + L"case" + std::to_wstring(i++) + L".exe", c.Bytes);
    EXPECT_EQ(IsPEFile(f.Path), c.PE) << c.Name;
  }
  // A missing path and a folder both give false.
  EXPECT_FALSE(IsPEFile(dir.Path + L"missing.exe"));
  EXPECT_FALSE(IsPEFile(dir.Path)) << "a folder";
  EXPECT_TRUE(IsPEFile(SystemDir() + L"notepad.exe")) << "a real program of the system";
}

TEST(IsPEFile, ReadsFilesThatOthersHoldOpenForWriting) {
  TTempDir dir;
  TPlantedFile f(dir.Path + L"busy.exe", ImageWithHeader(1024));
  // Another writer holds the file with read and write shared, so the check must open it with a
  // share mode that allows that writer.
  HANDLE writer = CreateFileW(f.Path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(IsPEFile(f.Path));
  CloseHandle(writer);

  // Share mode 0 bars every other open, so the check's own open fails and it answers false.
  HANDLE exclusive = CreateFileW(f.Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(IsPEFile(f.Path)) << "a file nobody may open is not a program to us";
  CloseHandle(exclusive);

  // Each call closes its file again: nothing stands in the way of an exclusive open afterwards.
  EXPECT_TRUE(IsPEFile(f.Path));
  // This exclusive open only succeeds if no handle of the earlier calls is left open.
  HANDLE after = CreateFileW(f.Path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(after, INVALID_HANDLE_VALUE);
  CloseHandle(after);
}

TEST(FileSize64, SizeFromTheDirectoryEntry) {
  TTempDir dir;
  TPlantedFile empty(dir.Path + L"empty.exe", "");
  // MaxGuidFileSize + 1 is 2000001 bytes, as the expectation below shows.
  TPlantedFile limit(dir.Path + L"limit.exe", std::string(MaxGuidFileSize + 1, 'x'));
  TPlantedFile hidden(dir.Path + L"hidden.exe", std::string(77, 'x'), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(FileSize64(empty.Path), 0u);
  EXPECT_EQ(FileSize64(limit.Path), 2000001u);
  EXPECT_EQ(FileSize64(hidden.Path), 77u);
  // A missing file gives 0, the same as an empty one.
  EXPECT_EQ(FileSize64(dir.Path + L"missing.exe"), 0u);

  // Beyond 4 GB the high part counts (a sparse file: nothing is written).
  TPlantedFile big(dir.Path + L"big.exe", "");
  HANDLE h = CreateFileW(big.Path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  // 0x100000005 is 4 GiB + 5 bytes: high part 1, low part 5, so a size read from the low part
  // alone would be 5.
  size.QuadPart = 0x100000005LL;
  // Moving the pointer and setting the end there makes the file that long without writing data.
  ASSERT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(h));
  CloseHandle(h);
  EXPECT_EQ(FileSize64(big.Path), 0x100000005ull);
}

TEST(CountFiles, CountsVisibleFilesOnly) {
  struct TEntry {
    const wchar_t* Name;
    DWORD Attributes;  // FILE_ATTRIBUTE_DIRECTORY makes a folder
  };
  struct TCase {
    const char* Name;
    std::vector<TEntry> Entries;
    int Count;
  } cases[] = {
      {"empty folder", {}, 0},
      {"one file", {{L"a.exe", FILE_ATTRIBUTE_NORMAL}}, 1},
      {"two files", {{L"a.exe", FILE_ATTRIBUTE_NORMAL}, {L"readme.txt", FILE_ATTRIBUTE_ARCHIVE}}, 2},
      {"read-only counts", {{L"a.exe", FILE_ATTRIBUTE_READONLY}}, 1},
      {"hidden and system files do not",
       {{L"a.exe", FILE_ATTRIBUTE_NORMAL}, {L"h.dat", FILE_ATTRIBUTE_HIDDEN}, {L"s.dat", FILE_ATTRIBUTE_SYSTEM}},
       1},
      {"a hidden program alone", {{L"a.exe", FILE_ATTRIBUTE_HIDDEN}}, 0},
      {"a hidden program and one visible file",
       {{L"a.exe", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}, {L"b.txt", FILE_ATTRIBUTE_NORMAL}},
       1},
      {"folders do not count", {{L"a.exe", FILE_ATTRIBUTE_NORMAL}, {L"sub", FILE_ATTRIBUTE_DIRECTORY}}, 1},
      {"a folder whose name has a dot", {{L"a.exe", FILE_ATTRIBUTE_NORMAL}, {L"x.y", FILE_ATTRIBUTE_DIRECTORY}}, 1},
  };
  for (const TCase& c : cases) {
    TTempDir dir;
    for (const TEntry& e : c.Entries) {
      std::wstring path = dir.Path + e.Name;
      // Only the bare directory attribute makes a folder; a file inside it checks that subfolders
      // are not entered.
      if (e.Attributes == FILE_ATTRIBUTE_DIRECTORY) {
        CreateDirectoryW(path.c_str(), nullptr);
        WriteFileBytes(path + L"\\inside.txt", "x");  // what lies in a subfolder does not count either
      } else {
        WriteFileBytes(path, "x");
        // Attributes are set after writing, as a read-only file could not be written;
        // FILE_ATTRIBUTE_NORMAL clears the rest.
        SetFileAttributesW(path.c_str(), e.Attributes);
      }
    }
    EXPECT_EQ(CountFiles(dir.Path, L"*.*"), c.Count) << c.Name;
    // Without its backslash the folder must still be counted the same, so CountFiles adds the
    // separator itself.
    std::wstring noBackslash = dir.Path.substr(0, dir.Path.size() - 1);
    EXPECT_EQ(CountFiles(noBackslash, L"*.*"), c.Count) << c.Name << ", folder without its backslash";
  }

  TTempDir dir;
  WriteFileBytes(dir.Path + L"a.exe", "x");
  WriteFileBytes(dir.Path + L"b.txt", "x");
  EXPECT_EQ(CountFiles(dir.Path, L"*.exe"), 1) << "the mask applies";
  // A missing folder gives 0, as an empty one does.
  EXPECT_EQ(CountFiles(dir.Path + L"missing\\", L"*.*"), 0);
}
