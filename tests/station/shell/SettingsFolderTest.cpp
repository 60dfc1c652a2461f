// The settings folder the application resolves from ".\setting" in the
// current directory, and its folder mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/Disk.h"
#include "platform/sim/Wlan.h"
#include "station/device/ProfileStore.h"
#include "station/profiles/ProfileActivation.h"
#include "station/shell/CorvinaApp.h"
#include "tests/platform/SysFixture.h"
#include "tests/station/shell/ShellMachine.h"

using shelltest::ShellMachine;

namespace {

struct FolderCase {
  const char* name;
  const char* overlay;  // machine description
  const char* setting;  // text of .\setting, null for no file
  const char* folder;
  int mode;
};

// The default machine is a Vista layout: the common application data folder
// is C:\ProgramData, the user's local one C:\Users\User\AppData\Local.
const FolderCase kCases[] = {
    {"NoFileIsTheSharedFolder", "", nullptr, "C:\\ProgramData\\Korvel\\", 1},
    {"Type3IsTheSharedFolder", "", "[config]\r\ntype=3\r\n", "C:\\ProgramData\\Korvel\\", 1},
    {"Type1IsTheUsersLocalFolder", "", "[config]\r\ntype=1\r\n", "C:\\Users\\User\\AppData\\Local\\", 0},
    {"Type1WithoutLocalAppDataIsEmpty", "[user]\nLOCALAPPDATA=\n", "[config]\r\ntype=1\r\n", "", 0},
    {"Type2TakesDirUnchanged", "", "[config]\r\ntype=2\r\ndir=D:\\Wireless\r\n", "D:\\Wireless", 1},
    {"Type2WithoutDirIsTheExecutableFolder", "", "[config]\r\ntype=2\r\n", "C:\\Program Files\\Korvel\\", 1},
    {"Type2WithOverlongDirIsTheExecutableFolder", "",
     "[config]\r\ntype=2\r\ndir=D:\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n",
     "C:\\Program Files\\Korvel\\", 1},
    {"Type7IsEmpty", "", "[config]\r\ntype=7\r\n", "", 0},
    {"Type0IsEmpty", "", "[config]\r\ntype=0\r\n", "", 0},
};

class SettingsFolder : public ::testing::TestWithParam<FolderCase> {};

}  // namespace

TEST_P(SettingsFolder, FollowsTheSettingFile) {
  const FolderCase& c = GetParam();
  ShellMachine m(c.overlay);
  if (c.setting) m.disk().WriteFile("C:\\Program Files\\Korvel\\setting", c.setting);
  auto p = m.Start("-s");
  ASSERT_FALSE(m.host().HasExited(p));
  EXPECT_EQ(m.Read(p, [] { return corvina::GetCorvinaApp()->GetSettingsFolder().str(); }), c.folder);
  EXPECT_EQ(m.Read(p, [] { return corvina::GetCorvinaApp()->GetFolderMode(); }), c.mode);
}

