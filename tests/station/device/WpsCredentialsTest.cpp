/*
 * Checks how a table of WPS credentials is written to the profile store and how replacing it
 * affects the profiles held by Windows. The fixture attaches a WLAN interface and builds the raw
 * table slot by slot; WriteWscProfiles then turns it into sections that the tests read back as
 * text. Two tests write twice, because the second write has to find credentials from the first.
 * The settings folder and the encryption switch are globals, so they are set before each test and
 * put back after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "WlanFixture.h"
#include "platform/sim/Disk.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanProfileManager.h"
#include "station/device/WpsCredentials.h"

namespace {

using namespace corvina;

CString Folder() { return CString("C:\\Program Files\\Korvel\\"); }
const char kBase[] = "{B1E2}";

class WpsCredentialsTest : public wlantest::WlanFixture {
 protected:
  // The folder must exist and the hook must name it before a test writes to the store. Encryption
  // is off so that a stored key reads back as plain text, as in the check for 12345678.
  void SetUp() override {
    host_.machine().Get<sim::Disk>().MakeDirectories("C:\\Program Files\\Korvel");
    g_pfnGetSettingsFolder = &Folder;
    g_bProfileSecretsEncrypted = 0;
    ASSERT_EQ(wlan_.Attach(wlantest::kAdapterName, window_, 1), 0u);
  }
  void TearDown() override {
    wlan_.Detach();
    g_pfnGetSettingsFolder = nullptr;
    g_bProfileSecretsEncrypted = 1;
  }
  // The table is a 4-byte count followed by the slots without gaps, so slot 1 starts at 4 + sizeof
  // c. The length is passed apart from the text so that a test can claim more than the 32-byte
  // field holds. The count is not touched here.
  void SetSlot(int slot, const std::string& ssid, ULONG ssidLength) {
    _WSC_CREDENTIAL c{};
    c.SsidLength = ssidLength;
    std::memcpy(c.Ssid, ssid.data(), std::min<size_t>(ssid.size(), 32));
    c.KeyLength = 8;
    std::memcpy(c.Key, "12345678", 8);
    c.MacAddress[5] = 0xAB;
    std::memcpy(table_.Raw + 4 + slot * sizeof c, &c, sizeof c);
  }
  std::string Get(const char* section, const char* key) {
    char out[256] = {};
    ProfileGetString(kBase, ROLE_WSC, section, key, out, sizeof out);
    return out;
  }
  // Stores an open network in Windows, with the name serving as both profile name and SSID. Each
  // byte is widened to one UTF-16 unit, which is right for ASCII names only.
  void Store(const std::string& name) {
    DWORD reason = 0;
    const std::string xml =
        "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>" +
        name + "</name><SSIDConfig><SSID><name>" + name +
        "</name></SSID></SSIDConfig><connectionType>ESS</connectionType><MSM><security><authEncryption>"
        "<authentication>open</authentication><encryption>none</encryption></authEncryption></security></MSM>"
        "</WLANProfile>";
    ASSERT_EQ(WlanSetProfile(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), 0,
                             std::u16string(xml.begin(), xml.end()).c_str(), nullptr, TRUE, nullptr, &reason),
              0u);
  }

  CWlanInterface wlan_;
  _WSC_CREDENTIAL_TABLE table_{};
};

TEST_F(WpsCredentialsTest, WritesAllEightSlotsAndBoundsTheSsid) {
  // The count says 2, yet all eight slots are written: Profile7 was never set and still gets a
  // zero address and a zero key length.
  ULONG count = 2;
  std::memcpy(table_.Raw, &count, 4);
  SetSlot(0, std::string(40, 'S'), 200);  // a length beyond the field
  SetSlot(1, "Home", 4);
  ASSERT_EQ(WriteWscProfiles(0, kBase, table_, WpsRunSettings{1, 2, 12345670, 6}, nullptr), 1);
  EXPECT_EQ(Get("Common", "NumberofProfile"), "2");
  EXPECT_EQ(Get("Common", "PinCode"), "12345670");
  EXPECT_EQ(Get("Profile0", "SSID"), std::string(32, 'S'));
  EXPECT_EQ(Get("Profile1", "SSID"), "Home");
  EXPECT_EQ(Get("Profile1", "Key"), "12345678");
  EXPECT_EQ(Get("Profile1", "MacAddress"), "0000000000AB");
  EXPECT_EQ(Get("Profile7", "MacAddress"), "000000000000");
  EXPECT_EQ(Get("Profile7", "KeyLength"), "0");
}

TEST_F(WpsCredentialsTest, DeleteOldRemovesOnlyTheUtilitysOwnProfiles) {
  SetSlot(0, "Mine", 4);
  SetSlot(1, "Users", 5);
  ASSERT_EQ(WriteWscProfiles(0, kBase, table_, {}, nullptr), 1);
  Store("Mine");
  Store("Users");
  // Both names are now in the store and in Windows, so the tag is the only thing that tells them
  // apart when the emptied table replaces the old credentials.
  wlan_.ProfileManager()->SetOwnTag(u"Mine");
  table_ = {};
  ASSERT_EQ(WriteWscProfiles(1, kBase, table_, {}, wlan_.ProfileManager()), 1);
  EXPECT_EQ(wlan_.ProfileManager()->ProfileExists("Mine"), 0);
  EXPECT_EQ(wlan_.ProfileManager()->ProfileExists("Users"), 1);
  EXPECT_EQ(Get("Profile0", "SSID"), "");
}

}  // namespace

namespace {

TEST_F(WpsCredentialsTest, AStoreThatCannotBeWrittenKeepsTheOldCredentialsAndTheirProfiles) {
  SetSlot(0, "Mine", 4);
  ASSERT_EQ(WriteWscProfiles(0, kBase, table_, {}, nullptr), 1);
  Store("Mine");
  wlan_.ProfileManager()->SetOwnTag(u"Mine");
  sim::Disk& disk = host_.machine().Get<sim::Disk>();
  const std::string file = GetProfileFileName(kBase, ROLE_WSC);
  const std::string before = *disk.ReadFile(file);
  // Set only after the first write has succeeded, so that just the replacement fails. Deleting
  // profiles before the write was known to work would lose Mine here while its credential stayed
  // in the store.
  ASSERT_TRUE(disk.SetReadOnly(file, true));
  table_ = {};
  EXPECT_EQ(WriteWscProfiles(1, kBase, table_, {}, wlan_.ProfileManager()), 0);
  // The stored credential still names a profile the utility can connect with.
  EXPECT_EQ(*disk.ReadFile(file), before);
  EXPECT_EQ(wlan_.ProfileManager()->ProfileExists("Mine"), 1);
  EXPECT_EQ(Get("Profile0", "SSID"), "Mine");
}

}  // namespace
