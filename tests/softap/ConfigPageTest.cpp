// The Config page, its security dialog and its APPLY as a user drives them:
// what the page shows, the values stored and the driver requests sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sim/KvEncrypt.h"
#include "softap/ConfigPage.h"
#include "softap/KvPropSheet.h"
#include "tests/softap/ApMachine.h"

using aptest::ApMachine;
using aptest::U32At;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// On-wire set forms of the requests the apply sends.
constexpr uint32_t kSetCountryRegion = 0x0DF10107;
// The set form of a request is its query form with 0x00800000 added: the country region is
// answered at 0x0D710107 and set at 0x0DF10107, and the RADIUS server is held at 0x0D710113 and
// set at 0x0DF10113.
constexpr uint32_t kSetWirelessMode = 0x0DF1010C;
constexpr uint32_t kSetConfiguration = 0x0D810211;
constexpr uint32_t kSetTransmitSetting = 0x0DF1013B;
constexpr uint32_t kSetRates = 0x0D810210;
constexpr uint32_t kSetTxPower = 0x0DF10118;
constexpr uint32_t kSetApConfig = 0x0DF1010F;
constexpr uint32_t kSetAuthMode = 0x0D810118;
constexpr uint32_t kSetWds = 0x0DF10112;
constexpr uint32_t kSetEncryption = 0x0D81011B;
constexpr uint32_t kSetRadius = 0x0DF10113;
constexpr uint32_t kSetAddKey = 0x0D81011D;
constexpr uint32_t kSetRemoveKey = 0x0D81011E;
constexpr uint32_t kSetRekey = 0x0DF10114;
constexpr uint32_t kSetSsid = 0x0D810102;

// Starts the utility on a simulated machine and works its Config page through control numbers. The
// helpers that press or choose something run the host for 10 ms afterwards, so their effects can
// be read as soon as they return. Helpers that take a window serve the page and the security
// dialog alike.
struct ConfigBench {
  ApMachine m;
  kvtest::ProcessRef p;
  HWND page = nullptr;
  explicit ConfigBench(const std::string& overlay = "", const std::string& ini = kvtest::DefaultBelvaneIni(),
                       const std::function<void(ApMachine&)>& before = nullptr)
      : m(overlay, ini) {
    m.host().machine().Get<sim::KvEncrypt>();
    // This hook runs before the process starts, so registry values, denied writes, queued answers
    // and driver handlers set here are in place when the start-up reads its settings.
    if (before) before(m);
    p = m.Start("");
    page = aptest::SheetPage(m, "Config");
  }
  std::string Text(int id) { return Text(page, id); }
  // Static, so that a dialog can be read without the page. A control that does not exist gives an
  // empty text, and a text longer than 255 characters is cut.
  static std::string Text(HWND window, int id) {
    char text[256] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
  }
  // Chooses the item with this text in a drop-down list, as a user does.
  void Choose(HWND window, int id, const std::string& item) {
    // The match must be exact: a prefix search for "WPA-PSK" could also stop at "WPA-PSK /
    // WPA2-PSK". Starting at -1 searches the list from its top.
    const LRESULT index = SendDlgItemMessageA(window, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(item.c_str()));
    // A text the list does not offer fails the test here, but the ASSERT leaves this helper only
    // and the caller continues.
    ASSERT_NE(index, CB_ERR) << item;
    m.host().Pick(GetDlgItem(window, id), static_cast<int>(index));
    m.host().RunFor(10);
  }
  std::vector<std::string> Items(HWND window, int id) {
    std::vector<std::string> items;
    const int n = static_cast<int>(SendDlgItemMessageA(window, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[128] = {};
      // CB_GETLBTEXT takes no buffer size, so the item texts must stay shorter than 128
      // characters.
      SendDlgItemMessageA(window, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }
  void Edit(HWND window, int id, const std::string& text) { aptest::Retype(m, window, id, text); }
  // Presses APPLY; the texts of the message boxes it raised.
  std::vector<std::string> Apply() {
    // The host keeps the boxes of the whole run, so the count taken here separates those of this
    // press from earlier ones.
    const size_t before = m.host().MessageBoxes().size();
    // Answers are queued before the click because a box opens while APPLY is still running. Two
    // are given, so APPLY may raise a second box.
    m.host().AnswerNextMessageBoxes({IDOK, IDOK});
    m.host().Click(page, 1157);
    m.host().RunFor(10);
    std::vector<std::string> texts;
    auto boxes = m.host().MessageBoxes();
    for (size_t i = before; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
    return texts;
  }
  HWND OpenSecurity() {
    m.host().Click(page, 1143);
    m.host().RunFor(10);
    // The result is null when no dialog opened, which callers check before they use it.
    return m.host().FindWindow("SECURITY...");
  }
  // Presses OK in the security dialog; the message it raised, or "".
  std::string SecurityOk(HWND dialog) {
    const size_t before = m.host().MessageBoxes().size();
    m.host().AnswerNextMessageBoxes({IDOK});
    m.host().Click(dialog, IDOK);
    m.host().RunFor(10);
    auto boxes = m.host().MessageBoxes();
    // An empty result means that no box was raised, which the tests take as the settings being
    // accepted. If several boxes came, the last one counts.
    return boxes.size() > before ? boxes.back().text : "";
  }
  // Reads from ApDefault, not from the class key; a value that does not exist comes back as
  // "<missing>".
  std::string Stored(const std::string& name) { return m.Value(m.apDefault(), name); }
};

// No user can press the radio button: the page's template keeps it hidden.
// The test runs its handler on the page's thread, as a press would.
void PressHiddenRadioButton(ConfigBench& b) {
  b.m.host().RunOn(b.p, [] { belvane::g_pHideDlg->m_pSheet->m_Config.OnRadioButton(); });
}

// The settings file with the 802.11n choices on the page.
std::string WithHtSetting() {
  std::string ini = kvtest::DefaultBelvaneIni();
  // The heading with its line end is 11 characters long, so the new line becomes the first of that
  // section. The default settings file must contain the section for this to work.
  ini.insert(ini.find("[Advance]\r\n") + 11, "HT Setting=1\r\n");
  return ini;
}

}  // namespace

TEST(ConfigPage, ShowsTheStoredSettingsAndRepairsValuesOutOfRange) {
  ConfigBench b("", kvtest::DefaultBelvaneIni(), [](ApMachine& m) {
    m.registry().CreateKey(m.apDefault());
    // Four of these values are in range and must be shown as they are. IdleTime 5000, PreambleType
    // 2 and TransRate -3 are not, and each must fall back to its default without stopping the page
    // from loading.
    for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"SSID", "Korvel Lounge"}, {"Channel", "6"}, {"BeaconPeriod", "250"}, {"IdleTime", "5000"},
             {"PreambleType", "2"}, {"TransRate", "-3"}, {"TXPower", "2"}, {"HideSSID", "1"}})
      m.registry().SetString(m.apDefault(), name, value, false);
  });
  ASSERT_NE(b.page, nullptr);
  EXPECT_EQ(b.Text(1062), "Korvel Lounge");
  EXPECT_EQ(b.Text(1032), "6");
  EXPECT_EQ(b.Text(1153), "250");
  EXPECT_EQ(b.Text(1216), "300") << "an idle time outside 60..3600 shows the default";
  // TXPower is stored as a position in the list, not as a percentage: 2 is 50%, and 3 is 25% in
  // the apply test below.
  EXPECT_EQ(b.Text(1030), "50%");
  EXPECT_EQ(IsDlgButtonChecked(b.page, 1152), BST_CHECKED);
  // The control is hidden, so the repaired value is read from the page object, on the utility's
  // own side through Read.
  EXPECT_EQ(b.m.Read(b.p, [] { return belvane::g_pHideDlg->m_pSheet->m_Config.m_PreambleType; }), 0);
  EXPECT_EQ(b.m.Read(b.p, [] { return belvane::g_pHideDlg->m_pSheet->m_Config.m_TransRate; }), 0);
  const std::string view = b.m.host().TextView(GetParent(b.page));
  EXPECT_THAT(view, HasSubstr("[1149] combo \"2.4 GHz\" (2 items)"));
  EXPECT_THAT(view, Not(HasSubstr("[1160]"))) << "the preamble stays hidden";
  EXPECT_THAT(view, Not(HasSubstr("[1273]"))) << "the 802.11n choices wait for the settings file";
}

