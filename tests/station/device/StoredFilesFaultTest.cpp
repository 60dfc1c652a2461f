// Every file the station keeps, written on a disk that fails the write (full,
// full after some bytes, the file read-only): each write reports the failure
// and every file keeps what it held before.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/sim/Disk.h"
#include "platform/sim/KvEncrypt.h"
#include "platform/sim/Machine.h"
#include "platform/sim/Poolgate.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/device/WpsCredentials.h"
#include "tests/station/device/DeviceMachine.h"

using namespace corvina;

namespace {

// The stand-ins' exports are the prototypes the programs call through.
static_assert(std::is_same_v<decltype(&sim::KvEncrypt::EncryptExport), KvTransformProc>);
static_assert(std::is_same_v<decltype(&sim::KvEncrypt::DecryptExport), KvTransformProc>);

const char kFolder[] = "C:\\Program Files\\Korvel";
const char kBase[] = "{B1E2}";
const char kProgramIni[] = "C:\\Program Files\\Korvel\\Corvina.ini";
const char kProfFile[] = "C:\\Program Files\\Korvel\\Cafe.prof";
const char kExportFile[] = "C:\\Program Files\\Korvel\\Office.prof";

CString SettingsFolder() { return CString("C:\\Program Files\\Korvel\\"); }

enum class Fault { kFull, kFillsAfter6Bytes, kReadOnly };

// The write is kept as a callable so that it runs inside the test body, after the fault is in
// place, and not while the table of cases is built.
struct Case {
  const char* name;
  Fault fault;
  // The write; it must report failure.
  std::function<bool()> write;
};

// The constructor fills the settings folder while the disk still works and ends with a snapshot of
// it. The test then applies the fault, runs one write and compares a second snapshot with the
// first, so the fault must never come before `before_` is taken.
class StoredFilesFault : public ::testing::TestWithParam<Case> {
 protected:
  StoredFilesFault() : machine_("") {
    disk().MakeDirectories(kFolder);
    // The returned reference is dropped; the call is made for its effect on the machine, and it
    // stands before the first passphrase is stored because the secrets flag is turned on just
    // below.
    sim::TheMachine().Get<sim::KvEncrypt>();
    g_pfnGetSettingsFolder = &SettingsFolder;
    g_ChipKind = CHIP_BRICOR;
    g_bProfileSecretsEncrypted = 1;
    // What is stored before the write.
    disk().WriteFile(kProgramIni, "[Advance]\r\nOpenFile=1\r\n[AuthEncry]\r\nEncryptedPassword=1\r\n");
    // Office is the profile the writes change or remove. Home is the bystander that must survive,
    // although it shares its store files with Office. Each SSID equals its profile's name, which
    // lets the import test compare a value read back with the name itself.
    for (const char* name : {"Office", "Home"}) {
      ProfileSetString(kBase, ROLE_PROF, name, "SSID", name);
      ProfileSetString(kBase, ROLE_PROF, name, "AuthMode", "7");
      ProfileSetString(kBase, ROLE_PROF, name, "WPAPSK", "pass phrase");
    }
    ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "3");
    ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "A1B2C3");
    ProfileSetString(kBase, ROLE_PROF_BLOB, "Home", "EapConfigBlob", "D4");
    // The active profile starts out with Home's SSID and blob, so activating Office has different
    // values to write.
    ProfileSetString(kBase, ROLE_STA, "Config", "SSID", "Home");
    ProfileSetString(kBase, ROLE_STA_BLOB, "Config", "EapConfigBlob", "D4");
    ProfileSetString(kBase, ROLE_WSC, "Common", "NumberofProfile", "0");
    // Cafe is not yet in the store, so importing this file has to add a profile, not update one.
    disk().WriteFile(kProfFile, "[Cafe]\r\nSSID=43616665\r\nSSID_inHex=1\r\nAuthMode=0\r\n");
    // The export target already exists with other contents, so a failed export has something to
    // lose.
    disk().WriteFile(kExportFile, "[Office]\r\nSSID=old\r\n");
    before_ = Snapshot();
  }
  // The pointer is a global that outlives the fixture, so it is cleared here and does not carry
  // over into the next test.
  ~StoredFilesFault() override { g_pfnGetSettingsFolder = nullptr; }

  sim::Disk& disk() { return sim::TheMachine().Get<sim::Disk>(); }

  // Maps each file name to its bytes. Comparing two such maps shows a changed file, a vanished one
  // and a leftover temporary file alike. A listed file that cannot be read is left out, and so
  // shows up as missing.
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (const std::string& name : disk().List(kFolder))
      if (auto bytes = disk().ReadFile(std::string(kFolder) + "\\" + name)) files[name] = *bytes;
    return files;
  }

  // The read-only case walks `before_`, so it marks just the files that existed at the snapshot
  // and does nothing if called earlier. The other two cases leave the attributes alone and limit
  // the free space to 0 or 6 bytes.
  void Apply(Fault fault) {
    if (fault == Fault::kReadOnly) {
      for (const auto& [name, bytes] : before_) disk().SetReadOnly(std::string(kFolder) + "\\" + name, true);
    } else {
      disk().SetFreeSpace(fault == Fault::kFull ? 0 : 6);
    }
  }

  // Declared first, so the simulated machine exists before the constructor body asks for its disk,
  // and goes away after the destructor body has run.
  devtest::DeviceMachine machine_;
  std::map<std::string, std::string> before_;
};

