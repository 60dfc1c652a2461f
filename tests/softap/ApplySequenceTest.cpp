// The access-point apply sequence and its rules, run on the test thread as
// the soft-AP utility: what the driver receives for given class-key values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/Air.h"
#include "softap/ApOids.h"
#include "tests/softap/ApFixture.h"

using ::testing::ElementsAre;
using aptest::AttachedAp;
using aptest::U32At;

namespace {

// The class key as a new ApDefault leaves it, then the given changes.
void ApplyWith(AttachedAp& a, const std::vector<std::pair<std::string, std::string>>& values) {
  belvane::CHideDlg dlg;
  // InitApDefault comes before the changes because it copies ApDefault into the class key and
  // could overwrite them.
  dlg.InitApDefault();
  for (const auto& v : values) a.SetClassValue(v.first, v.second);
  // Clearing the log here makes LastSet and the log loops see only what the apply sends.
  a.m.adapter()->ClearLog();
  dlg.ApplyAllSettings();
}

}  // namespace

TEST(ApRules, SignalPercentFollowsTheSoftApScale) {
  struct Row {
    int dBm, percent;
  };
  // The rows fit two points per dB from -40 down to -80 (-41 gives 98, -80 gives 20) and five per
  // dB below that, so -81 gives 15 and -84 reaches 0. Both ends are clamped.
  for (Row r : {Row{-30, 100}, Row{-40, 100}, Row{-41, 98}, Row{-80, 20}, Row{-81, 15}, Row{-84, 0}, Row{-85, 0}})
    EXPECT_EQ(belvane::ApRssiToPercent(r.dBm), r.percent) << r.dBm << " dBm";
}

TEST(ApRules, TheWirelessModeFitsTheAdaptersBands) {
  struct Row {
    int ht, fiveGHz, stored, applied;
  };
  // A missing capability takes away only its own part of the mode. Stored 8 becomes 2 without
  // 802.11n, 9 without 5 GHz and 0 without either; 5 is not kept even on a fully capable adapter
  // and becomes 9.
  const Row rows[] = {{1, 1, 0, 0}, {1, 1, 2, 2}, {1, 0, 2, 0}, {1, 1, 8, 8}, {0, 1, 8, 2}, {1, 0, 8, 9},
                      {0, 0, 8, 0}, {1, 1, 5, 9}, {0, 1, 9, 0}, {1, 1, 9, 9}};
  for (const Row& r : rows) {
    // FitApWirelessMode takes the capabilities from these globals, so each row sets both before
    // the call.
    belvane::g_bHtSupported = r.ht;
    belvane::g_b5GHzSupported = r.fiveGHz;
    EXPECT_EQ(belvane::FitApWirelessMode(r.stored), r.applied)
        << "802.11n " << r.ht << ", 5 GHz " << r.fiveGHz << ", stored " << r.stored;
  }
}

TEST(ApRules, ChannelListsFollowTheRegions) {
  EXPECT_THAT(belvane::ApChannelList(9, 4, 6), ElementsAre(14));
  EXPECT_THAT(belvane::ApChannelList(9, 2, 6), ElementsAre(10, 11));
  // The region argument packs two numbers: the 2.4 GHz region in the low byte and the 5 GHz region
  // in the next, hence the shift by 8.
  EXPECT_THAT(belvane::ApChannelList(2, 6 << 8, 6), ElementsAre(36, 40, 44, 48));
  EXPECT_THAT(belvane::ApChannelList(2, 9 << 8, 4), ElementsAre(34, 38, 42, 46));
  EXPECT_TRUE(belvane::ApChannelList(2, 11 << 8, 4).empty());
  // Mode 8 spans both bands, so region 0 in both bytes gives the 11 channels of 2.4 GHz and 13 of
  // 5 GHz.
  EXPECT_EQ(belvane::ApChannelList(8, 0, 6).size(), 11u + 13u);
  EXPECT_EQ(belvane::ApChannelToKhz(14), 2484000u);
  // 5060 MHz is 4000 + 5 * 212; counting from 5000, as for the ordinary 5 GHz channels, would give
  // 6060. Channel 14 is a special case too, as 2407 + 5 * 14 would give 2477.
  EXPECT_EQ(belvane::ApChannelToKhz(212), 5060000u);
  EXPECT_EQ(belvane::ApChannelToKhz(50), 0u);
}