TEST(ConfigPage, ApplyRefusesABeaconOrIdleTimeOutOfRangeAndAnEmptySsid) {
  struct Case {
    const char* beacon;
    const char* idle;
    const char* ssid;
    const char* message;  // "" when APPLY goes through
  };
  // Each limit is tried on both sides: 19 and 20, 1000 and 1001, 59 and 60, 3600 and 3601. The
  // other fields of a case are valid, so the message can come from one field only.
  const Case cases[] = {
      {"19", "300", "ap", "The beacon period is 20 to 1000 ms"},
      {"1001", "300", "ap", "The beacon period is 20 to 1000 ms"},
      {"20", "300", "ap", ""},
      {"1000", "300", "ap", ""},
      {"100", "59", "ap", "The idle time is 60 to 3600 seconds"},
      {"100", "3601", "ap", "The idle time is 60 to 3600 seconds"},
      {"100", "60", "ap", ""},
      {"100", "3600", "ap", ""},
      {"100", "300", "", "Enter an SSID first"},
      // 2^32 + 100 and 2^32 + 60: a number past the range is past it, never
      // wrapped round into it.
      {"4294967396", "300", "ap", "The beacon period is 20 to 1000 ms"},
      {"100", "4294967356", "ap", "The idle time is 60 to 3600 seconds"},
  };
  ConfigBench b;
  ASSERT_NE(b.page, nullptr);
  for (const Case& c : cases) {
    // One bench serves all the cases. Each case writes all three fields anew, so a value refused
    // before cannot reach the next one.
    b.Edit(b.page, 1153, c.beacon);
    b.Edit(b.page, 1216, c.idle);
    b.Edit(b.page, 1062, c.ssid);
    // Cleared after the edits and right before APPLY, so the check for an empty list of sets
    // speaks of this press alone.
    b.m.adapter()->ClearLog();
    const auto boxes = b.Apply();
    const std::string label = std::string(c.beacon) + "/" + c.idle + "/" + c.ssid;
    if (*c.message) {
      EXPECT_THAT(boxes, ElementsAre(c.message)) << label;
      EXPECT_TRUE(b.m.SetOids().empty()) << label << ": nothing reaches the driver";
    } else {
      EXPECT_TRUE(boxes.empty()) << label;
      EXPECT_EQ(b.Stored("BeaconPeriod"), c.beacon) << label;
      EXPECT_EQ(b.Stored("IdleTime"), c.idle) << label;
    }
  }
}

TEST(ConfigPage, ApplyStoresEveryValueAndSendsTheDriverTheConfigPagesOrder) {
  ConfigBench b;
  ASSERT_NE(b.page, nullptr);
  // Each value differs from what the page shows at first, so a stored default could not pass for
  // the user's choice.
  b.Edit(b.page, 1062, "Korvel Lounge");
  b.Choose(b.page, 1032, "11");
  b.Choose(b.page, 1030, "25%");
  b.Edit(b.page, 1153, "200");
  b.m.host().Click(b.page, 1151);
  b.m.adapter()->ClearLog();
  EXPECT_TRUE(b.Apply().empty());

  EXPECT_EQ(b.Stored("SSID"), "Korvel Lounge");
  EXPECT_EQ(b.Stored("Channel"), "11");
  // The registry gets the list position 3, while the driver gets the percentage 25, checked at the
  // end of this test.
  EXPECT_EQ(b.Stored("TXPower"), "3");
  EXPECT_EQ(b.Stored("BeaconPeriod"), "200");
  EXPECT_EQ(b.Stored("NoForwarding"), "1");
  EXPECT_EQ(b.Stored("WirelessMode"), "9");
  EXPECT_EQ(b.Stored("AuthenType"), "0");
  EXPECT_EQ(b.Stored("Encryption"), "1");
  EXPECT_EQ(b.m.Value(b.m.classKey(), "SSID"), "Korvel Lounge") << "ApDefault is copied over the class key";
  auto setting = b.m.registry().GetValue(b.m.apDefault(), "TransmitSetting");
  ASSERT_TRUE(setting.has_value());
  // TransmitSetting is a DWORD, unlike the string values around it, so the type is checked as
  // well.
  EXPECT_EQ(setting->type, static_cast<DWORD>(REG_DWORD));

  // This page's own order: region, mode, configuration, transmit setting,
  // rates, power, the access point's configuration, authentication, WDS,
  // encryption, SSID (the others only when the driver's value differs).
  std::vector<uint32_t> order;
  // Three further requests are left out by number, so the comparison covers the order of the named
  // settings requests and nothing else.
  for (uint32_t oid : b.m.SetOids())
    if (oid != 0x0DF10101 && oid != 0x0D81020A && oid != 0x0D810209) order.push_back(oid);
  EXPECT_THAT(order, ElementsAre(kSetCountryRegion, kSetWirelessMode, kSetConfiguration, kSetTransmitSetting,
                                 kSetRates, kSetTxPower, kSetApConfig, kSetAuthMode, kSetWds, kSetEncryption,
                                 kSetSsid));
  auto config = b.m.LastSet(kSetConfiguration);
  EXPECT_EQ(U32At(config, 4), 200u) << "beacon period";
  // The channel is sent as a frequency in kHz: channel 11 is 2407 + 5 * 11 = 2462 MHz, so 2462000.
  EXPECT_EQ(U32At(config, 12), 2462000u) << "channel 11";
  EXPECT_EQ(U32At(b.m.LastSet(kSetTxPower), 0), 25u);
  EXPECT_EQ(U32At(b.m.LastSet(kSetApConfig), 8), 1u) << "no forwarding";
}

