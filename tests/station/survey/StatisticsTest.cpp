// The statistics page: the driver's frame counters in the transmit and
// receive sub-pages, the RTS rows the program ini hides, Reset Counter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sim/Adapter.h"
#include "station/device/Oids.h"
#include "station/survey/PageStatisticsDlg.h"
#include "station/survey/PageStatisticsSubPages.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using corvina::CPageStatisticsDlg;
using surveytest::SurveyMachine;

namespace {

// A counter block whose successful-frames count is above 2^32.
std::vector<uint8_t> Counters() {
  // The last counter written starts at byte 176 and is 8 bytes long, so 184 is the smallest size
  // that holds it. Offsets without a put stay zero.
  std::vector<uint8_t> block(184, 0);
  // Copies eight bytes in host order with no bounds check, so at + 8 must not pass 184.
  auto put = [&](size_t at, uint64_t v) { std::memcpy(block.data() + at, &v, 8); };
  // This is 4294967296 + 5 = 4294967301; cut to 32 bits it would read 5, so the transmit page's
  // text tells the two apart.
  put(8, 0x100000005ULL);   // transmitted
  put(24, 7);               // ACK failures
  put(32, 3);               // after retries
  put(48, 11);              // RTS answered
  put(56, 13);              // RTS unanswered
  put(72, 17);              // duplicates
  put(96, 19);              // CRC errors
  put(176, 0x100000009ULL);  // received
  return block;
}

class Statistics : public ::testing::Test {
 protected:
  explicit Statistics(const std::string& ini = kvtest::DefaultCorvinaIni()) : m_("", ini) {
    // The counters are in place before the tab opens, so the run that follows spans a refresh that
    // can read them.
    m_.adapter()->SetValue(corvina::OID_KX_STATISTICS, Counters());
    m_.ClickTab(corvina::IDC_TAB_STATISTICS);
    m_.host().RunFor(2100);
  }
  // Zero picks the transmit page, any other value the receive page. Both use control id 1188, so a
  // lookup needs the right page's window.
  HWND Page(int which) {
    return m_.Read([this, which] {
      CPageStatisticsDlg* page = m_.Main()->m_pStatisticsPage;
      return which == 0 ? reinterpret_cast<CWnd*>(page->m_pTx)->m_hWnd : reinterpret_cast<CWnd*>(page->m_pRx)->m_hWnd;
    });
  }
  HWND Main() { return m_.Read([this] { return reinterpret_cast<CWnd*>(m_.Main()->m_pStatisticsPage)->m_hWnd; }); }
  std::string Tx(int id) { return m_.Control(Page(0), id); }
  std::string Rx(int id) { return m_.Control(Page(1), id); }
  SurveyMachine m_;
};

TEST_F(Statistics, CountersFillBothSubPagesAndRtsRowsStayHidden) {
  EXPECT_THAT(Tx(1171), HasSubstr("\"Frames Transmitted Successfully\" visible"));
  EXPECT_THAT(Tx(1183), HasSubstr("\"4294967301\" visible"));  // in full
  EXPECT_THAT(Tx(1185), HasSubstr("\"3\""));
  EXPECT_THAT(Tx(1186), HasSubstr("\"7\""));
  // A row's ids lie six apart: 1175 is a label and 1187 its value.
  for (int id : {1172, 1178, 1184, 1175, 1181, 1187, 1176, 1182, 1188}) EXPECT_THAT(Tx(id), HasSubstr(" hidden")) << id;
  EXPECT_THAT(Rx(1188), HasSubstr("\"9\""));  // the low 32 bits
  EXPECT_THAT(Rx(1194), HasSubstr("\"19\""));
  EXPECT_THAT(Rx(1196), HasSubstr("\"0\""));
  EXPECT_THAT(Rx(1198), HasSubstr("\"17\""));
  EXPECT_THAT(m_.Control(Main(), CPageStatisticsDlg::IDC_RESET), HasSubstr("\"Reset Counter\" visible"));
}

TEST_F(Statistics, ResetShowsZerosUntilTheNextTick) {
  // Drops earlier requests, so the set found below comes from the click.
  m_.adapter()->ClearLog();
  m_.host().Click(Main(), CPageStatisticsDlg::IDC_RESET);
  m_.host().RunFor(10);
  // Hidden rows are checked too, since their text is reset all the same.
  for (int id : {1183, 1184, 1185, 1186, 1187, 1188}) EXPECT_THAT(Tx(id), HasSubstr("\"0\"")) << id;
  for (int id : {1188, 1194, 1196, 1198}) EXPECT_THAT(Rx(id), HasSubstr("\"0\"")) << id;
  EXPECT_THAT(m_.adapter()->DescribeLog(), HasSubstr("set   0xFF8C000C len 0"));
  m_.host().RunFor(2000);
  // The simulated adapter still holds the block from the constructor, so the next refresh brings
  // the old count back.
  EXPECT_THAT(Tx(1183), HasSubstr("\"4294967301\""));
}

class StatisticsWithRtsRows : public Statistics {
 protected:
  // The key's presence with value 0 shows its row; the unanswered RTS row, not named here, stays
  // hidden.
  StatisticsWithRtsRows() : Statistics(kvtest::DefaultCorvinaIni() + "[Statistics]\r\nRTSSuccessCount=0\r\n") {}
};

TEST_F(StatisticsWithRtsRows, IniShowsTheRtsSuccessRow) {
  EXPECT_THAT(Tx(1187), HasSubstr("\"11\" visible"));
  EXPECT_THAT(Tx(1175), HasSubstr("\"RTS Frames Successfully Receive CTS\" visible"));
  EXPECT_THAT(Tx(1188), HasSubstr(" hidden"));
}

}  // namespace