TEST_P(StoredFilesFault, TheWriteReportsTheFailureAndLosesNothing) {
  // Guards the comparison below: if the setup had stored nothing, two empty snapshots would match
  // and the test would pass without proof.
  ASSERT_EQ(before_.size(), 8u);  // the ini, 5 store files, the two .prof files
  Apply(GetParam().fault);
  EXPECT_FALSE(GetParam().write());
  EXPECT_EQ(Snapshot(), before_);  // no file changed, none left beside them
  // What was stored still reads.
  char out[256] = {};
  // Read with the fault still in force. None of the writes names Home, so its passphrase must come
  // back whatever was attempted.
  ProfileGetString(kBase, ROLE_PROF, "Home", "WPAPSK", out, sizeof out);
  EXPECT_STREQ(out, "pass phrase");
}

// Pairs 14 writes with 3 faults, giving 42 cases. The functions report failure in different ways,
// so each lambda turns its result into true for success. For the import, true is anything but
// kImportNotStored, which means the test accepts that one code alone.
std::vector<Case> Cases() {
  const std::vector<std::pair<const char*, std::function<bool()>>> writes = {
      {"ProgramIni", [] { return WritePrivateProfileStringA("Advance", "OpenFile", "0", kProgramIni) != FALSE; }},
      {"ProfileKey", [] { return ProfileSetString(kBase, ROLE_PROF, "Office", "AuthMode", "4") != FALSE; }},
      {"ProfileSsid", [] { return ProfileSetString(kBase, ROLE_PROF, "Office", "SSID", "Office 2") != FALSE; }},
      {"NewProfile", [] { return ProfileSetString(kBase, ROLE_PROF, "Cafe", "AuthMode", "0") != FALSE; }},
      {"ProfileBlob",
       [] { return ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "0A0B0C") != FALSE; }},
      {"ActiveBlob", [] { return ProfileSetString(kBase, ROLE_STA_BLOB, "Config", "EapConfigBlob", "0A0B0C0D") != FALSE; }},
      {"Clear", [] { return ClearProfileKeys(kBase, "Office", 1) != FALSE; }},
      {"Activate", [] { return CopyProfile(kBase, "Office") != FALSE; }},
      {"Delete", [] { return DeleteStoredProfile(kBase, "Office") != 0; }},
      {"RemoveBlob", [] { return RemoveConfigBlobBlock(kBase, "Office") != 0; }},
      {"Import", [] { return ImportProfileFile(kBase, kProfFile) != kImportNotStored; }},
      {"Export", [] { return CopyProfileSection(kBase, "Office", kExportFile) != FALSE; }},
      {"WpsStore",
       [] {
         _WSC_CREDENTIAL_TABLE table{};
         return WriteWscProfiles(0, kBase, table, WpsRunSettings{}, nullptr) != FALSE;
       }},
      {"WpsSettings", [] { return SaveWscSettings(kBase, 1, 6) != FALSE; }},
  };
  std::vector<Case> cases;
  for (const auto& [name, write] : writes) {
    // The name is a pointer to a string literal, so it stays valid after the local list of writes
    // is gone.
    cases.push_back(Case{name, Fault::kFull, write});
    cases.push_back(Case{name, Fault::kFillsAfter6Bytes, write});
    cases.push_back(Case{name, Fault::kReadOnly, write});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Station, StoredFilesFault, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           // Test names must be unique and free of spaces, so the suffix is a
                           // plain word: the write "Clear" on a full disk becomes Clear_DiskFull.
                           const char* fault = i.param.fault == Fault::kFull              ? "DiskFull"
                                               : i.param.fault == Fault::kFillsAfter6Bytes ? "FillsAfter6Bytes"
                                                                                            : "ReadOnly";
                           return std::string(i.param.name) + "_" + fault;
                         });

// Reuses the stored files of the base fixture for plain TEST_F tests. These have no parameter, so
// GetParam() must not be called in them.
class StoredFilesImport : public StoredFilesFault {};

TEST_F(StoredFilesImport, AnImportThatFillsTheDiskHalfWayKeepsTheOtherProfiles) {
  // Room for a few of the profile's keys, not for all of them.
  disk().SetFreeSpace(4 * before_.at("Bricor_{B1E2}_prof").size() + 200);
  EXPECT_EQ(ImportProfileFile(kBase, kProfFile), kImportNotStored);
  // Weaker than the snapshot comparison above on purpose of scope: it checks the other profiles
  // and the blob file, and leaves open what remains of Cafe.
  for (const char* name : {"Office", "Home"}) {
    char out[256] = {};
    ProfileGetString(kBase, ROLE_PROF, name, "SSID", out, sizeof out);
    EXPECT_STREQ(out, name);
    ProfileGetString(kBase, ROLE_PROF, name, "WPAPSK", out, sizeof out);
    EXPECT_STREQ(out, "pass phrase");
  }
  EXPECT_EQ(disk().ReadFile(std::string(kFolder) + "\\Bricor_{B1E2}_PROFconfigBlob"),
            before_.at("Bricor_{B1E2}_PROFconfigBlob"));
}

TEST_F(StoredFilesImport, AnImportWithRoomStoresTheProfile) {
  EXPECT_EQ(ImportProfileFile(kBase, kProfFile), 0);
  std::vector<CString> names;
  ListProfileNames(kBase, &names);
  // The imported profile comes last, after the two the constructor stored, in the order it stored
  // them.
  EXPECT_EQ(names, (std::vector<CString>{"Office", "Home", "Cafe"}));
}

}  // namespace
