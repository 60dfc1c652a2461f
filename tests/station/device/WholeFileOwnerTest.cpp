// A file written beside a store in the shared settings folder, where every
// user may add files, is never one another account made: the store it
// becomes would keep that account as its owner.
#include <gtest/gtest.h>

#include <string>

#include "platform/Win32.h"
#include "platform/sim/Process.h"
#include "station/device/StoreChange.h"
#include "station/device/WholeFile.h"
#include "tests/station/device/DeviceMachine.h"

namespace {

using corvina::ReplaceFileWhole;

const char kUsers[] = "[user]\nname=Admin\n[user]\nname=Alice\nadmin=0\n[user]\nname=Bob\nadmin=0\n";
const char kFolder[] = "C:\\ProgramData\\Korvel";
const char kStore[] = "C:\\ProgramData\\Korvel\\Elvast_wsc.kvwsc";

// Makes the test's process run as `user` while it lives.
class As {
 public:
  explicit As(const char* user) : p_(*sim::CurrentProcess()), user_(p_.user), admin_(p_.administrator) {
    p_.user = user;
    p_.administrator = std::string(user) == "Admin";
  }
  ~As() {
    p_.user = user_;
    p_.administrator = admin_;
  }

 private:
  sim::Process& p_;
  std::string user_;
  bool admin_;
};

bool WriteNew(const std::string& path, const std::string& text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
  CloseHandle(h);
  return ok;
}

bool MayWrite(const char* user, const std::string& path) {
  As as(user);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::string Read(const std::string& path) {
  std::string text;
  return corvina::ReadWholeFile(path.c_str(), &text) ? text : "<none>";
}

TEST(WholeFileOwner, AFileBesideTheStoreIsNeverAnotherAccounts) {
  // Mended: a standard user made the file beside the store before the
  // administrator's utility wrote it; the store was then that file, kept its
  // maker, and the standard user could change it from then on.
  struct Case {
    const char* planter;  // who made the file beside the store
    const char* writer;   // whose utility writes the store
    bool written;         // the write is carried out (else refused and reported)
  };
  const Case cases[] = {
      {"Alice", "Admin", true},   // removed and made afresh
      {"Bob", "Alice", false},    // another standard user's: it may not remove it
      {"Alice", "Alice", true},   // its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.planter) + "'s file, " + c.writer + "'s write");
    devtest::DeviceMachine m(kUsers);
    {
      As admin("Admin");
      ASSERT_TRUE(CreateDirectoryA(kFolder, nullptr));
    }
    {
      // The store as its writer's utility left it last time.
      As writer(c.writer);
      ASSERT_TRUE(ReplaceFileWhole(kStore, "[Common]\nNumberofProfile=0\n"));
    }
    {
      As planter(c.planter);
      ASSERT_TRUE(WriteNew(std::string(kStore) + ".new", "[Common]\nNumberofProfile=9\n"));
    }
    bool done;
    {
      As writer(c.writer);
      done = ReplaceFileWhole(kStore, "[Common]\nNumberofProfile=1\n");
    }
    EXPECT_EQ(done, c.written);
    EXPECT_EQ(Read(kStore), c.written ? "[Common]\nNumberofProfile=1\n" : "[Common]\nNumberofProfile=0\n");
    // Whoever wrote it owns it: the one who planted the file beside it may
    // change it only when that is the same account.
    EXPECT_EQ(MayWrite(c.planter, kStore), std::string(c.planter) == c.writer);
    EXPECT_TRUE(MayWrite(c.writer, kStore));
  }
}

TEST(WholeFileOwner, AStoreChangeNeverTakesAnotherAccountsStagedFile) {
  // The profile store's one-step change stages each file's new text beside
  // it too: a staged file a standard user planted is removed and made afresh.
  devtest::DeviceMachine m(kUsers);
  {
    As admin("Admin");
    ASSERT_TRUE(CreateDirectoryA(kFolder, nullptr));
    ASSERT_TRUE(ReplaceFileWhole(kStore, "[Common]\nNumberofProfile=0\n"));
  }
  {
    As planter("Alice");
    ASSERT_TRUE(WriteNew(std::string(kStore) + ".stage", "[Common]\nNumberofProfile=9\n"));
  }
  {
    As admin("Admin");
    corvina::CStoreChange change;
    ASSERT_TRUE(change.Replace(kStore, "[Common]\nNumberofProfile=1\n"));
    ASSERT_TRUE(change.Commit());
  }
  EXPECT_EQ(Read(kStore), "[Common]\nNumberofProfile=1\n");
  EXPECT_FALSE(MayWrite("Alice", kStore));
  EXPECT_TRUE(MayWrite("Admin", kStore));
}

}  // namespace
