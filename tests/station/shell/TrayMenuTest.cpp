// The tray icon's menu and the switch to access-point mode in the running
// station utility: which menu a right click shows and which items it
// enables, the refusals, and the hand-over (class-key values, the driver's
// mode, the swapper's command line, the utility's own profiles).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/MenuView.h"
#include "platform/sim/Paint.h"
#include "platform/sim/Swapper.h"
#include "platform/sim/Wlan.h"
#include "station/device/StationProfile.h"
#include "station/shell/ShellGlobals.h"
#include "tests/station/device/DeviceMachine.h"
#include "tests/station/shell/ShellMachine.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using shelltest::ShellMachine;
using namespace corvina;

namespace {

const char kAir[] =
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n";
constexpr const char* kBelvaneExe = "C:\\Program Files\\Korvel\\Belvane.exe";
constexpr const char* kSwapperExe = "C:\\Program Files\\Korvel\\KvSwap.exe";

// The item lines of a menu's text view (what was painted in each item).
std::vector<std::string> ItemLines(const sim::PopupMenuView& menu) {
  std::istringstream in(render::MenuTextView(menu));
  std::vector<std::string> lines;
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) lines.push_back(line.substr(2));
  return lines;
}

// The pixels of a rectangle of the canvas in one colour.
int PixelsOf(render::Canvas& canvas, const RECT& r, COLORREF colour) {
  cairo_surface_t* s = canvas.surface();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint32_t want = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  int n = 0;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      if (reinterpret_cast<const uint32_t*>(data + y * stride)[x] == want) ++n;
  return n;
}

// The program ini without the standard user's warning at start.
std::string QuietIni() {
  std::string ini = kvtest::DefaultCorvinaIni();
  ini.replace(ini.find("WarningMessageForGenUser=1"), 26, "WarningMessageForGenUser=0");
  return ini;
}

class TrayMenu : public ::testing::Test {
 protected:
  explicit TrayMenu(const std::string& overlay = "", bool suite = true, bool standardUser = false)
      : m_(kAir + overlay, standardUser ? QuietIni() : kvtest::DefaultCorvinaIni()) {
    sim::RegisterSwapper();
    if (suite) {
      m_.disk().WriteFile(kBelvaneExe, "MZ");
      m_.disk().WriteFile(kSwapperExe, "MZ");
    }
    m_.disk().WriteFile(kvtest::kCorvinaEnglish, kvtest::DefaultCorvinaEnglish() +
                                                     "IDS_INVAILDRADIOOFF=Turn the radio on first\r\n"
                                                     "IDS_REGISTRYFAIL=The settings could not be written.\r\n");
    p_ = m_.Start("-s");
    hide_ = m_.host().FindWindow("Corvina");
  }

  // What the menu the last right click opened showed, one line an item;
  // empty when none opened.
  std::vector<std::string> RightClick() {
    const size_t before = sim::ShownMenus().size();
    m_.host().ClickTray("rclick");
    m_.host().RunUntilIdle();
    auto shown = sim::ShownMenus();
    if (shown.size() == before) return {};
    return ItemLines(shown.back());
  }

  ShellMachine m_;
  kvtest::ProcessRef p_;
  HWND hide_ = nullptr;
};

const std::string kLaunch = "[32771] \"Launch Config Utilities\"";
const std::string kSwitch = "[32773] \"Switch to AP Mode\"";
const std::string kSwitchGrey = "[32773] \"Switch to AP Mode\" disabled";
const std::string kExit = "[32772] \"Exit\"";

TEST_F(TrayMenu, OffersTheSwitchWhenTheSoftApUtilityIsThere) {
  EXPECT_THAT(RightClick(), ElementsAre(kLaunch, kSwitch, kExit));
  // While the hidden window's message box is open the switch is greyed.
  m_.host().RunOn(p_, [] { g_pHideDlg->m_MessageBox.ShowModeless("Busy"); });
  EXPECT_THAT(RightClick(), ElementsAre(kLaunch, kSwitchGrey, kExit));
}