TEST(ConfigPage, AWpa2PassphraseChosenInTheDialogLetsTheStationOfTheAirJoin) {
  ConfigBench b;
  ASSERT_NE(b.page, nullptr);
  HWND dialog = b.OpenSecurity();
  ASSERT_NE(dialog, nullptr);
  // The authentication is chosen first because it decides which encryption choices the next list
  // offers.
  b.Choose(dialog, 6012, "WPA2-PSK");
  EXPECT_THAT(b.Items(dialog, 1111), ElementsAre("TKIP", "AES", "TKIP / AES"));
  b.Choose(dialog, 1111, "AES");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 6053)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1120))) << "WEP keys are off with WPA2";
  // Five characters are below the minimum of eight. The refusal keeps the dialog open, so the same
  // window takes the next passphrase.
  b.Edit(dialog, 6053, "short");
  EXPECT_EQ(b.SecurityOk(dialog), "The pre-shared key is 8 to 63 characters or 64 hexadecimal digits");
  b.Edit(dialog, 6053, "lounge passphrase");
  EXPECT_EQ(b.SecurityOk(dialog), "");
  EXPECT_EQ(b.m.host().FindWindow("SECURITY..."), nullptr);
  EXPECT_TRUE(b.Apply().empty());

  // WPA2-PSK is stored as 7 and AES as 6; the later tests that write the registry themselves use
  // the same numbers.
  EXPECT_EQ(b.Stored("AuthenType"), "7");
  EXPECT_EQ(b.Stored("Encryption"), "6");
  const std::string stored = b.Stored("WPAPSK");
  EXPECT_NE(stored, "lounge passphrase") << "the passphrase is stored through the transform";
  // The transform gives the same result for the same text, which is what allows the stored value
  // to be compared with a fresh one.
  EXPECT_EQ(b.m.host().machine().Get<sim::KvEncrypt>().Encrypt("lounge passphrase"), stored);

  sim::ApClient wrong;
  sim::ParseMac("00:1B:2C:3D:4E:5F", wrong.mac);
  wrong.ssid = "SoftAP-56";
  wrong.security = "wpa2-psk";
  wrong.key = "another passphrase";
  EXPECT_EQ(b.m.adapter()->ApJoin(wrong), sim::kApAuthFailed);
  // The second station is a copy that differs in its key alone, so the different outcome of the
  // two joins can only come from the passphrase.
  sim::ApClient right = wrong;
  right.key = "lounge passphrase";
  EXPECT_EQ(b.m.adapter()->ApJoin(right), sim::kApJoined);
}

TEST(ConfigPage, OpenSystemWithWepKeysIsCheckedAsSharedKeyIs) {
  // Mended: open system with WEP used to store its keys unchecked, and a
  // bad key was later removed from the driver without a word.
  struct Case {
    const char* auth;
    const char* key1;
    bool accepted;
  };
  const Case cases[] = {
      {"Open System", "0123456789ab", false},  // neither 10 nor 26 digits
      {"Open System", "", false},              // the default key must be there
      {"Open System", "0123456789", true},
      {"Shared Key", "0123456789ab", false},
      {"Shared Key", "0123456789abcdef0123456789", true},
  };
  for (const Case& c : cases) {
    // A new bench for each case: a key accepted earlier would otherwise still be there when the
    // next case tries a bad or empty one.
    ConfigBench b;
    ASSERT_NE(b.page, nullptr);
    HWND dialog = b.OpenSecurity();
    ASSERT_NE(dialog, nullptr);
    b.Choose(dialog, 6012, c.auth);
    // Open System starts with encryption off and needs WEP chosen by hand. Shared Key needs no
    // such step before its key fields are enabled.
    if (std::string(c.auth) == "Open System") b.Choose(dialog, 1111, "WEP");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1120))) << c.auth;
    b.Edit(dialog, 1120, c.key1);
    const std::string message = b.SecurityOk(dialog);
    const std::string label = std::string(c.auth) + " key '" + c.key1 + "'";
    if (!c.accepted) {
      EXPECT_EQ(message, "A WEP key must be 10 or 26 hexadecimal digits; the key was not set") << label;
      ASSERT_NE(b.m.host().FindWindow("SECURITY..."), nullptr) << label << ": the dialog stays open";
      // The refused dialog has to be cancelled here, as the rest of the loop body expects it
      // closed by OK.
      b.m.host().Click(dialog, IDCANCEL);
      b.m.host().RunFor(10);
      continue;
    }
    EXPECT_EQ(message, "") << label;
    b.m.adapter()->ClearLog();
    EXPECT_TRUE(b.Apply().empty()) << label;
    auto key = b.m.LastSet(kSetAddKey);
    ASSERT_FALSE(key.empty()) << label;
    // The top bit marks the transmit key and the low part is the index counted from 0, so key 1
    // gives 0x80000000 + 0.
    EXPECT_EQ(U32At(key, 4), 0x80000000u) << label << ": key 1 is the transmit key";
    // Two digits make one byte: 10 digits are a key of 5 bytes and 26 digits one of 13.
    EXPECT_EQ(U32At(key, 8), std::strlen(c.key1) / 2) << label;
  }
}

TEST(ConfigPage, AnAsciiKeyIsHeldAsItsHexadecimalDigits) {
  ConfigBench b;
  ASSERT_NE(b.page, nullptr);
  HWND dialog = b.OpenSecurity();
  ASSERT_NE(dialog, nullptr);
  b.Choose(dialog, 6012, "Shared Key");
  // Key 2 as the default, typed as ASCII; key 2 empty is refused first.
  b.m.host().Click(dialog, 1063);
  b.m.host().RunFor(10);
  EXPECT_EQ(b.SecurityOk(dialog), "A WEP key must be 10 or 26 hexadecimal digits; the key was not set");
  b.Choose(dialog, 1112, "ASCII");
  // Each key has two edit fields, one for each form, and the type list decides which of them is
  // shown. The text must be typed into the visible one.
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 1125)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1121)));
  b.Edit(dialog, 1125, "Kv-01");
  EXPECT_EQ(b.SecurityOk(dialog), "");
  EXPECT_TRUE(b.Apply().empty());
  EXPECT_EQ(b.Stored("WEPKeyUse"), "2");
  // Type 1 records that the key was typed as ASCII. The digits alone could not tell, since they
  // look like any key typed in hexadecimal.
  EXPECT_EQ(b.Stored("WEPKey2Type"), "1");
  // K, v, -, 0 and 1 are 4b, 76, 2d, 30 and 31. Five characters become ten digits, which is why
  // this key passes the rule that refused the empty one.
  EXPECT_EQ(b.m.host().machine().Get<sim::KvEncrypt>().Decrypt(b.Stored("WEPKey2")), "4b762d3031");

  // The dialog shows the key as typed when it opens again.
  dialog = b.OpenSecurity();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ConfigBench::Text(dialog, 1125), "Kv-01");
  b.m.host().Click(dialog, IDCANCEL);
  b.m.host().RunFor(10);
}

TEST(ConfigPage, TheSwitchesOfTheSettingsFileWithholdWepAndTkipOn11nCards) {
  struct Case {
    const char* settings;
    const char* auth;
    std::vector<std::string> authItems;
    std::vector<std::string> encryptionItems;
  };
  const std::vector<std::string> allAuth = {"Open System", "Shared Key", "WPA-PSK", "WPA2-PSK", "WPA-PSK / WPA2-PSK"};
  const Case cases[] = {
      {"", "Open System", allAuth, {"Not Use", "WEP"}},
      {"", "WPA-PSK", allAuth, {"TKIP", "AES"}},
      {"", "WPA2-PSK", allAuth, {"TKIP", "AES", "TKIP / AES"}},
      {"ProhibitWEPonHT=1\r\n", "Open System", {"Open System", "WPA-PSK", "WPA2-PSK", "WPA-PSK / WPA2-PSK"}, {"Not Use"}},
      {"ProhibitTKIPonHT=1\r\n", "WPA-PSK", allAuth, {"AES"}},
      {"ProhibitTKIPonHT=1\r\n", "WPA2-PSK", allAuth, {"AES"}},
  };
  for (const Case& c : cases) {
    // The section is appended to the end of the file, so the switch added after it belongs to it.
    // An empty switch leaves every choice available.
    ConfigBench b("", kvtest::DefaultBelvaneIni() + "[Settings]\r\n" + c.settings);
    ASSERT_NE(b.page, nullptr);
    HWND dialog = b.OpenSecurity();
    ASSERT_NE(dialog, nullptr);
    // The authentication list is compared before a choice is made, since the switch for WEP
    // removes Shared Key from it altogether. The encryption list depends on the choice and is read
    // after it.
    EXPECT_EQ(b.Items(dialog, 6012), c.authItems) << c.settings << c.auth;
    b.Choose(dialog, 6012, c.auth);
    EXPECT_EQ(b.Items(dialog, 1111), c.encryptionItems) << c.settings << c.auth;
    b.m.host().Click(dialog, IDCANCEL);
    b.m.host().RunFor(10);
  }
}

