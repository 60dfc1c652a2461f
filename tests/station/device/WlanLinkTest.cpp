// The driver's link requests follow the connection the Native WiFi service
// makes: what the link status panel and the statistics page read through
// QueryOid and the interface's statistics query.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "WlanFixture.h"
#include "platform/sim/Adapter.h"
#include "station/device/DriverRequests.h"
#include "station/device/Oids.h"
#include "station/device/OsHelpers.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanInterface.h"

namespace {

using corvina::CWlanInterface;
using corvina::QueryOid;

constexpr DWORD OID_GEN_XMIT_OK = 0x00020101;
constexpr DWORD OID_802_11_RSSI = 0x0D010206;

// Widens byte by byte, which is right for ASCII text only.
std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The SSID serves as profile name too, which is why Join can pass it to Connect as the name. It is
// inserted without escaping, so it must hold no XML special characters.
std::string OpenProfile(const std::string& ssid) {
  return "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>" +
         ssid + "</name><SSIDConfig><SSID><name>" + ssid +
         "</name></SSID></SSIDConfig><connectionType>ESS</connectionType><MSM><security><authEncryption>"
         "<authentication>open</authentication><encryption>none</encryption><useOneX>false</useOneX>"
         "</authEncryption></security></MSM></WLANProfile>";
}

// The passphrase goes in as plain text, and protected=false tells the service so. Like the SSID,
// it is not escaped.
std::string PskProfile(const std::string& ssid, const std::string& passphrase) {
  return "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>" +
         ssid + "</name><SSIDConfig><SSID><name>" + ssid +
         "</name></SSID></SSIDConfig><connectionType>ESS</connectionType><MSM><security><authEncryption>"
         "<authentication>WPA2PSK</authentication><encryption>AES</encryption><useOneX>false</useOneX>"
         "</authEncryption><sharedKey><keyType>passPhrase</keyType><protected>false</protected><keyMaterial>" +
         passphrase + "</keyMaterial></sharedKey></security></MSM></WLANProfile>";
}

// Fast is the only network with ht=1 and Slow the one without HT, so the two give different rate
// words. Locked is the only one that needs a key.
constexpr char kAir[] =
    "[network]\nssid=Fast\nbssid=00:11:22:33:44:0A\nchannel=36\nsignal=-45\nht=1\n"
    "[network]\nssid=Slow\nbssid=00:11:22:33:44:0B\nchannel=11\nsignal=-70\n"
    "[network]\nssid=Locked\nbssid=00:11:22:33:44:0C\nchannel=1\nsecurity=wpa2-psk\nkey=correct horse\n";

class WlanLinkTest : public wlantest::WlanFixture {
 protected:
  // The extra text is appended as further sections. This works because the last line of kAir ends
  // with a newline.
  explicit WlanLinkTest(const std::string& extra = "") : WlanFixture(kAir + extra) {}
  void SetUp() override {
    adapter_ = host_.machine().Get<sim::Adapters>().First();
    ASSERT_NE(adapter_, nullptr);
    std::snprintf(corvina::DeviceIoPath, sizeof corvina::DeviceIoPath, "\\\\.\\%s",
                  adapter_->config().instanceId.c_str());
    corvina::g_OsKind = corvina::OS_KIND_VISTA;
    ASSERT_EQ(wlan_.Attach(wlantest::kAdapterName, window_, 1), 0u);
  }
  // Pending sets are flushed while DeviceIoPath still names the adapter; only then is the path
  // emptied for the next test.
  void TearDown() override {
    wlan_.Detach();
    corvina::FlushPendingSets();
    corvina::DeviceIoPath[0] = 0;
  }

