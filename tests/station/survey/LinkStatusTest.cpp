// The link status panel on the simulated air: not connected, then joined to
// a network, with its rates from the rate table, throughput (also after the
// statistics page resets the counters), signal bars and noise; the rate-word
// decoding by itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "station/device/Oids.h"
#include "station/device/WlanConnector.h"
#include "station/survey/LinkStatusDlg.h"
#include "station/survey/PageStatisticsDlg.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using ::testing::Not;
using corvina::CLinkStatusDlg;
using surveytest::SurveyMachine;

namespace {

const char kAir[] = "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-55\nsecurity=open\nht=1\n";

class LinkStatus : public ::testing::Test {
 protected:
  LinkStatus() : m_(kAir) {}
  HWND Panel() { return m_.PanelHwnd(corvina::PANEL_LINK_STATUS); }
  std::string Line(int id) { return m_.Control(Panel(), id); }
  // Joins the network through Native WiFi as a connect does, past the
  // connect's quiet window.
  void Join(const char* ssidText) {
    m_.Do([ssidText] {
      corvina::NDIS_802_11_SSID ssid{};
      ssid.SsidLength = static_cast<ULONG>(std::strlen(ssidText));
      std::memcpy(ssid.Ssid, ssidText, ssid.SsidLength);
      corvina::g_pHideDlg->m_Wlan.Connector()->Connect(u"", u"", 1, ssid, 3, 0, 0, /*quiet=*/1);
    });
    m_.host().RunFor(16000);
  }
  SurveyMachine m_;
};

TEST_F(LinkStatus, NotConnectedShowsDisconnectedAndEmptyBars) {
  m_.host().RunFor(2100);
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_STATUS), HasSubstr("\"Disconnected\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_EXTRA), HasSubstr("\"Link is Down\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_CHANNEL), HasSubstr("[1031] Static \"\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_QUALITY), HasSubstr("\"Link Quality\" visible rect"));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_QUALITY), HasSubstr("pos=0/100"));
  for (int id : {CLinkStatusDlg::IDC_HT_BW, CLinkStatusDlg::IDC_HT_GI, CLinkStatusDlg::IDC_HT_MCS,
                 CLinkStatusDlg::IDC_HT_SNR0})
    EXPECT_THAT(Line(id), HasSubstr("\"n/a\" visible")) << id;
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_HT_STBC), HasSubstr("hidden"));
}

TEST_F(LinkStatus, ConnectedShowsTheLinkItsRatesAndSignal) {
  Join("Cafe");
  m_.host().RunFor(4000);
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_STATUS), HasSubstr("\"Cafe <--> 00-11-22-33-44-02\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_EXTRA), HasSubstr("\"Link is Up [TxPower:100%]\""));
  // The utility starts in the dual-band mode (5), so an 802.11n link at
  // 40 MHz also names its central channel.
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_CHANNEL), HasSubstr("\"11 <--> 2462 MHz; Central Channel : 9\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_AUTH), HasSubstr("\"Open\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_ENCRY), HasSubstr("\"NONE\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_NETWORK_TYPE), HasSubstr("\"Infrastructure\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_IP), HasSubstr("\"192.168.1.102\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_MASK), HasSubstr("\"255.255.255.0\""));
  // The adapter sends at 40 MHz, short guard interval, MCS 15: the rate
  // table gives 300 Mbit/s.
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_TX_RATE), HasSubstr("\"300.0 Mbps\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_HT_BW), HasSubstr("\"40\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_HT_GI), HasSubstr("\"short\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_HT_MCS), HasSubstr("\"15\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_HT_SNR0), HasSubstr("\"37\""));
  // Chain 0 at -55 dBm, chain 1 3 dB lower, no chain 2.
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_STRENGTH0), HasSubstr("\"Signal Strength 1\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_STRENGTH0), HasSubstr("pos=89/100"));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_STRENGTH1), HasSubstr("pos=81/100"));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_STRENGTH2), HasSubstr("\"Signal Strength 3\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_STRENGTH2), HasSubstr("pos=0/100"));
  // Noise -92 dBm: 26 %, green.
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_NOISE), HasSubstr("pos=26/100"));
  EXPECT_EQ(m_.Read([this] {
              return static_cast<CLinkStatusDlg*>(m_.Main()->Panel(corvina::PANEL_LINK_STATUS))->m_Bars[4].m_crStart;
            }),
            0x00FF00u);

  // With the survey's dBm box checked the captions carry the values.
  m_.ClickTab(corvina::IDC_TAB_SITESURVEY);
  m_.host().Click(m_.SurveyHwnd(), corvina::CPageSiteSurveyDlg::IDC_SHOW_DBM);
  m_.host().RunFor(2000);
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_STRENGTH0), HasSubstr("\"Signal Strength 1 (-55 dBm)\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_NOISE), HasSubstr("\"Noise Level (-92 dBm)\""));
}

