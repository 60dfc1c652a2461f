// The CCX configuration page and the admission-control page as their user
// meets them: the feature bits stored in the class key and sent to the
// driver, the limit that must fit its field, the admission-control
// records, and a diagnostic test over the IHV extension's channel that the
// status panel's Cancel stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/sim/IhvExtension.h"
#include "platform/sim/Registry.h"
#include "platform/sim/Wlan.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/ProfileStore.h"
#include "station/settings/PageCACDlg.h"
#include "station/settings/PageCCXConfigDlg.h"
#include "station/survey/AuthenStatusDlg.h"
#include "tests/station/survey/SurveyMachine.h"

using ::testing::HasSubstr;
using ::testing::Not;
using corvina::CPageCACDlg;
using corvina::CPageCCXConfigDlg;
using surveytest::SurveyMachine;

namespace {

constexpr uint32_t kCcx2ControlSet = 0xFFF1011E;
// Both the CCX page's admission-control commands and the full request of the admission-control
// page go out under this number. The matching query, 0xFF710153, is the same number without bit
// 0x00800000.
constexpr uint32_t kTspecSet = 0xFFF10153;

const char kAir[] =
    "[network]\nssid=Larkspur\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=open\n";

// Lays a word out as the driver receives it, lowest byte first: 0x03E8466D becomes 6D 46 E8 03.
std::vector<uint8_t> U32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Runs the utility with one open network in the air and works on its CCX page. Tests put the
// CCX2Control word into the class key before calling Open, since the page fills its controls from
// the stored word; afterwards they compare what Apply stored with what it sent to the driver.
class CcxPage : public ::testing::Test {
 protected:
  explicit CcxPage(const std::string& air = kAir) : m_(air) {}
  void Open() {
    m_.ClickTab(corvina::IDC_TAB_CCX_CONFIG);
    m_.host().RunFor(200);
  }
  CPageCCXConfigDlg* Page() { return m_.Read([this] { return m_.Main()->m_pCcxConfigPage; }); }
  HWND PageHwnd() { return m_.Read([this] { return Page()->m_hWnd; }); }
  std::string Seen() { return m_.host().TextView(PageHwnd()); }
  std::string ClassKey() { return m_.Read([] { return std::string("HKLM\\") + corvina::g_AdapterClassKey; }); }
  sim::Registry& Registry() { return m_.host().machine().Get<sim::Registry>(); }
  std::optional<DWORD> Stored() { return Registry().GetDword(ClassKey(), "CCX2Control"); }
  // Searches the whole request log, so a test clears the log just before the click it wants to
  // measure; otherwise sets from start-up or earlier steps would be counted as well.
  std::vector<sim::OidRequest> SetsOf(uint32_t oid) {
    std::vector<sim::OidRequest> out;
    for (const auto& r : m_.adapter()->Log())
      if (r.set && r.oid == oid) out.push_back(r);
    return out;
  }
  // The kit's check boxes show their state by icon.
  int Checked(int id) {
    return m_.Read([&] {
      for (CButtonST& box : Page()->m_Checks)
        if (box.m_hWnd && box.GetDlgCtrlID() == id) return box.GetCheck();
      // No box with this id has a window. The -1 keeps a missing box from passing for a cleared
      // one, which gives 0.
      return -1;
    });
  }
  void Click(int id) {
    m_.host().Click(PageHwnd(), id);
    m_.host().RunFor(10);
  }
  void SetLimit(const std::string& text) {
    m_.host().TypeOver(::GetDlgItem(PageHwnd(), CPageCCXConfigDlg::IDC_LIMIT), text);
    m_.host().RunFor(10);
  }
  SurveyMachine m_;
};

TEST_F(CcxPage, EnablingAndApplyingStoresAndSendsTheWord) {
  // Fast roaming (bit 5) and bits the advanced page keeps are not this page's.
  Registry().SetDword(ClassKey(), "CCX2Control", 0x00000020 | 0x00001200 | (250u << 16));
  // Bit 0 of the seeded word is clear, so the page opens with CCX off and its controls disabled,
  // but the limit is already filled from the bits at 16 and up: 250.
  Open();
  EXPECT_THAT(Seen(), HasSubstr("[1220] edit \"250\" disabled"));
  // The kit's check boxes show as check boxes, with their checks.
  EXPECT_THAT(Seen(), HasSubstr("[1114] checkbox \"\" disabled\n"));
  Click(CPageCCXConfigDlg::IDC_CCX);
  EXPECT_EQ(Checked(CPageCCXConfigDlg::IDC_RADIO_MEASURE), 1);
  EXPECT_EQ(Checked(CPageCCXConfigDlg::IDC_NON_SERVING), 1);
  EXPECT_THAT(Seen(), HasSubstr("[1112] checkbox \"\" checked\n"));
  EXPECT_THAT(Seen(), HasSubstr("[1114] checkbox \"\" checked\n"));
  EXPECT_THAT(Seen(), HasSubstr("[1115] checkbox \"\" checked\n"));
  EXPECT_THAT(Seen(), HasSubstr("[1220] edit \"250\"\n"));
  SetLimit("1000");
  Click(CPageCCXConfigDlg::IDC_NETWORK_EAP);
  m_.adapter()->ClearLog();
  Click(CPageCCXConfigDlg::IDC_APPLY);
  // Bit 0x20 is fast roaming, carried over from the seeded word. The seeded second byte 0x12 is
  // replaced by 70 (0x46), and the limit 1000 (0x3E8) starts at bit 16, which makes 0x03E8466D in
  // all.
  const DWORD expected = 0x1 | 0x4 | 0x8 | 0x20 | 0x40 | (70u << 8) | (1000u << 16);
  EXPECT_EQ(Stored(), expected);
  const auto sent = SetsOf(kCcx2ControlSet);
  ASSERT_EQ(sent.size(), 1u);
  // No connection locked to a BSSID: the word goes out as built.
  EXPECT_EQ(sent[0].data, U32(expected));
}

TEST_F(CcxPage, LimitThatDoesNotFitItsTenBitsIsRefused) {
  // The low byte 0x0D has bit 0 set, so CCX is on and the limit can be edited straight after Open.
  Registry().SetDword(ClassKey(), "CCX2Control", 0x0000000D | (70u << 8) | (250u << 16));
  Open();
  struct Case {
    const char* limit;
    bool accepted;
  };
  // The field holds 0 to 1023, so 1023 and 1024 test both sides of its edge. Cut to ten bits
  // instead of refused, 1500 would be stored as 476, 2001 as 977 and 1024 as 0.
  for (const Case& c : {Case{"1500", false}, Case{"2001", false}, Case{"1024", false}, Case{"1023", true}}) {
    SetLimit(c.limit);
    m_.adapter()->ClearLog();
    // Read afresh in each round, so a refused limit is compared with the word as it stood just
    // before that click.
    const DWORD before = *Stored();
    m_.host().Click(PageHwnd(), CPageCCXConfigDlg::IDC_APPLY);
    m_.host().RunFor(100);
    if (c.accepted) {
      EXPECT_EQ((*Stored() >> 16) & 0x3FF, 1023u) << c.limit;
      EXPECT_EQ(SetsOf(kCcx2ControlSet).size(), 1u) << c.limit;
    } else {
      EXPECT_EQ(m_.StationMessage(), "Invalid measurement time.") << c.limit;
      // The message has to be answered before the next round, which uses the page again and looks
      // for a message of its own.
      m_.AnswerStationMessage();
      EXPECT_EQ(*Stored(), before) << c.limit;
      EXPECT_TRUE(SetsOf(kCcx2ControlSet).empty()) << c.limit;
    }
  }
}

TEST_F(CcxPage, ALimitPastThirtyTwoBitsIsRefusedNotWrappedRound) {
  // 4294967396 is 2^32 + 100: read into a DWORD it stays above the limit, as
  // Windows reads it, and never becomes a limit of 100.
  Registry().SetDword(ClassKey(), "CCX2Control", 0x0000000D | (70u << 8) | (250u << 16));
  Open();
  const DWORD before = *Stored();
  // The three backspaces remove the stored \"250\" before the ten digits are typed.
  m_.host().Type(PageHwnd(), CPageCCXConfigDlg::IDC_LIMIT, "\b\b\b4294967396");
  m_.host().RunFor(10);
  // Makes sure the edit took all ten digits; a shortened number could be refused too, without
  // testing the wrap-round.
  EXPECT_THAT(Seen(), HasSubstr("4294967396"));
  m_.adapter()->ClearLog();
  m_.host().Click(PageHwnd(), CPageCCXConfigDlg::IDC_APPLY);
  m_.host().RunFor(100);
  EXPECT_EQ(m_.StationMessage(), "Invalid measurement time.");
  m_.AnswerStationMessage();
  EXPECT_EQ(*Stored(), before);
  EXPECT_TRUE(SetsOf(kCcx2ControlSet).empty());
}

TEST_F(CcxPage, DisablingKeepsFastRoamingAndResetsTheLimit) {
  // The seed is 0xFA58127F. After the apply it must read 0xF0FA4620: bits 28 to 31 and bit 5 stay,
  // the other low bits and bit 27 are cleared, the second byte goes from 0x12 to 70 and the limit
  // from 600 to 250.
  Registry().SetDword(ClassKey(), "CCX2Control", 0xF000007F | (0x12u << 8) | (600u << 16) | (1u << 27));
  Open();
  Click(CPageCCXConfigDlg::IDC_CCX);  // off
  EXPECT_THAT(Seen(), HasSubstr("[1220] edit \"250\" disabled"));
  Click(CPageCCXConfigDlg::IDC_APPLY);
  EXPECT_EQ(Stored(), 0xF0000020u | (70u << 8) | (0xFAu << 16));
}

TEST_F(CcxPage, AdmissionControlCommandsCarryTheirModeAndTokenOne) {
  Registry().SetDword(ClassKey(), "CCX2Control", 0x1 | (70u << 8) | (250u << 16));
  Open();
  for (int entry : {0, 1, 2}) {
    m_.host().Pick(m_.Read([this] { return Page()->m_CacList.m_hWnd; }), entry);
    m_.host().RunFor(10);
    m_.adapter()->ClearLog();
    Click(CPageCCXConfigDlg::IDC_CAC_APPLY);
    const auto sent = SetsOf(kTspecSet);
    ASSERT_EQ(sent.size(), 1u);
    // The command uses the same 156-byte record as the admission-control page: the mode in byte 0,
    // the token in byte 2 and zeros elsewhere. Entries 0, 1 and 2 of this list give modes 1, 2 and
    // 3.
    std::vector<uint8_t> expected(156, 0);
    expected[0] = static_cast<uint8_t>(entry + 1);
    expected[2] = 1;
    EXPECT_EQ(sent[0].data, expected) << entry;
  }
}

// Adds the IHV extension to the machine and stores a word with CCX on before any test opens the
// page. A diagnostic test needs a profile from AddProfile, is started by the page's button, and
// reports its progress as lines in the status panel.
class CcxDiagnostics : public CcxPage {
 protected:
  CcxDiagnostics() : CcxPage(std::string(kAir) + "[ihv_extension]\nmessages=5\n") {
    m_.host().machine().Get<sim::IhvExtension>();
    Registry().SetDword(ClassKey(), "CCX2Control", 0x1 | (70u << 8) | (250u << 16));
  }
  // A stored profile for `ssid`, and its Native WiFi profile with or
  // without the CCX diagnostics element.
  void AddProfile(const std::string& name, const std::string& ssid, bool diagnostics) {
    m_.Do([&] {
      // The two stores are tied together by the SSID, not by the profile name: the utility's entry
      // \"Garden\" names \"Larkspur\", and the Native WiFi profile below is itself called
      // \"Larkspur\".
      corvina::ProfileSetString(corvina::g_AdapterInstanceId, corvina::ROLE_PROF, name.c_str(), "SSID", ssid.c_str());
      const std::string ihv = diagnostics
                                  ? "<IHV><OUIHeader><OUI>004096</OUI><type>0</type></OUIHeader><connectivity><CCX>"
                                    "<Diagnostics>true</Diagnostics></CCX></connectivity></IHV>"
                                  : "";
      const std::string xml =
          "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>" +
          ssid + "</name><SSIDConfig><SSID><name>" + ssid +
          "</name></SSID></SSIDConfig><connectionType>ESS</connectionType><MSM><security><authEncryption>"
          "<authentication>open</authentication><encryption>none</encryption><useOneX>false</useOneX>"
          "</authEncryption></security></MSM>" +
          ihv + "</WLANProfile>";
      // Widens character by character, which is right only for ASCII names. The char16_t string
      // gives the 16-bit units that Windows wide strings use, even where wchar_t is larger.
      std::u16string wide(xml.begin(), xml.end());
      DWORD reason = 0;
      // TRUE lets the call replace a profile of the same name, so a test can add a profile for an
      // SSID that already has one.
      WlanSetProfile(corvina::g_pHideDlg->m_Wlan.ClientHandle(), &corvina::g_pHideDlg->m_Wlan.InterfaceGuid(), 0,
                     reinterpret_cast<LPCWSTR>(wide.c_str()), nullptr, TRUE, nullptr, &reason);
    });
  }
  // The status panel's lines, oldest first (the list shows the newest).
  std::string StatusPanel() {
    return m_.Read([this] {
      auto* panel = static_cast<corvina::CAuthenStatusDlg*>(m_.Main()->Panel(corvina::PANEL_AUTHEN_STATUS));
      std::string out;
      for (const auto& line : panel->m_Lines) out += std::string(static_cast<LPCSTR>(line.Description)) + "\n";
      return out;
    });
  }
};

TEST_F(CcxDiagnostics, StartRefusesWithoutAProfileOrWithoutTheDiagnosticsElement) {
  Open();
  m_.host().Click(PageHwnd(), CPageCCXConfigDlg::IDC_START);
  m_.host().RunFor(100);
  EXPECT_EQ(m_.StationMessage(), "Please select a profile");
  m_.AnswerStationMessage();

  AddProfile("Garden", "Larkspur", false);
  m_.host().RunFor(100);
  // The page was opened before the profile existed, so its list is filled again; without that,
  // Start would still find nothing selected.
  m_.Do([this] { Page()->FillProfileList(); });
  EXPECT_THAT(Seen(), HasSubstr("\"NO\""));
  m_.host().Click(PageHwnd(), CPageCCXConfigDlg::IDC_START);
  m_.host().RunFor(100);
  EXPECT_EQ(m_.StationMessage(), "Please enable diagnostic function");
  m_.AnswerStationMessage();
  EXPECT_EQ(m_.Read([this] { return Page()->m_bDiagnosticRunning; }), 0);
}

TEST_F(CcxDiagnostics, TestReportsThroughTheStatusPanelAndCancelStopsIt) {
  AddProfile("Garden", "Larkspur", true);
  m_.host().RunFor(100);
  Open();
  m_.Do([this] { Page()->FillProfileList(); });
  EXPECT_THAT(Seen(), HasSubstr("\"YES\""));
  m_.host().Click(PageHwnd(), CPageCCXConfigDlg::IDC_START);
  m_.host().RunFor(1000);
  const std::string panel = StatusPanel();
  EXPECT_THAT(panel, HasSubstr("Test Started"));
  EXPECT_THAT(panel, HasSubstr("Connect to the Diagnostic Channel successfully"));
  // The \"Test finished\" line does not end the running state: the checks below still find the
  // button disabled and the flag at 1 until Cancel is clicked.
  EXPECT_THAT(panel, HasSubstr("Test finished"));
  // While the test runs its button is unavailable.
  const auto startLine = [this] {
    const std::string view = Seen();
    const size_t at = view.find("[1150] ");
    // If the line is the last one and has no line break, find gives npos and substr simply runs to
    // the end of the text. The whole line is compared later, so a trailing \"disabled\" cannot go
    // unnoticed.
    return at == std::string::npos ? std::string() : view.substr(at, view.find('\n', at) - at);
  };
  EXPECT_EQ(startLine(), "[1150] button \"Connect for diagnostics\" disabled");
  EXPECT_EQ(m_.Read([this] { return Page()->m_bDiagnosticRunning; }), 1);

  // The panel's Cancel stops the test: the extension is asked for the
  // status, and Start is offered again.
  m_.host().Click(m_.PanelHwnd(corvina::PANEL_AUTHEN_STATUS), corvina::CAuthenStatusDlg::IDC_CANCEL);
  m_.host().RunFor(100);
  EXPECT_EQ(m_.host().machine().Get<sim::IhvExtension>().StatusRequests(), 1);
  EXPECT_EQ(m_.Read([this] { return Page()->m_bDiagnosticRunning; }), 0);
  EXPECT_EQ(startLine(), "[1150] button \"Connect for diagnostics\"");
}

TEST_F(CcxDiagnostics, ChannelThatCannotBeReachedEndsTheTest) {
  // The profile has the diagnostics element, so Start gets past its own checks and fails only on
  // reaching the channel. The running flag then falls back to 0 without a click on Cancel.
  AddProfile("Garden", "Foxglove", true);  // not in the air
  m_.host().RunFor(100);
  Open();
  m_.Do([this] { Page()->FillProfileList(); });
  m_.host().Click(PageHwnd(), CPageCCXConfigDlg::IDC_START);
  m_.host().RunFor(1000);
  EXPECT_THAT(StatusPanel(), HasSubstr("Could not connect to the Diagnostic Channel. Please try again later"));
  EXPECT_EQ(m_.Read([this] { return Page()->m_bDiagnosticRunning; }), 0);
}

// Creates the admission-control page itself, because no window of the utility opens it, and drives
// it with simulated typing and clicks. Apply returns the record that reached the driver, so the
// tests can compare it byte by byte.
class CacPage : public ::testing::Test {
 protected:
  CacPage() : m_(kAir) {
    page_ = m_.Read([this] {
      auto* page = new CPageCACDlg(m_.Main());
      page->Create(CPageCACDlg::IDD, m_.Main());
      page->ShowWindow(SW_SHOW);
      // No window of the utility shows this page: the test shows it above
      // the main window's own pages, where a user would see it.
      ::SetWindowPos(page->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      return page;
    });
    m_.host().RunFor(10);
  }
  ~CacPage() override {
    m_.Do([this] {
      // The window has to go before the C++ object behind it is deleted. Both steps run in the
      // destructor's body, while m_ and the main window that is the page's parent still exist.
      page_->DestroyWindow();
      delete page_;
    });
  }
  void Set(int id, const std::string& text) {
    m_.host().TypeOver(::GetDlgItem(page_->m_hWnd, id), text);
    m_.host().RunFor(10);
  }
  void Choose(int id, int entry) {
    m_.host().Pick(::GetDlgItem(page_->m_hWnd, id), entry);
    m_.host().RunFor(10);
  }
  std::vector<uint8_t> Apply() {
    m_.adapter()->ClearLog();
    m_.host().Click(page_->m_hWnd, CPageCACDlg::IDC_SET);
    m_.host().RunFor(10);
    for (const auto& r : m_.adapter()->Log())
      if (r.set && r.oid == kTspecSet) return r.data;
    // An empty result means that the click sent no request, which is how the tests recognise
    // refused input.
    return {};
  }
  SurveyMachine m_;
  CPageCACDlg* page_ = nullptr;
};

TEST_F(CacPage, RequestCarriesEveryFieldAndReadsBack) {
  Choose(CPageCACDlg::IDC_SETTING_MODE, 1);
  Set(CPageCACDlg::IDC_DIALOG_TOKEN, "7");
  Set(CPageCACDlg::IDC_TID, "5");
  Choose(CPageCACDlg::IDC_DIRECTION, 2);  // Bi-Directional
  Set(CPageCACDlg::IDC_USER_PRIORITY, "6");
  Choose(CPageCACDlg::IDC_PSB, 1);
  Set(CPageCACDlg::IDC_MSDU_SIZE, "1500");
  m_.host().Click(page_->m_hWnd, CPageCACDlg::IDC_FIXED_SIZE);
  Set(CPageCACDlg::IDC_INACTIVITY, "30");
  Set(CPageCACDlg::IDC_MEAN_RATE, "64000");
  Set(CPageCACDlg::IDC_MIN_PHY_RATE, "6000000");
  Set(CPageCACDlg::IDC_ALLOWANCE, "0x2001");
  Choose(CPageCACDlg::IDC_TCLAS, 1);
  const std::vector<uint8_t> sent = Apply();
  ASSERT_EQ(sent.size(), 156u);
  // Numbers are stored lowest byte first. The size 1500 is 0x05DC, and the fixed-size box adds bit
  // 15, giving 0x85DC, or DC 85. The rate 64000 is 0xFA00, 6000000 is 0x5B8D80, and the third
  // entry of the direction list is sent as 3.
  const std::vector<uint8_t> head = {1, 0, 7, 0, 5, 3, 0, 6, 1, 0, 0xDC, 0x85, 30, 0, 0, 0,
                                     0x00, 0xFA, 0, 0, 0x80, 0x8D, 0x5B, 0, 0x01, 0x20, 1, 0};
  EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 28), head);
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 28, sent.end()), std::vector<uint8_t>(128, 0));

  // The driver's answer fills the page: direction 3 is Bi-Directional, the
  // fixed-size bit the check box, the allowance in hexadecimal.
  m_.adapter()->SetValue(0xFF710153, sent);
  m_.host().Click(page_->m_hWnd, CPageCACDlg::IDC_QUERY);
  m_.host().RunFor(10);
  const std::string view = m_.host().TextView(page_->m_hWnd);
  EXPECT_THAT(view, HasSubstr("[1392] combo \"Bi-Directional\""));
  // The record holds 0x85DC, so 1500 appears only if the page takes bit 15 off again; with it the
  // edit would read 34268.
  EXPECT_THAT(view, HasSubstr("[1361] edit \"1500\""));
  EXPECT_EQ(m_.Read([this] { return page_->m_FixedCheck.GetCheck(); }), 1);
  EXPECT_THAT(view, HasSubstr("[1365] edit \"0x2001\""));
}

