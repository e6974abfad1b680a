// The settings store on the test prefix's registry, and the two check boxes that write it.
#include <aclapi.h>

#include <gtest/gtest.h>

#include "settings/uSaveReg.h"
#include "sys/Errors.h"
#include "tests/unit/TestSupport.h"

namespace {

// The key the settings routines use under HKEY_CURRENT_USER. Every test here restores it through
// TSettings.
constexpr const wchar_t* SettingsKey = L"Software\\Quorvane\\OskelRemover";

// Members are destroyed in reverse order. The three values are put back first, and then the
// settings key and its parent are deleted if they were absent at the start. In another order, a
// value could be written back into a key already deleted, making the key again.
struct TSettings {
  test::TRegKeyGuard parent{HKEY_CURRENT_USER, L"Software\\Quorvane"};
  test::TRegKeyGuard key{HKEY_CURRENT_USER, SettingsKey};
  test::TRegValueGuard lang{HKEY_CURRENT_USER, SettingsKey, L"Lang"};
  test::TRegValueGuard backupFile{HKEY_CURRENT_USER, SettingsKey, L"BackupFile"};
  test::TRegValueGuard backupReg{HKEY_CURRENT_USER, SettingsKey, L"BackupReg"};
};

// Opens for reading only, so unlike SettingExists it never creates the key.
bool KeyExists() {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

// Reads a value as stored: its type and data.
bool Stored(const wchar_t* sName, DWORD& type, std::vector<BYTE>& data) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  // The first query only asks for the size. When the value is missing, data is left empty.
  DWORD size = 0;
  bool found = RegQueryValueExW(k, sName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  data.resize(size);
  if (found) RegQueryValueExW(k, sName, nullptr, &type, data.data(), &size);
  RegCloseKey(k);
  return found;
}

DWORD StoredDword(const wchar_t* sName) {
  DWORD type = 0;
  std::vector<BYTE> data;
  // Anything but a 4-byte REG_DWORD gives 0xDEAD, so a missing or mistyped value fails every
  // comparison with 0 or 1.
  if (!Stored(sName, type, data) || type != REG_DWORD || data.size() != 4) return 0xDEAD;
  return *reinterpret_cast<DWORD*>(data.data());
}

void DeleteSetting(const wchar_t* sName) {
  HKEY k;
  // A missing key is not an error, since there is then nothing to delete.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_WRITE, &k) != ERROR_SUCCESS) return;
  RegDeleteValueW(k, sName);
  RegCloseKey(k);
}

// Only ERegistryException is caught, and its message is what the tests compare. Any other
// exception passes through and fails the test.
std::wstring ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ERegistryException& e) {
    return e.Message;
  }
  return L"<no error>";
}

}  // namespace

