// The link status page, as a sheet that adds it shows it: the values of the
// driver's link requests every 2 s.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "softap/ApDriverRequests.h"
#include "softap/KvPropSheet.h"
#include "tests/softap/ApMachine.h"

using aptest::ApMachine;
using ::testing::HasSubstr;

namespace {

// The bytes go out least significant first, the order a Windows program reads a 32-bit value in.
// The cast to unsigned keeps the shifts well defined for negative input: -60 is 0xFFFFFFC4 and
// becomes C4 FF FF FF.
std::vector<uint8_t> U32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

// The sheet adds the page (as a sheet that wants it would: no user can, the
// utility shows it nowhere) and the user opens it by its tab.
HWND ShowLinkStatusPage(ApMachine& m, const kvtest::ProcessRef& p) {
  // The dialog and its sheet are globals of the program, so the page must be added from inside its
  // process, not from the test's own thread.
  m.host().RunOn(p, [] {
    auto* sheet = belvane::g_pHideDlg->m_pSheet;
    sheet->AddPage(&sheet->m_LinkStatus);
  });
  // The new tab has to exist before it can be clicked. When the click finds no tab the caller gets
  // nullptr, which the tests assert against before reading any control.
  m.host().RunUntilIdle();
  return aptest::ClickSheetTab(m, "Link Status") ? aptest::SheetPage(m, "Link Status") : nullptr;
}

// The zeroed buffer makes a control that does not exist read as "", the same as an empty one, so
// an expected "" does not prove that the control is there. Text beyond 255 characters is cut.
std::string DlgText(HWND page, int id) {
  char text[256] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

// A driver that reports a link: every value pinned, as a test can change it.
struct LinkBench {
  ApMachine m;
  kvtest::ProcessRef p;
  HWND page = nullptr;
  explicit LinkBench(const std::function<void(LinkBench&)>& driver = nullptr) {
    p = m.Start("");
    // These counters are the baseline the page reads when it opens; a test that later sets 1500
    // and 2500 gets its rates from the difference.
    Link(0, 1000, 2000);
    m.adapter()->SetValue(0x00010114, U32(0));  // connected
    m.adapter()->SetValue(0x0D010101, {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F});
    // The record is a 4-byte length followed by 32 bytes of name. The length counts the 11
    // characters alone, as no terminator is copied.
    std::vector<uint8_t> ssid(36, 0);
    ssid[0] = 11;
    std::memcpy(&ssid[4], "Korvel Nest", 11);
    m.adapter()->SetValue(0x0D010102, ssid);
    Frequency(2437000);
    // The percentages expected of signals in this file fit 2 * (dBm + 90): -60 gives 60%, -75
    // gives 30%.
    m.adapter()->SetValue(0x0D010206, U32(-60));
    m.adapter()->SetValue(0x0D710125, U32(-75));
    m.adapter()->SetValue(0x0D710134, U32(-200));
    m.adapter()->SetValue(0x0D710118, U32(6));
    m.adapter()->SetValue(0x0D71011A, U32(50));
    m.adapter()->SetValue(0x0D71011B, U32(0x4007));  // OFDM 54
    m.adapter()->SetValue(0x0D71011C, U32(0x8007));  // 802.11n MCS 7, 20 MHz, long guard interval
    m.adapter()->SetValue(0x0D71011D, U32(0));
    m.adapter()->SetValue(0x0D71011F, {192, 168, 5, 1});
    m.adapter()->SetValue(0x0D710135, U32(25));
    m.adapter()->SetValue(0x0D710136, U32(44));
    // Runs after the defaults, so it can override any of them, and before the page opens, so the
    // page's first reading already sees the change.
    if (driver) driver(*this);
    page = ShowLinkStatusPage(m, p);
  }
  // Replaces the whole 20-byte record. The page shows differences of tx and rx between two
  // readings, so passing the same counters again stands for an idle link and gives 0.0.
  void Link(uint32_t quality, uint32_t tx, uint32_t rx) {
    std::vector<uint8_t> info(20, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&info[at], &v, 4); };
    put(4, quality);
    put(8, tx);
    put(12, rx);
    put(16, 6);
    m.adapter()->SetValue(0x0D710102, info);
  }
  // The frequency is in kHz at offset 12 of the record; 2437000 shows as 2437 MHz.
  void Frequency(uint32_t khz) {
    std::vector<uint8_t> config(32, 0);
    std::memcpy(&config[12], &khz, 4);
    m.adapter()->SetValue(0x0D010211, config);
  }
  std::string Text(int id) { return DlgText(page, id); }
  int Bar(int id) { return static_cast<int>(SendDlgItemMessageA(page, id, PBM_GETPOS, 0, 0)); }
  // One period of the page's timer. The rate checks need a single reading per call: a second one
  // would find the counters unchanged and show 0.0 again.
  void Tick() { m.host().RunFor(2000); }
};

}  // namespace

