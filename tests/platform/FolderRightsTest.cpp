// Access rights on the disk: a folder made with a descriptor keeps its DACL,
// one made without takes what its parent hands down, and the file functions
// refuse an account that lacks the right.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Os.h"
#include "tests/platform/SysFixture.h"

namespace {

const char kUsers[] = "[user]\nname=Admin\n[user]\nname=Alice\nadmin=0\n[user]\nname=Guest\nguest=1\n";

class FolderRights : public ::testing::Test {
 protected:
  FolderRights() : machine_(kUsers) {}
  sim::Disk& disk() { return (*machine_).Get<sim::Disk>(); }

  // Makes `folder` as the administrator, with `sddl` (null: no descriptor),
  // and a file in it.
  void Make(const char* folder, const char* sddl) {
    systest::RunAs admin("Admin", true);
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    if (sddl) {
      ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sa.lpSecurityDescriptor,
                                                                       nullptr));
    }
    ASSERT_TRUE(CreateDirectoryA(folder, sddl ? &sa : nullptr));
    if (sa.lpSecurityDescriptor) LocalFree(sa.lpSecurityDescriptor);
    ASSERT_TRUE(WritePrivateProfileStringA("Office", "WPAPSK", "secret", (std::string(folder) + "\\p.ini").c_str()));
  }

  // What `user` may do with the file in `folder`: "r" read, "w" write, "c"
  // add a file, "d" delete.
  std::string Can(const char* user, const char* folder) {
    systest::RunAs as(user, std::string(user) == "Admin");
    const std::string file = std::string(folder) + "\\p.ini";
    std::string r;
    HANDLE h = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      r += 'r';
      CloseHandle(h);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << user;
    }
    if (WritePrivateProfileStringA("Office", "Channel", user, file.c_str())) r += 'w';
    const std::string added = std::string(folder) + "\\" + user + ".txt";
    h = CreateFileA(added.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      r += 'c';
      CloseHandle(h);
      DeleteFileA(added.c_str());
    }
    if (DeleteFileA(file.c_str())) {
      r += 'd';
      disk().WriteFile(file, "[Office]\r\nWPAPSK=secret\r\n");
    }
    return r;
  }

  systest::Machine machine_;
};

TEST_F(FolderRights, AFolderMadeWithoutADescriptorTakesTheCommonFoldersRights) {
  Make("C:\\ProgramData\\Korvel", nullptr);
  EXPECT_EQ(disk().Rights(disk().HostPath("C:\\ProgramData\\Korvel")), "");
  EXPECT_EQ(Can("Guest", "C:\\ProgramData\\Korvel"), "");
  EXPECT_EQ(Can("Alice", "C:\\ProgramData\\Korvel"), "rc");  // read, and add files of her own
  EXPECT_EQ(Can("Admin", "C:\\ProgramData\\Korvel"), "rwcd");
  {
    // What Alice makes is hers.
    systest::RunAs alice("Alice", false);
    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v", "C:\\ProgramData\\Korvel\\alice.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "w", "C:\\ProgramData\\Korvel\\alice.ini"));
  }
  systest::RunAs guest("Guest", false);
  char out[16] = {};
  EXPECT_EQ(GetPrivateProfileStringA("Office", "WPAPSK", "none", out, sizeof out, "C:\\ProgramData\\Korvel\\p.ini"),
            4u);
  EXPECT_STREQ(out, "none");
}

