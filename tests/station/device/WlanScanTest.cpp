/*
 * Drives CWlanInterface against a simulated wireless service and checks what a client window sees
 * of scans, radio state and the quiet time after a connect. Scan only starts the work: PumpFor has
 * to run before the completion's message and the list in the staging buffer can be checked. Read
 * and Find unpack that list. The staging buffer is shared by pointer, so it is set before Attach
 * and withdrawn after Detach.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WlanFixture.h"
#include "station/device/NdisTypes.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanNotify.h"

namespace {

using corvina::CWlanInterface;
using corvina::NDIS_WLAN_BSSID_EX;

// One unpacked network: the fixed header and a copy of its information elements, which stays valid
// when the raw list is overwritten.
struct Entry {
  std::string ssid;
  NDIS_WLAN_BSSID_EX head;
  std::vector<BYTE> ies;
};

// Unpacks a list made of a 4-byte count and entries of varying size. Elements begin 116 bytes into
// an entry, and Length leads to the next one: with 20 bytes of elements the first entry runs from
// 4 to 140, where the second starts. The count and lengths are taken at their word, so pass only a
// list that has been filled in.
std::vector<Entry> Read(const BYTE* list) {
  std::vector<Entry> out;
  ULONG count = 0;
  std::memcpy(&count, list, 4);
  size_t at = 4;
  for (ULONG i = 0; i < count; ++i) {
    Entry e;
    // Only the header's bytes are copied, because the list is packed and need not be aligned for
    // the structure. Anything in head beyond kBssidExHeaderSize stays unset.
    std::memcpy(&e.head, list + at, corvina::kBssidExHeaderSize);
    e.ssid.assign(reinterpret_cast<const char*>(e.head.Ssid.Ssid), e.head.Ssid.SsidLength);
    e.ies.assign(list + at + 116, list + at + 116 + e.head.IELength);
    out.push_back(e);
    at += e.head.Length;
  }
  return out;
}

// Returns the first match, or null. The pointer goes into the vector and lasts only as long as
// that does.
const Entry* Find(const std::vector<Entry>& list, const std::string& ssid) {
  for (const Entry& e : list)
    if (e.ssid == ssid) return &e;
  return nullptr;
}

class WlanScanTest : public wlantest::WlanFixture {
 protected:
  void SetUp() override {
    // The buffer is registered first, so a completion that arrives right after Attach already has
    // a place to write.
    corvina::SetScanStagingBuffer(staging_.data(), static_cast<DWORD>(staging_.size()));
    ASSERT_EQ(wlan_.Attach(wlantest::kAdapterName, window_, 1), 0u);
    ASSERT_EQ(wlan_.IsAutoConfigAvailable(), 1);
  }
  void TearDown() override {
    // Detaching comes first, so the interface is no longer attached when the buffer is withdrawn.
    wlan_.Detach();
    corvina::SetScanStagingBuffer(nullptr, 0);
  }

  // Declared before wlan_ and therefore destroyed after it. The fill is not zero, so bytes that
  // were not written do not look like an empty list.
  std::vector<BYTE> staging_ = std::vector<BYTE>(65536, 0xCC);
  CWlanInterface wlan_;
};

TEST_F(WlanScanTest, ScanCompletionFillsStagingAndPostsScanReady) {
  ASSERT_EQ(wlan_.Scan(), 0u);
  host_.PumpFor(100);
  ASSERT_EQ(Messages(WM_USER + 4).size(), 1u);
  EXPECT_EQ(corvina::g_bScanThreadBusy.load(), 0);

  const auto list = Read(staging_.data());
  ASSERT_EQ(list.size(), 3u);  // the default adapter hears both bands (mode 5)
  const Entry* home = Find(list, "HomeNet");
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->head.Privacy, 1u);
  EXPECT_EQ(home->head.Rssi, -40);
  // The frequency is in kHz: 2437000 is 2437 MHz, channel 6.
  EXPECT_EQ(home->head.Configuration.DSConfig, 2437000u);
  EXPECT_EQ(home->head.InfrastructureMode, 1u);
  EXPECT_EQ(home->head.NetworkTypeInUse, 3u);  // ERP
  // The top bit marks a basic rate and the rest counts units of 500 kbit/s, so 0x82 is 1 Mbit/s.
  EXPECT_EQ(home->head.SupportedRates[0], 0x82);
  EXPECT_EQ(home->head.Length, 116u + home->head.IELength);
  // The SSID element is an id byte, a length byte and the seven characters of the name, nine bytes
  // in all.
  ASSERT_GE(home->ies.size(), 9u);
  EXPECT_EQ(home->ies[0], 0);  // SSID element first
  EXPECT_EQ(std::string(home->ies.begin() + 2, home->ies.begin() + 9), "HomeNet");

  const Entry* cafe = Find(list, "Cafe");
  ASSERT_NE(cafe, nullptr);
  EXPECT_EQ(cafe->head.Privacy, 0u);

  const Entry* office = Find(list, "Office5");
  ASSERT_NE(office, nullptr);
  EXPECT_EQ(office->head.NetworkTypeInUse, 2u);  // HT above channel 14
}

TEST_F(WlanScanTest, NetworkWithStoredProfileIsListedOnce) {
  const std::u16string xml =
      u"<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
      u"<name>Cafe</name><SSIDConfig><SSID><name>Cafe</name></SSID></SSIDConfig><connectionType>ESS</connectionType>"
      u"<MSM><security><authEncryption><authentication>open</authentication><encryption>none</encryption>"
      u"<useOneX>false</useOneX></authEncryption></security></MSM></WLANProfile>";
  DWORD reason = 0;
  ASSERT_EQ(WlanSetProfile(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), 0, xml.c_str(), nullptr, TRUE, nullptr, &reason),
            0u);
  wlan_.Scan();
  host_.PumpFor(100);
  const auto list = Read(staging_.data());
  int cafes = 0;
  // Counts the matches, since Find stops at the first and would hide a duplicate.
  for (const Entry& e : list) cafes += e.ssid == "Cafe";
  EXPECT_EQ(cafes, 1);
}

TEST_F(WlanScanTest, NetworksThatLeaveTheAirLeaveTheNextScan) {
  wlan_.Scan();
  host_.PumpFor(100);
  ASSERT_EQ(Read(staging_.data()).size(), 3u);
  EXPECT_EQ(air().Remove("Cafe"), 1);
  wlan_.Scan();
  host_.PumpFor(100);
  const auto list = Read(staging_.data());
  // Both scans use the same buffer. Two networks after three means the list was replaced and
  // nothing of the old one was kept.
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(Find(list, "Cafe"), nullptr);
  EXPECT_EQ(Messages(WM_USER + 4).size(), 2u);
}

TEST_F(WlanScanTest, ScanWithRadioOffPostsScanFailed) {
  ASSERT_EQ(wlan_.SetRadio(0), 0u);
  wlan_.Scan();
  host_.PumpFor(100);
  EXPECT_EQ(Messages(WM_USER + 9).size(), 1u);  // radio off
  EXPECT_EQ(Messages(WM_USER + 6).size(), 1u);
  EXPECT_TRUE(Messages(WM_USER + 4).empty());
  int software = -1, hardware = -1;
  EXPECT_EQ(wlan_.GetRadioState(&software, &hardware), 0u);
  // SetRadio changes the software switch alone; the hardware switch still reads as on.
  EXPECT_EQ(software, 0);
  EXPECT_EQ(hardware, 1);
}

TEST_F(WlanScanTest, ConnectQuietWindowHoldsFifteenSecondsOnTheClock) {
  corvina::CWlanConnector* connector = wlan_.Connector();
  ASSERT_NE(connector, nullptr);
  corvina::NDIS_802_11_SSID ssid{};
  ssid.SsidLength = 4;
  std::memcpy(ssid.Ssid, "Cafe", 4);
  // The quiet flag starts the window, which runs on the host's clock and moves on only with
  // PumpFor.
  connector->Connect(u"", u"", 1, ssid, 3, 0, 0, /*quiet=*/1);
  EXPECT_TRUE(corvina::IsInConnectQuietWindow());
  EXPECT_EQ(wlan_.GetConnectProgress(), 0);

  // Inside the window a scan goes nowhere and the BSS list is empty.
  const auto scansBefore = service().Log().size();
  EXPECT_EQ(wlan_.Scan(), 0u);
  EXPECT_EQ(service().Log().size(), scansBefore);
  // With this fill, a count of 0 can only come from GetBssList writing it; an untouched buffer
  // would read as a huge count.
  std::vector<BYTE> list(65536, 0xEE);
  EXPECT_EQ(wlan_.GetBssList(list.data(), static_cast<DWORD>(list.size())), 0u);
  EXPECT_EQ(Read(list.data()).size(), 0u);

  host_.PumpFor(2000);
  // Progress reads 10 after 2 s, 90 after 14 s and 100 after 15 s. The window still holds at
  // exactly 15 s and is over at 16 s.
  EXPECT_EQ(wlan_.GetConnectProgress(), 10);
  host_.PumpFor(12000);
  EXPECT_EQ(wlan_.GetConnectProgress(), 90);
  host_.PumpFor(1000);  // exactly 15 s
  EXPECT_TRUE(corvina::IsInConnectQuietWindow());
  EXPECT_EQ(wlan_.GetConnectProgress(), 100);
  host_.PumpFor(1000);
  EXPECT_FALSE(corvina::IsInConnectQuietWindow());
  EXPECT_EQ(wlan_.Scan(), 0u);
  host_.PumpFor(100);
  EXPECT_FALSE(Messages(WM_USER + 4).empty());
}