TEST_F(TrayMenu, TheMenuKitDrawsEachCaptionBesideItsImageColumnTheGreyedOneInGrey) {
  m_.host().RunOn(p_, [] { g_pHideDlg->m_MessageBox.ShowModeless("Busy"); });
  ASSERT_THAT(RightClick(), ElementsAre(kLaunch, kSwitchGrey, kExit));
  const sim::PopupMenuView menu = sim::ShownMenus().back();
  ASSERT_EQ(menu.items.size(), 3u);
  for (const auto& item : menu.items) EXPECT_TRUE(item.flags & MF_OWNERDRAW) << item.id;
  render::Canvas canvas(menu.size.cx, menu.size.cy);
  canvas.SetTextAsBars(true);
  render::DrawMenu(canvas, menu);
  const COLORREF text = GetSysColor(COLOR_MENUTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const RECT r = menu.items[i].rect;
    const RECT imageColumn{r.left, r.top, r.left + 24, r.bottom};
    const RECT caption{r.left + 24, r.top, r.right, r.bottom};
    EXPECT_GE(r.bottom - r.top, 18) << i;
    EXPECT_EQ(PixelsOf(canvas, imageColumn, text) + PixelsOf(canvas, imageColumn, grey), 0) << i;
    const bool greyed = menu.items[i].id == 32773;
    EXPECT_GT(PixelsOf(canvas, caption, greyed ? grey : text), 0) << i;
    EXPECT_EQ(PixelsOf(canvas, caption, greyed ? text : grey), 0) << i;
  }
  // The items fill the menu's width inside its border, one below the other.
  EXPECT_EQ(menu.items[0].rect.left, 3);
  EXPECT_EQ(menu.items[0].rect.right, menu.size.cx - 3);
  EXPECT_EQ(menu.items[1].rect.top, menu.items[0].rect.bottom);
  EXPECT_EQ(menu.size.cy, menu.items[2].rect.bottom + 3);
}

TEST_F(TrayMenu, NothingWhileBusy) {
  m_.host().RunOn(p_, [] { g_pHideDlg->m_bBusy = 1; });
  EXPECT_THAT(RightClick(), IsEmpty());
}

TEST_F(TrayMenu, LaunchItemOpensTheMainWindow) {
  sim::ChooseNextMenuItem(32771);
  RightClick();
  EXPECT_EQ(m_.Read(p_, [] { return g_pHideDlg->IsMainDlgOpen(); }), 1);
}

class TrayMenuWithoutSoftAp : public TrayMenu {
 protected:
  TrayMenuWithoutSoftAp() : TrayMenu("", false) {}
};

TEST_F(TrayMenuWithoutSoftAp, ShowsLaunchAndExitOnly) {
  EXPECT_THAT(RightClick(), ElementsAre(kLaunch, kExit));
  // A switch command posted from anywhere is checked where it is handled.
  m_.host().Command(hide_, 32773);
  m_.host().RunFor(500);
  EXPECT_FALSE(m_.host().HasExited(p_));
  EXPECT_THAT(m_.host().Launches(), IsEmpty());
}

class TrayMenuStandardUser : public TrayMenu {
 protected:
  TrayMenuStandardUser() : TrayMenu("[user]\nadmin=0\n", true, true) {}
};

TEST_F(TrayMenuStandardUser, NoSwitchWithoutAdministratorRights) {
  EXPECT_THAT(RightClick(), ElementsAre(kLaunch, kExit));
  m_.host().Command(hide_, 32773);
  m_.host().RunFor(500);
  EXPECT_FALSE(m_.host().HasExited(p_));
  EXPECT_EQ(m_.registry().GetString(m_.classKey(), "OpMode"), std::nullopt);
}

TEST_F(TrayMenu, SwitchWithTheRadioOffOnlyExplains) {
  m_.host().RunOn(p_, [] { g_bRadioOn = 0; });
  m_.host().Command(hide_, 32773);
  m_.host().RunUntilIdle();
  EXPECT_THAT(m_.host().DescribeWindows(), HasSubstr("[3216] Static \"Turn the radio on first\" visible"));
  m_.host().RunFor(2000);
  EXPECT_FALSE(m_.host().HasExited(p_));
  EXPECT_THAT(m_.host().Launches(), IsEmpty());
}

