// Activating a stored profile: what the store records, the connect record
// built from the active configuration and the adapter's class key, the
// stored WPS state and the neutral active configuration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "station/device/AdapterSettings.h"
#include "station/device/StationProfile.h"
#include "station/device/WpsCredentials.h"
#include "station/device/WscCredentials.h"
#include "station/profiles/ProfileActivation.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/profiles/ProfileMachine.h"

using namespace corvina;
using proftest::ProfileMachine;

namespace {

// Hands a record back through ReleaseConnectRecord, the counterpart of AllocConnectRecord, so it
// is freed even when an ASSERT leaves the test early.
struct RecordDeleter {
  void operator()(_STATION_PROFILE* r) const { ReleaseConnectRecord(r); }
};
using Record = std::unique_ptr<_STATION_PROFILE, RecordDeleter>;

// Replaces the whole station file with the given text and builds a record from it.
// FillProfileSettings is given only the record and finds the configuration itself, so the file has
// to be written first.
Record FromActiveConfig(ProfileMachine& m, const std::string& config) {
  EXPECT_TRUE(m.disk().WriteFile(m.File(ROLE_STA), config));
  Record r(AllocConnectRecord());
  FillProfileSettings(r.get());
  return r;
}

// The SSID is counted, not terminated, so the length must come from SsidLength.
std::string Ssid(const NDIS_802_11_SSID& s) { return std::string(reinterpret_cast<const char*>(s.Ssid), s.SsidLength); }

}  // namespace

TEST(ProfileActivation, ActivateRecordsTheChoiceInTheStore) {
  ProfileMachine m;
  // With SSID_inHex=1 the SSID is stored as byte pairs: 4F 66 66 69 63 65 is "Office".
  m.PutProfiles("[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=7\nCipherMode=6\n"
                "WPAPSK=office-key\n");
  m.Open();
  m.Click(m.Page(), IDC_PROF_ACTIVATE);
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), "Office");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "WSC"), "0");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "SSID"), "Office");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "AuthMode"), "7");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "WPAPSK"), "office-key");
  EXPECT_FALSE(m.Get(ROLE_PROF, "Office", "ActiveTime").empty());
  EXPECT_EQ(g_bConnectFromProfile, 1);
  EXPECT_EQ(g_ConnectOrigin, 1);
  // These globals outlive the machine, so they are reset to keep later tests from starting with a
  // connect pending from this one.
  g_bConnectFromProfile = 0;
  g_ConnectOrigin = 0;
}

// Without administrator rights the choice is kept in g_UserCurProfile only; neither CurProfile nor
// the profile's ActiveTime is written.
TEST(ProfileActivation, StandardUserOnlyNamesTheProfile) {
  ProfileMachine m;
  m.PutProfiles("[Office]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=4\nCipherMode=4\n"
                "WPAPSK=office-key\n");
  g_bAdministrator = 0;
  m.Open();
  m.Click(m.Page(), IDC_PROF_ACTIVATE);
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), "");
  EXPECT_EQ(g_UserCurProfile.str(), "Office");
  EXPECT_TRUE(m.Get(ROLE_PROF, "Office", "ActiveTime").empty());
  // The record comes from the profile's own section.
  Record r(AllocConnectRecord());
  // The store's CurProfile is empty at this point, so the record can find Office only through
  // g_UserCurProfile.
  FillProfileSettings(r.get());
  EXPECT_EQ(Ssid(r->SSID), "Office");
  EXPECT_EQ(r->AuthMode, 4);
  EXPECT_EQ(std::string(r->WPAPSK, static_cast<size_t>(r->WPAPSKLength)), "office-key");
  // Later tests expect an administrator and no user-chosen profile, so both are put back.
  g_bAdministrator = 1;
  g_UserCurProfile.Empty();
  g_bConnectFromProfile = 0;
}

// Some values are translated on the way into the record. PreambleType 1 becomes 2 and
// ProfilePSMode 3 becomes 1. The stored RTS threshold of 100 is ignored because UseRts is 0, which
// gives 2347, while UseFrag=1 lets 800 through. The cipher is not WEP, so no WEP key is allocated.
TEST(ProfileActivation, RecordOfAWpa2PskProfile) {
  ProfileMachine m;
  Record r = FromActiveConfig(m, "[Config]\nSSID=4F6666696365\nSSID_inHex=1\nNetworkType=1\nAuthMode=7\n"
                                 "CipherMode=6\nWPAPSK=office-key\nPreambleType=1\nUseRts=0\nRtsThresh=100\n"
                                 "UseFrag=1\nFragThresh=800\nProfilePSMode=3\nTXPower=2\nSSOInfoInProf=5\n");
  EXPECT_EQ(Ssid(r->SSID), "Office");
  EXPECT_EQ(r->NetworkType, 1);
  EXPECT_EQ(r->PreambleType, 2);
  EXPECT_EQ(r->RtsThresh, 2347);
  EXPECT_EQ(r->FragThresh, 800);
  EXPECT_EQ(r->AuthMode, 7);
  EXPECT_EQ(r->CipherMode, 6);
  EXPECT_EQ(r->ProfilePSMode, 1);
  EXPECT_EQ(r->TXPower, 2);
  EXPECT_EQ(r->SSOInfoInProf, 5);
  EXPECT_EQ(r->WEPKey1, nullptr);
  EXPECT_EQ(r->Filled, 1);
}

