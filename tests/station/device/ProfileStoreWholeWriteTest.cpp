// Every change of the profile store that spans many keys or two files, run
// on a disk that fills at every point of its writes: the change is either
// stored whole (and reported so) or reported as failed with every file as
// it was, byte for byte, and nothing left beside them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/sim/Disk.h"
#include "platform/sim/KvEncrypt.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/device/WpsCredentials.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

const char kFolder[] = "C:\\Program Files\\Korvel";
const char kBase[] = "{B1E2}";
const char kProfFile[] = "C:\\Program Files\\Korvel\\Cafe.prof";

CString SettingsFolder() { return CString("C:\\Program Files\\Korvel\\"); }

using Files = std::map<std::string, std::string>;

struct Change {
  const char* name;
  std::function<bool()> run;  // true when the store reports it done
};

class ProfileStoreWholeWrite : public ::testing::TestWithParam<Change> {
 protected:
  ProfileStoreWholeWrite() : machine_("") {
    disk().MakeDirectories(kFolder);
    sim::TheMachine().Get<sim::KvEncrypt>();
    g_pfnGetSettingsFolder = &SettingsFolder;
    g_ChipKind = CHIP_BRICOR;
    g_bProfileSecretsEncrypted = 1;
    // Three stored profiles, so that a change in the middle one must keep
    // the ones around it.
    for (const char* name : {"Home", "Office", "Lab"}) {
      ProfileValues values = {{"SSID", std::string(name) + " net"}, {"AuthMode", "7"}, {"WPAPSK", "pass phrase"}};
      EXPECT_TRUE(SaveProfile(kBase, name, 1, values));
    }
    EXPECT_TRUE(StoreProfileBlob(kBase, "Office", "A1B2C3"));
    EXPECT_TRUE(StoreProfileBlob(kBase, "Lab", "D4"));
    EXPECT_TRUE(ProfileSetString(kBase, ROLE_STA, "Config", "SSID", "Home net"));
    EXPECT_TRUE(ProfileSetString(kBase, ROLE_STA, "Config", "CurProfile", "Home"));
    EXPECT_TRUE(ProfileSetString(kBase, ROLE_STA_BLOB, "Config", "EapConfigBlob", "D4"));
    EXPECT_TRUE(ProfileSetString(kBase, ROLE_WSC, "Common", "NumberofProfile", "1"));
    EXPECT_TRUE(ProfileSetString(kBase, ROLE_WSC, "Profile0", "SSID", "Porch"));
    EXPECT_TRUE(ProfileSetString(kBase, ROLE_WSC, "Profile0", "Key", "porch key"));
    disk().WriteFile(kProfFile,
                     "[Cafe]\r\nSSID=43616665\r\nSSID_inHex=1\r\nAuthMode=4\r\nWPAPSK=cafe key\r\n"
                     "EapConfigBlobLen=2\r\n<Cafe_ConfigBlob>E5F6}");
    before_ = Snapshot();
  }
  ~ProfileStoreWholeWrite() override { g_pfnGetSettingsFolder = nullptr; }

  sim::Disk& disk() { return sim::TheMachine().Get<sim::Disk>(); }

  Files Snapshot() {
    Files files;
    for (const std::string& name : disk().List(kFolder))
      if (auto bytes = disk().ReadFile(std::string(kFolder) + "\\" + name)) files[name] = *bytes;
    return files;
  }
  void Restore(const Files& files) {
    disk().SetFreeSpace(std::nullopt);
    for (const std::string& name : disk().List(kFolder)) disk().Remove(std::string(kFolder) + "\\" + name);
    for (const auto& [name, bytes] : files) ASSERT_TRUE(disk().WriteFile(std::string(kFolder) + "\\" + name, bytes));
  }

  devtest::DeviceMachine machine_;
  Files before_;
};