  // Connects with a stored profile as the connection manager does; true when
  // the service reported the connection.
  bool Join(const std::string& ssid, const std::string& xml) {
    // Drops any WM_USER + 1 from an earlier join, which would otherwise make this one look
    // successful.
    ClearMessages();
    DWORD reason = 0;
    const std::u16string doc = W(xml);
    // The TRUE lets a profile replace one of the same name, so a test can join the same network
    // again with another key.
    EXPECT_EQ(WlanSetProfile(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), 0, doc.c_str(), nullptr, TRUE, nullptr,
                             &reason),
              0u);
    // The SSID is counted bytes without a terminator, so its length is set apart from the copied
    // characters.
    corvina::NDIS_802_11_SSID s{};
    s.SsidLength = static_cast<ULONG>(ssid.size());
    std::memcpy(s.Ssid, ssid.data(), ssid.size());
    EXPECT_EQ(wlan_.Connector()->Connect(W(ssid).c_str(), doc.c_str(), 1, s, 0, 0, 0, 0), 0u);
    host_.PumpFor(100);
    // A zero from Connect means only that the request was taken. Whether the link came up is known
    // from the message, which a wrong key never produces.
    return !Messages(WM_USER + 1).empty();
  }

  // A 4-byte query; nullopt when the driver refused.
  std::optional<DWORD> U32(DWORD oid) {
    DWORD value = 0, returned = 0;
    if (!QueryOid(oid, &value, sizeof value, &returned)) return std::nullopt;
    return value;
  }
  std::optional<std::vector<BYTE>> Bytes(DWORD oid, DWORD length) {
    // The 0xEE filling keeps bytes the driver did not write from passing as zeros. Cutting the
    // vector to the returned count lets callers check how much was delivered.
    std::vector<BYTE> b(length, 0xEE);
    DWORD returned = 0;
    if (!QueryOid(oid, b.data(), length, &returned)) return std::nullopt;
    b.resize(returned);
    return b;
  }
  // Copies the bytes because an offset into a byte buffer need not be aligned. The caller must
  // make sure that four bytes follow the offset.
  static DWORD At(const std::vector<BYTE>& b, size_t offset) {
    DWORD v = 0;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
  }
  // Takes a raw pointer because the statistics buffers are plain arrays; eight bytes must follow
  // the offset.
  static ULONGLONG At64(const BYTE* b, size_t offset) {
    ULONGLONG v = 0;
    std::memcpy(&v, b + offset, 8);
    return v;
  }

  std::shared_ptr<sim::Adapter> adapter_;
  CWlanInterface wlan_;
};

TEST_F(WlanLinkTest, BeforeAnyConnectionTheDriverReportsNoLink) {
  EXPECT_EQ(U32(corvina::OID_GEN_MEDIA_CONNECT_STATUS), 1u);
  EXPECT_EQ(U32(corvina::OID_KX_LINK_STATUS), 1u);  // "Link is Down"
  // Without a link, the standard BSSID and RSSI requests are refused outright, while the per-chain
  // requests below still answer.
  EXPECT_FALSE(Bytes(corvina::OID_802_11_BSSID, 6));
  EXPECT_FALSE(U32(OID_802_11_RSSI));
  // -200 is the reading of a chain without a signal. The cast is needed because the query returns
  // the signed value in an unsigned DWORD.
  EXPECT_EQ(U32(corvina::OID_KX_RSSI_0), static_cast<DWORD>(-200));
  EXPECT_EQ(U32(corvina::OID_KX_SNR_0), 44u);
  // The panel lays out its chains from whether the queries answer at all.
  EXPECT_TRUE(U32(corvina::OID_KX_RSSI_1));
  EXPECT_TRUE(U32(corvina::OID_KX_RSSI_2));
}

