// The sheet's station table, statistics, event log and access-control
// pages as a user sees and drives them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sim/Wlan.h"
#include "softap/ApDriverRequests.h"
#include "softap/KvPropSheet.h"
#include "tests/platform/PngPicture.h"
#include "tests/softap/ApMachine.h"

using ::testing::HasSubstr;
using ::testing::Not;
using aptest::ApMachine;
using aptest::U32At;

namespace {

const char kStation[] = "[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\nsignal=-45\n";

HWND PageWindow(ApMachine& m, const char* caption) { return aptest::SheetPage(m, caption); }

// The rows of a list view as "cell|cell|..." lines, as the user reads them.
std::string Rows(HWND page, int id) {
  HWND list = GetDlgItem(page, id);
  std::string out;
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r) out += aptest::ListRow(list, r) + "\n";
  return out;
}

std::string Text(HWND page, int id) {
  char text[256] = {};
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

}  // namespace

TEST(MacTablePage, ListsTheAssociatedStationsWithTheirRate) {
  ApMachine m(kStation);
  auto p = m.Start("");
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Mac Table"));
  m.host().RunFor(2000);
  HWND page = PageWindow(m, "Mac Table");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Rows(page, 1106), "00-1B-2C-3D-4E-5F|1|No|N: MCS = 7, BW = 20, GI = 800, STBC : none, Rate = 65.00|||||\n");
  m.adapter()->ApLeave(std::vector<uint8_t>{0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}.data());
  m.host().RunFor(2000);
  EXPECT_EQ(Rows(page, 1106), "");
}

TEST(MacTablePage, TheRateColumnByPhyMode) {
  struct Row {
    WORD setting;
    const char* text;
  };
  const Row rows[] = {
      {0x0002, "B: Rate = 5.50"},
      {0x000B, "B: Rate = 11.00"},
      {0x0005, "B: Rate = 0.00"},
      {0x4007, "Rate = 54.00"},
      {0x4009, "Rate = 0.00"},
      {0x8007, "N: MCS = 7, BW = 20, GI = 800, STBC : none, Rate = 65.00"},
      {0x818F, "N: MCS = 15, BW = 40, GI = 400, STBC : none, Rate = 300.00"},
      {0xC200, "N: MCS = 0, BW = 20, GI = 800, STBC : used, Rate = 6.50"},
      {0x80A0, "N: MCS = 32, BW = 40, GI = 800, STBC : none, Rate = 6.00"},
      {0x8020, "N: MCS = 32, BW = 20, GI = 800, STBC : none, Rate = 0.00"},
  };
  belvane::CMacTablePage page;
  page.m_Rates.BuildTables();
  for (const Row& r : rows) EXPECT_EQ(std::string(page.RateText(r.setting).GetString()), r.text) << r.setting;
}

TEST(StationTable, EntriesAreReadInTheFormOfTheChip) {
  // Two stations, and a count the driver got wrong: no more than 32 are read.
  const uint8_t stations[2][10] = {{0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 3, 1, 0x8F, 0x81},
                                   {0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x60, 4, 0, 0x07, 0x40}};
  struct Form {
    bool wide;
    size_t size;
    WORD settings[2];
  };
  for (const Form& form : {Form{false, 8, {0, 0}}, Form{true, 10, {0x818F, 0x4007}}}) {
    SCOPED_TRACE(form.wide);
    belvane::_AP_STATION_TABLE table{};
    table.count = 40;
    for (int i = 0; i < 2; ++i) std::memcpy(table.entries + form.size * i, stations[i], form.size);
    EXPECT_EQ(belvane::ApStationCount(table), 32u);
    for (DWORD i = 0; i < 2; ++i) {
      const belvane::_AP_STATION_ENTRY e = belvane::ApStationEntry(table, i, form.wide);
      EXPECT_EQ(e.mac[5], stations[i][5]);
      EXPECT_EQ(e.aid, stations[i][6]);
      EXPECT_EQ(e.powerSave, stations[i][7]);
      EXPECT_EQ(e.transmitSetting, form.settings[i]);
    }
    EXPECT_EQ(belvane::ApStationEntry(table, 31, form.wide).aid, 0);
  }
  belvane::_AP_STATION_TABLE few{};
  few.count = 3;
  EXPECT_EQ(belvane::ApStationCount(few), 3u);
}