TEST(ConfigPage, AnEmptyRekeyIntervalIsRefusedBeforeTheListsChange) {
  ConfigBench b;
  HWND dialog = b.OpenSecurity();
  ASSERT_NE(dialog, nullptr);
  b.Choose(dialog, 6012, "WPA-PSK");
  // With WPA-PSK the list holds TKIP and AES. WPA2-PSK would add "TKIP / AES", so an unchanged
  // list below proves that the switch stopped in time.
  const auto before = b.Items(dialog, 1111);
  b.Edit(dialog, 1113, "");
  // Here the box comes from choosing an item and not from a button, so the answer has to be ready
  // before Choose.
  b.m.host().AnswerNextMessageBoxes({IDOK});
  b.Choose(dialog, 6012, "WPA2-PSK");
  ASSERT_FALSE(b.m.host().MessageBoxes().empty());
  EXPECT_EQ(b.m.host().MessageBoxes().back().text, "The group rekey interval must be above 0");
  EXPECT_EQ(b.Items(dialog, 1111), before);
  b.m.host().Click(dialog, IDCANCEL);
  b.m.host().RunFor(10);
}

TEST(ConfigPage, TheRadiusAddressKeepsOneDecimalFormThroughApplyAndRestart) {
  // Mended: the page's apply wrote the address in hexadecimal while the page
  // and the start-up apply read it as a decimal number.
  ConfigBench b("", kvtest::DefaultBelvaneIni(), [](ApMachine& m) {
    m.registry().CreateKey(m.apDefault());
    m.registry().SetString(m.apDefault(), "AuthenType", "8", false);
    m.registry().SetString(m.apDefault(), "Encryption", "1", false);
    m.registry().SetString(m.apDefault(), "RadiusIP", "3232235777", false);  // 192.168.1.1
    m.registry().SetString(m.apDefault(), "RadiusPort", "1812", false);
  });
  ASSERT_NE(b.page, nullptr);
  // The RADIUS request goes out only when the driver holds something different. Zeroing its copy
  // makes sure that APPLY has a reason to send it.
  b.m.adapter()->SetValue(0x0D710113, std::vector<uint8_t>(72, 0));  // the driver forgot the server
  b.m.adapter()->ClearLog();
  EXPECT_TRUE(b.Apply().empty());
  EXPECT_EQ(b.Stored("RadiusIP"), "3232235777");
  auto radius = b.m.LastSet(kSetRadius);
  ASSERT_EQ(radius.size(), 72u);
  // 3232235777 is 0xC0A80101, whose bytes C0, A8, 01 and 01 are 192, 168, 1 and 1.
  EXPECT_EQ(U32At(radius, 0), 0xC0A80101u);
  EXPECT_EQ(U32At(radius, 4), 1812u);

  // The next start reads what APPLY wrote and gives the driver the same.
  b.m.adapter()->SetValue(0x0D710113, std::vector<uint8_t>(72, 0));
  // The log is cleared as well, otherwise LastSet could return the request that APPLY sent and the
  // comparison would prove nothing.
  b.m.adapter()->ClearLog();
  b.m.host().RunOn(b.p, [] { belvane::g_pHideDlg->ApplyAllSettings(); });
  // The whole request of 72 bytes is compared, so the fields after the address and the port must
  // agree too.
  EXPECT_EQ(b.m.LastSet(kSetRadius), radius);
}

TEST(ConfigPage, ApplyAndRestartGiveTheDriverTheSameEncryptionAndBandwidth) {
  // Mended: for AuthenType 8 the page sent the stored encryption while the
  // start-up sent TKIP, and the page took 40 MHz from the Allow BW 40 MHz
  // box while the start-up took the bandwidth choice.
  struct Case {
    const char* auth;
    const char* encryption;
    uint32_t expected;
  };
  // The stored encryption is used only where it suits the authentication. With types 8 and 4, a
  // stored 1 is no WPA cipher and becomes TKIP, 4; type 8 keeps AES, 6. With open system, type 0,
  // a stored 6 becomes 1, no encryption.
  const Case cases[] = {{"8", "1", 4}, {"8", "6", 6}, {"4", "1", 4}, {"0", "6", 1}};
  // The settings file offers the 802.11n choices, so the bandwidth radios
  // are on the page for the user.
  for (const Case& c : cases) {
    ConfigBench b("", WithHtSetting(), [&](ApMachine& m) {
      // Two values are needed for the box to be checked: this one on the class key allows 40 MHz
      // in the 2.4 GHz band, and AllowBW40Capability in ApDefault is the user's own choice.
      m.registry().SetString(m.classKey(), "AllowBW40InBGBand", "1", false);
      m.registry().CreateKey(m.apDefault());
      m.registry().SetString(m.apDefault(), "AuthenType", c.auth, false);
      m.registry().SetString(m.apDefault(), "Encryption", c.encryption, false);
      m.registry().SetString(m.apDefault(), "WPAPSK", "", false);
      m.registry().SetString(m.apDefault(), "AllowBW40Capability", "1", false);
    });
    ASSERT_NE(b.page, nullptr);
    const std::string label = std::string("AuthenType ") + c.auth + " Encryption " + c.encryption;
    // 20 MHz chosen while the Allow BW 40 MHz box stays checked.
    ASSERT_THAT(b.m.host().TextView(b.page), HasSubstr("[1273] radio \"20\"")) << label;
    ASSERT_TRUE(b.m.host().Click(b.page, 1273)) << label;
    b.m.host().RunFor(10);
    EXPECT_THAT(b.m.host().TextView(b.page), HasSubstr("[1273] radio \"20\" checked")) << label;
    // The box and the radio button now disagree. That is the state the test needs, because the
    // bandwidth sent must follow the radio button.
    EXPECT_EQ(IsDlgButtonChecked(b.page, 1218), BST_CHECKED) << label;
    b.m.adapter()->ClearLog();
    b.Apply();
    const auto applyEncryption = b.m.LastSet(kSetEncryption);
    const auto applyTransmit = b.m.LastSet(kSetTransmitSetting);
    EXPECT_EQ(U32At(applyEncryption, 0), c.expected) << label;
    ASSERT_EQ(applyTransmit.size(), 12u) << label;
    EXPECT_EQ(applyTransmit[8], 0) << label << ": 20 MHz";

    // Without this the comparisons below could match APPLY's own requests even if ApplyAllSettings
    // sent nothing.
    b.m.adapter()->ClearLog();
    b.m.host().RunOn(b.p, [] { belvane::g_pHideDlg->ApplyAllSettings(); });
    EXPECT_EQ(b.m.LastSet(kSetEncryption), applyEncryption) << label;
    EXPECT_EQ(b.m.LastSet(kSetTransmitSetting), applyTransmit) << label;
  }
}