TEST(ApChannelCheck, AChannelOutsideTheRegionBecomesTheFirstAllowedOne) {
  AttachedAp a;
  belvane::CHideDlg dlg;
  dlg.InitApDefault();
  a.SetClassValue("CountryRegion", "4");
  a.SetClassValue("Channel", "6");
  ASSERT_TRUE(dlg.CheckChannel());
  // Region 4 has channel 14 alone, so 6 is replaced. The correction goes to both keys; otherwise
  // the next copy of ApDefault into the class key would bring an old channel back.
  EXPECT_EQ(a.m.Value(a.m.classKey(), "Channel"), "14");
  EXPECT_EQ(a.m.Value(a.m.apDefault(), "Channel"), "14");
}

TEST(ApChannelCheck, TheFiveGigahertzChannelIsCheckedAgainstTheUsersOwnRegion) {
  // Mended: the stored 5 GHz region used to be ignored for the check.
  for (const char* region : {"0", "6"}) {
    AttachedAp a;
    belvane::CHideDlg dlg;
    dlg.InitApDefault();
    a.SetClassValue("WirelessMode", "8");
    a.SetClassValue("CountryRegionABand", region);
    a.SetClassValue("Channel", "149");
    ASSERT_TRUE(dlg.CheckChannel());
    // Region 0 has channel 149, so it stays. Region 6 has only 36 to 48 at 5 GHz, so the check
    // falls back to the first channel of mode 8's list, which starts in the 2.4 GHz band.
    EXPECT_EQ(a.m.Value(a.m.classKey(), "Channel"), std::string(region) == "0" ? "149" : "1") << "region " << region;
  }
}

TEST(ApApply, WpaPskWithoutAWpaCipherIsAppliedWithTkipAndNoWds) {
  AttachedAp a;
  ApplyWith(a, {{"AuthenType", "4"}, {"Encryption", "1"}, {"WPAPSK", "correct horse battery"},
                {"WdsList", "001122334455"}});
  // The log holds OIDs as sent, with the set bits added: 0x0D810118 is the authentication mode
  // 0x0D010118, and 0x0D81011B the encryption status 0x0D01011B. Encryption 1 means none, which
  // WPA-PSK cannot use, so 4, TKIP, goes out instead.
  EXPECT_EQ(U32At(a.m.LastSet(0x0D810118), 0), 4u);
  EXPECT_EQ(U32At(a.m.LastSet(0x0D81011B), 0), 4u);
  EXPECT_EQ(belvane::g_bWdsAllowed, 0);
  auto key = a.m.LastSet(0x0D81011D);
  // The key request is the 40-byte NDIS key structure, whose one-byte key field is replaced by the
  // real key: 40 - 1 + 32 = 71. The key itself starts at offset 32.
  ASSERT_EQ(key.size(), 71u);
  EXPECT_EQ(U32At(key, 0), 71u);
  // Bit 31 marks the transmit key; the low bits are the key index, here 0.
  EXPECT_EQ(U32At(key, 4), 0x80000000u);
  EXPECT_EQ(U32At(key, 8), 32u);
  // The SSID is the salt of the derivation, so the expected key holds only while ApDefault's SSID
  // is SoftAP-56.
  EXPECT_EQ(std::vector<uint8_t>(key.begin() + 32, key.begin() + 64),
            sim::PmkFromPassphrase("correct horse battery", "SoftAP-56"));
  auto wds = a.m.LastSet(0x0DF10112);
  ASSERT_EQ(wds.size(), 60u);
  EXPECT_EQ(U32At(wds, 0), 0u) << "no peers while a WPA cipher is on";
  EXPECT_EQ(U32At(wds, 24), 32u) << "the link key is still derived";
}

TEST(ApApply, SixtyFourHexDigitsAreTheKeyItself) {
  AttachedAp a;
  const std::string hex = "00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff";
  ApplyWith(a, {{"AuthenType", "7"}, {"Encryption", "6"}, {"WPAPSK", hex}});
  auto key = a.m.LastSet(0x0D81011D);
  ASSERT_EQ(key.size(), 71u);
  // Key byte i sits at 32 + i, so offset 41 is the tenth pair, 99. The last byte comes from the
  // lower-case half, which shows that both letter cases are decoded.
  EXPECT_EQ(key[32], 0x00);
  EXPECT_EQ(key[41], 0x99);
  EXPECT_EQ(key[63], 0xFF);
}