TEST_F(WlanLinkTest, AnHtConnectionShowsInEveryLinkRequest) {
  ASSERT_TRUE(Join("Fast", OpenProfile("Fast")));
  EXPECT_EQ(U32(corvina::OID_GEN_MEDIA_CONNECT_STATUS), 0u);
  EXPECT_EQ(U32(corvina::OID_KX_LINK_STATUS), 0u);  // "Link is Up"
  EXPECT_EQ(Bytes(corvina::OID_802_11_BSSID, 6), (std::vector<BYTE>{0x00, 0x11, 0x22, 0x33, 0x44, 0x0A}));
  auto ssid = Bytes(corvina::OID_802_11_SSID, 36);
  ASSERT_TRUE(ssid);
  // The reply starts with a 4-byte length and the name follows at offset 4, so "Fast" fills bytes
  // 4 to 7.
  EXPECT_EQ(At(*ssid, 0), 4u);
  EXPECT_EQ(std::string(ssid->begin() + 4, ssid->begin() + 8), "Fast");
  EXPECT_EQ(U32(OID_802_11_RSSI), static_cast<DWORD>(-45));
  auto config = Bytes(corvina::OID_802_11_CONFIGURATION, 32);
  ASSERT_TRUE(config);
  // The frequency is in kHz: 5000 MHz + 36 x 5 MHz = 5180 MHz, which gives 5180000.
  EXPECT_EQ(At(*config, 12), 5180000u);  // channel 36

  // HT, MCS 15 on two streams, 40 MHz, short guard interval: 300 Mb/s.
  const DWORD word = U32(corvina::OID_KX_LAST_TX_PHY).value_or(0);
  // The bits from 14 up hold the kind of modulation, where 2 is HT and 1 is OFDM; the low seven
  // bits hold the rate index. A refused query became 0 above and fails here.
  EXPECT_EQ(word >> 14, 2u);
  EXPECT_EQ(word & 0x7F, 15u);
  EXPECT_TRUE(word & 0x80);
  EXPECT_TRUE(word & 0x100);
  EXPECT_EQ(U32(corvina::OID_KX_LAST_RX_PHY), word);
  auto counters = Bytes(corvina::OID_KX_LINK_COUNTERS, 20);
  ASSERT_TRUE(counters);
  ASSERT_EQ(counters->size(), 20u);
  EXPECT_EQ(At(*counters, 0), 600u);  // 500 kb/s units
  // Channel numbers are 5 MHz apart and a 40 MHz pair has its centre 10 MHz above the lower
  // channel, so 36 + 2 = 38.
  EXPECT_EQ(At(*counters, 16), 38u);  // the 40 MHz centre above channel 36
  EXPECT_EQ(At(*counters, 4), 75u);  // a strong signal: the panel's 1.2 x 75 + 10 = 100 %

  EXPECT_EQ(U32(corvina::OID_KX_RSSI_0), static_cast<DWORD>(-45));
  // The second chain reads 3 dB below the first: -45 - 3 = -48.
  EXPECT_EQ(U32(corvina::OID_KX_RSSI_1), static_cast<DWORD>(-48));
  EXPECT_EQ(U32(corvina::OID_KX_RSSI_2), static_cast<DWORD>(-200));  // no third chain
  EXPECT_EQ(U32(corvina::OID_KX_SNR_0), 47u);                        // -45 over a -92 dBm floor
}

TEST_F(WlanLinkTest, ALegacyConnectionReportsItsBestOfdmRate) {
  ASSERT_TRUE(Join("Slow", OpenProfile("Slow")));
  const DWORD word = U32(corvina::OID_KX_LAST_TX_PHY).value_or(0);
  // 0x4000 shifted right by 14 is 1, the OFDM kind, and 7 is the last of its eight rates counted
  // from 0.
  EXPECT_EQ(word, 0x4000u | 7u);  // OFDM, 54 Mb/s
  auto counters = Bytes(corvina::OID_KX_LINK_COUNTERS, 20);
  ASSERT_TRUE(counters);
  // 108 units of 500 kb/s are 54 Mb/s, in agreement with the rate word.
  EXPECT_EQ(At(*counters, 0), 108u);
  EXPECT_EQ(At(*counters, 16), 11u);  // 20 MHz: the channel itself
  // The panel shows 1.2 x quality + 10 as percent: near the -70 dBm signal's 60 %.
  EXPECT_NEAR(At(*counters, 4) * 1.2 + 10, 60, 2);
  // Starts at a value that is no channel, so a call that succeeds without writing its result still
  // fails the test.
  int channel = -1;
  EXPECT_EQ(wlan_.GetChannel(&channel), 0u);
  EXPECT_EQ(channel, 11);
}

