// The WLAN service stores only the profiles Windows' published schemas and
// security checks accept; each rule is tried with a document that breaks it
// and nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Wlan.h"
#include "platform/sim/WlanProfileSchema.h"
#include "platform/testing/Host.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// Builds WLAN profile documents from a valid template, changes one part at a time, and checks that
// each is accepted or refused with the expected reason code. The first tests call the document
// checks directly, while the last ones go through the Native WiFi functions on a simulated machine
// to see what a refusal does to the stored profiles. Each case starts from a fresh copy of the
// template, so a case that changes several parts does so to keep other rules satisfied. Text is
// widened one byte at a time, so the documents must stay plain ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

constexpr char kNs[] = "http://www.microsoft.com/networking/WLAN/profile/v1";
// A complete OneX element with its EAP configuration, for the cases where 802.1X itself must not
// be what is wrong.
constexpr char kOneX[] = "<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><EAPConfig>"
                         "<EapHostConfig xmlns=\"http://www.microsoft.com/provisioning/EapHostConfig\">"
                         "<EapMethod><Type xmlns=\"http://www.microsoft.com/provisioning/EapCommon\">25</Type>"
                         "</EapMethod></EapHostConfig></EAPConfig></OneX>";
// Vendor security with its OUI header in front. It is valid alone and in conflict only when an MSM
// part is there too.
constexpr char kIhvSecurity[] =
    "<IHV><OUIHeader><OUI>004096</OUI><type>00</type></OUIHeader><security><IhvSecurity "
    "xmlns=\"urn:example:ihv\"><IHVSecurityParam1>2</IHVSecurityParam1></IhvSecurity></security></IHV>";

// A WPA2-PSK profile the service accepts; each case changes one part.
struct Doc {
  // Most parts are whole elements, so a case can drop one by clearing it, swap two, or add
  // something behind one.
  std::string ns = kNs;
  std::string head = "<name>Home</name>";
  std::string ssid = "<SSID><hex>486F6D65</hex><name>Home</name></SSID>";
  std::string nonBroadcast = "<nonBroadcast>true</nonBroadcast>";
  std::string type = "<connectionType>ESS</connectionType>";
  std::string mode = "<connectionMode>auto</connectionMode>";
  std::string autoSwitch = "<autoSwitch>false</autoSwitch>";
  // These three are bare values that Text() wraps in their elements, so clearing one leaves an
  // empty element rather than removing it.
  std::string auth = "WPA2PSK", enc = "AES", oneX = "false";
  std::string key = "<sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
                    "<keyMaterial>garden-gate-42</keyMaterial></sharedKey>";
  // Written straight after the key inside the security element, so it disappears with the rest
  // when msm is false.
  std::string afterKey;  // keyIndex, caching, OneX
  bool msm = true;
  std::string ihv;

  // Puts the parts together in the order the schema asks for. A case changes the order by
  // exchanging the contents of two fields, not by changing this method.
  std::string Text() const {
    std::string s = "<?xml version=\"1.0\"?><WLANProfile xmlns=\"" + ns + "\">" + head + "<SSIDConfig>" + ssid +
                    nonBroadcast + "</SSIDConfig>" + type + mode + autoSwitch;
    if (msm)
      s += "<MSM><security><authEncryption><authentication>" + auth + "</authentication><encryption>" + enc +
           "</encryption><useOneX>" + oneX + "</useOneX></authEncryption>" + key + afterKey + "</security></MSM>";
    return s + ihv + "</WLANProfile>";
  }
};

// One refusal: a name for the failure message, the change to make to a valid document, and the
// reason expected.
struct Case {
  const char* name;
  std::function<void(Doc&)> change;
  DWORD reason;
};

// Returns the reason code, and with why given also a text explaining it.
DWORD Check(const Doc& d, std::string* why = nullptr) { return sim::CheckWlanProfileDocument(Wide(d.Text()), why); }