TEST(ApApply, SixtyFourCharactersThatAreNotHexadecimalAreRefusedWithTheKeyMessage) {
  // Mended: such a key reached the driver as 32 zero bytes without a word.
  AttachedAp a;
  // The answer is queued before the apply because the box opens inside ApplyAllSettings on this
  // thread, where the test has no turn to click it.
  a.m.host().AnswerNextMessageBoxes({IDOK});
  // The length is right and only the last character is wrong, so a check that stops early would
  // let this key through.
  const std::string notHex = std::string(63, 'a') + "g";
  ApplyWith(a, {{"AuthenType", "7"}, {"Encryption", "6"}, {"WPAPSK", notHex}});
  EXPECT_TRUE(a.m.LastSet(0x0D81011D).empty()) << "no key reaches the driver";
  auto boxes = a.m.host().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The pre-shared key is 8 to 63 characters or 64 hexadecimal digits");
  EXPECT_EQ(boxes[0].caption, "Belvane");
  EXPECT_EQ(U32At(a.m.LastSet(0x0D81011B), 0), 6u) << "the rest of the apply goes on";
}

TEST(ApApply, AuthenticationTwoIsAppliedAsOpen) {
  AttachedAp a;
  ApplyWith(a, {{"AuthenType", "2"}, {"Encryption", "4"}});
  // The cipher changes along with the mode: stored 4 is TKIP, which does not go with open
  // authentication, so 1, no encryption, is sent.
  EXPECT_EQ(U32At(a.m.LastSet(0x0D810118), 0), 0u);
  EXPECT_EQ(U32At(a.m.LastSet(0x0D81011B), 0), 1u);
}

TEST(ApApply, WepKeysAreSentByLengthAndABadStoredKeyIsReported) {
  // Mended: a stored key the driver cannot take used to be removed from the
  // driver without a word.
  AttachedAp a;
  a.m.host().AnswerNextMessageBoxes({IDOK});
  ApplyWith(a, {{"AuthenType", "0"}, {"Encryption", "0"}, {"WEPKeyUse", "2"}, {"WEPKey1", "0123456789"},
                {"WEPKey2", "00112233445566778899AABBCC"}, {"WEPKey3", "0123456789AB"}, {"WEPKey4", ""}});
  std::vector<std::pair<uint32_t, uint32_t>> keys;  // (OID, key index)
  // 0x0D81011D adds a key and 0x0D81011E removes one; both carry the key index at offset 4, so one
  // loop can record them in the order sent.
  for (const auto& r : a.m.adapter()->Log())
    if (r.set && (r.oid == 0x0D81011D || r.oid == 0x0D81011E)) keys.emplace_back(r.oid, U32At(r.data, 4));
  // Ten and 26 digits are keys of 5 and 13 bytes and are added. Twelve digits fit neither length
  // and slot four is empty, so both are removed. WEPKeyUse counts from 1, so 2 puts the transmit
  // bit on index 1.
  EXPECT_THAT(keys, ElementsAre(std::make_pair(0x0D81011Du, 0u), std::make_pair(0x0D81011Du, 0x80000001u),
                                std::make_pair(0x0D81011Eu, 2u), std::make_pair(0x0D81011Eu, 3u)));
  std::vector<uint8_t> first;
  for (const auto& r : a.m.adapter()->Log())
    if (r.set && r.oid == 0x0D81011D && first.empty()) first = r.data;
  // By the same layout as the pre-shared key, 40 - 1 + 5 = 44 bytes for a five-byte key.
  ASSERT_EQ(first.size(), 44u);
  EXPECT_EQ(U32At(first, 8), 5u);
  EXPECT_EQ(first[12], 0xFF) << "broadcast BSSID";
  EXPECT_EQ(first[32], 0x01);
  auto boxes = a.m.host().MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u) << "the empty fourth slot is no error";
  EXPECT_EQ(boxes[0].caption, "Belvane");
  // The message numbers slots from 1, as the value names do, while the driver's index for this key
  // is 2.
  EXPECT_THAT(boxes[0].text, ::testing::HasSubstr("(3)"));
}

TEST(ApApply, TheRadiusAddressIsItsDecimalNumberWholeAboveTheSignedRange) {
  // Mended: one form both ways; 192.168.1.1 is 3232235777, beyond a signed
  // 32-bit conversion.
  AttachedAp a;
  ApplyWith(a, {{"AuthenType", "6"}, {"Encryption", "6"}, {"RadiusIP", "3232235777"}, {"RadiusPort", "1812"},
                {"RadiusKey", "shared-secret"}});
  auto radius = a.m.LastSet(0x0DF10113);
  ASSERT_EQ(radius.size(), 72u);
  EXPECT_EQ(U32At(radius, 0), 0xC0A80101u);
  EXPECT_EQ(U32At(radius, 4), 1812u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(radius.data() + 8)), "shared-secret");
}

