// The site survey page as its user meets it on the simulated air: the list's
// columns and images, the sort orders, dBm, Rescan and the aging of networks
// that leave, the radio going off, the commands without a chosen row and a
// malformed scan entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "station/resources/SurveyImages.h"
#include "station/shell/ScanLists.h"
#include "station/survey/APDetailInfoDlg.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using ::testing::Not;
using corvina::CPageSiteSurveyDlg;
using surveytest::SurveyMachine;

namespace {

const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "wps=1\nht=1\n"
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-70\nsecurity=open\n"
    "[network]\nssid=Office5\nbssid=00:11:22:33:44:03\nchannel=36\nsignal=-60\nsecurity=wpa2\neap=peap\n"
    "[network]\nssid=LabAdhoc\nbssid=02:11:22:33:44:04\nchannel=1\nsignal=-61\ntype=ibss\nsecurity=wep\n"
    "key=abcde\n";

// Cells: connected, SSID, network type, channel, a, b, g, n, security,
// signal text, signal bar ("#n" is image n).
const char kCafe[] = "|  | Cafe | #1 | 11 |  | #3 | #4 |  |  | 50% |  |";
const char kHomeNet[] = "|  | HomeNet | #1 | 6 |  | #3 | #4 | #9 | #8 | 100% |  |";
const char kLabAdhoc[] = "|  | LabAdhoc | #0 | 1 |  | #3 | #4 |  | #5 | 73% |  |";
const char kOffice5[] = "|  | Office5 | #1 | 36 | #2 |  |  |  | #5 | 76% |  |";

class SiteSurvey : public ::testing::Test {
 protected:
  SiteSurvey() : m_(kAir) {
    m_.ClickTab(corvina::IDC_TAB_SITESURVEY);
    m_.host().RunFor(2100);  // the first scan's result and a refresh tick
  }
  std::string List() { return m_.Control(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_LIST); }
  std::string Button(int id) { return m_.Control(m_.SurveyHwnd(), id); }
  // The rows' SSIDs in list order.
  std::vector<std::string> Order() {
    return m_.Read([this] {
      std::vector<std::string> out;
      for (const auto& row : m_.Survey()->Rows()) out.emplace_back(static_cast<LPCSTR>(row.Ssid));
      return out;
    });
  }
  SurveyMachine m_;
};

TEST_F(SiteSurvey, ListShowsEveryNetworkWithItsColumnsAndImagesInSsidOrder) {
  const std::string list = List();
  EXPECT_THAT(list, HasSubstr("rows=4"));
  const size_t cafe = list.find(kCafe), home = list.find(kHomeNet), lab = list.find(kLabAdhoc),
               office = list.find(kOffice5);
  ASSERT_NE(cafe, std::string::npos) << list;
  ASSERT_NE(home, std::string::npos) << list;
  ASSERT_NE(lab, std::string::npos) << list;
  ASSERT_NE(office, std::string::npos) << list;
  EXPECT_LT(cafe, home);
  EXPECT_LT(home, lab);
  EXPECT_LT(lab, office);
  // The text view (the scripts' "view") shows the image cells as "#n" too.
  EXPECT_THAT(m_.host().TextView(m_.SurveyHwnd()),
              HasSubstr("| \"\" \"HomeNet\" #1 \"6\" \"\" #3 #4 #9 #8 \"100%\" \"\""));
  // The page's texts come from the language table.
  EXPECT_THAT(Button(CPageSiteSurveyDlg::IDC_RESCAN), HasSubstr("\"Rescan\" visible"));
  EXPECT_THAT(Button(CPageSiteSurveyDlg::IDC_SORT_LABEL), HasSubstr("\"Sort by >>\""));
  // The sort radios and the dBm box are icons with their labels beside them.
  struct Label {
    int id;
    const char* text;
  };
  for (const Label& l : {Label{CPageSiteSurveyDlg::IDC_SSID_LABEL, "[1287] static \"SSID\""},
                         Label{CPageSiteSurveyDlg::IDC_CHANNEL_LABEL, "[1288] static \"Channel\""},
                         Label{CPageSiteSurveyDlg::IDC_SIGNAL_LABEL, "[1289] static \"Signal\""},
                         Label{CPageSiteSurveyDlg::IDC_SHOW_DBM_LABEL, "[1290] static \"dBm\""}})
    EXPECT_THAT(m_.host().TextView(m_.SurveyHwnd()), HasSubstr(l.text)) << l.id;
}

TEST_F(SiteSurvey, ThePictureShowsTheListsImagesAndSignalBars) {
  const std::string png = m_.host().folder() + "/survey.png";
  ASSERT_TRUE(m_.host().SaveWindowPng(m_.SurveyHwnd(), png));
  // A cell of the list, in the page's picture.
  const auto cell = [this](int row, int column) {
    return m_.Read([&] {
      const HWND list = m_.Survey()->m_List.m_hWnd;
      RECT item = {LVIR_BOUNDS, 0, 0, 0};
      ::SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      int left = 0;
      for (int c = 0; c < column; ++c) left += static_cast<int>(::SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
      const int width = static_cast<int>(::SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
      POINT origin = {0, 0};
      ::ClientToScreen(list, &origin);
      RECT page = {};
      ::GetWindowRect(m_.SurveyHwnd(), &page);
      const LONG x = origin.x - page.left + left, y = origin.y - page.top;
      return RECT{x, y + item.top, x + width, y + item.bottom};
    });
  };
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const auto pixel = [&](LONG x, LONG y) {
    const uint32_t v = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
    return static_cast<COLORREF>(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
  };
  const auto count = [&](RECT r, COLORREF colour) {
    int n = 0;
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x) n += pixel(x, y) == colour;
    return n;
  };
  // Signal bars (column 10): each row's bar in its colour, as long as its
  // percent. Rows: Cafe 50%, HomeNet 100%, LabAdhoc 73%, Office5 76%.
  struct Bar {
    int row;
    int percent;
    COLORREF colour;
  };
  for (const Bar& b : {Bar{0, 50, 0x32E6FA}, Bar{1, 100, 0xC87814}, Bar{2, 73, 0x46F064}, Bar{3, 76, 0xC87814}}) {
    const RECT r = cell(b.row, corvina::COL_SIGNAL_BAR);
    const LONG mid = (r.top + r.bottom) / 2;
    const int filled = count(RECT{r.left, mid, r.right, mid + 1}, b.colour);
    const int full = static_cast<int>(r.right - r.left) - 6;  // the bar inside the cell's margins and frame
    EXPECT_NEAR(filled, full * b.percent / 100, 2) << "row " << b.row;
  }
  // Images: the security mark of HomeNet (WPS, image 8) and of LabAdhoc
  // (image 5) are drawn; Cafe, open, has none, nor has any row a connected
  // mark in column 0.
  const auto marked = [&](int row, int column) {
    // Inside the list's sunken edge, which the list draws over its rows'
    // outer pixels.
    RECT r = cell(row, column);
    InflateRect(&r, -2, -2);
    const COLORREF back = pixel(r.left, r.top);
    return static_cast<int>((r.right - r.left) * (r.bottom - r.top)) - count(r, back);
  };
  EXPECT_GT(marked(1, corvina::COL_SECURITY), 40);
  EXPECT_GT(marked(2, corvina::COL_SECURITY), 40);
  EXPECT_EQ(marked(0, corvina::COL_SECURITY), 0);
  EXPECT_EQ(marked(0, 0), 0);
  EXPECT_GT(marked(1, 2), 40);  // network type: infrastructure
  // Each image is its own picture, so a user tells them apart: the lock of
  // a secured network is gold, the WPS mark blue; the band badges are blue
  // (a), green (b), orange (g) and purple (n); an ad hoc network shows two
  // computers side by side where an infrastructure one shows the aerials.
  const COLORREF gold = RGB(0xE8, 0xC0, 0x20), blue = RGB(0x20, 0x60, 0xC0), green = RGB(0x20, 0xA0, 0x40),
                 orange = RGB(0xE0, 0x78, 0x18), purple = RGB(0x70, 0x40, 0xA0), grey = RGB(0x80, 0x80, 0x80);
  EXPECT_GT(count(cell(2, corvina::COL_SECURITY), gold), 30);  // LabAdhoc: WEP
  EXPECT_EQ(count(cell(1, corvina::COL_SECURITY), gold), 0);   // HomeNet: WPS
  EXPECT_GT(count(cell(1, corvina::COL_SECURITY), blue), 30);
  EXPECT_GT(count(cell(3, 4), blue), 30);     // Office5: band a
  EXPECT_GT(count(cell(0, 5), green), 30);    // Cafe: band b
  EXPECT_GT(count(cell(0, 6), orange), 30);   // Cafe: band g
  EXPECT_GT(count(cell(1, 7), purple), 30);   // HomeNet: 802.11n
  EXPECT_GT(count(cell(1, 2), grey), 5);      // HomeNet: the access point's grey box
  EXPECT_EQ(count(cell(2, 2), grey), 0);      // LabAdhoc: ad hoc, no access point
  EXPECT_GT(count(cell(2, 2), blue), 20);     // its two computers' screens
  cairo_surface_destroy(s);
}

TEST_F(SiteSurvey, SignalBarsTakeTheirLengthAndColourFromThePercent) {
  struct Case {
    int row;
    int percent;
    COLORREF colour;
  };
  // Rows in SSID order: Cafe -70, HomeNet -40, LabAdhoc -61, Office5 -60.
  for (const Case& c : {Case{0, 50, 0x32E6FA}, Case{1, 100, 0xC87814}, Case{2, 73, 0x46F064}, Case{3, 76, 0xC87814}}) {
    const auto cell = m_.Read([&] { return m_.Survey()->m_List.AskCell(c.row, corvina::COL_SIGNAL_BAR); });
    EXPECT_EQ(cell.m_progressBar.m_maxvalue, 100) << c.row;
    EXPECT_EQ(cell.m_progressBar.m_value, c.percent) << c.row;
    EXPECT_EQ(cell.m_progressBar.m_fillColor, c.colour) << c.row;
  }
  EXPECT_EQ(corvina::SurveySignalColor(75), 0x46F064u);
  EXPECT_EQ(corvina::SurveySignalColor(51), 0x46F064u);
  EXPECT_EQ(corvina::SurveySignalColor(50), 0x32E6FAu);
  EXPECT_EQ(corvina::SurveySignalColor(26), 0x32E6FAu);
  EXPECT_EQ(corvina::SurveySignalColor(25), 0x2828F0u);
}

TEST_F(SiteSurvey, SortRadiosReorderAtTheNextTick) {
  using V = std::vector<std::string>;
  m_.host().Click(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_SORT_CHANNEL);
  m_.host().RunFor(10);
  // The list is rebuilt in the new order at the next tick.
  EXPECT_EQ(Order(), (V{"Cafe", "HomeNet", "LabAdhoc", "Office5"}));
  // The hidden window's scan-list timer may post a Rescan meanwhile; a refill
  // waits for that scan, so let it end and give the page one more tick.
  const auto settle = [&] {
    for (int i = 0; i < 40 && Button(CPageSiteSurveyDlg::IDC_RESCAN).find("disabled") != std::string::npos; ++i)
      m_.host().RunFor(500);
    m_.host().RunFor(2000);
  };
  m_.host().RunFor(2000);
  settle();
  EXPECT_EQ(Order(), (V{"LabAdhoc", "HomeNet", "Cafe", "Office5"}));
  EXPECT_THAT(Button(CPageSiteSurveyDlg::IDC_RESCAN), Not(HasSubstr("disabled")));

  m_.host().Click(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_SORT_SIGNAL);
  m_.host().RunFor(2010);
  settle();
  EXPECT_EQ(Order(), (V{"HomeNet", "Office5", "LabAdhoc", "Cafe"}));
  const std::string list = List();
  EXPECT_LT(list.find(kHomeNet), list.find(kOffice5));

  m_.host().Click(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_SORT_SSID);
  m_.host().RunFor(2010);
  EXPECT_EQ(Order(), (V{"Cafe", "HomeNet", "LabAdhoc", "Office5"}));
}

TEST_F(SiteSurvey, EqualSignalsKeepTheirOrderAndUnknownChannelsSortLast) {
  // Straight on the site list: the sort keeps every entry.
  const auto order = m_.Read([] {
    CPageSiteSurveyDlg::SortSiteList(corvina::SORT_BY_SSID);
    ULONG count = 0;
    std::memcpy(&count, corvina::g_pSiteList, 4);
    // Give the second entry an unknown frequency and the same RSSI as the
    // first.
    size_t at = 4;
    corvina::NDIS_WLAN_BSSID_EX first{}, second{};
    std::memcpy(&first, corvina::g_pSiteList + at, corvina::kBssidExHeaderSize);
    const size_t secondAt = at + first.Length;
    std::memcpy(&second, corvina::g_pSiteList + secondAt, corvina::kBssidExHeaderSize);
    second.Rssi = first.Rssi;
    second.Configuration.DSConfig = 2400000;
    std::memcpy(corvina::g_pSiteList + secondAt, &second, corvina::kBssidExHeaderSize);
    std::vector<std::string> out;
    for (int order : {corvina::SORT_BY_SIGNAL, corvina::SORT_BY_CHANNEL}) {
      CPageSiteSurveyDlg::SortSiteList(order);
      std::memcpy(&count, corvina::g_pSiteList, 4);
      std::string names;
      at = 4;
      for (ULONG i = 0; i < count; ++i) {
        corvina::NDIS_WLAN_BSSID_EX e{};
        std::memcpy(&e, corvina::g_pSiteList + at, corvina::kBssidExHeaderSize);
        names += std::string(reinterpret_cast<const char*>(e.Ssid.Ssid), e.Ssid.SsidLength) + " ";
        at += e.Length;
      }
      out.push_back(names);
    }
    return out;
  });
  ASSERT_EQ(order.size(), 2u);
  // Cafe and HomeNet now share -70: entry order decides.
  EXPECT_EQ(order[0], "Office5 LabAdhoc Cafe HomeNet ");
  EXPECT_EQ(order[1], "LabAdhoc Cafe Office5 HomeNet ");
}

TEST_F(SiteSurvey, ShowDbmSwitchesTheSignalColumn) {
  m_.host().Click(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_SHOW_DBM);
  m_.host().RunFor(10);
  const std::string list = List();
  EXPECT_THAT(list, HasSubstr("| #5 | -60 dBm |"));
  EXPECT_THAT(list, HasSubstr("| #8 | -40 dBm |"));
  EXPECT_EQ(m_.Read([] { return corvina::g_bShowDbm; }), 1);
}

TEST_F(SiteSurvey, RescanKeepsANetworkThatLeftForFifteenSecondsThenDropsIt) {
  ASSERT_EQ(m_.air().Remove("Cafe"), 1);
  m_.host().RunFor(10000);
  m_.host().Click(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_RESCAN);
  m_.host().RunFor(2100);
  EXPECT_THAT(List(), HasSubstr("rows=4"));
  EXPECT_THAT(List(), HasSubstr(kCafe));

  m_.host().RunFor(5000);
  m_.host().Click(m_.SurveyHwnd(), CPageSiteSurveyDlg::IDC_RESCAN);
  m_.host().RunFor(2100);
  EXPECT_THAT(List(), HasSubstr("rows=3"));
  EXPECT_THAT(List(), Not(HasSubstr("Cafe")));
}

TEST_F(SiteSurvey, RadioOffEmptiesTheListAndDisablesRescan) {
  m_.Do([] { corvina::g_pHideDlg->m_Wlan.SetRadio(0); });
  m_.host().RunFor(2100);
  EXPECT_THAT(List(), HasSubstr("rows=0"));
  EXPECT_THAT(Button(CPageSiteSurveyDlg::IDC_RESCAN), HasSubstr("disabled"));
  EXPECT_THAT(Button(CPageSiteSurveyDlg::IDC_CONNECT), HasSubstr("disabled"));
}

TEST_F(SiteSurvey, CommandsWithoutAChosenRowAskForOne) {
  for (int id : {CPageSiteSurveyDlg::IDC_CONNECT, CPageSiteSurveyDlg::IDC_ADD_PROFILE}) {
    ASSERT_THAT(Button(id), Not(HasSubstr("disabled")));
    m_.host().Click(m_.SurveyHwnd(), id);
    m_.host().RunFor(100);
    EXPECT_EQ(m_.StationMessage(), "Please select an item first.") << id;
    m_.AnswerStationMessage();
    EXPECT_EQ(m_.StationMessageBox(), nullptr);
  }
}

TEST_F(SiteSurvey, ARowStaysTiedToItsEntryBehindAMalformedOne) {
  // A scan entry whose length cannot hold its elements is left out of the
  // rows; the rows after it must still act on their own networks.
  m_.Do([this] {
    CPageSiteSurveyDlg::SortSiteList(corvina::SORT_BY_SSID);
    corvina::NDIS_WLAN_BSSID_EX first{};
    std::memcpy(&first, corvina::g_pSiteList + 4, corvina::kBssidExHeaderSize);
    first.IELength = first.Length;  // Length < 116 + IELength
    std::memcpy(corvina::g_pSiteList + 4, &first, corvina::kBssidExHeaderSize);
    m_.Survey()->FillList();
  });
  EXPECT_THAT(List(), HasSubstr("rows=3"));
  EXPECT_THAT(List(), Not(HasSubstr("Cafe")));
  m_.ClickRow(m_.ListHwnd(), 1);  // LabAdhoc, the second row
  const std::string chosen = m_.Read([this] {
    const auto& sel = m_.Survey()->m_SelectedNetwork;
    corvina::NDIS_WLAN_BSSID_EX e{};
    if (sel.size() >= corvina::kBssidExHeaderSize) std::memcpy(&e, sel.data(), corvina::kBssidExHeaderSize);
    return std::string(reinterpret_cast<const char*>(e.Ssid.Ssid), e.Ssid.SsidLength);
  });
  EXPECT_EQ(chosen, "LabAdhoc");
  EXPECT_EQ(m_.Read([this] { return m_.Survey()->m_AuthText; }), CString("Unknown"));
}

TEST_F(SiteSurvey, ClickingARowClassifiesItsSecurityForTheButtons) {
  m_.ClickRow(m_.ListHwnd(), 1);  // HomeNet
  EXPECT_EQ(m_.Read([this] { return m_.Survey()->m_SecurityClass; }), corvina::SECURITY_WPA2_PSK);
  EXPECT_THAT(Button(CPageSiteSurveyDlg::IDC_CONNECT), Not(HasSubstr("disabled")));
  EXPECT_THAT(List(), HasSubstr("*|  | HomeNet"));
}

// The lists' strip holds eleven pictures of 16 by 16, no two alike, each
// with something drawn beside its see-through white.
TEST(SurveyImages, ElevenPicturesNoTwoAlike) {
  const IMAGERESOURCEDATA& strip = corvina::SurveyImageStrip();
  ASSERT_EQ(strip.width, 16 * corvina::kSurveyImageCount);
  ASSERT_EQ(strip.height, 16);
  ASSERT_NE(strip.pixels, nullptr);
  std::vector<std::vector<DWORD>> images;
  for (int i = 0; i < corvina::kSurveyImageCount; ++i) {
    std::vector<DWORD> image;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) image.push_back(strip.pixels[y * strip.width + i * 16 + x]);
    EXPECT_GT(std::count_if(image.begin(), image.end(), [](DWORD p) { return p != 0xFFFFFF; }), 20) << i;
    for (size_t k = 0; k < images.size(); ++k) EXPECT_NE(images[k], image) << k << " and " << i;
    images.push_back(image);
  }
}

TEST(SecurityClass, ExactTextsOnly) {
  struct Case {
    const char* text;
    int cls;
  };
  for (const Case& c : {Case{"WPA", 1}, Case{"WPA-PSK", 2}, Case{"WPA-NONE", 3}, Case{"WPA2", 4}, Case{"WPA+WPA2", 4},
                        Case{"WPA2-PSK", 5}, Case{"WPA-PSK+WPA2-PSK", 5}, Case{"WAPI-PSK", 6}, Case{"WAPI-CA", 7},
                        Case{"wpa2", 0}, Case{"Unknown", 0}, Case{"", 0}})
    EXPECT_EQ(CPageSiteSurveyDlg::ClassifySecurity(c.text), c.cls) << c.text;
}

}  // namespace