TEST_F(TrayMenu, ASwitchWhoseClassKeyCannotBeWrittenKeepsTheStationAndSaysSo) {
  const std::string key = m_.classKey();
  m_.registry().SetString(key, "SSID", "HomeNet", false);
  m_.registry().CreateKey(key + "\\Default");
  m_.registry().CreateKey(key + "\\ApDefault");
  m_.registry().SetString(key + "\\ApDefault", "SSID", "KorvelAP", false);
  // One Native WiFi profile of the utility's own: a connect stores it.
  m_.host().RunOn(p_, [] { shelltest::QueueHomeNetConnect(); });
  m_.host().RunFor(500);
  m_.registry().DenyWrites(key);
  m_.adapter()->ClearLog();

  sim::ChooseNextMenuItem(32773);
  RightClick();
  HWND box = m_.host().FindWindow("Brisa 802.11N Wireless Utility");
  ASSERT_NE(box, nullptr);
  EXPECT_THAT(m_.host().TextView(box), HasSubstr("The settings could not be written."));
  ASSERT_TRUE(m_.host().Click(box, IDOK));
  m_.host().RunUntilIdle();

  EXPECT_FALSE(m_.host().HasExited(p_)) << "the station utility still runs";
  EXPECT_EQ(m_.host().TrayIcons().size(), 1u);
  EXPECT_TRUE(m_.host().Launches().empty()) << "no swapper";
  EXPECT_EQ(m_.registry().GetString(key, "SSID"), "HomeNet");
  EXPECT_NE(m_.registry().GetString(key, "OpMode"), "1");
  for (const auto& r : m_.adapter()->Log())
    EXPECT_FALSE(r.set && r.oid == 0xFF8C001A) << "the driver was never told to change mode";
  auto log = m_.host().machine().Get<sim::WlanService>().Log();
  EXPECT_THAT(log, testing::Contains("set-profile HomeNet all")) << "the fixture made no profile of its own";
  EXPECT_THAT(log, testing::Not(testing::Contains("delete-profile HomeNet"))) << "the profile it connects with stays";
}

TEST_F(TrayMenu, SwitchHandsTheAdapterToTheSoftApUtility) {
  const std::string key = m_.classKey();
  m_.registry().SetString(key, "PSMode", "2", false);
  // Lists longer than any fixed buffer go over whole, both ways.
  const std::vector<uint8_t> stationList = devtest::AccessList(20), apList = devtest::AccessList(32);
  m_.registry().SetValue(key, "AccessControlList", REG_MULTI_SZ, stationList.data(), stationList.size());
  m_.registry().CreateKey(key + "\\ApDefault");
  m_.registry().SetString(key + "\\ApDefault", "SSID", "KorvelAP", false);
  m_.registry().SetString(key + "\\ApDefault", "Channel", "11", false);
  m_.registry().SetValue(key + "\\ApDefault", "AccessControlList", REG_MULTI_SZ, apList.data(), apList.size());
  // One Native WiFi profile of the utility's own (a connect stores it) and
  // one the user made elsewhere.
  m_.host().RunOn(p_, [] {
    shelltest::QueueHomeNetConnect();
    const std::string xml =
        "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
        "<name>Users</name><SSIDConfig><SSID><name>Users</name></SSID></SSIDConfig><connectionType>ESS"
        "</connectionType><MSM><security><authEncryption><authentication>open</authentication><encryption>none"
        "</encryption><useOneX>false</useOneX></authEncryption></security></MSM></WLANProfile>";
    std::u16string wide(xml.begin(), xml.end());
    DWORD reason = 0;
    WlanSetProfile(g_pHideDlg->m_Wlan.ClientHandle(), &g_pHideDlg->m_Wlan.InterfaceGuid(), 0,
                   reinterpret_cast<LPCWSTR>(wide.c_str()), nullptr, TRUE, nullptr, &reason);
  });
  m_.host().RunFor(500);
  m_.adapter()->ClearLog();

  sim::ChooseNextMenuItem(32773);
  RightClick();
  ASSERT_TRUE(m_.host().WaitForExit(p_, 10000));

  // Station values saved into Default, the soft-AP values in the class key,
  // OpMode "1" and the driver in access-point mode.
  EXPECT_EQ(m_.registry().GetString(key + "\\Default", "PSMode"), "2");
  EXPECT_EQ(m_.registry().GetValue(key + "\\Default", "AccessControlList")->data, stationList);
  EXPECT_EQ(m_.registry().GetValue(key, "AccessControlList")->data, apList);
  EXPECT_EQ(m_.registry().GetString(key, "SSID"), "KorvelAP");
  EXPECT_EQ(m_.registry().GetString(key, "Channel"), "11");
  EXPECT_EQ(m_.registry().GetString(key, "OpMode"), "1");
  bool apMode = false;
  for (const auto& r : m_.adapter()->Log())
    if (r.set && r.oid == 0xFF8C001A && r.data == std::vector<uint8_t>{1, 0, 0, 0}) apMode = true;
  EXPECT_TRUE(apMode);
  // The swapper, from the executable's folder, with the fixed command line.
  auto launches = m_.host().Launches();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].how, "WinExec");
  EXPECT_EQ(launches[0].path, kSwapperExe);
  EXPECT_EQ(launches[0].commandLine,
            "ON Corvina Belvane \"Brisa 802.11N Wireless\" \"Brisa 802.11N Wireless Utility\" \"PCI\\VEN_1A2B&DEV_0601\"");
  m_.host().RunFor(6000);
  auto swaps = m_.host().machine().Get<sim::Swapper>().Records();
  ASSERT_EQ(swaps.size(), 1u);
  // The station utility ends its own loop; whether it was still on its way
  // out when the swapper looked depends on the two threads, so the swapper
  // names it at most once. The soft-AP utility is not a program of this
  // machine, so the swapper says it would start it.
  EXPECT_LE(swaps[0].ended.size(), 1u);
  if (!swaps[0].ended.empty()) {
    EXPECT_EQ(swaps[0].ended[0], "Corvina");
  }
  // Either way the station utility has ended: no copy of it is left on the
  // machine, and the one that asked for the switch ended cleanly.
  int stationsLeft = 0;
  for (const auto& p : m_.host().kernel().Processes())
    if (p->name == "Corvina" && !p->ended && !p->exited) ++stationsLeft;
  EXPECT_EQ(stationsLeft, 0);
  EXPECT_TRUE(p_->exited);
  EXPECT_EQ(p_->exitCode, 0);
  EXPECT_EQ(swaps[0].wouldStart, "Belvane");
  // Only the utility's own profile went.
  auto log = m_.host().machine().Get<sim::WlanService>().Log();
  EXPECT_THAT(log, testing::Contains("delete-profile HomeNet"));
  EXPECT_THAT(log, testing::Not(testing::Contains("delete-profile Users")));
  // The shutdown did not save the soft-AP values over the station ones.
  EXPECT_EQ(m_.registry().GetString(key + "\\Default", "SSID"), std::nullopt);
}