TEST(EventLogPage, ListsEachEventOnceAndClearEmptiesTheLog) {
  ApMachine m(kStation);
  auto p = m.Start("");
  m.host().RunFor(2000);  // the hidden window collects the events
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Event Log"));
  m.host().RunFor(2000);
  HWND page = PageWindow(m, "Event Log");
  ASSERT_NE(page, nullptr);
  std::string rows = Rows(page, 1107);
  EXPECT_THAT(rows, HasSubstr("2026 / 12 / 17 - "));
  EXPECT_THAT(rows, HasSubstr("|Access point started|"));
  EXPECT_THAT(rows, HasSubstr("| 00-1B-2C-3D-4E-5F associated|"));
  m.host().RunFor(4000);
  rows = Rows(page, 1107);
  EXPECT_EQ(rows.find("associated"), rows.rfind("associated")) << "listed once";

  m.host().Click(page, 1108);
  m.host().RunFor(10);
  EXPECT_EQ(Rows(page, 1107), "");
  EXPECT_EQ(m.Read(p, [] { return belvane::g_ApEventLog.size(); }), 0u);
}

TEST(StatisticPage, ShowsTheCountersAndOnlyTheRtsRowsTheSettingsFileAsksFor) {
  ApMachine m(kStation, kvtest::DefaultBelvaneIni() + "[Statistics]\r\nRTSSuccessCount=1\r\n");
  auto p = m.Start("");
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Statistics"));
  m.host().RunFor(10000);
  HWND page = PageWindow(m, "Statistics");
  ASSERT_NE(page, nullptr);
  EXPECT_NE(Text(page, 1074), "0") << "frames sent to the station";
  EXPECT_NE(Text(page, 1080), "0") << "frames received from it";
  EXPECT_NE(Text(page, 1082), "") << "RTS success is shown";
  EXPECT_EQ(Text(page, 1183), "RTS Frames Successfully Receive CTS");
  EXPECT_EQ(Text(page, 1081), "") << "RTS failure is not asked for";
  EXPECT_EQ(Text(page, 1184), "");
  EXPECT_EQ(Text(page, 1228), "");

  m.adapter()->ClearLog();
  m.host().Click(page, 1084);
  m.host().RunFor(10);
  EXPECT_EQ(Text(page, 1074), "0");
  EXPECT_EQ(Text(page, 1082), "0");
  auto log = m.adapter()->Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].oid, 0x0DF10103u);
  EXPECT_EQ(log[0].length, 0u);
  m.host().RunFor(2000);
  EXPECT_NE(Text(page, 1074), "0") << "the next tick shows what the driver counts since";
}

namespace {

struct AclBench {
  ApMachine m;
  kvtest::ProcessRef p;
  HWND page = nullptr;
  explicit AclBench(const std::string& overlay = "") : m(overlay) {
    p = m.Start("");
    if (!aptest::ClickSheetTab(m, "Access Control")) return;
    page = PageWindow(m, "Access Control");
  }
  void Policy(int index) {
    m.host().Pick(GetDlgItem(page, 1132), index);
    m.host().RunFor(10);
  }
  // Types an address and presses ADD; the text of the message box it
  // raised, or "".
  std::string Add(const std::string& mac) {
    aptest::Retype(m, page, 1135, mac);
    const size_t before = m.host().MessageBoxes().size();
    m.host().AnswerNextMessageBoxes({IDOK});
    m.host().Click(page, 1136);
    m.host().RunFor(10);
    auto boxes = m.host().MessageBoxes();
    return boxes.size() > before ? boxes.back().text : "";
  }
  int Entries() { return static_cast<int>(SendDlgItemMessageA(page, 1139, LB_GETCOUNT, 0, 0)); }
};

}  // namespace