TEST_F(LinkStatus, ThroughputIsMeasuredFromZeroAfterTheStatisticsReset) {
  Join("Cafe");
  m_.host().RunFor(4000);
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_TX_THROUGHPUT), HasSubstr(" Kbps\""));
  // The driver's counters, pinned: a tick takes them as the previous counts.
  const auto counters = [this](uint32_t tx, uint32_t rx) {
    std::vector<uint8_t> bytes(20, 0);
    for (int i = 0; i < 4; ++i) {
      bytes[8 + i] = static_cast<uint8_t>(tx >> (8 * i));
      bytes[12 + i] = static_cast<uint8_t>(rx >> (8 * i));
    }
    m_.adapter()->SetValue(0xFF0C0009, bytes);
  };
  counters(1000000, 2000000);
  m_.host().RunFor(2000);
  // What the driver counts from here: 100000 bytes sent and 500000
  // received. Reset Counter on the statistics page restarts the driver's
  // counters and sets the panel's previous counts to 0, so the next tick
  // measures them from 0 (kept previous counts would make them negative,
  // shown as 0).
  counters(100000, 500000);
  m_.ClickTab(corvina::IDC_TAB_STATISTICS);
  HWND stats = m_.Read([this] { return reinterpret_cast<CWnd*>(m_.Main()->m_pStatisticsPage)->m_hWnd; });
  m_.host().Click(stats, corvina::CPageStatisticsDlg::IDC_RESET);
  m_.host().RunFor(10);
  EXPECT_THAT(m_.adapter()->DescribeLog(), HasSubstr("set   0xFF8C000C len 0"));
  m_.host().RunFor(2000);
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_TX_THROUGHPUT), HasSubstr("\"400.000 Kbps\""));
  EXPECT_THAT(Line(CLinkStatusDlg::IDC_RX_THROUGHPUT), HasSubstr("\"2.000 Mbps\""));
}

TEST(RateWord, DecodesByPhyMode) {
  corvina::CHTTable table;
  table.BuildTables();
  struct Case {
    DWORD word;
    double mbps;
  };
  for (const Case& c : {Case{0x8187, 150.0}, Case{0x4009, 0.0}, Case{0x4007, 54.0}, Case{0x4000, 6.0},
                        Case{0x0003, 11.0}, Case{0x000A, 5.5}, Case{0x0005, 0.0}, Case{0x8007, 65.0},
                        Case{0xC0A0, 6.0} /* 40 MHz, MCS 32 */, Case{0x8020, 0.0} /* 20 MHz, MCS 32 */}) {
    EXPECT_DOUBLE_EQ(corvina::DecodeRateWord(c.word, table), c.mbps) << std::hex << c.word;
  }
}

TEST(Throughput, TextsByMagnitude) {
  EXPECT_EQ(corvina::ThroughputText(500000.0 / 250 / 1000), CString("2.000 Mbps"));
  EXPECT_EQ(corvina::ThroughputText(100000.0 / 250 / 1000), CString("400.000 Kbps"));
  EXPECT_EQ(corvina::ThroughputText(0), CString("0.000 Kbps"));
}

}  // namespace