TEST(LinkStatusPage, ShowsTheLinkTheDriverReports) {
  LinkBench b;
  ASSERT_NE(b.page, nullptr);
  ASSERT_EQ(b.m.Read(b.p, [] { return belvane::g_ChipKind; }) >= 6, true) << "an 802.11n chip";
  // Set only after the page has opened with 1000 and 2000, so that this step is 500 on both
  // counters.
  b.Link(0, 1500, 2500);
  b.Tick();
  EXPECT_EQ(b.Text(1041), "Korvel Nest <--> 00-1B-2C-3D-4E-5F [192.168.5.1]");
  EXPECT_EQ(b.Text(1042), "6 <--> 2437 MHz; Central Channel : 6");
  EXPECT_EQ(b.Text(1293), "Link is Up [TxPower:Lowest]");
  EXPECT_EQ(b.Text(1043), "65.0");
  EXPECT_EQ(b.Text(1302), "54.0");
  EXPECT_EQ(b.Text(1008), "2.0") << "(1500 - 1000) / 250";
  EXPECT_EQ(b.Text(1009), "2.0");
  EXPECT_EQ(b.Text(1039), "10%");
  EXPECT_EQ(b.Text(1306), "Weak");
  EXPECT_EQ(b.Text(1040), "60%");
  EXPECT_EQ(b.Text(1307), "Normal");
  EXPECT_EQ(b.Bar(1012), 60);
  EXPECT_EQ(b.Text(1314), "30%");
  EXPECT_EQ(b.Text(1321), "") << "no third chain";
  EXPECT_EQ(b.Bar(1290), 0);
  EXPECT_EQ(b.Text(1304), "26%") << "-92 dBm";
  EXPECT_EQ(b.Text(1309), "Lowest");
  EXPECT_EQ(b.Text(1318), "BW: 20");
  EXPECT_EQ(b.Text(1317), "GI: long");
  EXPECT_EQ(b.Text(1320), "MCS: 7");
  EXPECT_EQ(b.Text(1323), "SNR0: 25");
  EXPECT_EQ(b.Text(1324), "SNR1: n/a");

  // The next record: quality 100 gives 130, limited to 100, averaged with
  // the 10 before: 55.
  b.Link(100, 1500, 2500);
  b.Tick();
  EXPECT_EQ(b.Text(1039), "55%");
  EXPECT_EQ(b.Text(1306), "Normal");
  EXPECT_EQ(b.Text(1008), "0.0");
  EXPECT_EQ(b.Text(1042), "6 <--> 2437 MHz; Central Channel : 6") << "the text does not grow";

  // dBm format.
  b.m.host().Click(b.page, 1109);
  b.Tick();
  EXPECT_EQ(b.Text(1040), "-60 dBm");
  EXPECT_EQ(b.Text(1304), "-92 dBm");
}

TEST(LinkStatusPage, ChannelsAndTransmitPowerTexts) {
  LinkBench b;
  ASSERT_NE(b.page, nullptr);
  struct Case {
    uint32_t khz;
    int32_t power;
    const char* channel;
    const char* extra;
  };
  // Powers 6 and 7 sit on either side of the limit between "Lowest" and a plain percentage; -1
  // must read as full power, the same as 100.
  const Case cases[] = {
      {2437000, 6, "6 <--> 2437 MHz", "[TxPower:Lowest]"},
      {5040000, 7, "J8 <--> 5040 MHz", "[TxPower:7%]"},
      {5180000, -1, "36 <--> 5180 MHz", "[TxPower:100%]"},
      {5180000, 100, "36 <--> 5180 MHz", "[TxPower:100%]"},
  };
  for (const Case& c : cases) {
    b.Frequency(c.khz);
    b.m.adapter()->SetValue(0x0D710118, U32(c.power));
    b.Tick();
    // Only the start of the text is compared, because the central channel follows it.
    EXPECT_THAT(b.Text(1042), HasSubstr(c.channel)) << c.khz;
    EXPECT_THAT(b.Text(1293), HasSubstr(c.extra)) << c.power;
  }
}