TEST_F(CacPage, TheFixedSizeBoxShowsItsCheckInItsTextViewAndItsPicture) {
  // The kit draws the box as its icon: a tick (dark pixels) when checked.
  const HWND box = ::GetDlgItem(page_->m_hWnd, CPageCACDlg::IDC_FIXED_SIZE);
  const auto line = [this] {
    const std::string view = m_.host().TextView(page_->m_hWnd);
    const size_t at = view.find("[1397] ");
    return at == std::string::npos ? std::string() : view.substr(at, view.find('\n', at) - at);
  };
  // Saves a picture of the page and counts the pixels of the tick's exact colour inside the box.
  // GetWindowRect gives screen coordinates, so the box is first shifted by the page's corner to
  // match the picture.
  const auto tickPixels = [&] {
    const std::string png = m_.host().folder() + "/cac.png";
    EXPECT_TRUE(m_.host().SaveWindowPng(page_->m_hWnd, png));
    RECT r = {}, pageRect = {};
    ::GetWindowRect(box, &r);
    ::GetWindowRect(page_->m_hWnd, &pageRect);
    ::OffsetRect(&r, -pageRect.left, -pageRect.top);
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Rows lie this many bytes apart, which may be more than the width times four.
    const int stride = cairo_image_surface_get_stride(s);
    int n = 0;
    // The rectangle is clipped to the picture so that no pixel outside the buffer is read. The
    // mask drops the top byte, leaving only red, green and blue to compare.
    for (LONG y = std::max<LONG>(r.top, 0); y < r.bottom && y < cairo_image_surface_get_height(s); ++y)
      for (LONG x = std::max<LONG>(r.left, 0); x < r.right && x < cairo_image_surface_get_width(s); ++x)
        if ((reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF) == 0x101010) ++n;
    cairo_surface_destroy(s);
    return n;
  };
  EXPECT_EQ(line(), "[1397] checkbox \"\"");
  EXPECT_EQ(tickPixels(), 0);
  m_.host().Click(page_->m_hWnd, CPageCACDlg::IDC_FIXED_SIZE);
  m_.host().RunFor(10);
  EXPECT_EQ(line(), "[1397] checkbox \"\" checked");
  EXPECT_GT(tickPixels(), 10);
}

