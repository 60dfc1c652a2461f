/*
 * Stores, connects, lists, orders and deletes wireless profiles on a simulated Native WiFi service
 * whose networks are described in the fixture. The interface is attached to an adapter and a
 * window before each test, and the outcome of a connect arrives later as a window message, so a
 * test has to pump the host before it looks. One path hands profile XML straight to the service
 * and the connector; the other gives a station profile to CWlanInterface, which stores and
 * connects by itself. The remaining tests work through the interface's profile manager.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "WlanFixture.h"
#include "station/device/StationProfile.h"
#include "station/device/WlanConnector.h"
#include "station/device/WlanInterface.h"
#include "station/device/WlanNotify.h"
#include "station/device/WlanProfileManager.h"

namespace {

using corvina::CWlanInterface;

// Widens byte by byte without decoding, so it is right for ASCII text only. A UTF-8 name with
// other characters would come out as separate wrong units.
std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The OneX switch follows from `extra`: with a OneX element it becomes true, with an empty string
// false. Anything else passed in `extra` would therefore turn 802.1X on as well. The texts are
// inserted unescaped, so an ampersand or angle bracket in a name would break the XML.
std::string ProfileXml(const std::string& ssid, const std::string& auth, const std::string& enc,
                       const std::string& sharedKey, const std::string& extra = "") {
  return "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\"><name>" +
         ssid + "</name><SSIDConfig><SSID><name>" + ssid +
         "</name></SSID></SSIDConfig><connectionType>ESS</connectionType><MSM><security><authEncryption>"
         "<authentication>" +
         auth + "</authentication><encryption>" + enc + "</encryption><useOneX>" +
         (extra.empty() ? "false" : "true") + "</useOneX></authEncryption>" + sharedKey + extra +
         "</security></MSM></WLANProfile>";
}

// The type must fit the material: "passPhrase" for text and "networkKey" for hex digits. Marking
// the key as unprotected lets the material be given in plain form.
std::string Key(const std::string& type, const std::string& material) {
  return "<sharedKey><keyType>" + type + "</keyType><protected>false</protected><keyMaterial>" + material +
         "</keyMaterial></sharedKey>";
}

class WlanConnectTest : public wlantest::WlanFixture {
 protected:
  // These settings are the truth the profiles below are measured against: a case connects when its
  // security, cipher and key agree with the network of the same SSID, and fails when one of them
  // differs.
  WlanConnectTest()
      : WlanFixture(
            "[network]\nssid=Psk2\nchannel=1\nsecurity=wpa2-psk\nkey=correct horse\n"
            "[network]\nssid=Psk1\nchannel=2\nsecurity=wpa-psk\ncipher=tkip\nkey=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
            "[network]\nssid=Wep\nchannel=3\nsecurity=wep\nkey=A1B2C3D4E5\n"
            "[network]\nssid=Open\nchannel=4\nsecurity=open\n"
            "[network]\nssid=Corp\nchannel=5\nsecurity=wpa2\neap=peap\nuser=alice\npassword=s3cret\n"
            "[network]\nssid=WapiNet\nchannel=7\nsecurity=wapi-psk\nkey=wapikey1\n") {}
  // The window given here receives the outcome messages the tests count. A failed attach ends the
  // test before its body runs.
  void SetUp() override { ASSERT_EQ(wlan_.Attach(wlantest::kAdapterName, window_, 1), 0u); }
  void TearDown() override { wlan_.Detach(); }

  // Stores the profile, connects with it and returns the posted outcome:
  // 1 connected, 11 failed; and the reason the service logged.
  int ConnectWith(const std::string& ssid, const std::string& xml, const std::string& userData = "",
                  std::string* log = nullptr) {
    // Outcomes of an earlier connect would otherwise be counted as this one's, since a test may
    // call this function many times.
    ClearMessages();
    DWORD reason = 0;
    const std::u16string doc = W(xml);
    // Overwriting is allowed because several cases store a profile under the same name, such as
    // the three for Psk2.
    EXPECT_EQ(WlanSetProfile(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), 0, doc.c_str(), nullptr, TRUE, nullptr,
                             &reason),
              0u);
    // The user data is attached to a stored profile by name, so this has to come after the profile
    // is set and before the connect.
    if (!userData.empty()) {
      EXPECT_EQ(WlanSetProfileEapXmlUserData(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), W(ssid).c_str(), 0,
                                             W(userData).c_str(), nullptr),
                0u);
    }
    // The SSID is raw bytes with a separate length and no terminator. The copy is not bounded
    // here, so names must fit the 32 bytes of the field; the longest used is WapiNet with 7.
    corvina::NDIS_802_11_SSID s{};
    s.SsidLength = static_cast<ULONG>(ssid.size());
    std::memcpy(s.Ssid, ssid.data(), ssid.size());
    // A result of 0 says only that the attempt was started. Whether it worked is known after the
    // pump, from the message that was posted.
    EXPECT_EQ(wlan_.Connector()->Connect(W(ssid).c_str(), doc.c_str(), 1, s, 0, 0, 0, 0), 0u);
    host_.PumpFor(100);
    if (log) *log = service().Log().back();
    if (!Messages(WM_USER + 1).empty()) return 1;
    if (!Messages(WM_USER + 11).empty()) return 11;
    // Neither message came in the time pumped. This is distinct from 1 and 11, so a lost
    // notification fails the case whichever outcome it expects.
    return 0;
  }

  CWlanInterface wlan_;
};

TEST_F(WlanConnectTest, EachSecurityModeConnectsWithRightKeysAndFailsWithWrongOnes) {
  // Builds the login for EAP type 25, PEAP. Both versions use the name alice and differ in the
  // password alone, so a failure with the second is down to that password.
  auto credentials = [](const std::string& password) {
    return "<EapHostUserCredentials xmlns=\"http://www.microsoft.com/provisioning/EapHostUserCredentials\">"
           "<EapMethod><Type>25</Type></EapMethod><Credentials><Username>alice</Username><Password>" +
           password + "</Password></Credentials></EapHostUserCredentials>";
  };
  const std::string user = credentials("s3cret");
  const std::string wrongUser = credentials("guess");
  // Builds the 802.1X part of a profile for a given EAP type. Type 25 is PEAP, which Corp accepts;
  // type 21 is TTLS, which it does not offer, so that case fails even with the right login.
  auto oneX = [](int type) {
    return "<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><EAPConfig><EapHostConfig "
           "xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\"><EapMethod><Type>" +
           std::to_string(type) + "</Type></EapMethod></EapHostConfig></EAPConfig></OneX>";
  };
  const std::string peap = oneX(25);
  const std::string ttls = oneX(21);
  auto wapi = [](const std::string& key) {
    return "<IHV><OUIHeader><OUI>004096</OUI><type>00</type></OUIHeader><security><IhvSecurity>"
           "<IHVSecurityParam1>2</IHVSecurityParam1><IHVSecurityParam5>" + key +
           "</IHVSecurityParam5></IhvSecurity></security></IHV>";
  };
  // `outcome` is the number ConnectWith returns, and `reason` is the tail of the service's log
  // line. The reason separates failures that share outcome 11: a wrong passphrase logs 327715, a
  // wrong cipher 131074.
  struct Case {
    const char* name;
    std::string ssid, xml, userData;
    int outcome;
    const char* reason;
  } cases[] = {
      {"wpa2 passphrase", "Psk2", ProfileXml("Psk2", "WPA2PSK", "AES", Key("passPhrase", "correct horse")), "", 1, "reason 0"},
      {"wpa2 wrong passphrase", "Psk2", ProfileXml("Psk2", "WPA2PSK", "AES", Key("passPhrase", "wrong horse")), "", 11,
       "reason 327715"},
      {"wpa2 wrong cipher", "Psk2", ProfileXml("Psk2", "WPA2PSK", "TKIP", Key("passPhrase", "correct horse")), "", 11,
       "reason 131074"},
      {"wpa hex key", "Psk1",
       ProfileXml("Psk1", "WPAPSK", "TKIP",
                  Key("networkKey", "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF")),
       "", 1, "reason 0"},
      {"wep", "Wep", ProfileXml("Wep", "open", "WEP", Key("networkKey", "A1B2C3D4E5")), "", 1, "reason 0"},
      {"wep wrong", "Wep", ProfileXml("Wep", "open", "WEP", Key("networkKey", "A1B2C3D4E6")), "", 11, "reason 131085"},
      {"open", "Open", ProfileXml("Open", "open", "none", ""), "", 1, "reason 0"},
      {"peap", "Corp", ProfileXml("Corp", "WPA2", "AES", "", peap), user, 1, "reason 0"},
      {"peap wrong password", "Corp", ProfileXml("Corp", "WPA2", "AES", "", peap), wrongUser, 11, "reason 327700"},
      {"method not offered", "Corp", ProfileXml("Corp", "WPA2", "AES", "", ttls), user, 11, "reason 327700"},
      {"wapi without ihv security", "WapiNet", ProfileXml("WapiNet", "open", "none", ""), "", 11, "reason 131074"},
  };
  // The WAPI profile carries its security in the IHV element alone.
  auto wapiProfile = [&](const std::string& key) {
    std::string xml = ProfileXml("WapiNet", "open", "none", "");
    // Everything from the MSM element on is cut away, the closing tag included, so the closing tag
    // is added again after the IHV element. The name, SSID and connection type in front of the cut
    // are kept.
    const size_t msm = xml.find("<MSM>");
    return xml.substr(0, msm) + wapi(key) + "</WLANProfile>";
  };
  const std::string wapiXml = wapiProfile("wapikey1");
  const std::string wapiWrong = wapiProfile("wapikey2");

  for (const Case& c : cases) {
    std::string log;
    EXPECT_EQ(ConnectWith(c.ssid, c.xml, c.userData, &log), c.outcome) << c.name;
    // The whole line is compared, for example "connect Psk2 reason 0", so the entry must also name
    // the right network.
    EXPECT_EQ(log, "connect " + c.ssid + " " + c.reason) << c.name;
  }
  std::string log;
  EXPECT_EQ(ConnectWith("WapiNet", wapiXml, "", &log), 1);
  // Stored under the same name as the profile before it, so it replaces the right key with the
  // wrong one. It also overwrites `log`, which is why the check below concerns this attempt alone.
  EXPECT_EQ(ConnectWith("WapiNet", wapiWrong, "", &log), 11);
  EXPECT_EQ(log, "connect WapiNet reason 327715");
}

TEST_F(WlanConnectTest, StationProfileConnectsThroughTheInterface) {
  // The block is zeroed, so every field not set below reads as 0. It must outlive both connects,
  // because the request holds a pointer into it.
  std::vector<BYTE> block(sizeof(corvina::_STATION_PROFILE), 0);
  auto* p = reinterpret_cast<corvina::_STATION_PROFILE*>(block.data());
  p->SSID.SsidLength = 4;
  std::memcpy(p->SSID.Ssid, "Psk2", 4);
  p->NetworkType = 1;
  // These two modes have to agree with the Psk2 network, which the fixture defines as wpa2-psk, or
  // the connect below would fail.
  p->AuthMode = 7;
  p->CipherMode = 6;
  std::memcpy(p->WPAPSK, "correct horse", 13);
  // "correct horse" has 13 characters, and the length tells the reader where the key ends.
  p->WPAPSKLength = 13;
  corvina::_CONNECT_REQUEST request{0, p, 0, nullptr, nullptr};
  ASSERT_EQ(wlan_.Connect(request), 0u);
  host_.PumpFor(100);
  // An assertion and not an expectation, because the next line reads the first message and there
  // must be one.
  ASSERT_EQ(Messages(WM_USER + 1).size(), 1u);
  EXPECT_EQ(Messages(WM_USER + 1)[0].wParam, 1u);  // profile mode
  EXPECT_FALSE(corvina::IsInConnectQuietWindow());  // WPA2 closes the window
  corvina::NDIS_802_11_SSID ssid{};
  EXPECT_EQ(wlan_.GetCurrentSsid(&ssid), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ssid.Ssid), ssid.SsidLength), "Psk2");
  int connected = 0;
  EXPECT_EQ(wlan_.IsConnected(&connected), 0u);
  EXPECT_EQ(connected, 1);
  // The stored profile carries the maker tag.
  EXPECT_TRUE(wlan_.ProfileManager()->IsOwnProfile(u"Psk2"));

  // A wrong passphrase fails and leaves the interface disconnected.
  std::memcpy(p->WPAPSK, "wrong horse!!", 13);
  ClearMessages();
  ASSERT_EQ(wlan_.Connect(request), 0u);
  host_.PumpFor(100);
  EXPECT_TRUE(Messages(WM_USER + 1).empty());
  EXPECT_EQ(Messages(WM_USER + 11).size(), 1u);
  EXPECT_EQ(wlan_.IsConnected(&connected), 0u);
  EXPECT_EQ(connected, 0);
}

TEST_F(WlanConnectTest, DeleteOwnProfilesKeepsTheUsersProfiles) {
  auto store = [&](const std::string& name) {
    DWORD reason = 0;
    ASSERT_EQ(WlanSetProfile(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), 0,
                             W(ProfileXml(name, "open", "none", "")).c_str(), nullptr, TRUE, nullptr, &reason),
              0u);
  };
  store("Mine");
  store("Users");
  store("Longer");
  store("Other");
  corvina::CWlanProfileManager* m = wlan_.ProfileManager();
  // Four profiles are compared: Mine carries the own tag, Users has no custom data, and Longer and
  // Other have custom data that is not the tag. A check for the mere presence of data would delete
  // Longer and Other as well.
  ASSERT_EQ(m->SetOwnTag(u"Mine"), 0u);
  // Eight bytes that have to count as a different tag, so the profile called Longer must still be
  // there after the deletion.
  const BYTE longer[8] = {'K', 'o', 'r', 'v', 'e', 'l', '!', '!'};
  WlanSetProfileCustomUserData(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), u"Longer", 8, longer, nullptr);
  const BYTE other[6] = {'O', 't', 'h', 'e', 'r', 's'};
  WlanSetProfileCustomUserData(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), u"Other", 6, other, nullptr);
  m->DeleteOwnProfiles();
  EXPECT_EQ(m->ProfileExists("Mine"), 0);
  EXPECT_EQ(m->ProfileExists("Users"), 1);
  EXPECT_EQ(m->ProfileExists("Longer"), 1);
  EXPECT_EQ(m->ProfileExists("Other"), 1);

  // Inside the quiet window a delete does nothing while a store still works.
  corvina::g_LastConnectTime = static_cast<int64_t>(kvcrt::time(nullptr));
  // The delete is skipped and still returns 0, so the return value is no proof that the profile is
  // gone. The check on Users further down shows that it stayed.
  EXPECT_EQ(m->DeleteProfile(u"Users"), 0u);
  EXPECT_EQ(m->SetProfile(W(ProfileXml("New", "open", "none", "")).c_str(), 0), 0u);
  // Twenty seconds back lies outside the window, so the two checks below run under normal
  // conditions and later code does not start inside it.
  corvina::g_LastConnectTime = static_cast<int64_t>(kvcrt::time(nullptr)) - 20;
  EXPECT_EQ(m->ProfileExists("Users"), 1);
  EXPECT_EQ(m->ProfileExists("New"), 1);
}

TEST_F(WlanConnectTest, ProfileXmlIsBoundedAndXPathReadsIt) {
  DWORD reason = 0;
  const std::string xml = ProfileXml("Open", "open", "none", "");
  ASSERT_EQ(WlanSetProfile(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), 0, W(xml).c_str(), nullptr, TRUE, nullptr,
                           &reason),
            0u);
  corvina::CWlanProfileManager* m = wlan_.ProfileManager();
  // Sixteen characters are offered to the call and a seventeenth stands behind them as a guard. If
  // the "!" changes, the call wrote past the size it was given.
  std::u16string small(16, u'#');
  small.push_back(u'!');
  EXPECT_EQ(m->GetProfileXml(u"Open", small.data(), 16), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(small[16], u'!');
  std::u16string big(5000, u'\0');
  ASSERT_EQ(m->GetProfileXml(u"Open", big.data(), big.size()), 0u);
  // The array has 4 places but the call is told 3. Two characters and the terminator fit, so "ESS"
  // comes back as "ES".
  WCHAR text[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(m->GetXPathText(big.c_str(), u"/WLANProfile/connectionType", text, 3), 1);
  EXPECT_EQ(std::u16string(text), u"ES");  // cut to the buffer, terminated
  // A path with no matching node gives 0, and so does the text below that is not well-formed XML;
  // neither is treated as found but empty.
  EXPECT_EQ(m->GetXPathText(big.c_str(), u"/WLANProfile/IHV/connectivity/CCX/Diagnostics", text, 3), 0);
  EXPECT_EQ(m->GetDiagnosticsXml("Open"), 0);
  EXPECT_EQ(m->GetXPathText(u"<broken", u"/a", text, 3), 0);
}

TEST_F(WlanConnectTest, ProfilesAreListedWithTheirSummaryAndCanBeReordered) {
  auto store = [&](const std::string& xml) {
    DWORD reason = 0;
    ASSERT_EQ(WlanSetProfile(wlan_.ClientHandle(), &wlan_.InterfaceGuid(), 0, W(xml).c_str(), nullptr, TRUE, nullptr,
                             &reason),
              0u);
  };
  store(ProfileXml("Cafe", "open", "none", ""));
  // The profile's own name differs from its SSID's, autoSwitch is there, and
  // a tag with a longer name comes before the one asked for (in a comment:
  // Native WiFi refuses an element its schema does not have).
  store("<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
        "<name>Lobby</name><SSIDConfig><SSID><hex>4C6F6262792D3547</hex><name>Lobby-5G</name></SSID>"
        "</SSIDConfig><!--<connectionTypeHint>x</connectionTypeHint>--><connectionType>ESS</connectionType>"
        "<autoSwitch>true</autoSwitch><MSM><security><authEncryption><authentication>WPA2PSK</authentication>"
        "<encryption>AES</encryption><useOneX>false</useOneX></authEncryption>" +
        Key("passPhrase", "lobby-pass") + "</security></MSM></WLANProfile>");
  corvina::CWlanProfileManager* m = wlan_.ProfileManager();
  // Reads the list afresh on each call and keeps the profile names, so the order can be compared
  // after every move.
  auto names = [&] {
    std::vector<std::u16string> out;
    for (const auto& s : m->ListProfileSummaries()) out.push_back(s.Text[0]);
    return out;
  };
  auto summaries = m->ListProfileSummaries();
  // Stops the test before the second summary is read from a list that is too short.
  ASSERT_EQ(summaries.size(), 2u);
  // The order of the text fields: profile name, SSID name, connection type, authentication,
  // encryption, autoSwitch, and a last one that is empty for this profile. A search that matched
  // the start of a tag name would take "x" from the comment and not "ESS".
  const std::u16string lobby[7] = {u"Lobby", u"Lobby-5G", u"ESS", u"WPA2PSK", u"AES", u"true", u""};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(summaries[1].Text[i], lobby[i]) << i;
  EXPECT_EQ(summaries[0].Text[1], u"Cafe");
  EXPECT_EQ(summaries[0].Text[5], u"");  // no autoSwitch element

  EXPECT_EQ(m->SetPosition(u"Lobby", 0), 0u);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Lobby", u"Cafe"}));
  // Positions count from 0, so with two profiles the last valid one is 1 and 2 is refused. The
  // order is read again after both refused moves to show that they changed nothing.
  EXPECT_EQ(m->SetPosition(u"Lobby", 2), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(m->SetPosition(u"Missing", 0), static_cast<DWORD>(ERROR_NOT_FOUND));
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Lobby", u"Cafe"}));
  // Moves Lobby to the last valid position, which brings back the order in which the profiles were
  // stored.
  EXPECT_EQ(m->SetPosition(u"Lobby", 1), 0u);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Cafe", u"Lobby"}));
}

}  // namespace
