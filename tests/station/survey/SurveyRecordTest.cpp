// The connect record the site survey builds for a chosen network from the
// settings the security editor or hidden-SSID panel hand over: one row per
// security choice, on entries of the simulated air.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "tests/station/survey/SurveyConnectFixture.h"

using ::testing::HasSubstr;
using corvina::CPageSiteSurveyDlg;
using surveytest::Built;

namespace {

// Office carries no user or password here, since these tests read the built record and do not
// check a join. Channel numbers matter: the open network's row expects channel 11 as a frequency.
const char kAir[] =
    "[network]\nssid=Cafe\nbssid=00:11:22:33:44:02\nchannel=11\nsignal=-55\nsecurity=open\n"
    "[network]\nssid=HomeNet\nbssid=00:11:22:33:44:01\nchannel=6\nsignal=-40\nsecurity=wpa2-psk\nkey=correct horse\n"
    "[network]\nssid=Office\nbssid=00:11:22:33:44:03\nchannel=36\nsignal=-60\nsecurity=wpa2\neap=peap\n"
    "[network]\nssid=WepNet\nbssid=00:11:22:33:44:06\nchannel=3\nsignal=-50\nsecurity=shared\nkey=abcde\n"
    "[network]\nssid=LabAdhoc\nbssid=02:11:22:33:44:04\nchannel=1\nsignal=-61\ntype=ibss\nsecurity=wpa2-psk\n"
    "key=lab secret\n"
    "[network]\nssid=WapiNet\nbssid=00:11:22:33:44:08\nchannel=4\nsignal=-50\nsecurity=wapi-psk\nkey=wapi secret\n";

// One row per security choice: the network chosen, what the editor panel
// hands over (nothing for a network that needs no settings), and what the
// built record must hold.
struct RecordCase {
  const char* name;
  const char* ssid;
  // Null when Connect alone builds the record; otherwise it fills the page's fields as the editor
  // panel would.
  std::function<void(CPageSiteSurveyDlg&)> settings;
  std::function<void(const Built&)> check;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of RecordCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

const RecordCase kRecordCases[] = {
    {"OpenNetworkIsLockedToItsBssid", "Cafe", nullptr,
     [](const Built& b) {
       ASSERT_TRUE(b.present);
       EXPECT_EQ(b.AuthMode, 0);
       EXPECT_EQ(b.CipherMode, 1);
       EXPECT_TRUE(b.Keys.empty());
       EXPECT_EQ(b.LockBssid, 1);
       EXPECT_EQ(b.Bssid, "00:11:22:33:44:02");
       EXPECT_EQ(b.Ssid, "Cafe");
       EXPECT_EQ(b.NetworkType, 1);
       // The channel is stored as its centre frequency in kHz: channel 11 lies at 2407 + 5 * 11 =
       // 2462 MHz.
       EXPECT_EQ(b.Channel, 2462000);
       EXPECT_EQ(b.RtsThresh, 2347);
       EXPECT_EQ(b.PreambleType, 2);
       EXPECT_EQ(b.Filled, 1);
       EXPECT_EQ(b.ConnectNow, 1);
     }},
    {"Wpa2EnterpriseWithAesMfp", "Office",
     [](CPageSiteSurveyDlg& p) {
       // The page holds positions in the editor's choices, the record holds mode numbers, and the
       // two scales differ: here position 5 becomes AuthMode 6 and cipher position 6 becomes
       // CipherMode 10.
       p.m_AuthIndex = 5;
       p.m_CipherIndex = 6;
       p.m_Eap.UserId = "alice";
     },
     [](const Built& b) {
       EXPECT_EQ(b.AuthMode, 6);
       EXPECT_EQ(b.CipherMode, 10);
       EXPECT_EQ(b.Use8021X, 1);
       EXPECT_EQ(b.Id, "alice");
     }},
    {"SharedWepKeysOneAndThree", "WepNet",
     [](CPageSiteSurveyDlg& p) {
       p.m_AuthIndex = 1;
       p.m_CipherIndex = 1;
       // Counted from zero, so 2 means the third key, the one filled below with 13 bytes.
       p.m_TxKeyIndex = 2;
       p.m_WepKeyLength[0] = 5;
       std::memcpy(p.m_WepKey[0], "abcde", 5);
       p.m_WepKeyLength[2] = 13;
       std::memcpy(p.m_WepKey[2], "abcdefghijklm", 13);
     },
     [](const Built& b) {
       EXPECT_EQ(b.AuthMode, 1);
       EXPECT_EQ(b.CipherMode, 0);
       // Only slots with a length give an entry, so slots two and four leave no gap in the list.
       // The size is asserted first because the next lines index into it.
       ASSERT_EQ(b.Keys.size(), 2u);
       // The first number grows with the key: 39 + 5 = 44 here and 39 + 13 = 52 for the next one.
       // The second is the slot, and the transmit key also has the top bit set: 0x80000000 | 2 =
       // 0x80000002.
       EXPECT_EQ(b.Keys[0], (std::pair<int, ULONG>{44, 0}));
       EXPECT_EQ(b.Keys[1], (std::pair<int, ULONG>{52, 0x80000002u}));
     }},
    {"Wpa2PskOnAnAdhocNetworkCopiesTheKey", "LabAdhoc",
     [](CPageSiteSurveyDlg& p) {
       p.m_AuthIndex = 6;
       p.m_CipherIndex = 3;
       p.m_PreSharedKey = "lab secret";
     },
     [](const Built& b) {
       EXPECT_EQ(b.AuthMode, 7);
       EXPECT_EQ(b.CipherMode, 6);
       EXPECT_EQ(b.Psk, "lab secret");
       // An ad hoc network is not locked to a BSSID, unlike the open access point above, and its
       // NetworkType is 0 instead of 1.
       EXPECT_EQ(b.LockBssid, 0);
       EXPECT_EQ(b.NetworkType, 0);
     }},
    {"LongTextsAreCutToTheirFields", "HomeNet",
     [](CPageSiteSurveyDlg& p) {
       p.m_AuthIndex = 6;
       p.m_CipherIndex = 3;
       p.m_PreSharedKey = CString(std::string(80, 'k').c_str());
     },
     [](const Built& b) {
       EXPECT_EQ(b.AuthMode, 7);
       // Of 80 characters exactly 64 remain; comparing the whole string also shows that nothing
       // follows them.
       EXPECT_EQ(b.Psk, std::string(64, 'k'));
     }},
    {"WapiPskTakesItsKeyFormat", "WapiNet",
     [](CPageSiteSurveyDlg& p) {
       p.m_AuthIndex = 8;
       p.m_CipherIndex = 4;
       p.m_WapiPskFormat = 1;
       p.m_PreSharedKey = "wapi secret";
     },
     [](const Built& b) {
       EXPECT_EQ(b.AuthMode, 256);
       EXPECT_EQ(b.CipherMode, 256);
       EXPECT_EQ(b.WapiKeyType, 1);
       EXPECT_EQ(b.Psk, "wapi secret");
     }},
    {"LeapTakesItsCipherAndTexts", "Office",
     [](CPageSiteSurveyDlg& p) {
       p.m_AuthIndex = 2;
       // LEAP has a cipher field of its own, and this row sets no m_CipherIndex: the CipherMode 4
       // expected below comes from here.
       p.m_LeapCipher = 1;
       p.m_LeapUser = "bob";
     },
     [](const Built& b) {
       EXPECT_EQ(b.AuthMode, 3);
       EXPECT_EQ(b.CipherMode, 4);
       EXPECT_EQ(b.LeapEnabled, 1);
       EXPECT_EQ(b.LeapUserLength, 3);
     }},
};

class SurveyRecord : public surveytest::SurveyConnectFixture {
 protected:
  SurveyRecord() : SurveyConnectFixture(kAir, surveytest::WapiIni()) {}
};

// Adds the parameter to the plain fixture, so the table's rows and the single test below share one
// set-up.
class SurveyRecordOf : public SurveyRecord, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(SurveyRecordOf, Choice) {
  const RecordCase& c = GetParam();
  Connect(c.ssid);
  // Connect must come first: it leaves the chosen network pending, and Finish hands over the
  // settings for it.
  if (c.settings) Finish(c.settings);
  c.check(Record());
}

INSTANTIATE_TEST_SUITE_P(Cases, SurveyRecordOf, ::testing::ValuesIn(kRecordCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// The refusal has to be complete: the pending network is dropped, no record is made for it, and
// the user gets a message.
TEST_F(SurveyRecord, ChoiceThatWouldJoinUnsecuredIsRefused) {
  // WPA-PSK on an ad hoc entry would leave the network's security out.
  Connect("LabAdhoc");
  Finish([](CPageSiteSurveyDlg& p) {
    p.m_AuthIndex = 4;
    p.m_CipherIndex = 2;
    p.m_PreSharedKey = "lab secret";
  });
  // Null means the page no longer waits for settings, in contrast to a refused blank hidden name,
  // where it keeps waiting.
  EXPECT_EQ(m_.Read([this] { return m_.Survey()->m_pPending; }), nullptr);
  EXPECT_NE(Record().Ssid, "LabAdhoc");  // nothing queued for it
  EXPECT_EQ(m_.StationMessage(), "Invalid parameter.");
  m_.AnswerStationMessage();
}

}  // namespace