TEST(ProfileActivation, RecordOfAnAdhocWepProfileHasKeysAndFrequency) {
  ProfileMachine m;
  Record r = FromActiveConfig(m, "[Config]\nSSID=4164686F63\nSSID_inHex=1\nNetworkType=0\nAuthMode=0\n"
                                 "CipherMode=0\nChannel=6\nWEPKeyUse=2\nWEPKey1=0102030405\n"
                                 "WEPKey2=0102030405060708090a0b0c0d\n");
  // Channel 6 is turned into its centre frequency in kHz: 2407 + 5 x 6 = 2437 MHz.
  EXPECT_EQ(r->Channel, 2437000);
  ASSERT_NE(r->WEPKey1, nullptr);
  ASSERT_NE(r->WEPKey2, nullptr);
  // Two hex digits make one key byte, so 10 digits give 5 bytes and 26 give 13.
  EXPECT_EQ(r->WEPKey1->KeyLength, 5u);
  EXPECT_EQ(r->WEPKey2->KeyLength, 13u);
  // The low bits are the zero-based index, 1 for the second key. The top bit marks the transmit
  // key, chosen by WEPKeyUse=2.
  EXPECT_EQ(r->WEPKey2->KeyIndex, 0x80000001u);
  EXPECT_EQ(r->EapConfigBlobLen, 0);
}

TEST(ProfileActivation, LeapUserNameLengthIsTheTextLength) {
  ProfileMachine m;
  Record r = FromActiveConfig(m, "[Config]\nSSID=4C\nSSID_inHex=1\nNetworkType=1\nAuthMode=0\nCipherMode=0\n"
                                 "LeapEnabled=1\nLeapUserName=alice\nLeapPassword=pw12\nUse8021X=1\n");
  EXPECT_EQ(r->LeapEnabled, 1);
  // The lengths leave out the terminator: 5 for alice, 4 for pw12. Use8021X is stored as 1 but
  // comes out as 0, because LEAP takes its place.
  EXPECT_EQ(r->LeapUserNameLength, 5);
  EXPECT_EQ(r->LeapPasswordLength, 4);
  EXPECT_EQ(r->Use8021X, 0);
  // A LEAP profile's keys come from the handshake, not the store.
  EXPECT_EQ(r->WEPKey1, nullptr);
}

// Lengths from the store are not taken at face value. A certificate length is clamped to its
// range, 5000 to kCertDataMax and -7 to 0, but an oversized blob length is dropped to 0 with no
// blob allocated, since a shortened blob would be no valid configuration.
TEST(ProfileActivation, StoredLengthsAreBounded) {
  ProfileMachine m;
  std::string hex(400, 'a');
  Record r = FromActiveConfig(m, "[Config]\nSSID=50\nSSID_inHex=1\nNetworkType=1\nAuthMode=3\nCipherMode=4\n"
                                 "Use8021X=1\nAuthenProtocol=1\nUseClientCert=1\nClientCertLen=5000\n"
                                 "ClientCertData=" + hex + "\nUseServerCert=1\nServerCertLen=-7\n"
                                 "EapConfigBlobLen=999999\n");
  EXPECT_EQ(r->ClientCertLen, kCertDataMax);
  // A value holds at most 255 characters: 127 bytes of data, the rest zero.
  EXPECT_EQ(r->ClientCertData[126], 0xAA);
  EXPECT_EQ(r->ClientCertData[kCertDataMax - 1], 0);
  EXPECT_EQ(r->ServerCertLen, 0);
  EXPECT_EQ(r->EapConfigBlobLen, 0);
  EXPECT_EQ(r->EapConfigBlob, nullptr);
}

