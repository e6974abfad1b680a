// The Language tab: the list of language files, the initial choice and relabelling the window.
#include "lang/LanguageSelection.h"

#include <vector>

#include "app/Unit1.h"
#include "app/Unit1Res.h"
#include "lang/Language.h"
#include "settings/uSaveReg.h"
#include "sys/Handles.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "tools/uFrmAbout.h"
#include "ui/Menus.h"

void ListLanguageFiles(ui::TComboBox& cbList, const std::wstring& sFolder) {
  if (!DirectoryExists(sFolder)) return;
  try {
    WIN32_FIND_DATAW fd;
    TFindHandle find(FindFirstFileW((IncludeTrailingBackslash(sFolder) + L"*.ini").c_str(), &fd));
    if (!find) return;
    do {
      // FileBaseName drops ".ini", so "Italian.ini" is listed as "Italian"; cbLangChange adds the
      // extension back when it builds the path.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) cbList.Add(FileBaseName(fd.cFileName));
    } while (FindNextFileW(find.Get(), &fd));
  } catch (...) {
  }
}

std::wstring FileBaseName(const std::wstring& sPath) {
  // A colon also ends the folder part, so "C:name.ini" gives "name".
  size_t slash = sPath.find_last_of(L"\\:");
  std::wstring name = slash == std::wstring::npos ? sPath : sPath.substr(slash + 1);
  // Only the last dot goes: "pt.BR.ini" gives "pt.BR", and a name without a dot is kept whole.
  size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring UserLanguageName() {
  // If the name needs more than these 4096 characters, GetLocaleInfoW returns 0 and the result is
  // empty.
  std::vector<wchar_t> buffer(4096, L'\0');
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, buffer.data(), static_cast<int>(buffer.size())) == 0)
    return {};
  // Building the string from the pointer stops at the first NUL and drops the rest of the buffer.
  return buffer.data();
}

// The list must be filled before the wanted name is looked up in it. cbLangChange then stores
// whatever is selected and relabels the window.
void TForm1::InitializeLanguage() {
  ListLanguageFiles(cbLang, AppDir() + L"Langs\\");
  // A stored choice wins even when it is empty. The locale is asked only when no Lang setting
  // exists.
  std::wstring name = SettingExists(L"Lang") ? ReadStringSetting(L"Lang") : UserLanguageName();
  const std::wstring target = name.empty() ? FallbackLanguageName : name;
  // Names are compared exactly, letter case included. When nothing matches, the selection is not
  // changed here.
  for (int i = 0; i < cbLang.Count(); ++i)
    if (cbLang.Item(i) == target) cbLang.SetItemIndex(i);  // the last match stays selected
  cbLangChange();
}

// Stores the name, points LanguageFile at Langs\<name>.ini in the program folder, then relabels.
// SetLanguage reads through LanguageFile, so it must come last.
void TForm1::cbLangChange() {
  WriteStringSetting(L"Lang", cbLang.Text());
  LanguageFile = AppDir() + L"Langs\\" + cbLang.Text() + L".ini";
  SetLanguage();
}

// Each caption is a separate SetLanguageVar call that reopens the language file. A missing key
// keeps the English default written beside it.
void TForm1::SetLanguage() {
  auto tab = [this](int index, const wchar_t* sKey, const wchar_t* sDefault) {
    // Two spaces pad each side of the tab caption.
    PageControl1.SetTabCaption(index, L"  " + SetLanguageVar(sKey, sDefault) + L"  ");
  };
  auto item = [](HMENU hMenu, UINT id, const wchar_t* sKey, const wchar_t* sDefault) {
    ui::SetMenuCaption(hMenu, id, MF_BYCOMMAND, SetLanguageVar(sKey, sDefault));
  };
  // Menu-bar headings are addressed by their position in MainMenu1 (0, 1, 2), while items are
  // addressed by command id.
  auto heading = [this](UINT pos, const wchar_t* sKey, const wchar_t* sDefault) {
    ui::SetMenuCaption(MainMenu1, pos, MF_BYPOSITION, SetLanguageVar(sKey, sDefault));
  };

  tab(0, L"TabSheet1.Caption", L"Scan");
  tab(1, L"TabSheet2.Caption", L"Settings");
  tab(2, L"TabSheet3.Caption", L"Language");
  LV.SetColumnCaption(0, SetLanguageVar(L"LV.Columns[0].Caption", L"Suspicious File"));
  LV.SetColumnCaption(1, SetLanguageVar(L"LV.Columns[1].Caption", L"Action"));
  LV.SetColumnCaption(2, SetLanguageVar(L"LV.Columns[2].Caption", L"Registry Key"));
  Button1.SetCaption(SetLanguageVar(L"Button1.Caption", L"Scan"));
  Button2.SetCaption(SetLanguageVar(L"Button2.Caption", L"Delete"));
  CheckBox1.SetCaption(SetLanguageVar(L"CheckBox1.Caption", L"Backup file before deletion"));
  CheckBox2.SetCaption(SetLanguageVar(L"CheckBox2.Caption", L"Backup registry before deletion"));
  heading(0, L"Fil1.Caption", L"Menu");
  item(File1, IDM_REBOOTSYSTEM1, L"RebootSystem1.Caption", L"Reboot System");
  item(File1, IDM_EXIT1, L"Exit1.Caption", L"Exit");
  heading(1, L"Utilities1.Caption", L"Utilities");
  item(Utilities1, IDM_ASKMANAGER1, L"askManager1.Caption", L"Task Manager");
  item(Utilities1, IDM_REGISTRYEDITOR1, L"RegistryEditor1.Caption", L"Registry Editor");
  heading(2, L"Resources1.Caption", L"Info");
  item(Resources1, IDM_QUORVANEHOMEPAGE1, L"QuorvaneHomepage1.Caption", L"Homepage");
  item(PopupMenu1, IDM_OPENCONTAININGFOLDER1, L"OpenContainingFolder1.Caption", L"Open containing folder");
  item(PopupMenu1, IDM_SHOWFILEPROPERTIES1, L"ShowFileProperties1.Caption", L"Show file properties");
  item(PopupMenu1, IDM_OPENINREGEDIT1, L"OpeninRegedit1.Caption", L"Open in Regedit");
  std::wstring about = SetLanguageVar(L"FrmAbout.Caption", L"About");
  // The About form is relabelled only when it exists and has a window handle. The same
  // FrmAbout.Caption key also labels its menu item.
  if (FrmAbout && FrmAbout->Handle) FrmAbout->SetCaption(about);
  item(Resources1, IDM_ABOUT1, L"FrmAbout.Caption", L"About");
  item(File1, IDM_OPENCHANGELOG1, L"OpenChangelog1.Caption", L"Open Changelog");
  item(File1, IDM_OPENEULA1, L"OpenEULA1.Caption", L"Open EULA");
  // Redraws the menu bar so changed headings show at once.
  DrawMenuBar(Handle);
}