TEST_F(FolderRights, AFolderMadeWithADescriptorKeepsItsDacl) {
  // Full access for guests, anonymous and authenticated users as well.
  Make("C:\\ProgramData\\Open", "D:(A;OICI;GA;;;BG)(A;OICI;GA;;;AN)(A;OICI;GA;;;AU)(A;OICI;GA;;;BA)");
  EXPECT_EQ(Can("Guest", "C:\\ProgramData\\Open"), "rwcd");
  EXPECT_EQ(Can("Alice", "C:\\ProgramData\\Open"), "rwcd");
  // Administrators alone, not what the parent hands down.
  Make("C:\\ProgramData\\Closed", "D:P(A;OICI;FA;;;BA)");
  EXPECT_EQ(Can("Guest", "C:\\ProgramData\\Closed"), "");
  EXPECT_EQ(Can("Alice", "C:\\ProgramData\\Closed"), "");
  EXPECT_EQ(Can("Admin", "C:\\ProgramData\\Closed"), "rwcd");
  // A deny entry wins over an allow.
  Make("C:\\ProgramData\\NoGuests", "D:(D;OICI;0x116;;;BG)(A;OICI;FA;;;WD)");
  EXPECT_EQ(Can("Guest", "C:\\ProgramData\\NoGuests"), "rd");
  EXPECT_EQ(Can("Alice", "C:\\ProgramData\\NoGuests"), "rwcd");
}

TEST_F(FolderRights, ADescriptorThatIsNoneIsRefused) {
  systest::RunAs admin("Admin", true);
  SECURITY_ATTRIBUTES sa{sizeof sa, const_cast<char*>("not a descriptor"), FALSE};
  EXPECT_FALSE(CreateDirectoryA("C:\\ProgramData\\Bad", &sa));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
  EXPECT_FALSE(disk().Exists("C:\\ProgramData\\Bad"));
}

// The disk remembers its answers to each account's access checks: one
// given to one account is not another's, and a file given rights, made
// again by someone else or moved onto gets a new answer.
TEST_F(FolderRights, AnAnswerOnceGivenFollowsTheAccountTheRightsAndTheMaker) {
  Make("C:\\ProgramData\\Korvel", nullptr);
  const char file[] = "C:\\ProgramData\\Korvel\\p.ini";
  auto read = [&](const char* user, const char* path) {
    systest::RunAs as(user, std::string(user) == "Admin");
    char out[16] = {};
    GetPrivateProfileStringA("Office", "WPAPSK", "none", out, sizeof out, path);
    return std::string(out);
  };
  int writes = 0;  // each write a new value, so that each one reaches the disk
  auto write = [&](const char* user, const char* path, bool admin = true) {
    systest::RunAs as(user, admin && std::string(user) == "Admin");
    return WritePrivateProfileStringA("Office", "Channel", std::to_string(++writes).c_str(), path) != FALSE;
  };
  EXPECT_EQ(read("Alice", file), "secret");
  EXPECT_EQ(read("Guest", file), "none");
  EXPECT_EQ(read("Alice", file), "secret");

  const std::string host = disk().HostPath(file);
  ASSERT_TRUE(disk().SetRights(host, "D:P(A;;FA;;;BA)"));
  EXPECT_EQ(read("Alice", file), "none");
  EXPECT_EQ(read("Admin", file), "secret");
  ASSERT_TRUE(disk().SetRights(host, ""));
  EXPECT_EQ(read("Alice", file), "secret");

  // What Alice makes is hers to change; made again by the administrator, not.
  const char mine[] = "C:\\ProgramData\\Korvel\\alice.ini";
  ASSERT_TRUE(write("Alice", mine));
  EXPECT_TRUE(write("Alice", mine));
  // The administrator's token with Administrators turned off may not.
  EXPECT_TRUE(write("Admin", mine));
  EXPECT_FALSE(write("Admin", mine, false));
  {
    systest::RunAs admin("Admin", true);
    ASSERT_TRUE(DeleteFileA(mine));
  }
  ASSERT_TRUE(write("Admin", mine));
  EXPECT_FALSE(write("Alice", mine));

  // A file of hers moved onto the administrator's takes its maker along.
  const char other[] = "C:\\ProgramData\\Korvel\\other.ini";
  ASSERT_TRUE(write("Alice", other));
  {
    systest::RunAs admin("Admin", true);
    ASSERT_TRUE(MoveFileExA(other, mine, MOVEFILE_REPLACE_EXISTING));
  }
  EXPECT_TRUE(write("Alice", mine));
}

