/*
 * Stores menu captions with '&' hotkey marks and reads them back stripped. After each addition or
 * caption change, ChooseMenuHotkeys strips and re-marks every item of that menu, top to bottom, so
 * hotkey letters go first come, first served by position.
 */
#include "ui/Menus.h"

#include <set>
#include <vector>

namespace ui {

namespace {

std::wstring ShownText(HMENU hMenu, UINT item, UINT flag) {
  MENUITEMINFOW mii{sizeof(mii)};
  mii.fMask = MIIM_STRING;
  // First call reports the length in cch; the second fills a buffer one character longer for the
  // terminator.
  if (!GetMenuItemInfoW(hMenu, item, flag == MF_BYPOSITION, &mii)) return {};
  std::wstring s(static_cast<size_t>(mii.cch) + 1, L'\0');
  mii.dwTypeData = s.data();
  mii.cch = static_cast<UINT>(s.size());
  if (!GetMenuItemInfoW(hMenu, item, flag == MF_BYPOSITION, &mii)) return {};
  // cch now counts copied characters, which drops the terminator.
  s.resize(mii.cch);
  return s;
}

void SetShownText(HMENU hMenu, UINT item, BOOL byPosition, const std::wstring& s) {
  MENUITEMINFOW mii{sizeof(mii)};
  mii.fMask = MIIM_STRING;
  mii.dwTypeData = const_cast<wchar_t*>(s.c_str());
  SetMenuItemInfoW(hMenu, item, byPosition, &mii);
}

bool IsSeparator(HMENU hMenu, int pos) {
  MENUITEMINFOW mii{sizeof(mii)};
  mii.fMask = MIIM_FTYPE;
  return GetMenuItemInfoW(hMenu, static_cast<UINT>(pos), TRUE, &mii) && (mii.fType & MFT_SEPARATOR);
}

wchar_t Folded(wchar_t c) {
  wchar_t s[2] = {c, 0};
  // Upper-casing makes 'f' and 'F' count as one hotkey letter.
  CharUpperW(s);
  return s[0];
}

// Positions in s to try, best first.
std::vector<size_t> Candidates(const std::wstring& s) {
  // For "Save as": first {0}, word starts {5}, rest {1,2,3,6}, so the order is 0,5,1,2,3,6.
  std::vector<size_t> first, wordStarts, rest;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!IsCharAlphaNumericW(s[i])) continue;
    if (i == 0)
      first.push_back(i);
    else if (!IsCharAlphaNumericW(s[i - 1]))
      wordStarts.push_back(i);
    else
      rest.push_back(i);
  }
  first.insert(first.end(), wordStarts.begin(), wordStarts.end());
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

}  // namespace

std::wstring MarkHotkey(const std::wstring& sCaption, size_t pos) {
  std::wstring out;
  // MarkHotkey("R&D", 0) gives "&R&&D".
  for (size_t i = 0; i < sCaption.size(); ++i) {
    if (i == pos) out += L'&';
    out += sCaption[i];
    if (sCaption[i] == L'&') out += L'&';  // a literal ampersand
  }
  return out;
}

std::wstring StripHotkey(const std::wstring& sShown) {
  std::wstring out;
  // A single '&' is dropped and "&&" becomes '&'; a trailing lone '&' vanishes.
  for (size_t i = 0; i < sShown.size(); ++i) {
    if (sShown[i] != L'&') {
      out += sShown[i];
    } else if (i + 1 < sShown.size() && sShown[i + 1] == L'&') {
      out += L'&';
      ++i;
    }
  }
  return out;
}

void AddMenuItem(HMENU hMenu, UINT id, const std::wstring& sCaption) {
  if (sCaption == L"-")
    AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
  else
    AppendMenuW(hMenu, MF_STRING, id, MarkHotkey(sCaption, std::wstring::npos).c_str());
  ChooseMenuHotkeys(hMenu);
}

void AddSubmenu(HMENU hMenu, HMENU hSub, const std::wstring& sCaption) {
  AppendMenuW(hMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(hSub),
              MarkHotkey(sCaption, std::wstring::npos).c_str());
  ChooseMenuHotkeys(hMenu);
}

std::wstring MenuCaption(HMENU hMenu, UINT item, UINT flag) { return StripHotkey(ShownText(hMenu, item, flag)); }

void SetMenuCaption(HMENU hMenu, UINT item, UINT flag, const std::wstring& sCaption) {
  SetShownText(hMenu, item, flag == MF_BYPOSITION, MarkHotkey(sCaption, std::wstring::npos));
  ChooseMenuHotkeys(hMenu);
}

void ChooseMenuHotkeys(HMENU hMenu) {
  std::set<wchar_t> taken;
  int count = GetMenuItemCount(hMenu);
  for (int pos = 0; pos < count; ++pos) {
    if (IsSeparator(hMenu, pos)) continue;
    // Stripping first lets each pass choose again from the plain caption.
    std::wstring caption = MenuCaption(hMenu, static_cast<UINT>(pos), MF_BYPOSITION);
    size_t chosen = std::wstring::npos;
    for (size_t i : Candidates(caption)) {
      // insert succeeds only for a letter not yet taken: after "File" takes F, "Find" gets i.
      if (taken.insert(Folded(caption[i])).second) {
        chosen = i;
        break;
      }
    }
    // With no free letter, chosen stays npos and the caption is stored unmarked.
    SetShownText(hMenu, static_cast<UINT>(pos), TRUE, MarkHotkey(caption, chosen));
  }
}

}  // namespace ui