TEST(AccessControlPage, AddressesAreCheckedAsTheyAreAdded) {
  AclBench b;
  ASSERT_NE(b.page, nullptr);
  b.Policy(2);
  EXPECT_EQ(b.Add("001b2c3d4e5f"), "");
  char first[32] = {};
  SendDlgItemMessageA(b.page, 1139, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_STREQ(first, "00-1b-2c-3d-4e-5f");
  EXPECT_EQ(b.Add("001B2C3D4E5F"), "The address is in the list already");
  EXPECT_EQ(b.Add("011B2C3D4E5F"), "A group address is not accepted");
  EXPECT_EQ(b.Add("000C43123456"), "That is the adapter's own address");
  EXPECT_EQ(b.Add("001B2C3D4E5"), "An address has 12 hexadecimal digits");
  EXPECT_EQ(b.Add("00G1B2C-3D4E60"), "") << "only hex digits reach the edit";
  EXPECT_EQ(b.Entries(), 2);
}

TEST(AccessControlPage, ApplyStoresSendsAndTheRefusedStationCannotJoin) {
  AclBench b(kStation);
  b.m.host().RunFor(100);
  ASSERT_THAT(b.m.adapter()->ApStations(), ::testing::ElementsAre("00:1B:2C:3D:4E:5F"));
  b.Policy(2);
  ASSERT_EQ(b.Add("001B2C3D4E5F"), "");
  b.m.adapter()->ClearLog();
  b.m.host().Click(b.page, 1157);
  b.m.host().RunFor(10);
  EXPECT_EQ(b.m.Value(b.m.apDefault(), "AccessControlPolicy"), "2");
  auto list = b.m.registry().GetValue(b.m.classKey(), "AccessControlList");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(std::string(list->data.begin(), list->data.end()), std::string("001B2C3D4E5F") + '\0' + '\0');
  auto record = b.m.LastSet(0x0DF10110);
  ASSERT_EQ(record.size(), 264u);
  EXPECT_EQ(U32At(record, 0), 2u);
  EXPECT_EQ(U32At(record, 4), 1u);
  EXPECT_EQ(record[13], 0x5F);
  EXPECT_TRUE(b.m.adapter()->ApStations().empty()) << "the list applies to the associated station too";

  sim::ApClient refused;
  sim::ParseMac("00:1B:2C:3D:4E:5F", refused.mac);
  refused.ssid = "SoftAP-56";
  EXPECT_EQ(b.m.adapter()->ApJoin(refused), sim::kApRefusedByAcl);
  sim::ApClient other = refused;
  other.mac[5] = 0x77;
  EXPECT_EQ(b.m.adapter()->ApJoin(other), sim::kApJoined);
}

TEST(AccessControlPage, APolicyWithoutEntriesIsTurnedOffOnApply) {
  AclBench b;
  b.Policy(1);
  b.m.host().AnswerNextMessageBoxes({IDOK});
  b.m.host().Click(b.page, 1157);
  b.m.host().RunFor(10);
  auto boxes = b.m.host().MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().text, "Add an address to the list first");
  EXPECT_EQ(b.m.Value(b.m.apDefault(), "AccessControlPolicy"), "0");
  auto record = b.m.LastSet(0x0DF10110);
  EXPECT_EQ(U32At(record, 0), 0u);
  EXPECT_EQ(U32At(record, 4), 0u);
}

TEST(AccessControlPage, AtMostThirtyTwoStoredEntriesAreLoaded) {
  // Mended: every stored entry used to be loaded, however many.
  ApMachine m;
  auto p = m.Start("-s");
  std::string list;
  for (int i = 0; i < 40; ++i) {
    char mac[13];
    std::snprintf(mac, sizeof mac, "0011223344%02X", i);
    list += std::string(mac) + '\0';
  }
  list += '\0';
  m.registry().SetValue(m.classKey(), "AccessControlList", REG_MULTI_SZ, list.data(), list.size());
  m.registry().SetString(m.classKey(), "AccessControlPolicy", "1", false);
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32774));
  m.host().RunUntilIdle();
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Access Control"));
  HWND page = PageWindow(m, "Access Control");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(SendDlgItemMessageA(page, 1139, LB_GETCOUNT, 0, 0), 32);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1136))) << "ADD is off at 32 entries";
}