TEST_F(CacPage, AllowanceTexts) {
  struct Case {
    const char* text;
    int value;
  };
  // Digits count up to the first character that does not belong, so \"26 kbit\" gives 26, and a
  // text without usable digits gives 0. Larger numbers keep their low 16 bits: 65537 is 0x10001
  // and gives 1, and 9999999999 gives 58367.
  for (const Case& c : {Case{"0x1A", 26}, Case{"0X1a", 26}, Case{"26", 26}, Case{"26 kbit", 26}, Case{"abc", 0},
                        Case{"", 0}, Case{"0xZZ", 0},
                        // Cut to the 16-bit field, without overflowing on the way.
                        Case{"0x12345678", 0x5678}, Case{"0xFFFFFFFFFFFF", 0xFFFF}, Case{"65537", 1},
                        Case{"9999999999", int(9999999999ULL % 65536)}, Case{"123456789012345678901234567890", 0x0AD2}})
    EXPECT_EQ(CPageCACDlg::ParseAllowance(c.text), c.value) << c.text;
}

TEST_F(CacPage, InputTheFrameworkRefusesIsNotSent) {
  // One token is a number above the accepted range, the other no number at all.
  for (const char* token : {"200", "seven"}) {
    Set(CPageCACDlg::IDC_DIALOG_TOKEN, token);
    // The answer is queued before the click, because the framework's message box comes up while
    // Apply is still handling it.
    m_.host().AnswerNextMessageBoxes({IDOK});
    EXPECT_TRUE(Apply().empty()) << token;
  }
  // A valid token goes through on the same page after the two refusals, so these leave nothing
  // behind that blocks a later request.
  Set(CPageCACDlg::IDC_DIALOG_TOKEN, "128");
  EXPECT_EQ(Apply().size(), 156u);
}

}  // namespace
