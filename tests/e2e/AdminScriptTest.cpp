// The batch file that the README gives administrators, run by the real command interpreter: the
// program copied from a "server" folder, the report and Removal.log collected per machine, and the
// program's exit code passed on. Shares are local folders here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/e2e/RemovalSupport.h"

using namespace e2e;

namespace {

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

// The README's batch file, with the server's two shares replaced by local folders.
std::string ReadmeBatchFile(const std::string& server) {
  const char* source = std::getenv("TARVIK_SOURCE");
  EXPECT_NE(source, nullptr);
  if (!source) return {};
  const std::string readme = ReadBytes(L"Z:" + std::wstring(source, source + std::strlen(source)) + L"/README.md");
  const size_t begin = readme.find("```bat\n");
  const size_t end = readme.find("```", begin + 7);
  EXPECT_NE(begin, std::string::npos) << "the README has a batch file";
  std::string bat = readme.substr(begin + 7, end - begin - 7);
  bat = ReplaceAll(bat, "\\\\server", server);
  return ReplaceAll(bat, "\n", "\r\n");
}

std::string EnvA(const char* name) {
  char buffer[256] = {};
  GetEnvironmentVariableA(name, buffer, sizeof(buffer));
  return buffer;
}

}  // namespace

TEST(AdminScript, TheReadmeBatchFileCuresAndCollectsPerMachine) {
  TInstall install(L"admin-script");  // the share's copy of the program comes from here
  const std::wstring server = L"C:\\tarvik-tests\\admin-server";
  const std::wstring shared = server + L"\\tarvik\\TarvikRemover-1.9.3\\", reports = server + L"\\reports\\";
  RunShell("rm -rf '" + Narrow(UnixPathOf(server)) + "'");
  for (const auto& dir : {server, server + L"\\tarvik", shared, reports}) CreateDirectoryW(dir.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(install.Exe.c_str(), (shared + L"TarvikRemover.exe").c_str(), FALSE));
  const std::wstring batch = server + L"\\tarvik.cmd";
  WriteBytes(batch, ReadmeBatchFile(Narrow(server)));
  const std::string computer = EnvA("COMPUTERNAME"), tool = EnvA("ProgramData") + "\\TarvikRemover";
  ASSERT_FALSE(computer.empty());
  struct TCleanUp {
    std::wstring Server, Tool;
    ~TCleanUp() {
      RunShell("rm -rf '" + Narrow(UnixPathOf(Server)) + "' '" + Narrow(UnixPathOf(Tool)) + "'");
    }
  } cleanUp{server, std::wstring(tool.begin(), tool.end())};

  const std::wstring trojan = AppDataFolder() + L"twext.exe";
  {
    TInfection infection;
    infection.PlantFile(trojan, ExecutableBytes(1500, 'A'));
    TRun run = RunProgram(SystemFolder() + L"cmd.exe", L"/c \"" + batch + L"\"");
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_FALSE(Exists(trojan));
    const std::string report = ReadBytes(reports + std::wstring(computer.begin(), computer.end()) + L".txt");
    EXPECT_NE(report.find("\"" + Narrow(trojan) + "\",\"\"\r\n"), std::string::npos) << report;
    const std::string removal =
        ReadBytes(reports + std::wstring(computer.begin(), computer.end()) + L"-Removal.log");
    EXPECT_NE(removal.find("\"" + Narrow(trojan) + "\",\"\",backup copy Backups\\file0_exe; file deleted"),
              std::string::npos)
        << removal;
    EXPECT_EQ(ReadBytes(std::wstring(tool.begin(), tool.end()) + L"\\Backups\\file0_exe"), ExecutableBytes(1500, 'A'));
  }
  {
    // A run that stops: its exit code comes out of the batch file, its reason is collected.
    TInfection infection;
    SetDword(HKEY_LOCAL_MACHINE, WinlogonKey, L"Userinit", 1);
    infection.PlantFile(trojan, ExecutableBytes(1500, 'B'));
    TRun run = RunProgram(SystemFolder() + L"cmd.exe", L"/c \"" + batch + L"\"");
    EXPECT_FALSE(run.TimedOut);
    EXPECT_EQ(run.ExitCode, 1u);
    const std::string errors = ReadBytes(reports + std::wstring(computer.begin(), computer.end()) + L"-errors.txt");
    EXPECT_NE(errors.find("Invalid data type for 'Userinit'"), std::string::npos) << errors;
  }
}