TEST(WdsPage, AtMostThreeStoredPeersAreLoaded) {
  // Mended: every stored entry used to be loaded, however many.
  ApMachine m;
  auto p = m.Start("-s");
  std::string list;
  for (int i = 0; i < 5; ++i) {
    char mac[13];
    std::snprintf(mac, sizeof mac, "0011223344%02X", i);
    list += std::string(mac) + '\0';
  }
  list += '\0';
  m.registry().SetValue(m.apDefault(), "WdsList", REG_MULTI_SZ, list.data(), list.size());
  m.registry().SetString(m.apDefault(), "WdsEnable", "0", false);
  ASSERT_TRUE(aptest::ChooseFromTray(m, 32774));
  m.host().RunUntilIdle();
  ASSERT_TRUE(aptest::ClickSheetTab(m, "WDS"));
  HWND page = PageWindow(m, "WDS");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(SendDlgItemMessageA(page, 1173, LB_GETCOUNT, 0, 0), 3);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1136))) << "ADD is off at three peers";
}

TEST(WdsPage, PeersAreStoredAndSentWithTheLinkKeyOfThePreSharedKeyModes) {
  for (const char* auth : {"7", "0"}) {
    ApMachine m;
    auto p = m.Start("-s");
    // The access point runs WPA2-PSK (7) or open (0).
    m.registry().SetString(m.classKey(), "AuthenType", auth, false);
    m.registry().SetString(m.classKey(), "WPAPSK", "wds passphrase", false);
    m.host().RunOn(p, [] { belvane::g_pHideDlg->ApplyAllSettings(); });
    ASSERT_TRUE(aptest::ChooseFromTray(m, 32774));
    m.host().RunUntilIdle();
    // No user reaches the page under WPA2-PSK: its cipher takes WDS out of
    // the sheet. The test puts the page back as the sheet's own code does,
    // and the user opens it by its tab.
    m.host().RunOn(p, [] {
      auto* sheet = belvane::g_pHideDlg->m_pSheet;
      if (sheet->GetPageIndex(&sheet->m_Wds) < 0) sheet->AddPage(&sheet->m_Wds);
    });
    m.host().RunUntilIdle();
    ASSERT_TRUE(aptest::ClickSheetTab(m, "WDS")) << auth;
    HWND page = PageWindow(m, "WDS");
    ASSERT_NE(page, nullptr) << auth;
    m.host().Click(page, 1171);
    m.host().RunFor(10);
    for (const char* mac : {"001122334455", "001122334466", "001122334477"}) {
      aptest::Retype(m, page, 1135, mac);
      m.host().Click(page, 1136);
      m.host().RunFor(10);
    }
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1136))) << "ADD is off at three peers";
    m.adapter()->ClearLog();
    m.host().Click(page, 1157);
    m.host().RunFor(10);
    EXPECT_EQ(m.Value(m.apDefault(), "WdsEnable"), "0");
    auto list = m.registry().GetValue(m.classKey(), "WdsList");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->data.size(), 40u);
    auto record = m.LastSet(0x0DF10112);
    ASSERT_EQ(record.size(), 60u);
    EXPECT_EQ(U32At(record, 0), 3u);
    EXPECT_EQ(record[4 + 6 * 2 + 5], 0x77);
    EXPECT_EQ(U32At(record, 24), std::string(auth) == "7" ? 32u : 0u) << "AuthenType " << auth;
  }
}