TEST_F(WlanLinkTest, CountersGrowOnlyWhileConnectedAndResetToZero) {
  ASSERT_TRUE(Join("Fast", OpenProfile("Fast")));
  BYTE before[200] = {};
  ULONGLONG receivedBefore = 0;
  ASSERT_TRUE(wlan_.QueryStatistics(before, &receivedBefore));
  auto linkBefore = Bytes(corvina::OID_KX_LINK_COUNTERS, 20);
  ASSERT_TRUE(linkBefore);

  // Ten seconds of simulated traffic: 10 x 50 = 500 frames sent and 10 x 80 = 800 received.
  host_.PumpFor(10000);
  BYTE after[200] = {};
  ULONGLONG receivedAfter = 0;
  ASSERT_TRUE(wlan_.QueryStatistics(after, &receivedAfter));
  // 50 frames of 600 bytes out and 80 of 1000 bytes in each second.
  EXPECT_EQ(At64(after, 8) - At64(before, 8), 500u);
  // Received frames come back through the second argument, not through the buffer that holds the
  // sent counts.
  EXPECT_EQ(receivedAfter - receivedBefore, 800u);
  EXPECT_GT(At64(after, 32), 0u);  // some went out after retries
  // Frames sent after retries are a part of all sent frames, so their count has to stay below the
  // total at offset 8.
  EXPECT_LT(At64(after, 32), At64(after, 8));
  auto linkAfter = Bytes(corvina::OID_KX_LINK_COUNTERS, 20);
  ASSERT_TRUE(linkAfter);
  // These byte counts are 32 bits wide, and the unsigned subtraction stays right even if a counter
  // wraps between the readings.
  EXPECT_EQ(At(*linkAfter, 8) - At(*linkBefore, 8), 500u * 600u);
  EXPECT_EQ(At(*linkAfter, 12) - At(*linkBefore, 12), 800u * 1000u);

  // Disconnected, the counts stand still but stay.
  ASSERT_EQ(wlan_.Disconnect(), 0u);
  // Lets the disconnect settle before the sample is taken, so that the five seconds that follow
  // must add nothing.
  host_.PumpFor(100);
  const auto sent = U32(OID_GEN_XMIT_OK);
  ASSERT_TRUE(sent);
  host_.PumpFor(5000);
  // Compares the optionals themselves, so a refused query fails here as well as a changed count.
  EXPECT_EQ(U32(OID_GEN_XMIT_OK), sent);
  // At least the ten seconds' 500 frames must remain, which shows that disconnecting did not clear
  // the count.
  EXPECT_GE(*sent, 500u);

  DWORD returned = 0;
  ASSERT_TRUE(corvina::SetOidWithRetry(corvina::OID_KX_RESET_COUNTERS, nullptr, 0, &returned, 3));
  EXPECT_EQ(U32(OID_GEN_XMIT_OK), 0u);
  BYTE reset[200] = {};
  // Starts at 1 so that the zero expected below has to be written by the query.
  ULONGLONG receivedReset = 1;
  ASSERT_TRUE(wlan_.QueryStatistics(reset, &receivedReset));
  EXPECT_EQ(At64(reset, 8), 0u);
  EXPECT_EQ(receivedReset, 0u);
}

// One way for a link to end. The callback gets the interface, the adapter and the service, and
// uses whichever can bring that end about; linkStatus is what OID_KX_LINK_STATUS must answer
// afterwards.
struct LinkEnd {
  const char* name;
  std::function<void(CWlanInterface&, sim::Adapter&, sim::WlanService&)> end;
  DWORD linkStatus;
};

// googletest finds this by argument lookup and prints the name; without it a failure would show
// the struct's raw bytes.
void PrintTo(const LinkEnd& e, std::ostream* os) { *os << e.name; }

class WlanLinkEnds : public WlanLinkTest, public ::testing::WithParamInterface<LinkEnd> {};

TEST_P(WlanLinkEnds, TheLinkReturnsToDisconnected) {
  ASSERT_TRUE(Join("Fast", OpenProfile("Fast")));
  // The link has to be up first, otherwise the disconnected readings below would hold without the
  // callback doing anything.
  ASSERT_EQ(U32(corvina::OID_GEN_MEDIA_CONNECT_STATUS), 0u);
  GetParam().end(wlan_, *adapter_, service());
  host_.PumpFor(100);
  EXPECT_EQ(U32(corvina::OID_GEN_MEDIA_CONNECT_STATUS), 1u);
  EXPECT_EQ(U32(corvina::OID_KX_LINK_STATUS), GetParam().linkStatus);
  EXPECT_FALSE(Bytes(corvina::OID_802_11_BSSID, 6));
  EXPECT_EQ(U32(corvina::OID_KX_LAST_TX_PHY), 0u);
  EXPECT_EQ(U32(corvina::OID_KX_RSSI_0), static_cast<DWORD>(-200));
  // Starts as connected, so IsConnected must write the 0.
  int connected = 1;
  EXPECT_EQ(wlan_.IsConnected(&connected), 0u);
  EXPECT_EQ(connected, 0);
}