TEST(ApApply, AnAllowPolicyWithoutEntriesIsSentAsNoPolicy) {
  AttachedAp a;
  ApplyWith(a, {{"AccessControlPolicy", "1"}});
  auto acl = a.m.LastSet(0x0DF10110);
  ASSERT_EQ(acl.size(), 264u);
  // An allow policy with an empty list would admit nobody, so policy 0 is sent with a count of 0.
  EXPECT_EQ(U32At(acl, 0), 0u);
  EXPECT_EQ(U32At(acl, 4), 0u);
}

TEST(ApApply, AStationTheStoredAccessListRefusesIsNotLeftAssociatedAfterTheStart) {
  // The start-up names the SSID before it sends the access list, so the
  // refused station of the air gets in before the list arrives; the list
  // then applies to it as to any associated station. Mended: it stayed.
  aptest::ApMachine m(
      "[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\n"
      "[ap_station]\nmac=00:1B:2C:3D:4E:60\nssid=SoftAP-56\nsecurity=open\n");
  m.registry().CreateKey(m.apDefault());
  // REG_MULTI_SZ ends each string with a zero and the list with one more. Both are part of the
  // std::string's size, so they are stored too.
  const std::string list = std::string("001B2C3D4E5F") + '\0' + '\0';
  m.registry().SetValue(m.apDefault(), "AccessControlList", REG_MULTI_SZ, list.data(), list.size());
  // Policy 2 refuses the listed stations. Both values must be in ApDefault before the program
  // starts, since the start-up copies them from there.
  m.registry().SetString(m.apDefault(), "AccessControlPolicy", "2", false);
  auto p = m.Start("-s");
  m.host().RunFor(2100);
  EXPECT_THAT(m.adapter()->ApStations(), ElementsAre("00:1B:2C:3D:4E:60"));
  // What the driver reported of the refused station, in order.
  std::vector<int> events;
  // The event log is read through Read so that the lambda runs on the started program's side, not
  // as plain test code. The last MAC byte is enough to tell the two stations apart.
  for (const auto& e : m.Read(p, [] { return belvane::g_ApEventLog; }))
    if (e.Mac[5] == 0x5F) events.push_back(e.Event);
  EXPECT_THAT(events, ElementsAre(1, 2, 5)) << "associated in the window, dropped, refused";
}

TEST(ApApply, ARefusedSetIsSentAgainWithTheSoftApSetBits) {
  AttachedAp a;
  a.m.adapter()->Refuse(0x0DF10108, 1);
  DWORD on = 1;
  DWORD returned = 0;
  // The call reports the first refusal as false even though it has queued the request; success
  // later comes only through the queue.
  EXPECT_FALSE(belvane::SetApOidWithRetry(belvane::OID_KX_AP_RADIO, &on, 4, &returned, 3));
  EXPECT_EQ(belvane::g_ApSetInfoQueue.GetSize(), 1);
  const uint64_t start = a.m.host().Now();
  // 1200 ms leaves room for a third send at 1000 ms, so the two times below also show that an
  // accepted request is not repeated.
  a.m.host().PumpFor(1200);
  std::vector<uint64_t> sends;
  for (const auto& r : a.m.adapter()->Log())
    if (r.oid == 0x0DF10108) sends.push_back(r.timeMs - start);
  EXPECT_THAT(sends, ElementsAre(0u, 500u));
  EXPECT_TRUE(belvane::g_ApSetInfoQueue.IsEmpty());
  // One attempt is never queued.
  a.m.adapter()->Refuse(0x0DF10108, 1);
  EXPECT_FALSE(belvane::SetApOidWithRetry(belvane::OID_KX_AP_RADIO, &on, 4, &returned, 1));
  EXPECT_TRUE(belvane::g_ApSetInfoQueue.IsEmpty());
}

TEST(ApApply, AnUnansweredModeQueryCountsAsAccessPointMode) {
  AttachedAp a;
  EXPECT_FALSE(belvane::IsApModeActive()) << "the default adapter starts in station mode";
  // The adapter is still in station mode, so the true below can come only from the failed query,
  // not from the real mode.
  a.m.adapter()->Refuse(belvane::OID_KX_AP_OP_MODE, -1);
  EXPECT_TRUE(belvane::IsApModeActive());
}