INSTANTIATE_TEST_SUITE_P(Types, SettingsFolder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Native WiFi keeps the profiles of a connect (pre-shared keys included) for
// the user alone while the settings live in the user's own folder, and for
// every user of the machine while they are shared.
TEST(SettingsFolderMode, DecidesForWhomNativeWifiStoresTheProfiles) {
  struct Case {
    const char* setting;
    const char* stored;
  };
  for (const Case& c : {Case{"[config]\r\ntype=1\r\n", "set-profile HomeNet user"},
                        Case{"[config]\r\ntype=3\r\n", "set-profile HomeNet all"}}) {
    ShellMachine m(
        "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\n"
        "key=correct horse\n");
    m.disk().WriteFile("C:\\Program Files\\Korvel\\setting", c.setting);
    auto p = m.Start("-s");
    m.host().RunOn(p, [] { shelltest::QueueHomeNetConnect(); });
    m.host().RunFor(2000);
    ASSERT_TRUE(m.adapter()->associated()) << c.setting;
    std::vector<std::string> stored;
    for (const std::string& line : m.host().machine().Get<sim::WlanService>().Log())
      if (line.rfind("set-profile ", 0) == 0) stored.push_back(line);
    EXPECT_EQ(stored, std::vector<std::string>{c.stored}) << c.setting;
  }
}

TEST(SettingsFolderShared, IsCreatedWhenMissingAndKeptWhenPresent) {
  ShellMachine m;
  ASSERT_FALSE(m.disk().IsDirectory("C:\\ProgramData\\Korvel"));
  auto p = m.Start("-s");
  EXPECT_TRUE(m.disk().IsDirectory("C:\\ProgramData\\Korvel"));
  m.host().Command(m.host().FindWindow("Corvina"), 32772);
  ASSERT_TRUE(m.host().WaitForExit(p, 1000));

  m.disk().WriteFile("C:\\ProgramData\\Korvel\\Elvast_profile_sta", "[Config]\r\nCurProfile=Office\r\n");
  auto again = m.Start("-s");
  EXPECT_EQ(m.Read(again, [] { return corvina::GetCorvinaApp()->GetSettingsFolder().str(); }),
            "C:\\ProgramData\\Korvel\\");
  EXPECT_TRUE(m.disk().Exists("C:\\ProgramData\\Korvel\\Elvast_profile_sta"));
}

TEST(SettingsFolderShared, AFileInTheWayFallsBackToTheExecutableFolder) {
  ShellMachine m;
  m.disk().WriteFile("C:\\ProgramData\\Korvel", "not a folder");
  m.disk().WriteFile("C:\\Program Files\\Korvel\\Elvast_{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}_sta",
                     "[Config]\r\nCurProfile=Office\r\n");
  auto p = m.Start("-s");
  // The fallback gets the separator too; the doubled one names the same
  // folder, where the profile files are found.
  EXPECT_EQ(m.Read(p, [] { return corvina::GetCorvinaApp()->GetSettingsFolder().str(); }),
            "C:\\Program Files\\Korvel\\\\");
  EXPECT_EQ(m.Read(p, [] { return corvina::GetCorvinaApp()->GetFolderMode(); }), 1);
  EXPECT_EQ(m.Read(p, [] { return corvina::g_CurrentProfileName.str(); }), "Office");
}

TEST(SettingsFolderShared, LongLocalAppDataIsTakenWholeOrNotAtAll) {
  // 127 characters fill the 128-byte read exactly and still get their
  // separator; a longer value does not read and leaves the folder empty
  // rather than cut short.
  for (size_t length : {127u, 200u}) {
    std::string folder = "C:\\" + std::string(length - 3, 'a');
    ShellMachine m("[user]\nLOCALAPPDATA=" + folder + "\n");
    m.disk().WriteFile("C:\\Program Files\\Korvel\\setting", "[config]\r\ntype=1\r\n");
    auto p = m.Start("-s");
    EXPECT_EQ(m.Read(p, [] { return corvina::GetCorvinaApp()->GetSettingsFolder().str(); }),
              length == 127 ? folder + "\\" : "")
        << length;
  }
}

TEST(SettingsFolderShared, CurrentProfileIsReadFromTheSettingsFolder) {
  ShellMachine m;
  m.disk().WriteFile("C:\\ProgramData\\Korvel\\Elvast_{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}_sta",
                     "[Config]\r\nCurProfile=Office\r\n");
  auto p = m.Start("-s");
  EXPECT_EQ(m.Read(p, [] { return corvina::g_CurrentProfileName.str(); }), "Office");
}

TEST(SettingsFolderShared, KeepsTheStoredProfilesFromGuestsAndOtherUsers) {
  // The folder is made without a descriptor of its own, so it has what the
  // common application data folder hands down: guests get nothing, other
  // users may read but not change what the station stored.
  ShellMachine m("[user]\nname=User\n[user]\nname=Alice\nadmin=0\n[user]\nname=Guest\nguest=1\n");
  auto p = m.Start("-s");
  ASSERT_TRUE(m.disk().IsDirectory("C:\\ProgramData\\Korvel"));
  EXPECT_EQ(m.disk().Rights(m.disk().HostPath("C:\\ProgramData\\Korvel")), "");
  const std::string base = "{6E4F1A20-0000-4C8B-9D3E-5A7B00000000}";
  ASSERT_TRUE(m.Read(p, [&] { return corvina::ProfileSetString(base.c_str(), corvina::ROLE_PROF, "Office", "SSID", "Office"); }));
  const std::string file = "C:\\ProgramData\\Korvel\\Elvast_" + base + "_prof";
  ASSERT_TRUE(m.disk().Exists(file));
  char out[32] = {};
  {
    systest::RunAs guest("Guest", false);
    EXPECT_EQ(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetPrivateProfileStringA("Office", "SSID", "", out, sizeof out, file.c_str()), 0u);
    EXPECT_FALSE(WritePrivateProfileStringA("Guest", "SSID", "47", file.c_str()));
    EXPECT_FALSE(DeleteFileA(file.c_str()));
  }
  {
    systest::RunAs alice("Alice", false);
    EXPECT_GT(GetPrivateProfileStringA("Office", "SSID", "", out, sizeof out, file.c_str()), 0u);
    EXPECT_FALSE(WritePrivateProfileStringA("Office", "SSID", "416c696365", file.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileA(file.c_str()));
  }
  EXPECT_EQ(m.Read(p, [&] {
    char ssid[32] = {};
    corvina::ProfileGetString(base.c_str(), corvina::ROLE_PROF, "Office", "SSID", ssid, sizeof ssid);
    return std::string(ssid);
  }),
            "Office");
}

TEST(SettingsFolderShared, FolderSecurityKeepsWhatTheParentHandsDown) {
  ShellMachine m;
  SECURITY_ATTRIBUTES security;
  std::memset(&security, 0xCD, sizeof security);
  ASSERT_TRUE(corvina::CCorvinaApp::CreateFolderSecurity(&security));
  EXPECT_EQ(security.nLength, sizeof(SECURITY_ATTRIBUTES));
  EXPECT_FALSE(security.bInheritHandle);
  EXPECT_EQ(security.lpSecurityDescriptor, nullptr);
  // A folder made with them has no rights of its own.
  ASSERT_TRUE(CreateDirectoryA("C:\\ProgramData\\Fenwick", &security));
  EXPECT_EQ(m.disk().Rights(m.disk().HostPath("C:\\ProgramData\\Fenwick")), "");
  EXPECT_FALSE(corvina::CCorvinaApp::CreateFolderSecurity(nullptr));
}
