// A small helper of scripts/screenshots: it drives the program's window into the state the next
// screenshot shows. Usage: screens_driver page N | scan | about | close-about
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "app/Unit1Res.h"

namespace {

// Polls up to 200 times, 50 ms apart, so about ten seconds. The sleep runs after each failed try.
// With bVisible, a hidden window of the class keeps the wait going.
HWND Find(const wchar_t* sClass, bool bVisible) {
  for (int i = 0; i < 200; ++i, Sleep(50)) {
    HWND h = FindWindowW(sClass, nullptr);
    if (h && (!bVisible || IsWindowVisible(h))) return h;
  }
  return nullptr;
}

// Stops at the first descendant whose control id is id. Returns nullptr when none has it.
HWND Control(HWND top, int id) {
  struct TFind {
    int Id;
    HWND Found;
  } f{id, nullptr};
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<TFind*>(lp);
        if (GetDlgCtrlID(h) != f->Id) return TRUE;
        f->Found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.Found;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means no command was given; 1 means the main window did not appear in time.
  if (argc < 2) return 2;
  HWND main = Find(L"TForm1", true);
  if (!main) return 1;
  if (!strcmp(argv[1], "page") && argc > 2) {
    HWND tab = Control(main, IDC_PAGECONTROL1);
    DWORD pid = 0;
    GetWindowThreadProcessId(tab, &pid);
    // TCM_GETITEMRECT writes the RECT at an address inside the tab control's process. So the
    // buffer is allocated there and read back afterwards.
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(atoi(argv[2])), reinterpret_cast<LPARAM>(remote));
    RECT r{};
    SIZE_T got = 0;
    ReadProcessMemory(process, remote, &r, sizeof(r), &got);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    // Sends a button down and up at the centre of tab N's rectangle, so the control selects that
    // tab as it would on a real click.
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tab, WM_LBUTTONUP, 0, at);
  } else if (!strcmp(argv[1], "scan")) {
    // Posted rather than sent, so the driver does not wait for the scan. Half a second later, the
    // first visible standard dialog box gets IDOK.
    PostMessageW(Control(main, IDC_BUTTON1), BM_CLICK, 0, 0);
    Sleep(500);
    if (HWND box = Find(L"#32770", true)) PostMessageW(box, WM_COMMAND, IDOK, 0);
  } else if (!strcmp(argv[1], "about")) {
    PostMessageW(main, WM_COMMAND, IDM_ABOUT1, 0);
    // Returns once the about box is visible, or after the wait runs out.
    Find(L"TFrmAbout", true);
  } else if (!strcmp(argv[1], "close-about")) {
    if (HWND about = Find(L"TFrmAbout", true)) PostMessageW(about, WM_CLOSE, 0, 0);
  }
  Sleep(700);  // let the window repaint
  return 0;
}