TEST(ApDefaults, ASecondStartOnlyCompletesApDefaultAndCopiesItWhole) {
  AttachedAp a;
  belvane::CHideDlg dlg;
  dlg.InitApDefault();
  // The two changes test opposite rules: a missing value must come back with its default, and a
  // present one must survive.
  a.m.registry().DeleteValue(a.m.apDefault(), "AllowBW40Capability");
  a.m.registry().SetString(a.m.apDefault(), "SSID", "Garden", false);
  // An access list of 32 addresses is larger than a 260-byte buffer.
  std::string list;
  // Each entry is 12 digits and a zero, so the list takes 32 * 13 + 1 = 417 bytes.
  for (int i = 0; i < 32; ++i) {
    char mac[13];
    std::snprintf(mac, sizeof mac, "0011223344%02X", i);
    list += std::string(mac) + '\0';
  }
  list += '\0';
  a.m.registry().SetValue(a.m.apDefault(), "AccessControlList", REG_MULTI_SZ, list.data(), list.size());
  EXPECT_TRUE(dlg.InitApDefault());
  EXPECT_EQ(a.m.Value(a.m.apDefault(), "AllowBW40Capability"), "1");
  EXPECT_EQ(a.m.Value(a.m.classKey(), "SSID"), "Garden");
  auto copied = a.m.registry().GetValue(a.m.classKey(), "AccessControlList");
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->data.size(), list.size()) << "mended: the list is copied whole";
}

TEST(ApDefaults, AnApDefaultTheStationUtilityMadeIsCompletedWithTheSoftApsOwnValues) {
  // Mended: the station utility's ApDefault has no AuthenType, Encryption or
  // IdleTime, so the access point started without them; and its FragThresh
  // "0" reached the driver as the fragmentation threshold.
  struct Row {
    const char* fragThresh;
    const char* stored;
  };
  // 802.11 allows fragmentation thresholds from 256 to 2346. The rows take 0, the value just below
  // the range and one above it, which all become 2346, and one inside, which is kept.
  for (Row r : {Row{"0", "2346"}, Row{"255", "2346"}, Row{"3000", "2346"}, Row{"1500", "1500"}}) {
    AttachedAp a;
    a.m.registry().CreateKey(a.m.apDefault());
    a.m.registry().SetString(a.m.apDefault(), "AuthMode", "1", false);
    a.m.registry().SetString(a.m.apDefault(), "FragThresh", r.fragThresh, false);
    a.m.registry().SetString(a.m.apDefault(), "WdsEnable", "1", false);
    const std::string peers = std::string("001122334455") + '\0' + '\0';
    // A stored peer gives the last check its meaning: with an empty list the peer count would be 0
    // whatever WdsEnable did.
    a.m.registry().SetValue(a.m.apDefault(), "WdsList", REG_MULTI_SZ, peers.data(), peers.size());
    a.m.registry().SetString(a.m.apDefault(), "SSID", "Garden", false);
    belvane::CHideDlg dlg;
    EXPECT_TRUE(dlg.InitApDefault());
    for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"AuthenType", "0"}, {"Encryption", "1"}, {"IdleTime", "300"}, {"AllowBW40Capability", "1"},
             {"SSID", "Garden"}, {"FragThresh", r.stored}, {"WdsEnable", "1"}, {"AuthMode", "1"}}) {
      EXPECT_EQ(a.m.Value(a.m.apDefault(), name), value) << name << ", stored " << r.fragThresh;
      // The class key is checked as well because the apply reads its settings from there, not from
      // ApDefault.
      EXPECT_EQ(a.m.Value(a.m.classKey(), name), value) << name << " in the class key, stored " << r.fragThresh;
    }
    a.m.adapter()->ClearLog();
    dlg.ApplyAllSettings();
    // U32 reads the adapter's present value by the plain OID, without the set bits that LastSet
    // needs.
    EXPECT_EQ(a.m.adapter()->U32(0x0D010209), static_cast<uint32_t>(std::atoi(r.stored)))
        << "the driver's fragmentation threshold, stored " << r.fragThresh;
    auto wds = a.m.LastSet(0x0DF10112);
    ASSERT_EQ(wds.size(), 60u);
    EXPECT_EQ(U32At(wds, 0), 0u) << "the station's WDS off is kept: no peers";
  }
}