TEST(WdsPage, OpeningItWithAClassKeyThatCannotBeWrittenSaysSo) {
  // Mended: the page brings the class key in line with ApDefault as it
  // opens, and a copy that failed went unsaid.
  for (bool denied : {false, true}) {
    ApMachine m;
    m.Start("-s");
    ASSERT_TRUE(aptest::ChooseFromTray(m, 32774));
    m.host().RunUntilIdle();
    m.registry().SetString(m.apDefault(), "WdsEnable", "1", false);
    if (denied) m.registry().DenyWrites(m.classKey());
    ASSERT_TRUE(aptest::ClickSheetTab(m, "WDS")) << denied;
    m.host().RunUntilIdle();
    HWND box = m.host().FindWindow("Belvane");
    if (!denied) {
      EXPECT_EQ(box, nullptr);
      EXPECT_EQ(m.Value(m.classKey(), "WdsEnable"), "1");
      continue;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_THAT(m.host().TextView(box), HasSubstr("The settings could not be stored"));
    ASSERT_TRUE(m.host().Click(box, IDOK));
    m.host().RunUntilIdle();
    EXPECT_NE(PageWindow(m, "WDS"), nullptr) << "the page still opens";
    EXPECT_EQ(m.Value(m.classKey(), "WdsEnable"), "0");
  }
}

namespace {

// Replaces an edit's text as a user does: End, Backspace over the text,
// then the new text.
// How often the event log page lists `what` (" associated", " disassociated").
int Listed(const std::string& rows, const std::string& what) {
  int n = 0;
  for (size_t at = rows.find(what + "|"); at != std::string::npos; at = rows.find(what + "|", at + 1)) ++n;
  return n;
}

}  // namespace

TEST(AccessPointOfTheAir, AnApplyThatChangesNothingKeepsTheStationAndEveryDroppedStationIsLogged) {
  // Mended: any SSID set, the same SSID too, dropped every station without
  // a disassociation in the log, so an APPLY that changed nothing showed
  // the station associating again with a new AID.
  ApMachine m(kStation);
  auto p = m.Start("");
  m.host().RunFor(3000);
  ASSERT_THAT(m.adapter()->ApStations(), ::testing::ElementsAre("00:1B:2C:3D:4E:5F"));
  HWND config = PageWindow(m, "Config");
  ASSERT_NE(config, nullptr);
  m.host().Click(config, 1157);  // APPLY, nothing changed
  m.host().RunFor(3000);
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Mac Table"));
  m.host().RunFor(2000);
  HWND table = PageWindow(m, "Mac Table");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Rows(table, 1106).substr(0, 20), "00-1B-2C-3D-4E-5F|1|") << "the same station with its AID";
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Event Log"));
  m.host().RunFor(2000);
  HWND log = PageWindow(m, "Event Log");
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(Listed(Rows(log, 1107), " associated"), 1);
  EXPECT_EQ(Listed(Rows(log, 1107), " disassociated"), 0);

  // A new SSID restarts the BSS: the station (of the old SSID) is dropped,
  // and the log says so.
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Config"));
  aptest::Retype(m, config, 1062, "Korvel Lounge");
  m.host().AnswerNextMessageBoxes({IDOK});
  m.host().Click(config, 1157);
  m.host().RunFor(3000);
  EXPECT_TRUE(m.adapter()->ApStations().empty());
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Event Log"));
  m.host().RunFor(2000);
  EXPECT_EQ(Listed(Rows(log, 1107), " disassociated"), 1);
}