TEST_P(ProfileStoreWholeWrite, IsStoredWholeOrNotAtAllWhereverTheDiskFills) {
  ASSERT_TRUE(GetParam().run()) << "with room on the disk";
  const Files done = Snapshot();
  ASSERT_NE(done, before_);
  size_t written = 0;
  for (const auto& [name, bytes] : done) written += bytes.size();
  int failed = 0;
  // The disk fills after every few bytes of the change's writes, up to
  // room for all of them.
  for (size_t room = 0; room <= written + 64; room += 29) {
    Restore(before_);
    disk().SetFreeSpace(room);
    const bool reported = GetParam().run();
    disk().SetFreeSpace(std::nullopt);
    const Files after = Snapshot();
    if (reported) {
      EXPECT_EQ(after, done) << "room " << room;
    } else {
      ++failed;
      EXPECT_EQ(after, before_) << "room " << room;
    }
  }
  EXPECT_GT(failed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Station, ProfileStoreWholeWrite,
    ::testing::Values(
        Change{"EditorSave",
               [] {
                 return SaveProfile(kBase, "Office", 0,
                                    {{"SSID", "Office 2"}, {"AuthMode", "6"}, {"WPAPSK", "new key"}, {"UseRts", "1"}}) !=
                        FALSE;
               }},
        Change{"NewProfile",
               [] { return SaveProfile(kBase, "Cellar", 1, {{"SSID", "Cellar"}, {"AuthMode", "0"}}) != FALSE; }},
        Change{"RenameCase", [] { return SaveProfile(kBase, "OFFICE", 0, {{"SSID", "Office"}}) != FALSE; }},
        Change{"Import", [] { return ImportProfileFile(kBase, kProfFile) == 0; }},
        Change{"Activate",
               [] { return CopyProfile(kBase, "Office", {{"CurProfile", "Office"}, {"WSC", "0"}}) != FALSE; }},
        Change{"ActivateWithItsTime",
               [] {
                 return CopyProfile(kBase, "Office", {{"CurProfile", "Office"}, {"WSC", "0"}}, [] {
                   return ProfileSetString(kBase, ROLE_PROF, "Office", "ActiveTime", "2026, 1, 2, 3, 4, 5") != FALSE;
                 }) != FALSE;
               }},
        Change{"Delete", [] { return DeleteStoredProfile(kBase, "Office") != 0; }},
        Change{"StoreBlob", [] { return StoreProfileBlob(kBase, "Home", "0A0B0C0D") != FALSE; }},
        Change{"WpsCredentials", [] {
                 // Two credentials from a run, over the one stored before.
                 _WSC_CREDENTIAL_TABLE table{};
                 const ULONG count = 2;
                 std::memcpy(table.Raw, &count, 4);
                 for (int slot = 0; slot < 2; ++slot) {
                   _WSC_CREDENTIAL c{};
                   c.SsidLength = 6;
                   std::memcpy(c.Ssid, slot ? "Garden" : "Studio", 6);
                   c.AuthType = 0x20;
                   c.EncryType = 8;
                   c.KeyLength = 12;
                   std::memcpy(c.Key, "run key 0123", 12);
                   std::memcpy(table.Raw + 4 + slot * sizeof c, &c, sizeof c);
                 }
                 WpsRunSettings settings;
                 settings.PinCode = 12345670;
                 settings.Channel = 6;
                 return WriteWscProfiles(0, kBase, table, settings, nullptr) != FALSE;
               }}),
    [](const ::testing::TestParamInfo<Change>& i) { return std::string(i.param.name); });

class ProfileStoreSave : public ProfileStoreWholeWrite {};

TEST_F(ProfileStoreSave, WritesTheProfileInPlaceAndKeepsTheOthersByteForByte) {
  const std::string path = GetProfileFileName(kBase, ROLE_PROF);
  const std::string old = before_.at("Bricor_{B1E2}_prof");
  ASSERT_TRUE(SaveProfile(kBase, "Office", 0, {{"SSID", "Office"}, {"AuthMode", "6"}, {"WPAPSK", "k2"}}));
  const std::string now = *disk().ReadFile(path);
  // The sections around it are untouched, and the profile's keys stand
  // where they stood, in the order the store keeps them.
  EXPECT_EQ(now.substr(0, now.find("[Office]")), old.substr(0, old.find("[Office]")));
  EXPECT_EQ(now.substr(now.find("[Lab]")), old.substr(old.find("[Lab]")));
  char out[256] = {};
  ProfileGetString(kBase, ROLE_PROF, "Office", "WPAPSK", out, sizeof out);
  EXPECT_STREQ(out, "k2");
  ProfileGetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", out, sizeof out);
  EXPECT_STREQ(out, "3");  // the blob's length is not the editor's to clear
  // Saving what is stored changes nothing, not even the file's time.
  const std::string again = *disk().ReadFile(path);
  ASSERT_TRUE(SaveProfile(kBase, "Office", 0, {{"SSID", "Office"}, {"AuthMode", "6"}, {"WPAPSK", "k2"}}));
  EXPECT_EQ(*disk().ReadFile(path), again);
}

TEST_F(ProfileStoreSave, AChangeOfCaseOnlyRenamesTheProfileAndItsBlob) {
  ASSERT_TRUE(SaveProfile(kBase, "OFFICE", 0, {{"SSID", "Office"}}));
  std::vector<CString> names;
  ListProfileNames(kBase, &names);
  EXPECT_EQ(names, (std::vector<CString>{"Home", "OFFICE", "Lab"}));
  EXPECT_EQ(*disk().ReadFile(GetProfileFileName(kBase, ROLE_PROF_BLOB)), "<OFFICE>A1B2C3}<Lab>D4}");
  char out[256] = {};
  ProfileGetString(kBase, ROLE_PROF, "OFFICE", "WPAPSK", out, sizeof out);
  EXPECT_STREQ(out, "");  // cleared by the save, as every key it does not write
}

TEST_F(ProfileStoreSave, BlobsBeyondWhatAProfileCarriesAreRefused) {
  struct Case {
    const char* name;
    std::function<void()> prepare;  // a stored file made by hand
    std::function<bool()> run;
  };
  const std::string largest(2 * kEapConfigBlobMax, 'A');
  auto handMadeLength = [] { ProfileSetString(kBase, ROLE_PROF, "Lab", "EapConfigBlobLen", "4000"); };
  const Case cases[] = {
      {"store one byte too many", [] {}, [&] { return StoreProfileBlob(kBase, "Home", largest + "AB") != FALSE; }},
      {"activate", handMadeLength, [] { return CopyProfile(kBase, "Lab") != FALSE; }},
      // An export's own file is its caller's to drop (the export panel
      // writes beside the target).
      {"export", handMadeLength,
       [] { return CopyProfileSection(kBase, "Lab", "C:\\Data\\lab.prof") != FALSE; }},
      {"import",
       [&] {
         disk().WriteFile(kProfFile, "[Cafe]\r\nSSID=43\r\nSSID_inHex=1\r\nEapConfigBlobLen=4000\r\n<Cafe_ConfigBlob>" +
                                         largest + "AB}");
       },
       [] { return ImportProfileFile(kBase, kProfFile) == 0; }},
  };
  disk().MakeDirectories("C:\\Data");
  for (const Case& c : cases) {
    Restore(before_);
    c.prepare();
    const Files start = Snapshot();
    EXPECT_FALSE(c.run()) << c.name;
    EXPECT_EQ(Snapshot(), start) << c.name;
    // The export's file lies outside the store: none is written.
    EXPECT_FALSE(disk().ReadFile("C:\\Data\\lab.prof").has_value()) << c.name;
  }
  // The largest blob a profile carries goes in and comes out whole.
  Restore(before_);
  ASSERT_TRUE(StoreProfileBlob(kBase, "Home", largest));
  ASSERT_TRUE(CopyProfile(kBase, "Home"));
  EXPECT_EQ(*disk().ReadFile(GetProfileFileName(kBase, ROLE_STA_BLOB)), "<Config>" + largest + "}");
}

}  // namespace

