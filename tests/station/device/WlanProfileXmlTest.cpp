/*
 * Checks the profile XML that CWlanProfileXmlBuilder makes from a _STATION_PROFILE record, and the
 * escaping, hex and mode-mapping helpers beside it. A test fills a record through Profile or
 * AllocConnectRecord, changes the fields it is about and hands it to Build, which returns the
 * builder's outputs as UTF-8. Exact substrings pin element order and escaping, while parsing with
 * pugixml shows the structure and the decoded text a reader would get. The mapping functions for
 * authentication and encryption are called directly, without a record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "station/device/WlanProfileXml.h"
#include "tests/station/device/XmlTestUtil.h"

using namespace corvina;
using xmltest::Utf8;

namespace {

// The builder's outputs for one record. The two integers start at -1, so an output the builder
// left unwritten cannot pass for a BSS type or a lock flag of 0 or 1.
struct Built {
  std::string name, cdata, document, credentials;
  int bssType = -1;
  int lock = -1;
};

// Makes a value-initialised record, so a test sets only the fields it is about. The SSID is passed
// with its length and may therefore hold zero bytes. The default network type 1 gives an
// infrastructure profile; the tests below also use 0 for ad hoc and 2 for either kind.
std::unique_ptr<_STATION_PROFILE> Profile(const std::string& ssid, int authMode, int cipherMode, int networkType = 1) {
  auto p = std::make_unique<_STATION_PROFILE>();
  SetRecordSsid(&p->SSID, reinterpret_cast<const BYTE*>(ssid.data()), ssid.size());
  p->AuthMode = authMode;
  p->CipherMode = cipherMode;
  p->NetworkType = networkType;
  return p;
}

// Uses a fresh builder for each call, so nothing carries over when a test builds the same record
// again after changing it.
Built Build(const _STATION_PROFILE& p) {
  std::u16string name, cdata, doc, creds;
  Built b;
  CWlanProfileXmlBuilder().Build(name, cdata, p, &b.bssType, doc, creds, &b.lock, nullptr, nullptr);
  b.name = Utf8(name);
  b.cdata = Utf8(cdata);
  b.document = Utf8(doc);
  b.credentials = Utf8(creds);
  return b;
}

// A missing element gives an empty pugixml node, so the chain can be followed without checks. The
// other side of this is that EXPECT_FALSE on a child also passes when the path above it is absent,
// so parse the document first and check a neighbouring element where that matters.
pugi::xml_node Security(const pugi::xml_document& doc) {
  return doc.child("WLANProfile").child("MSM").child("security");
}

// The space is the sixth character: it becomes a numeric reference. Input that already looks
// escaped is escaped again, so "&amp;" turns into "&amp;amp;" and decodes back to exactly what was
// given.
TEST(EscapeXmlText, ReplacesTheSixCharacters) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"A&B C", "A&amp;B&#32;C"},
      {"<a>", "&lt;a&gt;"},
      {"say \"hi\" it's", "say&#32;&quot;hi&quot;&#32;it&apos;s"},
      {"&amp;", "&amp;amp;"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeXmlText(c.in), c.out) << c.in;
  // The cast gives the null the same pointer type as the table's inputs. Null counts as empty
  // text.
  EXPECT_EQ(EscapeXmlText(static_cast<const char*>(nullptr)), "");
}

TEST(BytesToHex, UpperAndLower) {
  // 0x00 and 0x0A need a leading zero: each byte must give two digits, so four bytes make eight.
  const BYTE b[] = {0x00, 0x0A, 0xF1, 0x9B};
  EXPECT_EQ(BytesToHexUpper(b, 4), "000AF19B");
  EXPECT_EQ(BytesToHexLower(b, 4), "000af19b");
}

// Comparing the whole string also pins what a parser would hide: the order of the elements, the
// lack of white space between them and the way each text is escaped.
TEST(WlanProfileXml, WritesTheWpa2PskDocumentByteForByte) {
  auto p = Profile("home", 7, 6);
  SetRecordPsk(p.get(), "secret phrase");
  const Built b = Build(*p);
  // The hex element holds the SSID's bytes, 68 6f 6d 65 for "home". The passphrase has 13
  // characters, so it goes out as passPhrase and not as networkKey.
  EXPECT_EQ(b.document,
            "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
            "<name><![CDATA[home]]></name><SSIDConfig><SSID><hex>686f6d65</hex><name>home</name></SSID>"
            "<nonBroadcast>true</nonBroadcast></SSIDConfig><connectionType>ESS</connectionType>"
            "<connectionMode>auto</connectionMode><autoSwitch>false</autoSwitch><MSM><security><authEncryption>"
            "<authentication>WPA2PSK</authentication><encryption>AES</encryption><useOneX>false</useOneX>"
            "</authEncryption><sharedKey><keyType>passPhrase</keyType><protected>false</protected>"
            "<keyMaterial>secret&#32;phrase</keyMaterial></sharedKey></security></MSM></WLANProfile>");
  EXPECT_EQ(b.name, "home");
  // The same CDATA section stands in the document's first name element, while the name output is
  // the bare text.
  EXPECT_EQ(b.cdata, "<![CDATA[home]]>");
  EXPECT_EQ(b.credentials, "");
  EXPECT_EQ(b.bssType, kDot11BssInfrastructure);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, b.document));
  // Parsing turns the numeric reference back into a space, so the reader gets the phrase as it was
  // set.
  EXPECT_STREQ(Security(doc).child("sharedKey").child_value("keyMaterial"), "secret phrase");
}

TEST(WlanProfileXml, SsidTextHexAndName) {
  auto p = Profile("A&B C", 0, 1);
  Built b = Build(*p);
  // The bytes are 41 26 42 20 43. The hex comes from them directly, while the name beside it is
  // escaped.
  EXPECT_NE(b.document.find("<hex>4126422043</hex><name>A&amp;B&#32;C</name>"), std::string::npos);
  EXPECT_EQ(b.name, "A&B C");

  // A line feed is allowed in XML, so this SSID still gets a text name. 0x80 and 0xE9 do not form
  // valid UTF-8 here and are read through the code page, as the euro sign and e with acute.
  const BYTE raw[] = {'x', 0x0A, 0x80, 0xE9};
  SetRecordSsid(&p->SSID, raw, sizeof raw);
  // The record is used again with four bytes in place of five. A length left over from the first
  // SSID would add a fifth byte to the hex.
  b = Build(*p);
  EXPECT_NE(b.document.find("<hex>780a80e9</hex>"), std::string::npos);
  EXPECT_EQ(b.name, "x\n\u20AC\u00E9");  // the ANSI code page's characters
}

// XML 1.0 has no way to write control characters other than tab, line feed and carriage return,
// not even as references. Such an SSID is named by its hex digits, so the five bytes of the first
// case become 6162006364.
TEST(WlanProfileXml, AnSsidXmlCannotHoldIsGivenByItsHexAlone) {
  // The explicit length keeps the zero byte inside the first string. In the last one the tab is
  // allowed and 0x1F is not: a single bad character is enough to send the whole name to hex.
  for (const std::string& ssid : {std::string("ab\0cd", 5), std::string("\x01"), std::string("tab\there\x1F")}) {
    auto p = Profile("", 0, 1);
    SetRecordSsid(&p->SSID, reinterpret_cast<const BYTE*>(ssid.data()), ssid.size());
    const Built b = Build(*p);
    pugi::xml_document doc;
    ASSERT_TRUE(xmltest::Parse(doc, b.document)) << b.document;
    const std::string hex = BytesToHexLower(reinterpret_cast<const BYTE*>(ssid.data()), ssid.size());
    const pugi::xml_node node = doc.child("WLANProfile").child("SSIDConfig").child("SSID");
    EXPECT_EQ(node.child_value("hex"), hex);
    // Inside the SSID element the name is dropped and the hex alone identifies the network. The
    // profile's own name still needs a value and takes the hex.
    EXPECT_FALSE(node.child("name"));
    EXPECT_EQ(b.name, hex);
    EXPECT_EQ(xmltest::Text(doc.child("WLANProfile").child("name")), hex);
  }
}

TEST(WlanProfileXml, AKeyXmlCannotHoldIsLeftOutAndTheDocumentParses) {
  auto p = Profile("home", 7, 6);
  // The 14 bytes are the 13 written ones and the literal's closing zero. They hold both a control
  // character and a zero in the middle.
  const std::string key("pass\x01phrase\0x", 14);
  // The key is copied in by hand because SetRecordPsk takes a C string without a length, which
  // cannot carry a zero byte.
  std::memcpy(p->WPAPSK, key.data(), key.size());
  p->WPAPSKLength = static_cast<int>(key.size());
  const Built b = Build(*p);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, b.document)) << b.document;
  // Without its key material the shared key is left out whole.
  EXPECT_STREQ(Security(doc).child("authEncryption").child_value("authentication"), "WPA2PSK");
  EXPECT_FALSE(Security(doc).child("sharedKey"));
}

// A CDATA section ends at the first "]]>", so a name holding that sequence has to be split over
// two sections, or the rest of it would be read as markup.
TEST(WlanProfileXml, AnSsidHoldingTheCdataEndStaysOneName) {
  auto p = Profile("a]]>b<c", 0, 1);
  const Built b = Build(*p);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, b.document)) << b.document;
  // The name is now spread over two CDATA nodes. child_value returns the first one only, so Text
  // is used to get the whole. The SSID name below is escaped text in a single node and child_value
  // is enough for it.
  EXPECT_EQ(xmltest::Text(doc.child("WLANProfile").child("name")), "a]]>b<c");
  EXPECT_STREQ(doc.child("WLANProfile").child("SSIDConfig").child("SSID").child_value("name"), "a]]>b<c");
  EXPECT_EQ(b.name, "a]]>b<c");
  // Each end mark is cut between "]]" and ">". The three sections hold "]]", ">]]" and ">", which
  // join up to the input again.
  EXPECT_EQ(CdataSection("]]>]]>"), "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>");
}

TEST(WlanProfileXml, KeyTypeFollowsTheKeyLengthAndOnlyWpa2CarriesPmkCaching) {
  auto p = Profile("net", 7, 6);
  // 64 characters give a networkKey; the 20 set further down give a passPhrase.
  SetRecordPsk(p.get(), std::string(64, 'a').c_str());
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, Build(*p).document));
  EXPECT_STREQ(Security(doc).child("sharedKey").child_value("keyType"), "networkKey");
  EXPECT_STREQ(Security(doc).child("sharedKey").child_value("protected"), "false");
  // Mode 7 is WPA2PSK and gets no PMK cache elements. Mode 6, WPA2 with 802.1X, gets them below.
  EXPECT_FALSE(Security(doc).child("PMKCacheMode"));

  SetRecordPsk(p.get(), std::string(20, 'a').c_str());
  ASSERT_TRUE(xmltest::Parse(doc, Build(*p).document));
  EXPECT_STREQ(Security(doc).child("sharedKey").child_value("keyType"), "passPhrase");

  auto wpa2 = Profile("corp", 6, 6);
  wpa2->Use8021X = 1;
  wpa2->TunnelProtocol = 26;  // PEAP with MS-CHAP v2
  const Built b = Build(*wpa2);
  // One substring covers the five elements, so their order and the absence of anything between
  // them are checked along with the values.
  EXPECT_NE(b.document.find("<PMKCacheMode>enabled</PMKCacheMode><PMKCacheTTL>720</PMKCacheTTL>"
                            "<PMKCacheSize>128</PMKCacheSize><preAuthMode>enabled</preAuthMode>"
                            "<preAuthThrottle>3</preAuthThrottle>"),
            std::string::npos);
  ASSERT_TRUE(xmltest::Parse(doc, b.document));
  EXPECT_FALSE(Security(doc).child("sharedKey"));  // 802.1X: no shared key
  EXPECT_STREQ(Security(doc).child("authEncryption").child_value("useOneX"), "true");
}

// The builder reads the key blocks through the record's pointers and must not free them:
// ReleaseConnectRecord does that at the end, and a block freed earlier would be freed twice.
TEST(WlanProfileXml, WepUsesTheTransmitKeyAndLeavesTheBlocksToTheRecord) {
  _STATION_PROFILE* p = AllocConnectRecord();
  ASSERT_NE(p, nullptr);
  SetRecordSsid(&p->SSID, reinterpret_cast<const BYTE*>("wep"), 3);
  p->NetworkType = 1;
  p->AuthMode = 1;
  p->CipherMode = 0;
  const char* texts[4] = {"1111111111", "a1b2c3d4e5", "3333333333", nullptr};
  // The transmit key is counted from 1 here, so 2 picks the second text. The document counts from
  // 0 and says keyIndex 1. The key itself comes out in upper-case hex.
  ASSERT_TRUE(SetWepKeysFromText(p, texts, 2));
  const Built b = Build(*p);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, b.document));
  EXPECT_STREQ(Security(doc).child("authEncryption").child_value("authentication"), "shared");
  EXPECT_STREQ(Security(doc).child("authEncryption").child_value("encryption"), "WEP");
  EXPECT_STREQ(Security(doc).child("sharedKey").child_value("keyType"), "networkKey");
  EXPECT_STREQ(Security(doc).child("sharedKey").child_value("keyMaterial"), "A1B2C3D4E5");
  EXPECT_STREQ(Security(doc).child_value("keyIndex"), "1");
  // Every key block is still the record's, alive, for its owner to release once.
  for (int slot = 0; slot < 3; ++slot) {
    ASSERT_NE(WepKeyBlock(*p, slot), nullptr);
    // GlobalHandle returns null for memory that is no longer an allocated global block, so this
    // fails if Build released one. The fourth text is null, which is why the loop stops at slot 2.
    EXPECT_NE(GlobalHandle(WepKeyBlock(*p, slot)), nullptr);
  }
  ReleaseConnectRecord(p);
}

// keyType and protected without keyMaterial would break the sharedKey
// sequence Native WiFi requires: the element is left out whole.
TEST(WlanProfileXml, WepWithoutATransmitKeyHasNoSharedKey) {
  _STATION_PROFILE* p = AllocConnectRecord();
  p->NetworkType = 1;
  SetRecordSsid(&p->SSID, reinterpret_cast<const BYTE*>("wep"), 3);
  const char* texts[4] = {"1111111111", nullptr, nullptr, nullptr};
  // Transmit key 0 selects no key, although the first slot is filled. The encryption stays WEP,
  // and keyIndex goes together with the shared key.
  ASSERT_TRUE(SetWepKeysFromText(p, texts, 0));
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, Build(*p).document));
  EXPECT_STREQ(Security(doc).child("authEncryption").child_value("encryption"), "WEP");
  EXPECT_FALSE(Security(doc).child("sharedKey"));
  EXPECT_FALSE(Security(doc).child("keyIndex"));
  ReleaseConnectRecord(p);
}

// Builds four records in turn, to show that the network type and the diagnostic flag decide the
// connection elements apart from the security settings.
TEST(WlanProfileXml, OpenAndAdHocProfiles) {
  auto open = Profile("cafe", 0, 1);
  pugi::xml_document doc;
  Built b = Build(*open);
  ASSERT_TRUE(xmltest::Parse(doc, b.document));
  EXPECT_FALSE(Security(doc).child("sharedKey"));
  EXPECT_FALSE(Security(doc).child("keyIndex"));
  EXPECT_FALSE(Security(doc).child("OneX"));
  EXPECT_STREQ(Security(doc).child("authEncryption").child_value("encryption"), "none");

  // Network type 0 outweighs the WAPI modes: the profile becomes IBSS with manual connection, and
  // no IHV part is written. The same modes on network type 1 do produce IHV content.
  auto adhoc = Profile("party", 0x100, 0x100, 0);  // WAPI settings, but ad hoc
  b = Build(*adhoc);
  ASSERT_TRUE(xmltest::Parse(doc, b.document));
  const auto root = doc.child("WLANProfile");
  EXPECT_STREQ(root.child_value("connectionType"), "IBSS");
  EXPECT_STREQ(root.child_value("connectionMode"), "manual");
  EXPECT_STREQ(root.child("SSIDConfig").child_value("nonBroadcast"), "false");
  EXPECT_FALSE(root.child("IHV"));
  EXPECT_EQ(b.bssType, kDot11BssIndependent);

  auto diag = Profile("ccx", 11, 4);
  // This is an infrastructure profile, which would connect automatically like the first one in the
  // file. The diagnostic flag makes it manual. The lock flag is passed out beside the document.
  diag->UseDiagnostic = 1;
  diag->LockBssid = 1;
  b = Build(*diag);
  ASSERT_TRUE(xmltest::Parse(doc, b.document));
  EXPECT_STREQ(doc.child("WLANProfile").child_value("connectionMode"), "manual");
  EXPECT_EQ(b.lock, 1);

  auto any = Profile("any", 0, 1, 2);
  EXPECT_EQ(Build(*any).bssType, kDot11BssAny);
}

// One row of the mapping table. The position in encryption stands for a cipher mode, so its order
// must match the ciphers array in the test.
struct AuthEncCase {
  int authMode;
  const char* authentication;
  const char* encryption[6];  // CipherMode 0, 4, 6, 8, 10, 1
};

class AuthEncryptionTable : public testing::TestWithParam<AuthEncCase> {};

// Runs the twelve rows against six cipher modes. Authentication depends on the mode alone except
// for mode 10, where it follows the cipher: that row leaves the text empty, and it is not
// compared.
TEST_P(AuthEncryptionTable, MapsEveryCipherMode) {
  const auto& c = GetParam();
  const int ciphers[6] = {0, 4, 6, 8, 10, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(EncryptionText(c.authMode, ciphers[i]), c.encryption[i]) << c.authMode << "/" << ciphers[i];
    if (c.authMode != 10) {
      EXPECT_STREQ(AuthenticationText(c.authMode, ciphers[i]), c.authentication);
    }
  }
}

// Read a row across: mode 3 maps ciphers 8 and 10 to TKIP and AES just like 4 and 6, while mode 4
// gives none for them and for WEP. Mode 11 answers TKIP whatever the cipher. Cipher 1 gives none
// in the other rows.
INSTANTIATE_TEST_SUITE_P(
    Modes, AuthEncryptionTable,
    testing::Values(AuthEncCase{0, "open", {"WEP", "TKIP", "AES", "none", "none", "none"}},
                    AuthEncCase{1, "shared", {"WEP", "TKIP", "AES", "none", "none", "none"}},
                    AuthEncCase{2, "open", {"WEP", "none", "none", "none", "none", "none"}},
                    AuthEncCase{3, "WPA", {"WEP", "TKIP", "AES", "TKIP", "AES", "none"}},
                    AuthEncCase{4, "WPAPSK", {"none", "TKIP", "AES", "none", "none", "none"}},
                    AuthEncCase{5, "WPAPSK", {"none", "TKIP", "AES", "none", "none", "none"}},
                    AuthEncCase{6, "WPA2", {"WEP", "TKIP", "AES", "TKIP", "AES", "none"}},
                    AuthEncCase{7, "WPA2PSK", {"none", "TKIP", "AES", "none", "none", "none"}},
                    AuthEncCase{10, "", {"WEP", "TKIP", "AES", "TKIP", "AES", "none"}},
                    AuthEncCase{11, "WPA", {"TKIP", "TKIP", "TKIP", "TKIP", "TKIP", "TKIP"}},
                    AuthEncCase{0x100, "open", {"none", "none", "none", "none", "none", "none"}},
                    AuthEncCase{0x200, "open", {"none", "none", "none", "none", "none", "none"}}));

// Covers the authentication texts that the table skips for mode 10: TKIP goes with WPA, AES with
// WPA2, and WEP with open.
TEST(WlanProfileXml, CckmAuthenticationFollowsTheCipher) {
  EXPECT_STREQ(AuthenticationText(10, 4), "WPA");
  EXPECT_STREQ(AuthenticationText(10, 6), "WPA2");
  EXPECT_STREQ(AuthenticationText(10, 0), "open");
}

TEST(WlanProfileXml, SingleSignOnFillsTheOneXElement) {
  auto p = Profile("corp", 6, 6);
  p->Use8021X = 1;
  // The field holds bit flags. All three together give postLogon and machineOrUser, 1 alone gives
  // preLogon and user, and 0 leaves singleSignOn out. The cases do not separate the effect of 2
  // from that of 4.
  p->SSOInfoInProf = 1 | 2 | 4;
  p->AuthenProtocol = 0;
  p->TunnelProtocol = 26;
  const Built b = Build(*p);
  // The expected text stops at the opening EAPConfig tag, so the order of the OneX elements is
  // pinned without tying the test to the EAP method's content.
  EXPECT_NE(b.document.find("<OneX xmlns=\"http://www.microsoft.com/networking/OneX/v1\"><cacheUserData>true"
                            "</cacheUserData><maxAuthFailures>3</maxAuthFailures><authMode>machineOrUser</authMode>"
                            "<singleSignOn><type>postLogon</type><maxDelay>10</maxDelay></singleSignOn><EAPConfig>"),
            std::string::npos);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, b.document));
  EXPECT_TRUE(Security(doc).child("OneX").child("EAPConfig"));
  // The user credentials come back as a document of their own, apart from the profile.
  EXPECT_NE(b.credentials.find("<EapHostUserCredentials"), std::string::npos);

  p->SSOInfoInProf = 1;
  pugi::xml_document doc2;
  ASSERT_TRUE(xmltest::Parse(doc2, Build(*p).document));
  EXPECT_STREQ(Security(doc2).child("OneX").child("singleSignOn").child_value("type"), "preLogon");
  EXPECT_STREQ(Security(doc2).child("OneX").child_value("authMode"), "user");

  p->SSOInfoInProf = 0;
  ASSERT_TRUE(xmltest::Parse(doc2, Build(*p).document));
  EXPECT_FALSE(Security(doc2).child("OneX").child("singleSignOn"));
  // Without single sign-on, 802.1X still needs its EAP configuration.
  EXPECT_TRUE(Security(doc2).child("OneX").child("EAPConfig"));
}

TEST(WlanProfileXml, HostileTextsStayWellFormed) {
  auto p = Profile("<\"&'>", 7, 4);
  // The key holds a CDATA end, a closing tag and both quotes. Unescaped, it would close
  // keyMaterial early and add an element; it must come back as one text.
  SetRecordPsk(p.get(), "]]></keyMaterial><x>&'\"");
  const Built b = Build(*p);
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, b.document)) << b.document;
  EXPECT_STREQ(Security(doc).child("sharedKey").child_value("keyMaterial"), "]]></keyMaterial><x>&'\"");
  // This SSID has no "]]>" in it, so its name is a single CDATA section and child_value returns
  // the whole.
  EXPECT_STREQ(doc.child("WLANProfile").child_value("name"), "<\"&'>");
}

TEST(WlanProfileXml, PskLengthBeyondTheFieldIsCut) {
  auto p = Profile("net", 4, 4);
  // The field is filled to its last byte without a closing zero, so neither the length nor a
  // terminator marks where the key ends.
  std::memset(p->WPAPSK, 'k', sizeof p->WPAPSK);
  p->WPAPSKLength = 5000;  // a corrupt length never reads past the field
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, Build(*p).document));
  // The material is cut to 64 characters and still goes out as a passPhrase, unlike the key set
  // with a length of 64 above.
  EXPECT_EQ(std::string(Security(doc).child("sharedKey").child_value("keyMaterial")), std::string(64, 'k'));
  EXPECT_STREQ(Security(doc).child("sharedKey").child_value("keyType"), "passPhrase");  // only exactly 64 is a key
}

}  // namespace