TEST_F(WlanScanTest, ScanCompletingInsideQuietWindowPostsNoScanReady) {
  // The quiet window opens before the scan: the service delivers the
  // completion on its own thread at once, so opening it after the scan
  // would race with the worker.
  corvina::g_LastConnectTime = static_cast<int64_t>(kvcrt::time(nullptr));
  wlan_.Scan();
  host_.PumpFor(100);
  EXPECT_TRUE(Messages(WM_USER + 4).empty());
  // The worker still finishes and clears its flag; only the message is held back.
  EXPECT_EQ(corvina::g_bScanThreadBusy.load(), 0);
  // The time is a global that outlives the test. 20 s ago lies beyond the 15 s window, so the next
  // test does not start inside it.
  corvina::g_LastConnectTime = static_cast<int64_t>(kvcrt::time(nullptr)) - 20;
}

TEST_F(WlanScanTest, BssListNeverPassesTheBufferEnd) {
  // Enough networks with long elements to overflow a small buffer.
  for (int i = 0; i < 40; ++i) {
    sim::AirNetwork n;
    n.ssid = "Filler" + std::to_string(i);
    n.bssid[5] = static_cast<uint8_t>(0x80 + i);
    n.vendorIe.assign(200, 0xDD);
    // The second byte is the element's length without the two leading bytes: 200 - 2 = 198.
    n.vendorIe[1] = 198;
    air().Add(n);
  }
  wlan_.Scan();
  host_.PumpFor(100);
  // The call is told 4096 bytes, and the 64 after them are a guard that must keep its fill. A
  // filler entry takes at least 116 + 200 = 316 bytes, so no more than 12 of the 40 fit.
  std::vector<BYTE> small(4096 + 64, 0xAB);
  HANDLE client = wlan_.ClientHandle();
  EXPECT_EQ(CWlanInterface::GetBssList(&client, &wlan_.InterfaceGuid(), small.data(), 4096), 0u);
  for (size_t i = 4096; i < small.size(); ++i) ASSERT_EQ(small[i], 0xAB) << "written past the end at " << i;
  const auto list = Read(small.data());
  EXPECT_GT(list.size(), 0u);
  // 43 is the three default networks plus the 40 added. A shorter list that still unpacks shows
  // that it was cut between entries.
  EXPECT_LT(list.size(), 43u);
}