TEST(AccessPointOfTheAir, TheRadioGoingOffListsEveryDroppedStationOnTheEventLogPage) {
  // Mended: the monitor stopped its check at a radio found off before it
  // read the driver's event log, so the disassociations of the stations
  // the radio dropped stayed unlisted for as long as the radio was off.
  ApMachine m(std::string(kStation) + "[ap_station]\nmac=00:1B:2C:3D:4E:60\nssid=SoftAP-56\nsecurity=open\n");
  auto p = m.Start("");
  m.host().RunFor(3000);
  ASSERT_EQ(m.adapter()->ApStations().size(), 2u);
  ASSERT_TRUE(aptest::ClickSheetTab(m, "Event Log"));
  m.host().RunFor(2000);
  HWND log = PageWindow(m, "Event Log");
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(Listed(Rows(log, 1107), " associated"), 2);

  m.host().machine().Get<sim::WlanService>().SetHardwareRadio(false);
  m.host().RunFor(4000);  // the monitor's check, then the page's
  EXPECT_TRUE(m.adapter()->ApStations().empty());
  std::string view = m.host().TextView(log);
  EXPECT_THAT(view, HasSubstr("\" 00-1B-2C-3D-4E-5F disassociated\"")) << view;
  EXPECT_THAT(view, HasSubstr("\" 00-1B-2C-3D-4E-60 disassociated\"")) << view;
  EXPECT_EQ(Listed(Rows(log, 1107), " disassociated"), 2);

  // The radio on again: the access point beacons as it was set up, and the
  // stations of the air join anew.
  m.host().machine().Get<sim::WlanService>().SetHardwareRadio(true);
  m.host().RunFor(4000);
  EXPECT_EQ(m.adapter()->ApStations().size(), 2u);
  EXPECT_EQ(Listed(Rows(log, 1107), " associated"), 4);
  EXPECT_EQ(Listed(Rows(log, 1107), " disassociated"), 2) << "each drop listed once";
}