TEST(SettingsStore, RoutinesCreateTheKeyAndReadBackWhatTheyWrite) {
  TSettings guard;
  // The two calls together leave no settings key, as the next assertion demands.
  RegDeleteTreeW(HKEY_CURRENT_USER, SettingsKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, SettingsKey);
  ASSERT_FALSE(KeyExists());
  EXPECT_FALSE(SettingExists(L"BackupFile"));
  EXPECT_TRUE(KeyExists()) << "the first look creates the key, still empty";
  EXPECT_FALSE(ReadBoolSetting(L"BackupFile")) << "missing reads as false";
  EXPECT_EQ(ReadStringSetting(L"Lang"), L"") << "missing reads as empty";

  WriteBoolSetting(L"BackupFile", false);
  EXPECT_TRUE(SettingExists(L"BackupFile"));
  EXPECT_EQ(StoredDword(L"BackupFile"), 0u);
  EXPECT_FALSE(ReadBoolSetting(L"BackupFile"));
  WriteBoolSetting(L"BackupFile", true);
  EXPECT_EQ(StoredDword(L"BackupFile"), 1u);
  EXPECT_TRUE(ReadBoolSetting(L"BackupFile"));
  // WriteBoolSetting stored only 0 and 1 above, so a stored value other than those is checked
  // here.
  test::SetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupReg", 5);
  EXPECT_TRUE(ReadBoolSetting(L"BackupReg")) << "any non-zero value is on";

  WriteStringSetting(L"Lang", L"Fran\u00E7ais");
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(Stored(L"Lang", type, data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(ReadStringSetting(L"Lang"), L"Fran\u00E7ais");
  // An empty string is still a stored value: it exists and reads back empty, the same as a missing
  // one.
  WriteStringSetting(L"Lang", L"");
  EXPECT_TRUE(SettingExists(L"Lang"));
  EXPECT_EQ(ReadStringSetting(L"Lang"), L"");
}

TEST(SettingsStore, ValuesOfTheWrongTypeRaiseTheRegistryError) {
  TSettings guard;
  // "1" is stored as 4 bytes of REG_SZ and gives the type error. The 8-byte REG_BINARY gives the
  // data error instead, so the two messages are told apart here.
  test::SetString(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", L"1");
  EXPECT_EQ(ErrorOf([] { ReadBoolSetting(L"BackupFile"); }), L"Invalid data type for 'BackupFile'");
  const BYTE eight[8] = {1};
  test::SetValue(HKEY_CURRENT_USER, SettingsKey, L"BackupReg", REG_BINARY, eight, sizeof(eight));
  EXPECT_EQ(ErrorOf([] { ReadBoolSetting(L"BackupReg"); }), L"Failed to get data for 'BackupReg'");
  test::SetDword(HKEY_CURRENT_USER, SettingsKey, L"Lang", 1);
  EXPECT_EQ(ErrorOf([] { ReadStringSetting(L"Lang"); }), L"Invalid data type for 'Lang'");
  EXPECT_TRUE(SettingExists(L"Lang")) << "the existence test does not look at the type";
}

// A settings key that may be read but not written: nothing exists, nothing is read, writes are dropped
// without a word, and the first tick leaves both options ticked.
TEST(SettingsStore, AKeyThatCannotBeOpenedForWritingDropsEverythingQuietly) {
  TSettings guard;
  test::SetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", 0);
  test::SetString(HKEY_CURRENT_USER, SettingsKey, L"Lang", L"Italian");
  // The probe checks that the restriction took effect before the routines are judged.
  test::TReadOnlyKey readOnly(HKEY_CURRENT_USER, SettingsKey);
  HKEY probe;
  ASSERT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, KEY_ALL_ACCESS, &probe), ERROR_SUCCESS)
      << "the registry does not refuse full access here";

  // The value exists and holds 0, yet SettingExists says no and the reads give the defaults: once
  // write access is refused, the routines see nothing.
  EXPECT_FALSE(SettingExists(L"BackupFile"));
  EXPECT_FALSE(ReadBoolSetting(L"BackupFile"));
  EXPECT_EQ(ReadStringSetting(L"Lang"), L"");
  EXPECT_NO_THROW(WriteBoolSetting(L"BackupFile", true));
  EXPECT_NO_THROW(WriteStringSetting(L"Lang", L"German"));
  // This is still the 0 written before the lock, so the true was dropped.
  EXPECT_EQ(StoredDword(L"BackupFile"), 0u);

  test::TBoxRecorder boxes;
  // A fresh form, not the shared one, runs the first tick directly. With every read failing
  // quietly, both boxes end ticked and no error box appears.
  TForm1 form;
  form.Create();
  form.Timer1Timer();
  EXPECT_TRUE(form.CheckBox1.Checked());
  EXPECT_TRUE(form.CheckBox2.Checked());
  EXPECT_TRUE(boxes.Boxes.empty());
}

// The boxes store their state on every change, also one made by the program; no change, no write.
TEST(SettingsStore, CheckBoxesWriteTheirStateOnEveryChangeAndOnlyThen) {
  TSettings guard;
  TForm1& f = test::MainForm();
  // Ticking both first gives a known state. The stored values are then removed, so any later write
  // shows up as a value that exists again.
  f.CheckBox1.SetChecked(true);
  f.CheckBox2.SetChecked(true);
  DeleteSetting(L"BackupFile");
  DeleteSetting(L"BackupReg");
  f.CheckBox1.SetChecked(true);
  EXPECT_FALSE(SettingExists(L"BackupFile")) << "the same state runs nothing";
  f.CheckBox1.SetChecked(false);
  EXPECT_EQ(StoredDword(L"BackupFile"), 0u);
  EXPECT_FALSE(SettingExists(L"BackupReg"));
  // A click by the user: the box changes and tells its window.
  SendMessageW(f.CheckBox2.Handle, BM_CLICK, 0, 0);
  EXPECT_FALSE(f.CheckBox2.Checked());
  EXPECT_EQ(StoredDword(L"BackupReg"), 0u);
  f.CheckBox2.SetChecked(true);
  EXPECT_EQ(StoredDword(L"BackupReg"), 1u);
  // Leaves the shared form's box ticked for later tests. The value this writes is put back by the
  // guard.
  f.CheckBox1.SetChecked(true);
}

// The first tick: stored options in order, a wrong type stops it in the default error box.
TEST(Timer1Timer, LoadsTheOptionsThenStopsAtAValueOfTheWrongType) {
  TSettings guard;
  test::SetDword(HKEY_CURRENT_USER, SettingsKey, L"BackupFile", 0);
  // "yes" is stored as (3 + 1) * 2 = 8 bytes. That gives the data error, not the type error that
  // the 4-byte "1" of the earlier test gives.
  test::SetString(HKEY_CURRENT_USER, SettingsKey, L"BackupReg", L"yes");
  DeleteSetting(L"Lang");
  test::MainForm();  // the application, whose title the error box shows
  test::TBoxRecorder boxes;
  TForm1 form;
  form.Create();
  form.Timer1.SetEnabled(true);
  // WM_TIMER carrying the timer's id reaches the handler through the window procedure.
  SendMessageW(form.Handle, WM_TIMER, form.Timer1.Id, 0);  // the tick as the message loop delivers it
  EXPECT_FALSE(form.Timer1.Enabled()) << "the timer is switched off first";
  EXPECT_FALSE(form.CheckBox1.Checked());
  EXPECT_EQ(StoredDword(L"BackupFile"), 0u) << "unticking wrote 0 again";
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, L"Failed to get data for 'BackupReg'") << "eight bytes of text";
  EXPECT_EQ(boxes.Boxes[0].Caption, L"Tarvik Trojan Remover");
  EXPECT_TRUE(boxes.Boxes[0].Style & MB_ICONERROR);
  // Loading stopped at BackupReg, and box 2 is left ticked.
  EXPECT_TRUE(form.CheckBox2.Checked());
  EXPECT_EQ(form.cbLang.Count(), 0) << "no language initialised";
  EXPECT_FALSE(SettingExists(L"Lang"));
}