TEST(LinkStatusPage, ADriverNotReadyOrALinkDownEmptiesTheValues) {
  LinkBench b;
  ASSERT_NE(b.page, nullptr);
  // Fills the controls first; without a bar above 0 here, the zeros expected below would prove
  // nothing.
  b.Tick();
  ASSERT_NE(b.Bar(1012), 0);
  const std::string noise = b.Text(1304);
  b.m.adapter()->Refuse(0x00010114, -1);
  b.Tick();
  EXPECT_EQ(b.Text(1041), "The wireless adapter is not ready");
  EXPECT_EQ(b.Text(1042), "");
  EXPECT_EQ(b.Text(1040), "");
  EXPECT_EQ(b.Bar(1012), 0);
  EXPECT_EQ(b.Bar(1010), 0);
  EXPECT_EQ(b.Text(1304), noise) << "the noise row stays as it was";

  // A count of 0 lifts the refusal, so the page gets past "not ready" and on to the connection
  // state.
  b.m.adapter()->Refuse(0x00010114, 0);
  b.m.adapter()->SetValue(0x00010114, U32(1));  // not connected
  // Byte 20 of this record tells a radio that is off from one that is merely not connected: 0
  // here, 1 further down. Unlike a driver that is not ready, a link that is down empties the noise
  // row too.
  b.m.adapter()->SetValue(0x0D710111, std::vector<uint8_t>(32, 0));
  b.Tick();
  EXPECT_EQ(b.Text(1041), "Radio is off");
  EXPECT_EQ(b.Text(1293), "Link is Down");
  EXPECT_EQ(b.Text(1304), "");
  EXPECT_EQ(b.Bar(1305), 0);
  EXPECT_EQ(b.Text(1318), "BW: ");
  std::vector<uint8_t> on(32, 0);
  on[20] = 1;
  b.m.adapter()->SetValue(0x0D710111, on);
  b.Tick();
  EXPECT_EQ(b.Text(1041), "Disconnected");
}

TEST(LinkStatusPage, WithoutASecondChainTheNoiseRowTakesItsPlace) {
  // The refusal has to be in place before the page opens, hence the callback and not a call after
  // the bench is built.
  LinkBench b([](LinkBench& bench) { bench.m.adapter()->Refuse(0x0D710125, -1); });
  ASSERT_NE(b.page, nullptr);
  b.Tick();
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(b.page, 1312)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(b.page, 1289)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(b.page, 1290)));
  RECT noise = {};
  RECT second = {};
  GetWindowRect(GetDlgItem(b.page, 1305), &noise);
  // A hidden window keeps its rectangle, so the second chain's bar still marks the place to
  // compare with.
  GetWindowRect(GetDlgItem(b.page, 1289), &second);
  EXPECT_EQ(noise.top, second.top) << "the noise bar stands where the second signal's bar was";
  // IsWindowVisible is also false when a parent is hidden, so this shows that the three controls
  // above are hidden themselves and not just the page around them.
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(b.page, 1305)));
}

TEST(LinkStatusPage, RatesOfTheTransmitSettingWord) {
  struct Case {
    uint32_t word;
    const char* rate;
  };
  // The top bits choose the mode and the low ones the rate. 0x818F is 0x8000 + 0x100 (short guard
  // interval) + 0x80 (40 MHz) + MCS 15, so 300. MCS 32 exists only at 40 MHz: 0x80A0 gives 6.0 and
  // 0x8020 gives 0.0. OFDM has indexes 0 to 7, so 0x4009 gives 0.0 as well.
  const Case cases[] = {{0x0002, "5.5"}, {0x0009, "2.0"}, {0x0005, "0.0"}, {0x4003, "18.0"},
                        {0x4009, "0.0"}, {0x818F, "300.0"}, {0x8020, "0.0"}, {0x80A0, "6.0"}};
  LinkBench b;
  ASSERT_NE(b.page, nullptr);
  for (const Case& c : cases) {
    b.m.adapter()->SetValue(0x0D71011C, U32(static_cast<int32_t>(c.word)));
    b.Tick();
    EXPECT_EQ(b.Text(1043), c.rate) << std::hex << c.word;
  }
}

TEST(LinkStatusPage, TheAccessPointsOwnLinkWithAStationOfTheAir) {
  // Mended: the simulated driver answered the link requests only in station
  // mode, so the page read "Radio is off" with a station associated.
  ApMachine m("[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\nsignal=-45\n");
  auto p = m.Start("");
  // Gives the station time to associate before the page opens. LinkBench is not used here, since
  // its pinned values would hide the simulated driver's own answers.
  m.host().RunFor(2000);
  ASSERT_THAT(m.adapter()->ApStations(), ::testing::ElementsAre("00:1B:2C:3D:4E:5F"));
  HWND page = ShowLinkStatusPage(m, p);
  ASSERT_NE(page, nullptr);
  m.host().RunFor(2000);
  EXPECT_EQ(DlgText(page, 1041), "SoftAP-56 <--> 00-0C-43-12-34-56") << "the access point's own address";
  EXPECT_EQ(DlgText(page, 1042), "1 <--> 2412 MHz; Central Channel : 1");
  EXPECT_EQ(DlgText(page, 1293), "Link is Up [TxPower:100%]");
  EXPECT_EQ(DlgText(page, 1043), "65.0") << "the station's MCS 7";
  EXPECT_EQ(DlgText(page, 1040), "90%") << "-45 dBm";
  EXPECT_EQ(DlgText(page, 1307), "Good");
  EXPECT_EQ(DlgText(page, 1314), "84%") << "the second chain, -48 dBm";

  // The station is still configured, so the change of text comes from the radio alone.
  m.adapter()->SetU32(0x0D710108, 0);  // the radio goes off
  m.host().RunFor(2000);
  EXPECT_EQ(DlgText(page, 1041), "Radio is off");
  EXPECT_EQ(DlgText(page, 1040), "");
}