// Every value of a key, "name=type:bytes" a line, to see a change whole.
std::string KeyValues(ApMachine& m, const std::string& path) {
  std::string out;
  for (const std::string& name : m.registry().ValueNames(path)) {
    auto v = m.registry().GetValue(path, name);
    // The type is part of the line, so a value rewritten with the same bytes but another type also
    // counts as a change.
    out += name + "=" + std::to_string(v->type) + ":" + std::string(v->data.begin(), v->data.end()) + "\n";
  }
  return out;
}

TEST(ConfigPage, AChangeThatCannotBeStoredWholeIsNotStoredAtAllAndTheDriverStillGetsIt) {
  // Mended: without the transform APPLY stored AuthenType 7 and Encryption 6
  // but not the passphrase, so the next start ran WPA2-PSK on the key of an
  // empty passphrase; a class key that refused the copy left ApDefault
  // changed, which the next start copied in. With encryption turned off
  // (mended earlier: the setting was read and never consulted) the
  // passphrase is stored as given.
  struct Case {
    const char* name;
    bool transform;
    const char* encrypted;
    bool denyClassKey;
    bool stored;
  };
  // Storing can fail in two ways: the passphrase cannot be transformed, or the class key refuses
  // the copy. The middle case shows that a missing transform is no obstacle when the settings file
  // does not ask for one.
  const Case cases[] = {
      {"no transform", false, "1", false, false},
      {"no transform, encryption off", false, "0", false, true},
      {"class key refuses the copy", true, "1", true, false},
  };
  for (const Case& c : cases) {
    std::string ini = kvtest::DefaultBelvaneIni();
    // The text replaced is 19 characters long, the name with its equals sign and digit. The
    // default settings file must hold it with the value 1.
    ini.replace(ini.find("EncryptedPassword=1"), 19, std::string("EncryptedPassword=") + c.encrypted);
    ConfigBench b(c.transform ? "" : "[kvencrypt]\ninstalled=0\n", ini);
    ASSERT_NE(b.page, nullptr) << c.name;
    b.Edit(b.page, 1062, "Korvel Lounge");
    HWND dialog = b.OpenSecurity();
    ASSERT_NE(dialog, nullptr) << c.name;
    b.Choose(dialog, 6012, "WPA2-PSK");
    b.Choose(dialog, 1111, "AES");
    b.Edit(dialog, 6053, "lounge passphrase");
    EXPECT_EQ(b.SecurityOk(dialog), "") << c.name;
    // Denied only now, so the start-up and the dialog work normally and the copy made by APPLY is
    // what fails.
    if (c.denyClassKey) b.m.registry().DenyWrites(b.m.classKey());
    // Both keys are recorded after the start-up has made its own changes, so any difference found
    // later comes from APPLY.
    const std::string apDefaultBefore = KeyValues(b.m, b.m.apDefault());
    const std::string classKeyBefore = KeyValues(b.m, b.m.classKey());
    b.m.adapter()->ClearLog();
    if (!c.stored) {
      EXPECT_THAT(b.Apply(), ElementsAre("The settings could not be stored")) << c.name;
      // A denied class key is met only at the copy, yet ApDefault must be unchanged too: the two
      // keys change together or not at all.
      EXPECT_EQ(KeyValues(b.m, b.m.apDefault()), apDefaultBefore) << c.name << ": ApDefault as it was";
      EXPECT_EQ(KeyValues(b.m, b.m.classKey()), classKeyBefore) << c.name << ": the class key as it was";
    } else {
      EXPECT_THAT(b.Apply(), IsEmpty()) << c.name;
      for (auto [name, value] : std::vector<std::pair<std::string, std::string>>{
               {"SSID", "Korvel Lounge"}, {"AuthenType", "7"}, {"Encryption", "6"}, {"WPAPSK", "lounge passphrase"}}) {
        EXPECT_EQ(b.Stored(name), value) << c.name << ": " << name;
        EXPECT_EQ(b.m.Value(b.m.classKey(), name), value) << c.name << ": " << name << " in the class key";
      }
    }
    EXPECT_EQ(U32At(b.m.LastSet(kSetAuthMode), 0), 7u) << c.name << ": the driver still runs what the user chose";
    EXPECT_FALSE(b.m.LastSet(kSetAddKey).empty()) << c.name << ": the driver still has the key";
  }
}

TEST(ConfigPage, AStoredKeyOfSixtyFourCharactersThatAreNotHexadecimalIsRefused) {
  // Mended: APPLY sent such a key to the driver as 32 zero bytes.
  ConfigBench b("", kvtest::DefaultBelvaneIni(), [](ApMachine& m) {
    m.registry().CreateKey(m.apDefault());
    m.registry().SetString(m.apDefault(), "AuthenType", "7", false);
    m.registry().SetString(m.apDefault(), "Encryption", "6", false);
    // The key is 64 characters long, so it must be all digits, and the final g is not one. With 63
    // characters it would count as a passphrase and be accepted.
    m.registry().SetString(m.apDefault(), "WPAPSK", std::string(63, 'a') + "g", false);
    m.host().AnswerNextMessageBoxes({IDOK});  // the start-up's apply refuses it first
  });
  ASSERT_NE(b.page, nullptr);
  // The start-up has already applied these settings once; its requests must not be taken for those
  // of APPLY.
  b.m.adapter()->ClearLog();
  EXPECT_THAT(b.Apply(), ElementsAre("The pre-shared key is 8 to 63 characters or 64 hexadecimal digits"));
  EXPECT_TRUE(b.m.LastSet(kSetAddKey).empty());
  // The refused key stops neither the authentication mode nor the rest of the apply, so an absent
  // key request does not mean that APPLY gave up.
  EXPECT_EQ(U32At(b.m.LastSet(kSetAuthMode), 0), 7u) << "the rest of the settings reach the driver";
}

TEST(ConfigPage, ExtensionChannelsFollowTheChosenChannel) {
  struct Case {
    const char* band;
    const char* channel;
    std::vector<std::string> ext;
  };
  // The second channel lies four away. Channel 6 can go down to 2 or up to 10, while channel 1 has
  // only 5. The 5 GHz channels come in fixed pairs, such as 36 with 40, and 165 has no partner.
  const Case cases[] = {
      {"2.4 GHz", "6", {"2", "10"}}, {"2.4 GHz", "1", {"5"}},     {"5 GHz", "44", {"48"}},
      {"5 GHz", "36", {"40"}},       {"5 GHz", "149", {"153"}},   {"5 GHz", "165", {"none"}},
  };
  ConfigBench b;
  ASSERT_NE(b.page, nullptr);
  for (const Case& c : cases) {
    // The band has to come first because it fills the channel list; channel 44 could not be chosen
    // while the 2.4 GHz channels are listed.
    b.Choose(b.page, 1149, c.band);
    b.Choose(b.page, 1032, c.channel);
    EXPECT_EQ(b.Items(b.page, 1288), c.ext) << c.band << " channel " << c.channel;
  }
}

