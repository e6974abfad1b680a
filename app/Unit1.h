#pragma once
// The main window: findings list, scan and removal passes, settings and language on its tabs.
#include <windows.h>

#include <string>

#include "detect/Rules.h"
#include "sys/Handles.h"
#include "ui/Controls.h"
#include "ui/Form.h"

class TForm1 : public ui::TForm {
public:
  // Creates the window and its controls (hidden) and runs FormCreate.
  void Create();

  // Header
  HWND Panel1 = nullptr;
  ui::TImage Image1, imgFacebookLike, imgTweet;
  ui::TLabel Label4;
  ui::TBevel Bevel1;
  // Tabs
  ui::TPageControl PageControl1;
  HWND TabSheet1 = nullptr, TabSheet2 = nullptr, TabSheet3 = nullptr;
  // Scan tab
  ui::TListView LV;
  ui::TProgressBar ProgressBar1;
  ui::TControl Button1, Button2;
  ui::TLabel Label3;
  // Settings tab
  ui::TCheckBox CheckBox1, CheckBox2;
  // Language tab
  ui::TComboBox cbLang;
  // Menus and timer
  HMENU MainMenu1 = nullptr, File1 = nullptr, Utilities1 = nullptr, Resources1 = nullptr;
  HMENU PopupMenu1 = nullptr;
  ui::TTimer Timer1;


  // Start-up and run modes
  void FormCreate();
  void FormShow();
  void Timer1Timer();

  // Findings list and scan pass
  void AddToListView(const std::wstring& sFile, const std::wstring& sReg);
  void Scan(bool bSilent);
  void Button1Click();
  // Detection rules
  void ScanFolder(const std::wstring& sFolder, const std::wstring& sMask);
  void CheckSuspectFile(const std::wstring& sPath);
  void CheckRunUserinitValue(const std::wstring& sKey, HKEY hRoot, const std::wstring& sValueName);
  void ScanGuidRunEntries(const std::wstring& sKey, HKEY hRoot);
  // The Run keys' commands, each read once per scan pass.
  TRunCommandCache RunCommands;

  // Removal pass and the repairs at the next logon
  void Remove(bool bSilent, bool bReboot);
  void Button2Click();
  void FixRunValue(const std::wstring& sPath);      // "-rrv": always ends the process
  // "-uin": ends the process when the text was found; bWow64: in the 32-bit view ("-wow64" after it)
  void FixUserinitValue(const std::wstring& sText, bool bWow64);

  // Language texts: the current language file's text for the key, or the built-in sDefault.
  static std::wstring SetLanguageVar(const std::wstring& sKeyName, const std::wstring& sDefault);
  void InitializeLanguage();
  void cbLangChange();
  void SetLanguage();

  // Settings
  void CheckBox1Click();
  void CheckBox2Click();

  // Finding context actions
  void PopupMenu1Popup();
  void OpenContainingFolder1Click();
  void ShowFileProperties1Click();
  void OpeninRegedit1Click();

  // Utilities, documents, web links, about box
  void RebootSystem1Click();
  void OpenChangelog1Click();
  void OpenEULA1Click();
  void Exit1Click();
  void askManager1Click();
  void RegistryEditor1Click();
  void QuorvaneHomepage1Click();
  void About1Click();
  void Label3Click();
  void imgFacebookLikeClick();
  void imgTweetClick();

private:
  TGdiObject fontBold_, fontTitle_, fontLink_, fontList_;
  TGdiObject pictureLogo_, pictureLike_, pictureTweet_;
  void CreateControls();
  void CreateMenus();
  void BindEvents();
};

extern TForm1* Form1;
