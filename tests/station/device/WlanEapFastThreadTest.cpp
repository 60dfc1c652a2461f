// The EAP-FAST configuration threads with the method module installed,
// refusing, or missing: what the caller gets back, the messages that give the
// UI back, what the edit thread stores, and that the method's memory goes
// back to it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "WlanFixture.h"
#include "platform/sim/Disk.h"
#include "platform/sim/EapFastMethod.h"
#include "platform/sim/KvEncrypt.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanConnector.h"

namespace {

using namespace corvina;

// Profile base used both when a test seeds the store and when it starts the edit thread; the two
// must match or the thread would look at another profile.
const char kBase[] = "{E4F1}";
// Installed through g_pfnGetSettingsFolder. The constructor creates this same directory on the
// simulated disk, so a change to one path needs the same change to the other.
CString SettingsFolder() { return CString("C:\\Program Files\\Korvel\\"); }

class WlanEapFastThreadTest : public wlantest::WlanFixture {
 protected:
  WlanEapFastThreadTest() {
    host_.machine().Get<sim::Disk>().MakeDirectories("C:\\Program Files\\Korvel");
    host_.machine().Get<sim::KvEncrypt>();
    g_pfnGetSettingsFolder = &SettingsFolder;
    g_ChipKind = CHIP_BRICOR;
  }
  // Runs before the base class detaches the host, so the module is freed while the simulated
  // machine is still attached. The hook is cleared so that it does not outlast the test.
  ~WlanEapFastThreadTest() override {
    if (module_) FreeLibrary(module_);
    g_pfnGetSettingsFolder = nullptr;
  }
  sim::EapFastMethod& method() { return host_.machine().Get<sim::EapFastMethod>(); }
  // Call this after SetInstalled, since the load is what finds out whether the module is there. A
  // failed load leaves module_ null, and the threads are still given its address.
  void Load() { module_ = LoadLibraryA(method().path().c_str()); }
  // The UI is given back once, and the new-configuration thread also says
  // it is done.
  void ExpectUiGivenBack(bool done) {
    // Pumping for 100 ms lets the posted messages reach the recording window. The counts are
    // exact, so giving the UI back twice fails just as not giving it back does.
    host_.PumpFor(100);
    EXPECT_EQ(Messages(UM_ENABLE_UI).size(), 1u);
    EXPECT_EQ(Messages(UM_EAP_CONFIG_DONE).size(), done ? 1u : 0u);
  }
  std::string Stored(int role, const char* key) {
    // The buffer starts zeroed, so a read that writes nothing comes back as an empty string.
    char out[256] = {};
    ProfileGetString(kBase, role, "Office", key, out, sizeof out);
    return out;
  }
  // The store hands out exactly as many blob characters as asked for.
  std::string StoredBlob(DWORD characters) {
    // The blob is stored as two hex characters for a byte, so three bytes need a request for 6.
    // Requests must stay below 256 so that a zero is left to end the string.
    char out[256] = {};
    ProfileGetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", out, characters);
    return out;
  }

  HMODULE module_ = nullptr;
};

TEST_F(WlanEapFastThreadTest, ANewConfigurationIsCopiedForTheCaller) {
  method().SetDialog(0, {0xDE, 0xAD, 0x01});
  Load();
  ASSERT_NE(module_, nullptr);
  // The returned answer is checked for null at once, but its fields are read only after
  // ExpectUiGivenBack has pumped and seen the thread's messages.
  const auto answer = StartEapConfigUiThread(window_, &module_);
  ASSERT_NE(answer, nullptr);
  ExpectUiGivenBack(true);
  EXPECT_TRUE(answer->answered);
  EXPECT_EQ(answer->blob, (std::vector<BYTE>{0xDE, 0xAD, 0x01}));
  const auto calls = method().Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].flags, 0x40000u);
  EXPECT_EQ(calls[0].parent, window_);
  EXPECT_EQ(calls[0].method.type, 43);
  EXPECT_EQ(calls[0].apartment, 2);  // the dialog ran in a single-threaded apartment
  EXPECT_TRUE(calls[0].input.empty());
  EXPECT_EQ(method().Outstanding(), 0u);  // the method's copy went back to it
}

TEST_F(WlanEapFastThreadTest, ACancelledDialogGivesNothingButTheUiBack) {
  // The dialog is given a blob as well as the error, so the empty result below shows that the
  // error code decides and the data is not taken. Cancelling still counts as answered.
  method().SetDialog(ERROR_CANCELLED, {0x01});
  Load();
  const auto answer = StartEapConfigUiThread(window_, &module_);
  ASSERT_NE(answer, nullptr);
  ExpectUiGivenBack(true);
  EXPECT_TRUE(answer->answered);
  EXPECT_TRUE(answer->blob.empty());
  EXPECT_EQ(method().Outstanding(), 0u);  // its error record too
}