TEST(ConfigPage, ChannelFourteenAloneAllowsNo40Megahertz) {
  // The region list is offered only with this switch in the settings file, and the test needs it
  // to change the region as a user would.
  ConfigBench b("", kvtest::DefaultBelvaneIni() + "[CountryRegion]\r\nShowCountryRegion=1\r\n", [](ApMachine& m) {
    m.registry().SetString(m.classKey(), "AllowBW40InBGBand", "1", false);
  });
  ASSERT_NE(b.page, nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(b.page, 1218)));
  b.Choose(b.page, 1155, "4: CH14");
  EXPECT_THAT(b.Items(b.page, 1032), ElementsAre("14"));
  // The box is cleared as well as disabled. A box left checked but grey would still show 40 MHz as
  // chosen.
  EXPECT_EQ(IsDlgButtonChecked(b.page, 1218), BST_UNCHECKED);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(b.page, 1218)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(b.page, 1288))) << "no extension channel";
  b.Choose(b.page, 1155, "1: CH1-13");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(b.page, 1218))) << "the user's choice comes back";
}

TEST(ConfigPage, TheDriverSaysHowManyRegionTextsToOffer) {
  struct Case {
    uint8_t byte2;
    size_t shown;
  };
  // The byte is the highest region number: 3 offers regions 0 to 3, four texts. 20 goes past the
  // list and gives all eight, and 0 gives all eight too.
  for (const Case c : {Case{3, 4}, Case{20, 8}, Case{0, 8}}) {
    ConfigBench b("", kvtest::DefaultBelvaneIni(), [&](ApMachine& m) {
      // A driver whose reply keeps its list lengths whatever region is set.
      m.adapter()->SetHandler(0x0D710107, [c](bool set, std::vector<uint8_t>& data) -> uint32_t {
        // Queries alone get this reply. A set succeeds with 0 and changes nothing, so the region
        // sent by the start-up cannot alter the list lengths.
        if (!set) data = {0, 0, c.byte2, 0};
        return 0;
      });
    });
    ASSERT_NE(b.page, nullptr);
    EXPECT_EQ(b.Items(b.page, 1155).size(), c.shown) << int(c.byte2);
  }
}

TEST(ConfigRegions, TheFiveGigahertzTextsByChipAnd80211h) {
  EXPECT_EQ(belvane::RegionTexts5(6, false)[0], "0:   CH   36,   40,   44,   48,   52,   56,   60,   64, 149, 153, 157, 161, 165");
  // With 802.11h on, channels 52 to 64 are missing from the text; the rest is the same as in the
  // line above.
  EXPECT_EQ(belvane::RegionTexts5(6, true)[0], "0:   CH   36,   40,   44,   48, 149, 153, 157, 161, 165");
  EXPECT_EQ(belvane::RegionTexts5(6, true)[8], "8:   No Channel Support ");
  // The texts of the two chips differ by one trailing blank here. The comparison is exact, so
  // tidying up either text fails the test.
  EXPECT_EQ(belvane::RegionTexts5(4, true)[8], "8:   No Channel Support");
  EXPECT_EQ(belvane::RegionTexts5(6, true)[13], "13: CH   149, 153, 157, 161");
  EXPECT_EQ(belvane::RegionTexts5(6, false)[15], "15: CH   149, 153, 157, 161, 165, 169, 173");
  EXPECT_EQ(belvane::RegionTexts5(6, false).size(), 16u);
  EXPECT_EQ(belvane::RegionTexts5(4, false).size(), 11u);
  EXPECT_THAT(std::string(belvane::RegionTexts5(4, false)[7].GetString()), ::testing::EndsWith("161, 165"));
  EXPECT_EQ(belvane::RegionTexts5(0, false)[0], "0: CH   36,   40,   44,   48,   52,   56,   60,   64, 149, 153, 157, 161, 165");
  // Each chip number has its own table, and its length depends on the 802.11h switch as well. A
  // number without a table, such as 2 below, gives an empty list and not an error.
  EXPECT_EQ(belvane::RegionTexts5(0, true).size(), 8u);
  EXPECT_TRUE(belvane::RegionTexts5(2, false).empty());
  // Region 8 is the one whose text says that no channel is supported, so its channel list has to
  // be empty.
  EXPECT_TRUE(belvane::ConfigChannels5(8, 6, true).empty());
  EXPECT_THAT(belvane::ConfigChannels5(9, 4, false), ElementsAre(34, 38, 42, 46));
}

TEST(ConfigRegions, JapaneseChannelNamesAndTheExtensionChannelCode) {
  // A J channel is held as 200 plus its number, so J8 is 208 and cannot be confused with channel
  // 8. Plain channels keep their number. Both directions are checked for each pair.
  for (auto [text, number] : std::vector<std::pair<const char*, int>>{{"J8", 208}, {"J12", 212}, {"J16", 216}, {"36", 36}}) {
    EXPECT_EQ(belvane::ChannelTextToNumber(text), number) << text;
    EXPECT_EQ(belvane::ChannelNumberToText(number), text) << number;
  }
  // The 200 is taken off before the frequency is worked out: 212 is J12, and 5000 + 5 * 12 = 5060
  // MHz.
  EXPECT_EQ(belvane::ApChannelToKhz(212), 5060000u);
  // The code is 1 when the extension channel lies above the main one, 3 when it lies below and 0
  // when there is none.
  EXPECT_EQ(belvane::ExtChannelCode(1, "10", "6"), 1);
  EXPECT_EQ(belvane::ExtChannelCode(1, "2", "6"), 3);
  EXPECT_EQ(belvane::ExtChannelCode(1, "none", "6"), 0);
  EXPECT_EQ(belvane::ExtChannelCode(0, "10", "6"), 0) << "20 MHz has no extension channel";
}

TEST(ConfigPage, DefaultPutsFactoryValuesOnThePageAndCancelBringsTheStoredOnesBack) {
  ConfigBench b("", kvtest::DefaultBelvaneIni(), [](ApMachine& m) {
    m.registry().CreateKey(m.apDefault());
    m.registry().SetString(m.apDefault(), "SSID", "Korvel Lounge", false);
    m.registry().SetString(m.apDefault(), "BeaconPeriod", "400", false);
  });
  ASSERT_NE(b.page, nullptr);
  b.m.adapter()->ClearLog();
  b.m.host().Click(b.page, 1156);
  b.m.host().RunFor(10);
  EXPECT_EQ(b.Text(1062), "SoftAP-56");
  EXPECT_EQ(b.Text(1153), "100");
  // DEFAULT changes just what the page shows. The stored values must survive, because CANCEL reads
  // them back below.
  EXPECT_EQ(b.Stored("SSID"), "Korvel Lounge") << "DEFAULT stores nothing";
  for (uint32_t oid : b.m.SetOids()) EXPECT_NE(oid, kSetSsid);
  b.m.host().Click(b.page, 1225);
  b.m.host().RunFor(10);
  EXPECT_EQ(b.Text(1062), "Korvel Lounge");
  EXPECT_EQ(b.Text(1153), "400");
  b.m.host().Click(b.page, 1144);
  b.m.host().RunFor(10);
  // The name is AP followed by the twelve digits of the address without separators.
  EXPECT_EQ(b.Text(1062), "AP000C43123456") << "USE MAC ADDRESS";
}