// Runs once at the limit and once a byte above it, each on a new machine so that no file carries
// over.
TEST(ProfileActivation, TheRecordTakesABlobUpToTheStoresLimitAndNoLarger) {
  for (int n : {kEapConfigBlobMax, kEapConfigBlobMax + 1}) {
    ProfileMachine m;
    // The blob lies in a file of its own as hex text between the section name and a closing brace.
    // 2 x n digits of 'A' decode to n bytes of 0xAA, so checking byte n - 1 shows that the end
    // arrived too.
    ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_STA_BLOB), "<Config>" + std::string(2 * n, 'A') + "}"));
    Record r = FromActiveConfig(m, "[Config]\nSSID=50\nSSID_inHex=1\nNetworkType=1\nAuthMode=3\nCipherMode=4\n"
                                   "EapConfigBlobLen=" + std::to_string(n) + "\n");
    const bool taken = n <= kEapConfigBlobMax;
    EXPECT_EQ(r->EapConfigBlobLen, taken ? n : 0) << n;
    // An ASSERT, because the next check reads through the pointer.
    ASSERT_EQ(r->EapConfigBlob != nullptr, taken) << n;
    if (taken) {
      EXPECT_EQ(r->EapConfigBlob[n - 1], 0xAA) << n;
    }
  }
}

TEST(ProfileActivation, BlobLengthWithoutBlobLeavesNoConfiguration) {
  ProfileMachine m;
  Record r = FromActiveConfig(m, "[Config]\nSSID=50\nSSID_inHex=1\nNetworkType=1\nAuthMode=3\nCipherMode=4\n"
                                 "EapConfigBlobLen=5\n");
  // The length is kept although no blob was found, so a length above zero does not prove that
  // EapConfigBlob is set; the pointer has to be tested.
  EXPECT_EQ(r->EapConfigBlobLen, 5);
  EXPECT_EQ(r->EapConfigBlob, nullptr);
}

TEST(ProfileActivation, TransmitRateChoosesTheDesiredRate) {
  ProfileMachine m;
  m.Open();
  g_bHtSettingSupported = 0;
  // Copied after Open, and used below as the registry path of the adapter's settings.
  std::string key = g_AdapterClassKey;
  m.ui().WriteHklm(key, "WirelessMode", "0");
  m.ui().WriteHklm(key, "TransRate", "5");
  Record r(AllocConnectRecord());
  EXPECT_EQ(FillAdapterSettings(r.get(), 1, 0), 1);
  EXPECT_EQ(r->AdapterSettingsValid, 1);
  // Rates are in units of 500 kbit/s, so 12 is 6 Mbit/s. A single chosen rate fills the first
  // entry and a zero follows it.
  EXPECT_EQ(r->DesiredRates[0], 12);
  EXPECT_EQ(r->DesiredRates[1], 0);
  // Filling the record also writes to the registry: AdhocOfdm was not set by this test.
  EXPECT_EQ(m.ui().ReadHklm(key, "AdhocOfdm"), "1");

  m.ui().WriteHklm(key, "TransRate", "0");
  Record all(AllocConnectRecord());
  FillAdapterSettings(all.get(), 1, 0);
  // TransRate 0 asks for no particular rate and offers all eight, highest first: 108 is 54 Mbit/s,
  // 11 is 5.5 and 2 is 1.
  const BYTE expected[8] = {108, 96, 72, 48, 22, 11, 4, 2};
  EXPECT_EQ(std::memcmp(all->DesiredRates, expected, 8), 0);

  Record none(AllocConnectRecord());
  // With 0 as the second argument the record is left marked as holding no adapter settings.
  FillAdapterSettings(none.get(), 0, 0);
  EXPECT_EQ(none->AdapterSettingsValid, 0);
  g_bHtSettingSupported = 1;
}

// The sum is taken modulo 2^32. 5 and 12 give 5 + 3072 = 3077. 256 x -2147483648 is a multiple of
// 2^32 and vanishes, leaving 1. Two maxima give 0x7FFFFFFF + 0xFFFFFF00, which wraps to
// 0x7FFFFEFF. The expected value is computed unsigned because the same sum in int would overflow,
// which is undefined.
TEST(ProfileActivation, TheCountryRegionWordComesFromAnyStoredTexts) {
  // Region + 256 x the 5 GHz region, in the width of the word it is sent
  // as: texts at the ends of the range give a word, never an overflow.
  struct Case {
    const char* region;
    const char* aband;
    int word;
  } cases[] = {
      {"5", "12", 5 + 256 * 12},
      {"1", "-2147483648", 1},
      {"2147483647", "2147483647", static_cast<int>(0x7FFFFFFFu + 256u * 0x7FFFFFFFu)},
      {"-1", "0", -1},
  };
  ProfileMachine m;
  m.Open();
  const std::string key = g_AdapterClassKey;
  for (const Case& c : cases) {
    m.ui().WriteHklm(key, "CountryRegion", c.region);
    m.ui().WriteHklm(key, "CountryRegionABand", c.aband);
    Record r(AllocConnectRecord());
    EXPECT_EQ(FillAdapterSettings(r.get(), 1, 0), 1);
    EXPECT_EQ(r->CountryRegion, c.word) << c.region << " " << c.aband;
  }
}

