#pragma once
// Menu bars and popup menus whose items keep their plain captions, while the accelerator letters
// (the underlined letters) are chosen automatically, one per letter within each menu.
#include <windows.h>

#include <string>

namespace ui {

// Appends an item; the caption "-" makes a separator line.
void AddMenuItem(HMENU hMenu, UINT id, const std::wstring& sCaption);
void AddSubmenu(HMENU hMenu, HMENU hSub, const std::wstring& sCaption);

// Caption of an item directly in hMenu, by position (MF_BYPOSITION) or by id (MF_BYCOMMAND), without
// its accelerator mark.
std::wstring MenuCaption(HMENU hMenu, UINT item, UINT flag);
// Sets a caption and chooses the accelerator letters of hMenu again. The caller redraws a menu bar.
void SetMenuCaption(HMENU hMenu, UINT item, UINT flag, const std::wstring& sCaption);

// Gives each item of hMenu an accelerator letter not yet taken by an earlier item: its first letter,
// else the first letter of a later word, else any letter or digit of it; none when all are taken.
void ChooseMenuHotkeys(HMENU hMenu);

// The text a menu shows for a plain caption with the accelerator before position pos (npos: none),
// and the plain caption back from it.
std::wstring MarkHotkey(const std::wstring& sCaption, size_t pos);
std::wstring StripHotkey(const std::wstring& sShown);

}  // namespace ui