TEST(FolderRightsRestart, AFoldersRightsSurviveARestartAndGoWithIt) {
  const std::string folder = systest::FreshFolder();
  {
    systest::Machine m(kUsers, folder, true);
    systest::RunAs admin("Admin", true);
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;OICI;FA;;;BA)", SDDL_REVISION_1,
                                                                     &sa.lpSecurityDescriptor, nullptr));
    ASSERT_TRUE(CreateDirectoryA("C:\\ProgramData\\Closed", &sa));
    LocalFree(sa.lpSecurityDescriptor);
    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v", "C:\\ProgramData\\Closed\\p.ini"));
  }
  systest::Machine m(kUsers, folder);
  {
    systest::RunAs alice("Alice", false);
    char out[8] = {};
    EXPECT_EQ(GetPrivateProfileStringA("A", "k", "", out, sizeof out, "C:\\ProgramData\\Closed\\p.ini"), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  {
    // A folder removed and made again starts over.
    systest::RunAs admin("Admin", true);
    ASSERT_TRUE(DeleteFileA("C:\\ProgramData\\Closed\\p.ini"));
    ASSERT_TRUE(RemoveDirectoryA("C:\\ProgramData\\Closed"));
    ASSERT_TRUE(CreateDirectoryA("C:\\ProgramData\\Closed", nullptr));
    ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v", "C:\\ProgramData\\Closed\\p.ini"));
  }
  systest::RunAs alice("Alice", false);
  char out[8] = {};
  EXPECT_EQ(GetPrivateProfileStringA("A", "k", "", out, sizeof out, "C:\\ProgramData\\Closed\\p.ini"), 1u);
}

TEST(FolderRightsRestart, AnAccountKeepsItsRightsWhenTheDescriptionListsTheUsersInAnotherOrder) {
  // Mended: an account's SID followed its place among the [user] sections,
  // so the kept profile rights of Alice went to Bob once Bob came first.
  const std::string folder = systest::FreshFolder();
  const char kLocal[] = "\\AppData\\Local";
  auto can = [&](const std::string& user, const std::string& owner) {
    systest::RunAs as(user, false);
    const std::string file = "C:\\Users\\" + owner + kLocal + "\\p.ini";
    return WritePrivateProfileStringA("A", "k", user.c_str(), file.c_str()) != FALSE;
  };
  {
    systest::Machine m("[user]\nname=Alice\nadmin=0\n[user]\nname=Bob\nadmin=0\n", folder, true);
    (*m).Get<sim::Disk>();  // the profile folders get their rights, kept in the folder
    ASSERT_TRUE(can("Alice", "Alice"));
    ASSERT_FALSE(can("Bob", "Alice"));
  }
  systest::Machine m("[user]\nname=Bob\nadmin=0\n[user]\nname=Carol\nadmin=0\n[user]\nname=Alice\nadmin=0\n",
                     folder);
  EXPECT_TRUE(can("Alice", "Alice"));
  EXPECT_TRUE(can("Bob", "Bob"));
  EXPECT_TRUE(can("Carol", "Carol"));
  EXPECT_FALSE(can("Bob", "Alice"));
  EXPECT_FALSE(can("Carol", "Bob"));
  EXPECT_FALSE(can("Alice", "Carol"));
  const sim::Os& os = (*m).Get<sim::Os>();
  EXPECT_NE(os.SidOf("Alice"), os.SidOf("Bob"));
  EXPECT_NE(os.SidOf("Carol"), os.SidOf("Bob"));
  EXPECT_NE(os.SidOf("Carol"), os.SidOf("Alice"));
}

// The rights are kept a line per change: what a restart reads back must be
// what the machine left, over more changes than the file holds objects (so
// that it is also written whole again on the way), and a last line cut short
// as it was written is not read.
TEST(FolderRightsRestart, RightsKeptChangeByChangeReadBackAsTheyWereLeft) {
  const std::string folder = systest::FreshFolder();
  const char* dacls[] = {"D:P(A;OICI;FA;;;BA)", "D:P(A;OICI;FA;;;BA)(A;OICI;FR;;;BU)", nullptr};
  std::vector<std::pair<std::string, std::string>> left;  // host path -> its rights
  {
    systest::Machine m(kUsers, folder, true);
    systest::RunAs admin("Admin", true);
    sim::Disk& disk = (*m).Get<sim::Disk>();
    for (int i = 0; i < 120; ++i) {
      const std::string made = "C:\\ProgramData\\T" + std::to_string(i);
      SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
      const char* dacl = dacls[i % 3];
      if (dacl) {
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(dacl, SDDL_REVISION_1,
                                                                         &sa.lpSecurityDescriptor, nullptr));
      }
      ASSERT_TRUE(CreateDirectoryA(made.c_str(), dacl ? &sa : nullptr));
      if (sa.lpSecurityDescriptor) LocalFree(sa.lpSecurityDescriptor);
      ASSERT_TRUE(WritePrivateProfileStringA("A", "k", "v", (made + "\\p.ini").c_str()));
      const std::string host = disk.HostPath(made);
      if (i % 4 == 1) {  // gone, with what was in it
        ASSERT_TRUE(DeleteFileA((made + "\\p.ini").c_str()));
        ASSERT_TRUE(RemoveDirectoryA(made.c_str()));
        left.emplace_back(host, "");
      } else if (i % 4 == 2) {  // moved: its rights go along
        ASSERT_TRUE(MoveFileExA(made.c_str(), (made + "m").c_str(), 0));
        left.emplace_back(host, "");
        left.emplace_back(disk.HostPath(made + "m"), disk.Rights(disk.HostPath(made + "m")));
      } else {
        left.emplace_back(host, disk.Rights(host));
      }
    }
  }
  std::ofstream(folder + "/rights.txt", std::ios::app) << "/CUT\tAdmin\tD:P(A;;FA;;;BU)";
  systest::Machine m(kUsers, folder);
  sim::Disk& disk = (*m).Get<sim::Disk>();
  size_t withRights = 0;
  for (const auto& [host, rights] : left) {
    EXPECT_EQ(disk.Rights(host), rights) << host;
    withRights += !rights.empty();
  }
  EXPECT_GT(withRights, 40u);
  EXPECT_EQ(disk.Rights("/CUT"), "");
}

}  // namespace