// Attaching again without Detach must end the first client's registration; otherwise one scan
// would be reported twice.
TEST_F(WlanScanTest, AttachClosesTheOldClientBeforeReplacingTheNotifier) {
  const HANDLE first = wlan_.ClientHandle();
  ASSERT_EQ(wlan_.Attach(wlantest::kAdapterName, window_, 1), 0u);
  EXPECT_NE(wlan_.ClientHandle(), first);
  EXPECT_FALSE(service().IsClient(first));
  // Only the new registration delivers: one scan, one message.
  wlan_.Scan();
  host_.PumpFor(100);
  EXPECT_EQ(Messages(WM_USER + 4).size(), 1u);
}

TEST_F(WlanScanTest, UnknownAdapterNameKeepsAutoConfigAvailable) {
  CWlanInterface other;
  EXPECT_EQ(other.Attach("No Such Card", window_, 1), 0u);
  EXPECT_EQ(other.IsAutoConfigAvailable(), 1);
  // Starts from a value that is neither answer, so the 0 below shows that the output is set even
  // when the call returns an error.
  int connected = 7;
  EXPECT_EQ(other.IsConnected(&connected), static_cast<DWORD>(ERROR_NDIS_INTERFACE_NOT_FOUND));
  EXPECT_EQ(connected, 0);
}

}  // namespace