TEST(ConfigPage, AWpaRecordKeepsItsWepKeysThroughTheDialog) {
  ConfigBench b("", kvtest::DefaultBelvaneIni(), [](ApMachine& m) {
    m.registry().CreateKey(m.apDefault());
    m.registry().SetString(m.apDefault(), "AuthenType", "4", false);
    m.registry().SetString(m.apDefault(), "Encryption", "4", false);
    m.registry().SetString(m.apDefault(), "WPAPSK", "lounge passphrase", false);
    // The keys are written as plain text and must still be readable at the start; APPLY stores
    // them through the transform, hence the Decrypt at the end.
    m.registry().SetString(m.apDefault(), "WEPKey3", "0123456789", false);
  });
  ASSERT_NE(b.page, nullptr);
  HWND dialog = b.OpenSecurity();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ConfigBench::Text(dialog, 6012), "WPA-PSK");
  EXPECT_EQ(ConfigBench::Text(dialog, 1111), "TKIP");
  // With WPA-PSK the WEP fields play no part, yet OK must carry key 3 along, or APPLY would
  // overwrite it with an empty one.
  EXPECT_EQ(b.SecurityOk(dialog), "");
  EXPECT_TRUE(b.Apply().empty());
  EXPECT_EQ(b.m.host().machine().Get<sim::KvEncrypt>().Decrypt(b.Stored("WEPKey3")), "0123456789");
  EXPECT_EQ(b.Stored("AuthenType"), "4");
}

TEST(ConfigPage, TheRadioButtonStoresAndSendsTheRadioState) {
  ConfigBench b("[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\n");
  ASSERT_NE(b.page, nullptr);
  b.m.host().RunFor(2000);
  // The station has to be joined first, otherwise the empty list after the press would prove
  // nothing.
  ASSERT_FALSE(b.m.adapter()->ApStations().empty());
  b.m.adapter()->ClearLog();
  PressHiddenRadioButton(b);
  // The two sides count in opposite ways: the stored value is 1 when the radio is off, while the
  // driver is sent 0 for off and 1 for on.
  EXPECT_EQ(b.m.Value(b.m.classKey(), "Radio"), "1");
  EXPECT_EQ(b.Stored("Radio"), "1");
  EXPECT_EQ(U32At(b.m.LastSet(0x0DF10108), 0), 0u);
  EXPECT_TRUE(b.m.adapter()->ApStations().empty()) << "radio off drops the stations";
  // The button names what the next press will do, not the present state.
  EXPECT_EQ(b.Text(1222), "RADIO ON");
  PressHiddenRadioButton(b);
  EXPECT_EQ(b.Stored("Radio"), "0");
  EXPECT_EQ(U32At(b.m.LastSet(0x0DF10108), 0), 1u);
  EXPECT_EQ(b.Text(1222), "RADIO OFF");
}

TEST(ConfigPage, ARadioStateThatCannotBeStoredIsSaid) {
  ConfigBench b;
  ASSERT_NE(b.page, nullptr);
  // Only ApDefault refuses. The class key still takes the new state, as the last check shows, and
  // one failed write is enough for the message.
  b.m.registry().DenyWrites(b.m.apDefault());
  const size_t before = b.m.host().MessageBoxes().size();
  b.m.host().AnswerNextMessageBoxes({IDOK});
  PressHiddenRadioButton(b);
  b.m.host().RunFor(10);
  auto boxes = b.m.host().MessageBoxes();
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes.back().text, "The settings could not be stored");
  EXPECT_EQ(U32At(b.m.LastSet(0x0DF10108), 0), 0u) << "the radio went off all the same";
  EXPECT_EQ(b.m.Value(b.m.classKey(), "Radio"), "1");
}

TEST(ConfigPage, AWpaCipherTakesTheWdsPageOutOfTheSheetAndOpenSystemBringsItBack) {
  ConfigBench b;
  ASSERT_NE(b.page, nullptr);
  // The view is taken anew at each call, since APPLY adds and removes tabs.
  auto tabs = [&] { return b.m.host().TextView("Korvel Soft AP Configuration"); };
  EXPECT_THAT(tabs(), HasSubstr("| \"WDS\""));
  HWND dialog = b.OpenSecurity();
  ASSERT_NE(dialog, nullptr);
  b.Choose(dialog, 6012, "WPA2-PSK");
  b.Edit(dialog, 6053, "lounge passphrase");
  ASSERT_EQ(b.SecurityOk(dialog), "");
  EXPECT_TRUE(b.Apply().empty());
  EXPECT_THAT(tabs(), Not(HasSubstr("| \"WDS\"")));
  // The WDS request is still sent, with its first value 0, so peers set earlier do not stay active
  // in the driver when the page is gone.
  EXPECT_EQ(U32At(b.m.LastSet(kSetWds), 0), 0u) << "no peers with a WPA cipher";

  dialog = b.OpenSecurity();
  ASSERT_NE(dialog, nullptr);
  b.Choose(dialog, 6012, "Open System");
  ASSERT_EQ(b.SecurityOk(dialog), "");
  EXPECT_TRUE(b.Apply().empty());
  const std::string view = tabs();
  // The line breaks in the expected text tie the two tabs together: WDS must come directly after
  // Access Control, not merely be somewhere in the sheet.
  EXPECT_THAT(view, HasSubstr("| \"Access Control\"\n    | \"WDS\"\n")) << "back after Access Control";
}

// A sheet with the 802.11n tab whose event log lists the start and the
// association, then WDS turned off by a WPA cipher: the WDS tab comes back
// when WDS is allowed again.
struct WdsBackBench : ConfigBench {
  LRESULT rows = 0;
  size_t htSetsBefore = 0;
  HWND events = nullptr;
  WdsBackBench() : ConfigBench("[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\n", Ini()) {
    // A constructor cannot use ASSERT to stop the test, so a failed step just returns. The counts
    // then stay at 0 and the assertions at the start of each test catch it.
    if (!page) return;
    m.host().RunFor(2000);  // the events are collected, the 802.11n tab added
    // Both pages are shown before WDS is taken away, so that each has something to lose: the event
    // log its rows, the 802.11n page its first sending.
    if (!aptest::ClickSheetTab(m, "11n Setting") || !aptest::ClickSheetTab(m, "Event Log")) return;
    m.host().RunFor(2000);
    events = aptest::SheetPage(m, "Event Log");
    rows = events ? SendDlgItemMessageA(events, 1107, LVM_GETITEMCOUNT, 0, 0) : 0;
    // Counted before the security change, so a sending caused by removing or adding the WDS page
    // shows as a difference later.
    htSetsBefore = HtSets();
    if (!aptest::ClickSheetTab(m, "Config")) return;
    HWND dialog = OpenSecurity();
    if (!dialog) return;
    Choose(dialog, 6012, "WPA2-PSK");
    Edit(dialog, 6053, "lounge passphrase");
    // APPLY is pressed only after the dialog has accepted the passphrase; it is the apply that
    // removes the WDS tab.
    if (SecurityOk(dialog).empty()) Apply();
  }
  static std::string Ini() {
    std::string ini = kvtest::DefaultBelvaneIni();
    return ini.replace(ini.find("11n Setting=0"), 13, "11n Setting=1");
  }
  size_t HtSets() {
    size_t n = 0;
    // Sets are counted and queries with the same number are not. The count covers the whole log,
    // so a test using this bench must not clear it.
    for (const auto& r : m.adapter()->Log()) n += r.set && r.oid == 0x0DF10137 ? 1 : 0;
    return n;
  }
  std::string Sheet() { return m.host().TextView("Korvel Soft AP Configuration"); }
};

