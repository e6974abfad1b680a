// A trojan that guards its autostart entries with an access list that lets nobody change them: the
// scan only reads those keys, so every entry is still found.
#include <gtest/gtest.h>

#include "tests/e2e/Planting.h"

using namespace e2e;

// The same planting is scanned twice, first with open keys and then with all three keys read-only,
// and the rows must not change.
TEST(DetectionGuardedKeys, KeysWhoseAccessListDeniesWritingStillGiveTheirFindings) {
  const std::wstring sys = SystemFolder(), app = AppDataFolder();
  const std::wstring guid = L"{E0000001-0000-0000-0000-000000000000}";
  TPlanting planting;
  planting.File(sys + L"ntos.exe", "x");
  planting.Text(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", sys + L"userinit.exe," + sys + L"ntos.exe,");
  planting.File(app + L"twext.exe", "x");
  planting.Text(HKEY_LOCAL_MACHINE, RunKey, L"Tw Ext", L"\"" + app + L"twext.exe\" -s");
  // A per-user Run value whose program does not exist still gives a row, with the path as written.
  planting.Text(HKEY_CURRENT_USER, RunKey, L"userinit", L"C:\\nowhere\\helper.exe");
  planting.Folder(app + guid);
  planting.File(app + guid + L"\\m.exe", PEImage(4096));
  planting.Text(HKEY_CURRENT_USER, RunKey, guid, app + guid + L"\\m.exe");
  const std::vector<TRow> expected = {
      {sys + L"ntos.exe", UserinitPath},
      {app + L"twext.exe", HKLM_Run + L"Tw Ext"},
      {L"C:\\nowhere\\helper.exe", HKCU_Run + L"userinit"},
      {app + guid + L"\\m.exe", HKCU_Run + guid},
  };
  TInstall install(L"detect-guarded-keys");
  ASSERT_EQ(ScanRows(install), RowTexts(expected)) << "the planting as an open machine shows it";

  // These are exactly the keys the planting wrote to, so every expected row comes from a guarded
  // key.
  const std::pair<HKEY, std::wstring> guarded[] = {
      {HKEY_LOCAL_MACHINE, WinlogonKey}, {HKEY_LOCAL_MACHINE, RunKey}, {HKEY_CURRENT_USER, RunKey}};
  // The guards live until the end of the test, so the second scan runs while all three keys refuse
  // writing.
  std::vector<std::unique_ptr<TReadOnlyKey>> readOnly;
  for (const auto& [root, key] : guarded) {
    readOnly.push_back(std::make_unique<TReadOnlyKey>(root, key));
    HKEY probe;
    // Opening with KEY_ALL_ACCESS must fail; otherwise the guard did not take hold and the second
    // scan would prove nothing.
    ASSERT_NE(RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS, &probe), ERROR_SUCCESS)
        << Narrow(key) << ": the registry does not refuse writing here";
    // Reading must still succeed, since the scan needs only read access.
    ASSERT_EQ(RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS) << Narrow(key);
    RegCloseKey(probe);
  }
  EXPECT_EQ(ScanRows(install), RowTexts(expected));
}
