// The commands of a Run key, each turned into the path of the file it starts, and the one scan pass
// that keeps them from their first use to its end.
#include "detect/Rules.h"
#include "sys/Text.h"
#include "sys/uReg.h"
#include "ui/Application.h"

bool IsWow64RunKey(HKEY hRoot, const std::wstring& sKey) {
  return hRoot == HKEY_LOCAL_MACHINE && SameTextAZ(sKey, Wow64RunKey);
}

TRunCommands ReadRunCommands(HKEY hRoot, const std::wstring& sKey) {
  TRunCommands commands;
  TRegAccessor reg(hRoot, KEY_READ);
  if (!reg.OpenKey(sKey, false)) return commands;
  for (const std::wstring& name : reg.GetValueNames()) {
    ui::ProcessMessages();
    if (reg.GetDataType(name) != TRegDataType::String) continue;  // REG_EXPAND_SZ and the rest are skipped
    std::wstring text;
    try {
      text = reg.ReadString(name);
    } catch (...) {
      continue;
    }
    commands.push_back({name, LongPathOf(NormalizeCommandPath(text, IsWow64RunKey(hRoot, sKey)))});
  }
  return commands;
}

TRunCommandCache::TPass::TPass(TRunCommandCache& cache) : cache_(cache) {
  cache_.keys_.clear();
  cache_.inPass_ = true;
}

TRunCommandCache::TPass::~TPass() {
  cache_.keys_.clear();
  cache_.inPass_ = false;
}

const TRunCommands& TRunCommandCache::Of(HKEY hRoot, const std::wstring& sKey) {
  if (!inPass_) keys_.clear();  // outside a pass nothing is kept from one use to the next
  const auto id = std::make_pair(hRoot, sKey);
  auto it = keys_.find(id);
  if (it == keys_.end()) it = keys_.emplace(id, ReadRunCommands(hRoot, sKey)).first;
  return it->second;
}

std::wstring TRunCommandCache::FindRunValueFor(HKEY hRoot, const std::wstring& sKey, const std::wstring& sPath) {
  std::wstring result;
  const std::wstring wanted = LowerAZ(sPath);
  for (const TRunCommand& command : Of(hRoot, sKey))
    if (LowerAZ(command.Path) == wanted) result = RootKeyName(hRoot) + sKey + L"\\" + command.Name;  // the last match wins
  return result;
}