TEST(WlanProfileSchema, EachBrokenRuleIsRefusedWithItsReason) {
  const std::vector<Case> cases = {
      {"another namespace", [](Doc& d) { d.ns = "http://example.invalid/profile"; },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"no name", [](Doc& d) { d.head.clear(); }, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"empty name", [](Doc& d) { d.head = "<name> </name>"; }, WLAN_REASON_CODE_INVALID_PROFILE_NAME},
      {"mode before type", [](Doc& d) { std::swap(d.type, d.mode); }, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"unknown element", [](Doc& d) { d.autoSwitch += "<colour>blue</colour>"; },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"text among elements", [](Doc& d) { d.autoSwitch += "stray"; }, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"unknown connection type", [](Doc& d) { d.type = "<connectionType>Mesh</connectionType>"; },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"unknown authentication", [](Doc& d) { d.auth = "WPA9PSK"; }, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"unknown encryption", [](Doc& d) { d.enc = "CCMP"; }, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"open with TKIP", [](Doc& d) { d.auth = "open"; d.enc = "TKIP"; },
       WLAN_REASON_CODE_MSMSEC_PROFILE_INVALID_AUTH_CIPHER},
      {"WPA2PSK without encryption", [](Doc& d) { d.enc = "none"; },
       WLAN_REASON_CODE_MSMSEC_PROFILE_INVALID_AUTH_CIPHER},
      {"sharedKey without keyMaterial",
       [](Doc& d) { d.key = "<sharedKey><keyType>passPhrase</keyType><protected>false</protected></sharedKey>"; },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"sharedKey out of order",
       [](Doc& d) {
         // All three elements are there, but the key material comes before the protected flag, so
         // only the order is wrong.
         d.key = "<sharedKey><keyType>passPhrase</keyType><keyMaterial>garden-gate-42</keyMaterial>"
                 "<protected>false</protected></sharedKey>";
       },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"pass phrase too short",
       [](Doc& d) {
         // Seven characters, one fewer than the shortest WPA pass phrase.
         d.key = "<sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
                 "<keyMaterial>1234567</keyMaterial></sharedKey>";
       },
       WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_LENGTH},
      {"network key not 64 hex digits",
       [](Doc& d) {
         // Sixteen hex digits where a network key for WPA2-PSK needs 64.
         d.key = "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
                 "<keyMaterial>0123456789abcdef</keyMaterial></sharedKey>";
       },
       WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_LENGTH},
      {"WEP key of seven digits",
       [](Doc& d) {
         // The authentication changes along with the encryption, since WPA2PSK does not go with
         // WEP and the pair would be refused before the key length mattered.
         d.auth = "open";
         d.enc = "WEP";
         // WEP keys given in hex have 10 or 26 digits, so seven fits neither.
         d.key = "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
                 "<keyMaterial>1234567</keyMaterial></sharedKey>";
       },
       WLAN_REASON_CODE_MSMSEC_PROFILE_KEY_LENGTH},
      {"key index beyond 3",
       [](Doc& d) {
         d.auth = "open";
         d.enc = "WEP";
         // Ten hex digits make a valid WEP key, which leaves the index as the only fault. Indexes
         // run from 0 to 3.
         d.key = "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
                 "<keyMaterial>0102030405</keyMaterial></sharedKey>";
         d.afterKey = "<keyIndex>4</keyIndex>";
       },
       WLAN_REASON_CODE_MSMSEC_PROFILE_INVALID_KEY_INDEX},
      {"useOneX without OneX",
       [](Doc& d) {
         d.auth = "WPA2";
         d.oneX = "true";
         // The shared key must go as well, because a key together with 802.1X is refused for a
         // reason of its own.
         d.key.clear();
       },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"OneX without useOneX",
       [](Doc& d) {
         d.auth = "open";
         d.enc = "WEP";
         d.key.clear();
         // useOneX keeps its default of false, so the element contradicts it.
         d.afterKey = kOneX;
       },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"WPA2 without 802.1X",
       [](Doc& d) {
         // WPA2 relies on 802.1X, but useOneX is still false. The key is cleared so that it plays
         // no part.
         d.auth = "WPA2";
         d.key.clear();
       },
       WLAN_REASON_CODE_MSMSEC_PROFILE_ONEX_DISABLED},
      {"WPA2PSK with 802.1X",
       [](Doc& d) {
         d.oneX = "true";
         d.key.clear();
         // The authentication stays WPA2PSK. The OneX element is supplied to match useOneX, so the
         // document keeps to the schema and is refused for the combination.
         d.afterKey = kOneX;
       },
       WLAN_REASON_CODE_MSMSEC_PROFILE_ONEX_ENABLED},
      {"a shared key with 802.1X",
       [](Doc& d) {
         // The default key is left in place on purpose: with everything else right for 802.1X, it
         // is the one thing too many.
         d.auth = "WPA2";
         d.oneX = "true";
         d.afterKey = kOneX;
       },
       WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_PRESENT},
      {"OneX in another namespace",
       [](Doc& d) {
         d.auth = "WPA2";
         d.oneX = "true";
         d.key.clear();
         // Without an xmlns of its own the element inherits the profile's namespace, which is not
         // the one OneX belongs to.
         d.afterKey = "<OneX><EAPConfig/></OneX>";
       },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"OneX without an EAP configuration",
       [](Doc& d) {
         d.auth = "WPA2";
         d.oneX = "true";
         d.key.clear();
         // The namespace is right this time, and only the content is missing.
         d.afterKey = "<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"></OneX>";
       },
       WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA},
      {"MSM and IHV security both", [](Doc& d) { d.ihv = kIhvSecurity; }, WLAN_REASON_CODE_CONFLICT_SECURITY},
      {"no security at all", [](Doc& d) { d.msm = false; }, WLAN_REASON_CODE_SECURITY_MISSING},
      {"IHV without its OUI header",
       [](Doc& d) {
         // The MSM part is switched off, or the document would be refused for having two kinds of
         // security.
         d.msm = false;
         d.ihv = "<IHV><security/></IHV>";
       },
       WLAN_REASON_CODE_IHV_OUI_MISSING},
      {"ad hoc connecting automatically",
       [](Doc& d) {
         d.type = "<connectionType>IBSS</connectionType>";
         // Ad hoc networks must broadcast, so that is set right and only the default automatic
         // mode remains to be refused.
         d.nonBroadcast = "<nonBroadcast>false</nonBroadcast>";
       },
       WLAN_REASON_CODE_INVALID_ADHOC_CONNECTION_MODE},
      {"ad hoc switching automatically",
       [](Doc& d) {
         d.type = "<connectionType>IBSS</connectionType>";
         d.nonBroadcast = "<nonBroadcast>false</nonBroadcast>";
         // Manual mode satisfies the rule of the case before. Switching automatically is also
         // forbidden for manual connections, so this case shows too that the ad hoc reason is the
         // one reported.
         d.mode = "<connectionMode>manual</connectionMode>";
         d.autoSwitch = "<autoSwitch>true</autoSwitch>";
       },
       WLAN_REASON_CODE_AUTO_SWITCH_SET_FOR_ADHOC},
      {"ad hoc without broadcast",
       [](Doc& d) {
         d.type = "<connectionType>IBSS</connectionType>";
         // nonBroadcast keeps its default of true, which is the rule broken here.
         d.mode = "<connectionMode>manual</connectionMode>";
       },
       WLAN_REASON_CODE_NON_BROADCAST_SET_FOR_ADHOC},
      {"manual connection switching automatically",
       [](Doc& d) {
         // The type stays ESS, so the same pair of settings now gives the reason for manual
         // connections instead of the ad hoc one.
         d.mode = "<connectionMode>manual</connectionMode>";
         d.autoSwitch = "<autoSwitch>true</autoSwitch>";
       },
       WLAN_REASON_CODE_AUTO_SWITCH_SET_FOR_MANUAL_CONNECTION},
      {"SSID hex of odd length", [](Doc& d) { d.ssid = "<SSID><hex>486F6D6</hex></SSID>"; },
       WLAN_REASON_CODE_PROFILE_SSID_INVALID},
      {"SSID with neither hex nor name", [](Doc& d) { d.ssid = "<SSID></SSID>"; },
       WLAN_REASON_CODE_PROFILE_SSID_INVALID},
  };
  // If the unchanged template were refused, the refusals below would prove nothing, so the test
  // stops here.
  ASSERT_EQ(Check(Doc{}), static_cast<DWORD>(WLAN_REASON_CODE_SUCCESS));
  for (const Case& c : cases) {
    Doc d;
    c.change(d);
    std::string why;
    // The whole document is printed on a mismatch, since the change alone does not show what was
    // checked.
    EXPECT_EQ(Check(d, &why), c.reason) << c.name << "\n" << d.Text();
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

// The counterpart of the refusals: combinations that lie close to a rule and must still pass.
TEST(WlanProfileSchema, DocumentsWindowsTakesAreAccepted) {
  const std::vector<std::pair<const char*, std::function<void(Doc&)>>> cases = {
      {"WPA2-PSK", [](Doc&) {}},
      {"open", [](Doc& d) { d.auth = "open"; d.enc = "none"; d.key.clear(); }},
      {"WEP with its key index",
       [](Doc& d) {
         d.auth = "shared";
         d.enc = "WEP";
         // Twenty-six hex digits, the longer of the two WEP key lengths, with an index inside 0 to
         // 3.
         d.key = "<sharedKey><keyType>networkKey</keyType><protected>false</protected>"
                 "<keyMaterial>0102030405060708090A0B0C0D</keyMaterial></sharedKey>";
         d.afterKey = "<keyIndex>1</keyIndex>";
       }},
      {"WPA2 with 802.1X and key caching",
       [](Doc& d) {
         d.auth = "WPA2";
         d.oneX = "true";
         d.key.clear();
         // The caching and pre-authentication settings come before the OneX element.
         d.afterKey = std::string("<PMKCacheMode>enabled</PMKCacheMode><PMKCacheTTL>720</PMKCacheTTL>"
                                  "<PMKCacheSize>128</PMKCacheSize><preAuthMode>enabled</preAuthMode>"
                                  "<preAuthThrottle>3</preAuthThrottle>") + kOneX;
       }},
      {"WPA2-PSK without its key (asked at connect)", [](Doc& d) { d.key.clear(); }},
      {"IHV security alone", [](Doc& d) { d.msm = false; d.ihv = kIhvSecurity; }},
      {"ad hoc",
       [](Doc& d) {
         // All three ad hoc rules are met at once: broadcasting, manual connection, and no
         // automatic switching, which is the default.
         d.type = "<connectionType>IBSS</connectionType>";
         d.nonBroadcast = "<nonBroadcast>false</nonBroadcast>";
         d.mode = "<connectionMode>manual</connectionMode>";
       }},
      {"SSID by hex alone", [](Doc& d) { d.ssid = "<SSID><hex>0a41</hex></SSID>"; }},
  };
  for (const auto& [name, change] : cases) {
    Doc d;
    change(d);
    std::string why;
    EXPECT_EQ(Check(d, &why), static_cast<DWORD>(WLAN_REASON_CODE_SUCCESS)) << name << ": " << why;
  }
}

TEST(WlanProfileSchema, EapUserCredentialsNeedMethodThenCredentials) {
  // Two namespaces are declared: the default one for the document and its method, and a prefixed
  // one for the children of the method.
  const std::string ns = "xmlns=\"http://www.microsoft.com/provisioning/EapHostUserCredentials\" "
                         "xmlns:eapCommon=\"http://www.microsoft.com/provisioning/EapCommon\"";
  const std::string method = "<EapMethod><eapCommon:Type>25</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId>"
                             "</EapMethod>";
  const std::string good = "<EapHostUserCredentials " + ns + ">" + method + "<Credentials/></EapHostUserCredentials>";
  EXPECT_EQ(sim::CheckEapUserCredentials(Wide(good)), static_cast<DWORD>(ERROR_SUCCESS));
  // In order: no namespace, the wrong root element, no credentials, credentials before the method,
  // an empty method, and a document that is never closed.
  const std::vector<std::string> bad = {
      "<EapHostUserCredentials>" + method + "<Credentials/></EapHostUserCredentials>",
      "<Credentials " + ns + ">" + method + "</Credentials>",
      "<EapHostUserCredentials " + ns + ">" + method + "</EapHostUserCredentials>",
      "<EapHostUserCredentials " + ns + "><Credentials/>" + method + "</EapHostUserCredentials>",
      "<EapHostUserCredentials " + ns + "><EapMethod/><Credentials/></EapHostUserCredentials>",
      "<EapHostUserCredentials " + ns + ">" + method + "<Credentials>",
  };
  for (const std::string& text : bad)
    EXPECT_EQ(sim::CheckEapUserCredentials(Wide(text)), static_cast<DWORD>(ERROR_BAD_PROFILE)) << text;
}

// Through the Native WiFi calls: a refused profile is not stored, its reason
// comes back, and a temporary profile is held to the same rules.
class WlanProfileRefusal : public ::testing::Test {
 protected:
  // The host is a member and so already exists when this body runs, which the WLAN calls need.
  WlanProfileRefusal() {
    DWORD version = 0;
    EXPECT_EQ(WlanOpenHandle(2, nullptr, &version, &client_), 0u);
    WLAN_INTERFACE_INFO_LIST* list = nullptr;
    EXPECT_EQ(WlanEnumInterfaces(client_, nullptr, &list), 0u);
    // The id is copied out before the list is freed, and the later calls use this first interface.
    guid_ = list->InterfaceInfo[0].InterfaceGuid;
    WlanFreeMemory(list);
  }
  // The handle is closed before the members are destroyed, so the host is still there to take the
  // call.
  ~WlanProfileRefusal() override { WlanCloseHandle(client_, nullptr); }

  // Counts the profiles stored for the interface, taking a null list as none, and frees the list
  // it was given.
  DWORD ProfileCount() {
    WLAN_PROFILE_INFO_LIST* list = nullptr;
    EXPECT_EQ(WlanGetProfileList(client_, &guid_, nullptr, &list), 0u);
    const DWORD n = list ? list->dwNumberOfItems : 0;
    if (list) WlanFreeMemory(list);
    return n;
  }

  // The machine can see one network, but that alone does not store a profile: the count is still 0
  // after the first refusal.
  kvtest::Host host_{"[network]\nssid=Home\nchannel=6\nsecurity=wpa2-psk\nkey=garden-gate-42\n"};
  HANDLE client_ = nullptr;
  GUID guid_{};
};

TEST_F(WlanProfileRefusal, ARefusedProfileIsNotStoredAndSaysWhy) {
  Doc both;
  // The template already has MSM security, so adding vendor security makes the two conflict.
  both.ihv = kIhvSecurity;
  const std::u16string text = Wide(both.Text());
  DWORD reason = 0;
  EXPECT_EQ(WlanSetProfile(client_, &guid_, 0, text.c_str(), nullptr, TRUE, nullptr, &reason),
            static_cast<DWORD>(ERROR_BAD_PROFILE));
  EXPECT_EQ(reason, static_cast<DWORD>(WLAN_REASON_CODE_CONFLICT_SECURITY));
  EXPECT_EQ(ProfileCount(), 0u);

  const std::u16string good = Wide(Doc{}.Text());
  // Later steps need this profile to be stored, so a failure ends the test. The reason variable
  // still holds the earlier refusal and must be reset to success by the call.
  ASSERT_EQ(WlanSetProfile(client_, &guid_, 0, good.c_str(), nullptr, TRUE, nullptr, &reason), 0u);
  EXPECT_EQ(reason, static_cast<DWORD>(WLAN_REASON_CODE_SUCCESS));
  EXPECT_EQ(ProfileCount(), 1u);
  // A refused overwrite leaves the stored profile as it was.
  EXPECT_EQ(WlanSetProfile(client_, &guid_, 0, text.c_str(), nullptr, TRUE, nullptr, &reason),
            static_cast<DWORD>(ERROR_BAD_PROFILE));
  LPWSTR stored = nullptr;
  // Asks for the key in readable form, because the text is compared with what was sent, key
  // included. The variable is passed by address, as the call also writes flags back.
  DWORD plain = WLAN_PROFILE_GET_PLAINTEXT_KEY;
  ASSERT_EQ(WlanGetProfile(client_, &guid_, u"Home", nullptr, &stored, &plain, nullptr), 0u);
  // The stored text is exactly the accepted one, so the refused document has replaced no part of
  // it. The buffer belongs to the caller and is freed afterwards.
  EXPECT_EQ(std::u16string(stored), good);
  WlanFreeMemory(stored);

  // The root element must be EapHostUserCredentials, so bare credentials are refused even for a
  // profile that exists.
  EXPECT_EQ(WlanSetProfileEapXmlUserData(client_, &guid_, u"Home", 0, u"<Credentials/>", nullptr),
            static_cast<DWORD>(ERROR_BAD_PROFILE));
  EXPECT_THAT(host_.machine().Get<sim::WlanService>().Log(), Contains(HasSubstr("refuse-profile reason")));
}

TEST_F(WlanProfileRefusal, ATemporaryProfileIsCheckedAsAStoredOne) {
  Doc adhocAuto;
  // Only the automatic connection mode is wrong, as in the ad hoc case of the table above.
  adhocAuto.type = "<connectionType>IBSS</connectionType>";
  adhocAuto.nonBroadcast = "<nonBroadcast>false</nonBroadcast>";
  const std::u16string text = Wide(adhocAuto.Text());
  WLAN_CONNECTION_PARAMETERS p{};
  p.wlanConnectionMode = wlan_connection_mode_temporary_profile;
  // The parameters hold just a pointer, so text has to live until the call returns.
  p.strProfile = text.c_str();
  // The network type agrees with the IBSS in the profile, so a mismatch between the two cannot be
  // the cause of the refusal.
  p.dot11BssType = dot11_BSS_type_independent;
  EXPECT_EQ(WlanConnect(client_, &guid_, &p, nullptr), static_cast<DWORD>(ERROR_BAD_PROFILE));
}

}  // namespace