namespace {

// The caller's own write of an activation, run once "Config" and the blob
// file are written, while something makes one of the files read-only.
struct Interference {
  const char* name;
  int role;             // the file made read-only
  bool callerWrites;    // whether the caller's own write succeeds
  bool reported;        // CopyProfile's result
  bool putBack;         // what it says of the files when it failed
};

class ProfileStoreActivation : public ProfileStoreWholeWrite {};

TEST_F(ProfileStoreActivation, KeepsTheConfigurationAndItsBlobTogetherAndSaysWhenItCannotPutThemBack) {
  const Interference cases[] = {
      // The blob file is written before the caller's write: a change after
      // it cannot leave the configuration naming a blob that is not there.
      {"blob file locked, caller's write stored", ROLE_STA_BLOB, true, true, true},
      {"blob file locked, caller's write refused", ROLE_STA_BLOB, false, false, false},
      {"configuration locked, caller's write refused", ROLE_STA, false, false, false},
  };
  const std::string configPath = GetProfileFileName(kBase, ROLE_STA);
  const std::string blobPath = GetProfileFileName(kBase, ROLE_STA_BLOB);
  for (const Interference& c : cases) {
    Restore(before_);
    const std::string locked = GetProfileFileName(kBase, c.role);
    bool putBack = true;
    const bool reported = CopyProfile(
        kBase, "Office", {{"CurProfile", "Office"}},
        [&] { return disk().SetReadOnly(locked, true) && c.callerWrites; }, &putBack) != FALSE;
    ASSERT_TRUE(disk().SetReadOnly(locked, false)) << c.name;
    EXPECT_EQ(reported, c.reported) << c.name;
    EXPECT_EQ(putBack, c.putBack) << c.name;
    char curProfile[256] = {};
    ProfileGetString(kBase, ROLE_STA, "Config", "CurProfile", curProfile, sizeof curProfile);
    const std::string blobText = *disk().ReadFile(blobPath);
    if (c.reported) {
      EXPECT_STREQ(curProfile, "Office") << c.name;
      EXPECT_EQ(blobText, "<Config>A1B2C3}") << c.name;
    } else if (c.role == ROLE_STA) {
      // The blob file went back; the configuration could not.
      EXPECT_STREQ(curProfile, "Office") << c.name;
      EXPECT_EQ(blobText, before_.at("Bricor_{B1E2}_STAconfigBlob")) << c.name;
    } else {
      EXPECT_EQ(*disk().ReadFile(configPath), before_.at("Bricor_{B1E2}_sta")) << c.name;
      EXPECT_EQ(blobText, "<Config>A1B2C3}") << c.name;
    }
    // Nothing is left beside the files.
    for (const std::string& name : disk().List(kFolder)) EXPECT_EQ(before_.count(name), 1u) << c.name << ": " << name;
  }
}

}  // namespace