TEST(ConfigPage, TheWdsPageComesBackAndThePagesBehindItShowWhatTheyShowed) {
  // Mended: every page after Access Control was removed and added again, so
  // the event log lost its rows and the 802.11n page sent its settings again.
  WdsBackBench b;
  ASSERT_GE(b.rows, 2) << "the start and the association";
  ASSERT_EQ(b.htSetsBefore, 1u) << "the 802.11n page's first showing";
  ASSERT_THAT(b.Sheet(), Not(HasSubstr("| \"WDS\"")));
  HWND dialog = b.OpenSecurity();
  ASSERT_NE(dialog, nullptr);
  b.Choose(dialog, 6012, "Open System");
  ASSERT_EQ(b.SecurityOk(dialog), "");
  ASSERT_TRUE(b.Apply().empty());
  // The full run of names shows that WDS went back to its old place and that the pages behind it
  // kept their order.
  EXPECT_THAT(b.Sheet(),
              HasSubstr("| \"Access Control\"\n    | \"WDS\"\n    | \"Mac Table\"\n    | \"Event Log\"\n"));
  EXPECT_THAT(b.Sheet(), HasSubstr("| \"Config\" current"));

  ASSERT_TRUE(aptest::ClickSheetTab(b.m, "Event Log"));
  HWND events = aptest::SheetPage(b.m, "Event Log");
  ASSERT_NE(events, nullptr);
  // At least as many rows and not exactly as many, because new events may have been logged in the
  // meantime.
  EXPECT_GE(SendDlgItemMessageA(events, 1107, LVM_GETITEMCOUNT, 0, 0), b.rows) << "no row is lost";
  EXPECT_THAT(aptest::ListRow(GetDlgItem(events, 1107), 0, 2), HasSubstr("|Access point started"));
  b.m.host().RunFor(2000);
  size_t kept = 0;
  // The log belongs to the utility, so its size is read on the utility's thread, after two seconds
  // in which the page can take in the latest events.
  b.m.host().RunOn(b.p, [&] { kept = belvane::g_ApEventLog.size(); });
  // More rows than kept events would mean that some were listed twice, and fewer that some were
  // lost.
  EXPECT_EQ(static_cast<size_t>(SendDlgItemMessageA(events, 1107, LVM_GETITEMCOUNT, 0, 0)), kept)
      << "each kept event listed once";
  ASSERT_TRUE(aptest::ClickSheetTab(b.m, "11n Setting"));
  EXPECT_NE(aptest::SheetPage(b.m, "11n Setting"), nullptr);
  EXPECT_EQ(b.HtSets(), b.htSetsBefore) << "the 802.11n page sent nothing again";
}

TEST(ConfigPage, TheWdsPageComingBackLeavesTheUserOnThePageTheyWereOn) {
  // The hidden window applies the stored settings again (here: another
  // program stored an open network) while the user reads the event log.
  WdsBackBench b;
  ASSERT_GE(b.rows, 2);
  ASSERT_TRUE(aptest::ClickSheetTab(b.m, "Event Log"));
  // Both keys are changed, so the stored settings agree whichever of the two is read.
  for (const std::string& key : {b.m.classKey(), b.m.apDefault()}) {
    b.m.registry().SetString(key, "AuthenType", "0", false);
    b.m.registry().SetString(key, "Encryption", "1", false);
  }
  b.m.host().RunOn(b.p, [] { belvane::g_pHideDlg->ApplyAllSettings(); });
  const std::string view = b.Sheet();
  EXPECT_THAT(view, HasSubstr("| \"Access Control\"\n    | \"WDS\"\n"));
  // Adding a page in front of the current one moves its position, so the selection has to follow
  // the page and not the old number.
  EXPECT_THAT(view, HasSubstr("| \"Event Log\" current"));
  HWND events = aptest::SheetPage(b.m, "Event Log");
  ASSERT_NE(events, nullptr);
  // The tab can be current while its page is hidden, so the page window is checked separately.
  EXPECT_TRUE(IsWindowVisible(events));
  EXPECT_GE(SendDlgItemMessageA(events, 1107, LVM_GETITEMCOUNT, 0, 0), b.rows) << "no row is lost";
  EXPECT_THAT(aptest::ListRow(GetDlgItem(events, 1107), 0, 2), HasSubstr("|Access point started"));
}

TEST(ConfigPage, ACardWithout80211nShowsRatesAndProtectionAndStoresNoTransmitSetting) {
  ConfigBench b("", kvtest::DefaultBelvaneIni(), [](ApMachine& m) {
    const BYTE noHt[4] = {0, 0, 0, 0};  // the driver's country wireless mode: no 802.11n
    // Written before the start, because the page chooses its controls by this value when it is
    // built.
    m.registry().SetValue(m.classKey(), "CountryWirelessMode", REG_DWORD, noHt, sizeof noHt);
  });
  ASSERT_NE(b.page, nullptr);
  const std::string view = b.m.host().TextView(GetParent(b.page));
  EXPECT_THAT(view, HasSubstr("[1161] combo \"Auto\" (13 items)"));
  EXPECT_THAT(view, HasSubstr("[1150] combo \"Auto\" (3 items)"));
  EXPECT_THAT(view, Not(HasSubstr("[1218]"))) << "no Allow BW 40 MHz";
  EXPECT_THAT(view, Not(HasSubstr("[1279]"))) << "no MCS";
  b.Choose(b.page, 1161, "11 Mbps");
  b.m.adapter()->ClearLog();
  EXPECT_TRUE(b.Apply().empty());
  EXPECT_EQ(b.Stored("WirelessMode"), "0");
  // The stored rate is the position in the list, where Auto is 0 and 11 Mbps is 4. The driver is
  // sent the rate in units of 500 kbps, so 11 Mbps is 22.
  EXPECT_EQ(b.Stored("TransRate"), "4");
  // The values for 802.11n must be absent, not stored as 0: this card has no such settings to
  // keep.
  EXPECT_EQ(b.Stored("TransmitSetting"), "<missing>");
  EXPECT_EQ(b.Stored("AllowBW40Capability"), "<missing>");
  EXPECT_TRUE(b.m.LastSet(kSetTransmitSetting).empty());
  EXPECT_THAT(b.m.LastSet(kSetRates), ElementsAre(22, 0, 0, 0, 0, 0, 0, 0));
}

TEST(ConfigPage, ShowPasswordRevealsTheKeysOnlyWhenTheSettingsFileOffersIt) {
  for (const char* offered : {"0", "1"}) {
    std::string ini = kvtest::DefaultBelvaneIni();
    // Both runs replace the same 14 characters, so the run with 0 leaves the default file as it
    // is.
    ini.replace(ini.find("ShowPassword=0"), 14, std::string("ShowPassword=") + offered);
    ConfigBench b("", ini);
    ASSERT_NE(b.page, nullptr);
    HWND dialog = b.OpenSecurity();
    ASSERT_NE(dialog, nullptr);
    b.Choose(dialog, 6012, "WPA2-PSK");
    b.Edit(dialog, 6053, "lounge passphrase");
    // The field shows one asterisk for each of the 17 characters. It starts covered even when the
    // box is offered, so the user has to ask for the key.
    EXPECT_THAT(b.m.host().TextView(dialog), HasSubstr("[6053] edit \"*****************\"")) << offered;
    if (std::string(offered) == "0") {
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1215)));
    } else {
      ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, 1215)));
      b.m.host().Click(dialog, 1215);
      b.m.host().RunFor(10);
      EXPECT_THAT(b.m.host().TextView(dialog), HasSubstr("[6053] edit \"lounge passphrase\""));
    }
    b.m.host().Click(dialog, IDCANCEL);
    b.m.host().RunFor(10);
  }
}
