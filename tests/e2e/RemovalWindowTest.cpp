// The cure on the real window, as a user does it: Scan, tick rows, Delete, answer the restart question.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

namespace {

const std::wstring AskReboot = L"Do you want to reboot the system now ?";

// Scans with the window's own button and answers the outcome box; the list afterwards.
void ScanWithTheButton(TSession& session, HWND main) {
  HWND scan = ControlById(main, ScanButtonId);
  ASSERT_NE(scan, nullptr);
  ASSERT_TRUE(IsWindowEnabled(scan));
  Click(scan);
  TBox box;
  ASSERT_TRUE(session.WaitForBox(box, IDOK, 60000)) << "no outcome of the scan";
  EXPECT_EQ(box.Caption, L"Scan Finished");
}

// Presses Delete; the restart question is read and left open.
HWND PressDelete(TSession& session, HWND main, TBox& question) {
  HWND button = ControlById(main, DeleteButtonId);
  EXPECT_NE(button, nullptr);
  EXPECT_TRUE(IsWindowEnabled(button));
  Click(button);
  return WaitForBoxWindow(session.Pid, question);
}

void ExpectRestartQuestion(const TBox& box) {
  EXPECT_EQ(box.Caption, L"Info");
  EXPECT_EQ(box.Text, AskReboot);
  std::vector<std::wstring> buttons;
  for (auto b : box.Buttons) {
    b.erase(std::remove(b.begin(), b.end(), L'&'), b.end());
    buttons.push_back(b);
  }
  EXPECT_EQ(buttons, (std::vector<std::wstring>{L"Yes", L"No"}));
}

// Answers a box left open and waits until it has gone.
void Answer(HWND box, int id) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  for (int i = 0; i < 500 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
}

}  // namespace

// Delete handles the ticked rows only and shows each outcome in the list; answered No, nothing restarts.
// A second Delete leaves the rows already "Deleted" alone and handles what was ticked since.
TEST(RemovalWindow, DeleteHandlesTickedRowsAndASecondDeleteSkipsDeletedOnes) {
  const std::wstring sys = SystemFolder(), app = AppDataFolder();
  const std::wstring sdra = sys + L"sdra64.exe", ntos = app + L"ntos.exe", twext = app + L"twext.exe";
  TInstall install(L"window-delete");
  TInfection infection;
  infection.PlantFile(sdra, ExecutableBytes(1500, 's'));
  infection.PlantFile(ntos, ExecutableBytes(1500, 'n'));
  infection.PlantFile(twext, ExecutableBytes(1500, 't'));
  infection.SetUserinit(sys + L"userinit.exe," + sdra + L",");
  infection.PlantValue(HKEY_CURRENT_USER, RunKey, L"ntos", ntos);

  TSession session(install.Exe, L"");
  HWND main = session.WaitForMainWindow();
  ASSERT_NE(main, nullptr);
  ScanWithTheButton(session, main);
  TRemoteListView list(ControlById(main, ListViewId), session.Pid);
  const int rowSdra = list.Find(sdra), rowNtos = list.Find(ntos), rowTwext = list.Find(twext);
  ASSERT_TRUE(rowSdra >= 0 && rowNtos >= 0 && rowTwext >= 0) << "the planted files are not listed";
  list.SetChecked(rowSdra, true);
  list.SetChecked(rowNtos, true);
  ASSERT_TRUE(list.Checked(rowSdra));
  ASSERT_FALSE(list.Checked(rowTwext));

  TBox question;
  HWND box = PressDelete(session, main, question);
  ASSERT_NE(box, nullptr) << "no restart question";
  ExpectRestartQuestion(question);
  Answer(box, IDNO);

  EXPECT_EQ(list.Text(rowSdra, 1), L"Deleted");
  EXPECT_EQ(list.Text(rowNtos, 1), L"Deleted");
  EXPECT_EQ(list.Text(rowTwext, 1), L"No action taken");
  EXPECT_FALSE(Exists(sdra));
  EXPECT_FALSE(Exists(ntos));
  EXPECT_TRUE(Exists(twext));
  const std::wstring program = L"\"" + install.Exe + L"\" ";
  const std::wstring ntosEntry = L"Registry Fix " + std::to_wstring(rowNtos);
  EXPECT_EQ(RunOnceValues(), (std::map<std::wstring, std::wstring>{
                                 {L"Registry Fix " + std::to_wstring(rowSdra), program + L"-uin \"" + sdra + L",\""},
                                 {ntosEntry, program + L"-rrv \"" + HkcuRun + L"ntos\""},
                             }));

  // Answered No: the program goes on, its window in use.
  EXPECT_EQ(WaitForSingleObject(session.Process, 500), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(IsWindowVisible(main));

  // A file back at a deleted row's path and that row's repair gone: the second Delete must leave both so.
  WriteBytes(sdra, "back again");
  DeleteValue(HKEY_LOCAL_MACHINE, RunOnceKey, ntosEntry);
  list.SetChecked(rowTwext, true);
  box = PressDelete(session, main, question);
  ASSERT_NE(box, nullptr) << "no restart question after the second Delete";
  ExpectRestartQuestion(question);
  Answer(box, IDNO);
  EXPECT_EQ(ReadBytes(sdra), "back again");
  EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, RunOnceKey, ntosEntry));
  EXPECT_FALSE(Exists(twext));
  EXPECT_EQ(list.Text(rowTwext, 1), L"Deleted");

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(session.WaitForExit(), 0u);
}

// Answered Yes, the restart is requested. What the pass did is checked while the question is open;
// that the request was made is read from the trace of the throwaway prefix it runs in.
TEST(RemovalWindow, RestartAnsweredYesIsRequested) {
  const std::string phase = ThrowawayPhase();
  if (phase == "run") {
    const std::wstring sys = SystemFolder(), sdra = sys + L"sdra64.exe";
    auto* install = new TInstall(L"window-yes");  // a restart may end this process: nothing to clean up
    WriteBytes(sdra, ExecutableBytes(1500, 's'));
    SetString(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", sys + L"userinit.exe," + sdra + L",");
    TraceProgramsStartedFromNowOn();
    auto* session = new TSession(install->Exe, L"");
    HWND main = session->WaitForMainWindow();
    ASSERT_NE(main, nullptr);
    ScanWithTheButton(*session, main);
    TRemoteListView list(ControlById(main, ListViewId), session->Pid);
    const int row = list.Find(sdra);
    ASSERT_GE(row, 0);
    list.SetChecked(row, true);
    TBox question;
    HWND box = PressDelete(*session, main, question);
    ASSERT_NE(box, nullptr);
    ExpectRestartQuestion(question);
    EXPECT_EQ(list.Text(row, 1), L"Deleted");
    EXPECT_FALSE(Exists(sdra));
    EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, RunOnceKey, L"Registry Fix " + std::to_wstring(row)),
              L"\"" + install->Exe + L"\" -uin \"" + sdra + L",\"");
    NoteThrowawayPhase();
    Answer(box, IDYES);
    session->WaitForExit(30000);
    return;
  }
  // No phase after the restart: the prefix would run the RunOnce entry left behind on its next start.
  TThrowaway t = RunInThrowawayPrefix("RemovalWindow.RestartAnsweredYesIsRequested", "run");
  EXPECT_EQ(t.Phases["run"], "ok") << t.Log;
  size_t call = t.Log.find(ForcedRestartCall);
  EXPECT_NE(call, std::string::npos) << "no restart was requested\n" << t.Log;
  EXPECT_EQ(t.Log.find(ForcedRestartCall, call + 1), std::string::npos);
}