TEST_F(WlanEapFastThreadTest, WithoutTheModuleTheUiStillComesBack) {
  // This must come before Load, so that LoadLibraryA fails and module_ stays null. The caller then
  // sees the same answer as after a cancel: answered, with an empty blob.
  method().SetInstalled(false);
  Load();
  EXPECT_EQ(module_, nullptr);
  const auto answer = StartEapConfigUiThread(window_, &module_);
  ASSERT_NE(answer, nullptr);
  ExpectUiGivenBack(true);
  EXPECT_TRUE(answer->answered);
  EXPECT_TRUE(answer->blob.empty());
  EXPECT_TRUE(method().Calls().empty());
}

TEST_F(WlanEapFastThreadTest, EditingHandsTheStoredConfigurationInAndStoresTheNewOne) {
  // A stored configuration is split over two roles: its length in bytes under ROLE_PROF and its
  // hex text under ROLE_PROF_BLOB. Here "2" and "A1B2" must reach the method as the bytes A1 B2.
  ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "2");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "A1B2");
  method().SetDialog(0, {0x0F, 0x10, 0xFF});
  Load();
  StartEapConfigEditThread(window_, "Office", kBase, &module_);
  ExpectUiGivenBack(false);
  const auto calls = method().Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].input, (std::vector<uint8_t>{0xA1, 0xB2}));
  EXPECT_EQ(calls[0].apartment, 2);
  // The leading zero of 0x0F has to survive, otherwise the text would be one character short and
  // no longer match the stored length of 3.
  EXPECT_EQ(StoredBlob(6), "0F10FF");
  EXPECT_EQ(Stored(ROLE_PROF, "EapConfigBlobLen"), "3");
  EXPECT_EQ(method().Outstanding(), 0u);
}

TEST_F(WlanEapFastThreadTest, ACancelledEditKeepsWhatWasStored) {
  ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "2");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "A1B2");
  method().SetDialog(ERROR_CANCELLED, {});
  Load();
  StartEapConfigEditThread(window_, "Office", kBase, &module_);
  ExpectUiGivenBack(false);
  // Blob and length are both checked because they are separate values, and a change to just one
  // would leave them disagreeing.
  EXPECT_EQ(StoredBlob(4), "A1B2");
  EXPECT_EQ(Stored(ROLE_PROF, "EapConfigBlobLen"), "2");
}

TEST_F(WlanEapFastThreadTest, AConfigurationTooLargeForTheStoreIsRefusedWhereTheUserHearsOfIt) {
  ProfileSetString(kBase, ROLE_PROF, "Office", "EapConfigBlobLen", "2");
  ProfileSetString(kBase, ROLE_PROF_BLOB, "Office", "EapConfigBlob", "A1B2");
  struct Case {
    size_t bytes;
    bool stored;
  };
  // The order matters: both refused sizes run first, while the seeded "A1B2" is still in place to
  // compare with, and the accepted size comes last because it overwrites it.
  for (const Case& c : {Case{static_cast<size_t>(kEapConfigBlobMax) + 1, false}, Case{4000, false},
                        Case{static_cast<size_t>(kEapConfigBlobMax), true}}) {
    // Each round expects exactly one UM_ENABLE_UI, so the messages of the round before must go
    // first.
    ClearMessages();
    method().SetDialog(0, std::vector<uint8_t>(c.bytes, 0x5A));
    // Loading once is enough for the three rounds; a further load would take another reference,
    // while the destructor frees only one.
    if (!module_) Load();
    StartEapConfigEditThread(window_, "Office", kBase, &module_);
    ExpectUiGivenBack(false);
    EXPECT_EQ(Messages(UM_EAP_CONFIG_NOT_STORED).size(), c.stored ? 0u : 1u) << c.bytes;
    if (c.stored) {
      EXPECT_EQ(Stored(ROLE_PROF, "EapConfigBlobLen"), std::to_string(c.bytes));
    } else {
      // Neither the blob nor its length moved.
      EXPECT_EQ(Stored(ROLE_PROF, "EapConfigBlobLen"), "2") << c.bytes;
      EXPECT_EQ(StoredBlob(4), "A1B2") << c.bytes;
    }
  }
}

}  // namespace