namespace {

// One of the two address-list pages, opened by its tab with its list on, as
// a user finds it.
struct ListPage {
  const char* tab;
  int list;
};

class AddressListBench {
 public:
  explicit AddressListBench(const ListPage& kind) : kind_(kind) {
    p_ = m.Start("");
    if (!aptest::ClickSheetTab(m, kind.tab)) return;
    page = PageWindow(m, kind.tab);
    if (!page) return;
    if (kind.list == 1139)
      m.host().Pick(GetDlgItem(page, 1132), 1);  // allow the listed stations
    else
      m.host().Click(page, 1171);  // WDS enabled
    m.host().RunFor(10);
  }
  // Types an address into the MAC edit and presses ADD.
  void Add(const std::string& mac) {
    aptest::Retype(m, page, 1135, mac);
    m.host().Click(page, 1136);
    m.host().RunFor(10);
  }
  HWND List() { return GetDlgItem(page, kind_.list); }
  std::vector<std::string> Entries() {
    std::vector<std::string> out;
    const int n = static_cast<int>(SendMessageA(List(), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64] = {};
      SendMessageA(List(), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  }
  // The control a click at the middle of control `id` reaches.
  HWND AtMiddleOf(int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(page, id), &r);
    POINT pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(page, &pt);
    return ChildWindowFromPoint(page, pt);
  }
  // Pixels of control `id` in the sheet's picture that are the white of
  // the list's background.
  int WhitePixelsOf(int id, const std::string& png) {
    HWND sheet = m.host().FindWindow("Korvel Soft AP Configuration");
    RECT frame{}, r{};
    GetWindowRect(sheet, &frame);
    GetWindowRect(GetDlgItem(page, id), &r);
    OffsetRect(&r, -frame.left, -frame.top);
    InflateRect(&r, -3, -3);
    kvtest::Picture picture(png);
    return picture.ok() ? picture.PixelsOf(r, RGB(255, 255, 255)) : -1;
  }

  ApMachine m;
  HWND page = nullptr;

 private:
  ListPage kind_;
  kvtest::ProcessRef p_;
};

}  // namespace

TEST(AddressListPages, TheInPlaceEditOpensOverTheEntryAndModifiesItOrIsCancelled) {
  // Mended: the template makes the in-place edit and its two buttons after
  // the list, so they opened under it, out of the user's sight and reach,
  // with the rest of the page disabled.
  for (const ListPage& kind : {ListPage{"Access Control", 1139}, ListPage{"WDS", 1173}}) {
    AddressListBench b(kind);
    ASSERT_NE(b.page, nullptr) << kind.tab;
    b.Add("001B2C3D4E5F");
    b.Add("001B2C3D4E60");
    ASSERT_EQ(b.Entries(), (std::vector<std::string>{"00-1B-2C-3D-4E-5F", "00-1B-2C-3D-4E-60"})) << kind.tab;

    ASSERT_TRUE(b.m.host().ClickRow(b.List(), 1, 0, true)) << kind.tab;
    b.m.host().RunFor(10);
    const std::string view = b.m.host().TextView(b.page);
    EXPECT_THAT(view, HasSubstr("[1166] edit \"001B2C3D4E60\"")) << kind.tab;
    EXPECT_THAT(view, HasSubstr("[1164] button \"MODIFY\"\n")) << kind.tab;
    EXPECT_THAT(view, HasSubstr("[1165] button \"Cancel\"\n")) << kind.tab;
    EXPECT_THAT(view, HasSubstr("[1157] button \"APPLY\" disabled")) << kind.tab;
    for (int id : {1166, 1164, 1165})
      EXPECT_EQ(b.AtMiddleOf(id), GetDlgItem(b.page, id)) << kind.tab << ": a click at " << id << " reaches it";
    const std::string png = b.m.host().folder() + "/inplace.png";
    ASSERT_TRUE(b.m.host().SaveWindowPng(b.m.host().FindWindow("Korvel Soft AP Configuration"), png));
    for (int id : {1164, 1165})
      EXPECT_EQ(b.WhitePixelsOf(id, png), 0) << kind.tab << ": the picture shows button " << id << " over the list";

    // MODIFY checks the address as ADD does, then replaces the entry.
    aptest::Retype(b.m, b.page, 1166, "001B2C3D4E5F");
    b.m.host().AnswerNextMessageBoxes({IDOK});
    const size_t boxes = b.m.host().MessageBoxes().size();
    b.m.host().Click(b.page, 1164);
    b.m.host().RunFor(10);
    ASSERT_EQ(b.m.host().MessageBoxes().size(), boxes + 1) << kind.tab << ": the other entry's address is refused";
    EXPECT_EQ(b.m.host().MessageBoxes().back().text, "The address is in the list already") << kind.tab;
    aptest::Retype(b.m, b.page, 1166, "001b2c3d4e77");
    b.m.host().Click(b.page, 1164);
    b.m.host().RunFor(10);
    EXPECT_EQ(b.Entries(), (std::vector<std::string>{"00-1B-2C-3D-4E-5F", "00-1b-2c-3d-4e-77"})) << kind.tab;
    EXPECT_THAT(b.m.host().TextView(b.page), Not(HasSubstr("[1166]"))) << kind.tab << ": the edit closes";
    EXPECT_THAT(b.m.host().TextView(b.page), Not(HasSubstr("[1157] button \"APPLY\" disabled"))) << kind.tab;

    // CANCEL leaves the entry as it was.
    ASSERT_TRUE(b.m.host().ClickRow(b.List(), 0, 0, true)) << kind.tab;
    b.m.host().RunFor(10);
    aptest::Retype(b.m, b.page, 1166, "001B2C3D4E99");
    b.m.host().Click(b.page, 1165);
    b.m.host().RunFor(10);
    EXPECT_EQ(b.Entries(), (std::vector<std::string>{"00-1B-2C-3D-4E-5F", "00-1b-2c-3d-4e-77"})) << kind.tab;
    EXPECT_THAT(b.m.host().TextView(b.page), Not(HasSubstr("[1165]"))) << kind.tab;
    EXPECT_TRUE(IsWindowEnabled(b.List())) << kind.tab << ": the list is the user's again";
  }
}

TEST(AddressListPages, AListChangeTheClassKeyRefusesIsNotStoredInApDefaultEither) {
  // Mended: ApDefault kept the new list while the class key refused the
  // copy, and the next start brought in what the user was told was not
  // stored.
  for (const ListPage& kind : {ListPage{"Access Control", 1139}, ListPage{"WDS", 1173}}) {
    AddressListBench b(kind);
    ASSERT_NE(b.page, nullptr) << kind.tab;
    b.Add("001B2C3D4E5F");
    const char* value = kind.list == 1139 ? "AccessControlList" : "WdsList";
    const char* policy = kind.list == 1139 ? "AccessControlPolicy" : "WdsEnable";
    const auto listBefore = b.m.registry().GetValue(b.m.apDefault(), value);
    const std::string policyBefore = b.m.Value(b.m.apDefault(), policy);
    b.m.registry().DenyWrites(b.m.classKey());
    b.m.host().AnswerNextMessageBoxes({IDOK});
    b.m.host().Click(b.page, 1157);
    b.m.host().RunFor(10);
    ASSERT_FALSE(b.m.host().MessageBoxes().empty()) << kind.tab;
    EXPECT_EQ(b.m.host().MessageBoxes().back().text, "The settings could not be stored") << kind.tab;
    const auto listAfter = b.m.registry().GetValue(b.m.apDefault(), value);
    ASSERT_EQ(listAfter.has_value(), listBefore.has_value()) << kind.tab;
    if (listBefore) {
      EXPECT_EQ(listAfter->data, listBefore->data) << kind.tab << ": " << value;
    }
    EXPECT_EQ(b.m.Value(b.m.apDefault(), policy), policyBefore) << kind.tab << ": " << policy;
  }
}

TEST(AboutPage, ShowsTheAdapterAndItsVersions) {
  ApMachine m;
  m.adapter()->SetValue(0x0D710119, {1, 2, 0, 0});     // EEPROM 1.2
  m.adapter()->SetValue(0x0D710129, {0x10, 0x02, 0, 0});  // firmware 2.16
  auto p = m.Start("");
  ASSERT_TRUE(aptest::ClickSheetTab(m, "About"));
  HWND page = PageWindow(m, "About");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Text(page, 1057), "00-0C-43-12-34-56");
  // The installed executable's and the driver file's version resources.
  EXPECT_EQ(Text(page, 1085), "Copyright (C) Korvel Technology Corp. All rights reserved.");
  EXPECT_EQ(Text(page, 1053), "2.4.1.3\n");
  EXPECT_EQ(Text(page, 1056), "11-16-2026");
  EXPECT_EQ(Text(page, 1052), "3.2.0.14\n");
  EXPECT_EQ(Text(page, 1055), "11-04-2026");
  EXPECT_EQ(Text(page, 1054), "1.2\n");
  EXPECT_EQ(Text(page, 1058), "2.16\n");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 1058)));
  EXPECT_EQ(Text(page, 1221), "Physical Address :");
  m.host().Click(page, 6063);
  m.host().RunFor(10);
  auto launches = m.host().Launches();
  ASSERT_FALSE(launches.empty());
  EXPECT_EQ(launches.back().how, "ShellExecute");
  EXPECT_EQ(launches.back().path, belvane::kProductWebSite);
}

TEST(AboutPage, TheCardsOwnEepromAndFirmwareVersionsAreShown) {
  // Mended: the simulated driver did not answer the access point's version
  // requests, so the page hid its EEPROM row on every machine.
  ApMachine m;
  m.adapter()->SetValue(0xFF0C0004, {3, 1, 0, 0});  // the card's EEPROM 3.1, as the station reads it
  auto p = m.Start("");
  ASSERT_TRUE(aptest::ClickSheetTab(m, "About"));
  HWND page = PageWindow(m, "About");
  ASSERT_NE(page, nullptr);
  const std::string view = m.host().TextView(page);
  EXPECT_THAT(view, HasSubstr("[1054] static \"3.1\\n\"")) << view;
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 6178)));
  EXPECT_THAT(view, HasSubstr("[1058] static \"1.0\\n\"")) << "the firmware row";
}

TEST(AboutPage, AnAdapterWithoutAnEepromAnswerShowsNoEepromRow) {
  ApMachine m;
  m.adapter()->Refuse(0x0D710119, -1);
  auto p = m.Start("");
  ASSERT_TRUE(aptest::ClickSheetTab(m, "About"));
  HWND page = PageWindow(m, "About");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 1054)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 6178)));
}