TEST(ProfileActivation, ClearActiveConfigWritesTheNeutralValues) {
  ProfileMachine m;
  // The seeded values differ from the neutral ones, so leaving them alone would fail. NetworkType
  // and CipherMode are missing from the seed, which shows that the neutral values are written and
  // not merely that old ones are removed.
  ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_STA), "[Config]\nSSID=4F\nSSID_inHex=1\nCurProfile=Office\n"
                                                   "AuthMode=7\nUse8021X=1\nClientCertLen=20\n"));
  CPageProfileDlg::ClearActiveConfig();
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "SSID"), "");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CurProfile"), "");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "NetworkType"), "1");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "AuthMode"), "0");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "CipherMode"), "1");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "Use8021X"), "0");
  EXPECT_EQ(m.Get(ROLE_STA, "Config", "ClientCertLen"), "0");
}

// Numbers in the file are limited to what the table can hold: a count of 20 becomes
// kWscCredentialSlots and a key length of 500 becomes 64. The file gives no SSID length, so it
// follows from the text, 4 for Home.
TEST(ProfileActivation, WpsStateIsReadAndItsCountBounded) {
  ProfileMachine m;
  ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_STA), "[Config]\nWSC=1\n"));
  ASSERT_TRUE(m.disk().WriteFile(m.File(ROLE_WSC),
                                 "[Common]\nConfigMode=1\nPinCode=12345670\nNumberofProfile=20\n"
                                 "[Profile0]\nSSID=Home\nAuthType=32\nEncryType=8\nKeyIndex=1\nKeyLength=500\n"
                                 "Key=abcdefgh\nMacAddress=0011223344AA\n"));
  LoadWscSettings();
  EXPECT_EQ(g_bWscMode, 1);
  EXPECT_EQ(g_WpsChannel, 1);
  EXPECT_EQ(WscCredentialCount(WscCredentialTable), static_cast<ULONG>(kWscCredentialSlots));
  const _WSC_CREDENTIAL c = WscCredentialAt(WscCredentialTable, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.Ssid), c.SsidLength), "Home");
  EXPECT_EQ(c.KeyLength, 64u);
  // Only the first 8 bytes are compared, because KeyLength is 64 here while the stored key has
  // just 8 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.Key), 8), "abcdefgh");
  EXPECT_EQ(c.MacAddress[5], 0xAA);
  // The mode was switched on by LoadWscSettings and is global, so it is cleared for the tests that
  // follow.
  g_bWscMode = 0;
}

TEST(ProfileActivation, CopyRegValuesCopiesEveryValue) {
  ProfileMachine m;
  m.ui().WriteHklm("Software\\Korvel\\From", "A", "1");
  m.ui().WriteHklm("Software\\Korvel\\From", "B", "two");
  // A value longer than any fixed buffer is copied whole.
  const std::string longText(500, 'L');
  m.ui().WriteHklm("Software\\Korvel\\From", "C", longText);
  m.ui().WriteHklm("Software\\Korvel\\Empty", "X", "x");
  HKEY from = nullptr, to = nullptr, empty = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Korvel\\From", 0, KEY_READ, &from), ERROR_SUCCESS);
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Korvel\\To", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to,
                            nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(CopyRegValues(from, to, "Software\\Korvel\\To"), 1);
  EXPECT_EQ(m.ui().ReadHklm("Software\\Korvel\\To", "B"), "two");
  // The raw data is read so that the terminator counts too: 500 characters and one zero byte, 501
  // in all.
  auto copied = m.ui().host().machine().Get<sim::Registry>().GetValue("HKLM\\Software\\Korvel\\To", "C");
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(std::string(copied->data.begin(), copied->data.end()), longText + '\0');
  // A and B are removed first, so that a copy from the empty key which wrongly brought A back
  // would show. Having nothing to copy still counts as success.
  RegDeleteValueA(to, "A");
  RegDeleteValueA(to, "B");
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Korvel\\Nothing", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &empty, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(CopyRegValues(empty, to, "Software\\Korvel\\To"), 1);
  EXPECT_EQ(m.ui().ReadHklm("Software\\Korvel\\To", "A"), "<no value>");
  RegCloseKey(from);
  RegCloseKey(to);
  RegCloseKey(empty);
}