namespace {

TEST_F(FolderRights, TheMachinesOwnFoldersCarryWindowsRights) {
  // Mended: only the common application data folder had rights, so a guest
  // could change a program's settings file, a system library, another
  // user's files or the root of the drive.
  struct Case {
    const char* folder;
    const char* guest;
    const char* alice;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Korvel", "r", "r"},
      {"C:\\Windows", "r", "r"},
      {"C:\\Windows\\system32", "r", "r"},
      {"C:", "r", "r"},
      {"C:\\Users\\Alice\\AppData\\Local", "", "rwcd"},
      {"C:\\Users\\Guest\\AppData\\Local", "rwcd", ""},
      {"C:\\Users\\Admin\\Documents", "", ""},
  };
  for (const Case& c : cases) {
    disk().WriteFile(std::string(c.folder) + "\\p.ini", "[Office]\r\nWPAPSK=secret\r\n");
    EXPECT_EQ(Can("Guest", c.folder), c.guest) << c.folder;
    EXPECT_EQ(Can("Alice", c.folder), c.alice) << c.folder;
    EXPECT_EQ(Can("Admin", c.folder), "rwcd") << c.folder;
  }
}

TEST_F(FolderRights, AUserMayMakeAFolderAtTheRootAndItIsTheirs) {
  {
    systest::RunAs guest("Guest", false);
    EXPECT_FALSE(CreateDirectoryA("C:\\GuestStuff", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  {
    systest::RunAs alice("Alice", false);
    ASSERT_TRUE(CreateDirectoryA("C:\\Exports", nullptr));
    EXPECT_TRUE(WritePrivateProfileStringA("A", "k", "v", "C:\\Exports\\p.ini"));
  }
  systest::RunAs guest("Guest", false);
  EXPECT_FALSE(WritePrivateProfileStringA("A", "k", "w", "C:\\Exports\\p.ini"));
}

}  // namespace
