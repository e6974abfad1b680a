#pragma once
// Where a file really is, as the file system resolves it: links, junctions, short names and ".." in a
// path do not hide which file or folder it names.
#include <string>

// The resolved full path of an existing file or folder; the full long form of the text when the file
// system cannot resolve it.
std::wstring FinalPathOf(const std::wstring& sPath);
// Both paths name the same file (the same volume and file index), whatever their texts.
bool IsSameFile(const std::wstring& sPathA, const std::wstring& sPathB);
// sPath lies somewhere below sFolder once both are resolved.
bool IsInsideFolder(const std::wstring& sPath, const std::wstring& sFolder);
// Both paths lie on the same volume, so that one can be renamed into the other's folder.
bool IsOnSameVolume(const std::wstring& sPathA, const std::wstring& sPathB);