TEST(ApDefaults, TheTransmitBurstIsCopiedOnce) {
  AttachedAp a;
  belvane::CHideDlg dlg;
  dlg.InitApDefault();
  // The marker and the burst value both start in the class key, and the first call carries both to
  // ApDefault.
  a.SetClassValue("RunOnceInitConfigTxBurst", "1");
  a.SetClassValue("TXBurst", "1");
  dlg.RunOnceInitConfigTxBurst();
  EXPECT_EQ(a.m.Value(a.m.apDefault(), "TXBurst"), "1");
  EXPECT_EQ(a.m.Value(a.m.apDefault(), "RunOnceInitConfigTxBurst"), "1");
  // The two keys now differ, so a second copy would show as ApDefault turning back to 1.
  a.m.registry().SetString(a.m.apDefault(), "TXBurst", "0", false);
  a.SetClassValue("TXBurst", "1");
  dlg.RunOnceInitConfigTxBurst();
  EXPECT_EQ(a.m.Value(a.m.apDefault(), "TXBurst"), "0") << "the marker stops a second copy";
}

TEST(ApDefaults, AnApDefaultWhoseCompletionIsRefusedStillGivesTheDriverOnlySettingsItCanUse) {
  // Mended: with ApDefault refusing its completion, the station's values
  // reached the class key as they were, and the driver got fragmentation
  // threshold 0 and no authentication mode (keeping the station's).
  AttachedAp a;
  a.m.registry().CreateKey(a.m.apDefault());
  a.m.registry().SetString(a.m.apDefault(), "FragThresh", "0", false);
  a.m.registry().SetString(a.m.apDefault(), "RtsThresh", "5000", false);
  a.m.registry().SetString(a.m.apDefault(), "SSID", "Garden", false);
  // Writes are denied only once the station's values are in place, and only for ApDefault; the
  // class key still takes the copy.
  a.m.registry().DenyWrites(a.m.apDefault());
  // These starting values are neither the stored ones nor the expected ones, so the results below
  // must come from the apply.
  a.m.adapter()->SetU32(0x0D010209, 1024);
  a.m.adapter()->SetU32(0x0D01020A, 512);
  belvane::CHideDlg dlg;
  EXPECT_FALSE(dlg.InitApDefault()) << "the refused completion is reported";
  ASSERT_EQ(a.m.Value(a.m.classKey(), "FragThresh"), "0") << "the class key holds the station's value";
  a.m.adapter()->ClearLog();
  dlg.ApplyAllSettings();
  // The apply limits the values itself, since the class key still holds the bad ones: 0 is below
  // the fragmentation range and 5000 above the RTS limit of 2347.
  EXPECT_EQ(a.m.adapter()->U32(0x0D010209), 2346u) << "fragmentation threshold";
  EXPECT_EQ(a.m.adapter()->U32(0x0D01020A), 2347u) << "RTS threshold";
  auto auth = a.m.LastSet(0x0D810118);
  // U32At gives 0 for missing bytes, so without this size check a set that was never sent would
  // pass as open authentication.
  ASSERT_EQ(auth.size(), 4u) << "an authentication mode is sent";
  EXPECT_EQ(U32At(auth, 0), 0u) << "open, ApDefault's default";
  EXPECT_EQ(U32At(a.m.LastSet(0x0D81011B), 0), 1u) << "no encryption";
}

TEST(ApApply, BgProtectionIsSentAsStoredInTheTwoPointFourGigahertzModesThatMixRates) {
  // Mended: in 802.11n at 2.4 GHz (mode 9) APPLY sent the user's B/G
  // protection and a restart sent 0.
  struct Row {
    const char* mode;
    uint32_t sent;
  };
  // The stored protection is 1 in each row, so a sent 0 comes from the mode alone. Mode 8 sends 0
  // although its channel list includes 2.4 GHz.
  for (Row r : {Row{"0", 1}, Row{"9", 1}, Row{"2", 0}, Row{"8", 0}}) {
    AttachedAp a;
    ApplyWith(a, {{"WirelessMode", r.mode}, {"BGProtection", "1"}});
    auto config = a.m.LastSet(0x0DF1010F);
    // The size is asserted first because reading offset 16 of an empty request would give 0 and
    // satisfy the rows for modes 2 and 8.
    ASSERT_EQ(config.size(), 32u) << "mode " << r.mode;
    EXPECT_EQ(U32At(config, 16), r.sent) << "mode " << r.mode;
  }
}