// The last argument turns each name into a test name suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ends, WlanLinkEnds,
    ::testing::Values(
        LinkEnd{"Disconnect", [](CWlanInterface& w, sim::Adapter&, sim::WlanService&) { w.Disconnect(); }, 1},
        LinkEnd{"SoftwareRadioOff", [](CWlanInterface& w, sim::Adapter&, sim::WlanService&) { w.SetRadio(0); }, 3},
        LinkEnd{"HardwareRadioOff",
                [](CWlanInterface&, sim::Adapter&, sim::WlanService& s) { s.SetHardwareRadio(false); }, 2},
        LinkEnd{"UnplugAndBack",
                [](CWlanInterface&, sim::Adapter& a, sim::WlanService&) {
                  // The adapter is back at once, yet the link must stay down: plugging in does not
                  // restore the connection, and the status is the same 1 as after a plain
                  // disconnect.
                  a.Unplug();
                  a.Plug();
                },
                1}),
    [](const ::testing::TestParamInfo<LinkEnd>& info) { return std::string(info.param.name); });

TEST_F(WlanLinkTest, AWrongKeyLeavesTheHandshakeTimeoutAsLinkStatus) {
  EXPECT_FALSE(Join("Locked", PskProfile("Locked", "wrong horse")));
  EXPECT_EQ(U32(corvina::OID_GEN_MEDIA_CONNECT_STATUS), 1u);
  EXPECT_EQ(U32(corvina::OID_KX_LINK_STATUS), 8u);  // "Deauthencation on 4-way handshake timeout"
  // The second join replaces the stored wrong key under the same profile name, and its success
  // must clear the timeout status from 8 to 0.
  EXPECT_TRUE(Join("Locked", PskProfile("Locked", "correct horse")));
  EXPECT_EQ(U32(corvina::OID_KX_LINK_STATUS), 0u);
}

TEST_F(WlanLinkTest, AValueATestPinsStaysWhateverTheLinkDoes) {
  // 5 differs from the 0 that a successful join would report, so a lost pin would show.
  adapter_->SetU32(corvina::OID_KX_LINK_STATUS, 5);
  ASSERT_TRUE(Join("Fast", OpenProfile("Fast")));
  EXPECT_EQ(U32(corvina::OID_KX_LINK_STATUS), 5u);
  EXPECT_EQ(U32(corvina::OID_GEN_MEDIA_CONNECT_STATUS), 0u);  // the others still follow
}

// Runs the link tests' setup on an adapter of another family, chosen by an extra section after the
// networks.
class FirstGenerationLinkTest : public WlanLinkTest {
 protected:
  FirstGenerationLinkTest() : WlanLinkTest("[adapter]\nfamily=Aldane\n") {}
};

TEST_F(FirstGenerationLinkTest, ReportsARateIndexAndShortCountersAndNoHt) {
  ASSERT_TRUE(Join("Fast", OpenProfile("Fast")));
  // On this family the receive request answers a plain rate index, while the transmit request
  // still answers the packed word with the modulation from bit 14.
  EXPECT_EQ(U32(corvina::OID_KX_LAST_RX_PHY), 11u);  // 54 Mb/s in the rate table
  EXPECT_EQ(U32(corvina::OID_KX_LAST_TX_PHY).value_or(0) >> 14, 1u);  // OFDM, not HT
  // Four bytes shorter than the 20 of the other family, so there is no channel field at offset 16
  // to read.
  auto counters = Bytes(corvina::OID_KX_LINK_COUNTERS, 16);
  ASSERT_TRUE(counters);
  EXPECT_EQ(counters->size(), 16u);
  // 108 x 500 kb/s = 54 Mb/s, although Fast offers HT.
  EXPECT_EQ(At(*counters, 0), 108u);
}

}  // namespace