// A standard user whose adapter settings go through the registry service
// ([Advance] AllowStandardUserSetAdvance): at Exit the station's values are
// saved into Default whole, and a value too large for the service's requests
// is not lost without a word.
TEST(ExitSave, SavesTheStationValuesOrSaysTheyCouldNotBe) {
  struct Case {
    const char* name;
    size_t size;
    bool saved;
  };
  for (const Case& c : {Case{"an access list of 20 stations", 361, true},
                        Case{"a value too large for the service", 1100, false}}) {
    std::string ini = QuietIni();
    ini.insert(ini.find("OpenFile=0\r\n"), "AllowStandardUserSetAdvance=1\r\n");
    ShellMachine m("[user]\nadmin=0\n", ini);
    m.disk().WriteFile(kvtest::kCorvinaEnglish, kvtest::DefaultCorvinaEnglish() +
                                                    "IDS_REGISTRYFAIL=The settings could not be written.\r\n");
    const std::vector<uint8_t> value(c.size, 0x41);
    m.registry().SetValue(m.classKey(), "Blob", REG_BINARY, value.data(), value.size());
    auto p = m.Start("-s");
    m.host().Command(m.host().FindWindow("Corvina"), 32772);
    m.host().RunUntilIdle();
    if (c.saved) {
      EXPECT_TRUE(m.host().WaitForExit(p, 2000)) << c.name;
      EXPECT_EQ(m.registry().GetValue(m.classKey() + "\\Default", "Blob")->data, value) << c.name;
      EXPECT_THAT(m.host().DescribeMessageBoxes(), HasSubstr("no message boxes")) << c.name;
    } else {
      HWND box = m.host().FindWindow("Brisa 802.11N Wireless Utility");
      ASSERT_NE(box, nullptr) << c.name;
      EXPECT_THAT(m.host().TextView(box), HasSubstr("The settings could not be written.")) << c.name;
      ASSERT_TRUE(m.host().Click(box, IDOK)) << c.name;
      EXPECT_TRUE(m.host().WaitForExit(p, 2000)) << c.name;
    }
  }
}

}  // namespace
