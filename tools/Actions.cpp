// Actions on a listed finding, utilities, documents and web links.
#include "tools/Actions.h"

#include <shellapi.h>

#include "app/Texts.h"
#include "app/Unit1.h"
#include "app/Unit1Res.h"
#include "sys/Handles.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "tools/uFrmAbout.h"
#include "ui/Application.h"

// SEE_MASK_INVOKEIDLIST lets the shell run the properties verb, and SEE_MASK_FLAG_NO_UI keeps the
// shell from showing its own error boxes. The result says only whether the shell accepted the
// request.
bool OpenPropertiesDialog(HWND hOwner, const std::wstring& sPath) {
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof(sei);
  sei.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  sei.hwnd = hOwner;
  sei.lpVerb = L"properties";
  sei.lpFile = sPath.c_str();
  sei.nShow = 0;
  bool bAccepted = ShellExecuteExW(&sei) != FALSE;
  TProcessHandle process(sei.hProcess);  // a process handle the shell may give back is not kept
  return bAccepted;
}

std::wstring KeyPathOf(const std::wstring& sPath) {
  size_t p = sPath.rfind(L'\\');
  return p == std::wstring::npos ? std::wstring() : sPath.substr(0, p);
}

bool IsVistaOrLater() {
  // The presence of GetLocaleInfoEx in kernel32 is the test, and a library that cannot be loaded
  // counts as an older system.
  HMODULE kernel = LoadLibraryW(L"kernel32");
  if (!kernel) return false;
  bool bFound = GetProcAddress(kernel, "GetLocaleInfoEx") != nullptr;
  FreeLibrary(kernel);
  return bFound;
}

void OpenExistingFile(const std::wstring& sPath) {
  // A missing file is skipped without a message.
  if (!FileExists(sPath)) return;
  try {
    ShellExecuteW(nullptr, L"open", sPath.c_str(), nullptr, nullptr, SW_SHOW);
  } catch (...) {
  }
}

void OpenWebAddress(const std::wstring& sAddress) {
  try {
    ShellExecuteW(nullptr, L"open", sAddress.c_str(), nullptr, nullptr, SW_SHOW);
  } catch (...) {
  }
}

void TForm1::PopupMenu1Popup() {
  int s = LV.SelectedIndex();
  // Each item is greyed unless a row is selected and its target can be used.
  auto enable = [this](UINT id, bool bEnabled) {
    EnableMenuItem(PopupMenu1, id, MF_BYCOMMAND | (bEnabled ? MF_ENABLED : MF_GRAYED));
  };
  enable(IDM_OPENCONTAININGFOLDER1, s >= 0 && DirectoryExists(FolderPartOf(LV.Caption(s))));
  enable(IDM_SHOWFILEPROPERTIES1, s >= 0 && FileExists(LV.Caption(s)));
  enable(IDM_OPENINREGEDIT1, s >= 0 && !LV.SubItem(s, 1).empty());
}

void TForm1::OpenContainingFolder1Click() {
  // The focused row supplies the path, while the menu items were enabled from the selected row.
  int f = LV.FocusedIndex();
  if (f < 0) return;
  std::wstring folder = FolderPartOf(LV.Caption(f));
  if (!DirectoryExists(folder)) return;
  ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOW);
}

void TForm1::ShowFileProperties1Click() {
  int f = LV.FocusedIndex();
  if (f < 0) return;
  std::wstring file = LV.Caption(f);
  if (!FileExists(file)) return;
  OpenPropertiesDialog(ui::ApplicationWindow(), file);
}

void TForm1::OpeninRegedit1Click() {
  // Both a selected row and a focused row are needed, and the key comes from the focused one.
  if (LV.SelectedIndex() < 0) return;
  int f = LV.FocusedIndex();
  if (f < 0) return;
  std::wstring key = KeyPathOf(LV.SubItem(f, 1));
  // LastKey is stored before the Registry Editor starts so that the editor opens at that key. The
  // root is named Computer from Vista on and My Computer before, so HKEY_CURRENT_USER\Run is
  // stored as Computer\HKEY_CURRENT_USER\Run.
  WriteRegString(HKEY_CURRENT_USER, RegeditAppletKey, L"LastKey",
                 (IsVistaOrLater() ? L"Computer\\" : L"My Computer\\") + key);
  try {
    ShellExecuteW(nullptr, L"open", L"regedit.exe", nullptr, nullptr, SW_SHOWNORMAL);
  } catch (...) {
  }
}

void TForm1::RebootSystem1Click() { ForceReboot(EWX_REBOOT | EWX_FORCE); }

void TForm1::OpenChangelog1Click() { OpenExistingFile(AppDir() + L"Changelog.txt"); }

void TForm1::OpenEULA1Click() { OpenExistingFile(AppDir() + L"EULA.txt"); }

// Ends the process at once with code 0, without going back to the message loop.
void TForm1::Exit1Click() { ExitProcess(0); }

void TForm1::askManager1Click() { OpenExistingFile(SystemDir() + L"taskmgr.exe"); }

void TForm1::RegistryEditor1Click() { OpenExistingFile(WindowsDir() + L"regedit.exe"); }

void TForm1::QuorvaneHomepage1Click() { OpenWebAddress(PublisherHomepageUrl); }

void TForm1::About1Click() {
  // The about box is centred over the main window, then shown modally with that window as its
  // owner.
  FrmAbout->CenterOver(Handle);
  FrmAbout->ShowModal(Handle);
}

void TForm1::Label3Click() { OpenWebAddress(PublisherHomepageUrl); }

void TForm1::imgFacebookLikeClick() { OpenWebAddress(PublisherFacebookUrl); }

void TForm1::imgTweetClick() { OpenWebAddress(PublisherTwitterUrl); }
