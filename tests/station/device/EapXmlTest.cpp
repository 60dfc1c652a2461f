/*
 * Checks the EAP configuration and user credential XML written for a station profile. Eap builds a
 * sample profile, a test adjusts its flags or certificates, and Select passes it to SelectEapXml,
 * which picks the writer from the outer and inner protocol numbers and fills two texts. Some
 * results are compared byte for byte, so spacing and attribute order count; others are searched
 * for a fragment or parsed and walked as a tree. The last tests cover the limits on certificate
 * hex and on EAP-FAST text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "station/device/EapXml.h"
#include "station/device/WlanProfileXml.h"
#include "tests/station/device/XmlTestUtil.h"

using namespace corvina;

namespace {

const std::string kEc = "http://www.microsoft.com/provisioning/EapCommon";
const std::string kEhc = "http://www.microsoft.com/provisioning/EapHostConfig";

// The method header in the form where each child declares its own namespace, as the LEAP, EAP-FAST
// and PEAP-MSCHAPv2 configurations expect it. The EAP-TLS text uses a prefixed, shorter header and
// so spells its own out.
std::string Header(int type, int author) {
  return "<EapMethod><Type xmlns=\"" + kEc + "\">" + std::to_string(type) + "</Type><VendorId xmlns=\"" + kEc +
         "\">0</VendorId><VendorType xmlns=\"" + kEc + "\">0</VendorType><AuthorId xmlns=\"" + kEc + "\">" +
         std::to_string(author) + "</AuthorId></EapMethod>";
}

// The five texts differ, so a value written into the wrong element is noticed, and four of them
// hold a character that has to be escaped: the space becomes &#32;, and the ampersand, angle
// brackets and apostrophe become named entities. Use8021X must be 1 for anything to be written.
// Tests switch on server validation, session resumption or the smart card themselves.
std::unique_ptr<_STATION_PROFILE> Eap(int authenProtocol, int tunnelProtocol = 0, int passwordMode = 1) {
  auto p = std::make_unique<_STATION_PROFILE>();
  p->Use8021X = 1;
  p->AuthenProtocol = authenProtocol;
  p->TunnelProtocol = tunnelProtocol;
  p->PasswordMode = passwordMode;
  SetRecordText(p->ID, "outer id");
  SetRecordText(p->Password, "p&ss");
  SetRecordText(p->TunnelID, "inner<user>");
  SetRecordText(p->TunnelPassword, "it's");
  SetRecordText(p->ServerName, "radius.example");
  return p;
}

// Stores 20 bytes that start at 0x01 and rise by 0x0B, ending at 1 + 11 * 19 = 210, or 0xD2, so
// none wraps. The length and the data are set together. The first bytes, 01 and 0c, also show that
// the hex text keeps leading zeros and uses lower case.
void Hash20(_STATION_PROFILE& p, int* len, BYTE (&data)[kCertDataMax]) {
  BYTE h[20];
  for (int i = 0; i < 20; ++i) h[i] = BYTE(0x01 + 0x0B * i);
  SetRecordCertData(len, data, h, sizeof h);
  (void)p;
}

const char kHash20Hex[] = "010c17222d38434e59646f7a85909ba6b1bcc7d2";

struct Out {
  std::string config, creds;
};

Out Select(const _STATION_PROFILE& p) {
  Out o;
  // The null last argument stands for no EAP-FAST module, which matters only to profiles with
  // outer protocol 3.
  SelectEapXml(p, o.config, o.creds, nullptr);
  return o;
}

TEST(EapXml, LeapWithAStoredPasswordByteForByte) {
  auto p = Eap(5, 0, 1);
  const Out o = Select(*p);
  EXPECT_EQ(o.config, "<EAPConfig><EapHostConfig xmlns=\"" + kEhc + "\">" + Header(17, 9) + "<Config xmlns=\"" + kEhc +
                          "\"><eapLeap xmlns=\"http://www.cisco.com/ccx/v1\"><unprotectedIdentityPattern "
                          "encryptContent=\"false\">outer&#32;id</unprotectedIdentityPattern><passwordSource>"
                          "<passwordFromProfile encryptContent=\"false\">p&amp;ss</passwordFromProfile>"
                          "</passwordSource></eapLeap></Config></EapHostConfig></EAPConfig>");
  // The stored password already travels inside the configuration, so there is no separate
  // credentials text.
  EXPECT_EQ(o.creds, "");
}

TEST(EapXml, LeapPasswordSources) {
  // Modes 2 and 3 name a source for the password instead of carrying one. Modes 0 and 7 stand for
  // values with no source of their own, so an unknown number is handled like 0.
  const struct {
    int mode;
    const char* inner;
  } cases[] = {{2, "<passwordSource><passwordFromLogon /></passwordSource>"},
               {3, "<passwordSource><passwordFromUser /></passwordSource>"},
               {0, ""},
               {7, ""}};
  for (const auto& c : cases) {
    auto p = Eap(5, 0, c.mode);
    const std::string config = WriteLeapConfig(*p);
    EXPECT_NE(config.find(std::string(">") + c.inner + "</eapLeap>"), std::string::npos) << c.mode << config;
  }
}

TEST(EapXml, PeapGtcAuthenticatesWithATokenOrTheTunnelCredentials) {
  // Mode 0 means a token. The outer identity is then the fixed word anonymous, and the search for
  // "inner" below makes sure the tunnel user name does not slip into the text; escaping would
  // leave that part of the name readable.
  auto token = Eap(0, 6, 0);
  std::string config = Select(*token).config;
  EXPECT_NE(config.find("<doNotValidateServerCertificate />"
                        "<unprotectedIdentityPattern encryptContent=\"false\">anonymous</unprotectedIdentityPattern>"
                        "<disableFastReconnect/><authMethods><builtinMethods><authenticateWithToken><tokenSource>"
                        "<passwordFromOtherToken/></tokenSource><methods><eapGtc /> </methods>"
                        "</authenticateWithToken></builtinMethods></authMethods>"),
            std::string::npos)
      << config;
  EXPECT_EQ(config.find("inner"), std::string::npos);

  // Mode 1 puts the tunnel name and password into the configuration itself, hence the empty
  // credentials below. Here eapGtc is closed without the spaces that the token and logon forms
  // have, and the comparison depends on that difference.
  auto stored = Eap(0, 6, 1);
  stored->SessionResumption = 1;
  config = Select(*stored).config;
  EXPECT_NE(config.find("<enableFastReconnect><alwaysAttempt/></enableFastReconnect><authMethods><builtinMethods>"
                        "<authenticateWithPassword><protectedIdentityPattern encryptContent=\"false\">"
                        "inner&lt;user&gt;</protectedIdentityPattern><passwordSource><passwordFromProfile "
                        "encryptContent=\"false\">it&apos;s</passwordFromProfile></passwordSource><methods>"
                        "<eapGtc/></methods></authenticateWithPassword>"),
            std::string::npos)
      << config;
  EXPECT_EQ(Select(*stored).creds, "");

  // With the logon password no protectedIdentityPattern is written: passwordSource follows
  // authenticateWithPassword directly.
  auto logon = Eap(0, 6, 2);
  EXPECT_NE(Select(*logon).config.find("<authenticateWithPassword><passwordSource><passwordFromLogon />"
                                       "</passwordSource><methods><eapGtc /> </methods></authenticateWithPassword>"),
            std::string::npos);
  auto user = Eap(0, 6, 3);
  EXPECT_NE(Select(*user).config.find("<passwordFromUser />"), std::string::npos);
  // An unknown mode still gives the complete frame, with builtinMethods left empty, rather than no
  // configuration at all.
  auto other = Eap(0, 6, 9);
  EXPECT_NE(Select(*other).config.find("<builtinMethods></builtinMethods>"), std::string::npos);
}

TEST(EapXml, PeapGtcValidatesTheServerWithNameAndHash) {
  auto p = Eap(0, 6, 1);
  p->UseServerCert = 1;
  Hash20(*p, &p->ServerCertLen, p->ServerCertData);
  const std::string config = Select(*p).config;
  pugi::xml_document doc;
  ASSERT_TRUE(xmltest::Parse(doc, config)) << config;
  // A pugixml lookup on a missing child gives an empty node, so a break anywhere in this chain
  // shows up at the ASSERT_TRUE on v. The node is a handle into doc, which therefore has to
  // outlive it.
  const auto v = doc.child("EAPConfig").child("EapHostConfig").child("Config").child("eapPeap").child(
      "validateServerCertificate");
  ASSERT_TRUE(v);
  EXPECT_STREQ(v.child("serverNameValidationRules").child_value("matchSubject"), "radius.example");
  EXPECT_STREQ(v.child("serverNameValidationRules").child("matchSubjectAlternativeName").attribute("match").value(),
               "exactly");
  EXPECT_STREQ(v.child("validateChainWithSpecificCa").child_value("certificateId"), kHash20Hex);
  EXPECT_STREQ(v.child_value("userValidatesUntrustedServerCertificate"), "false");
}

// Unlike the GTC form, this one keeps the tunnel name and password out of the configuration and
// writes them to the credentials, with the outer identity as RoutingIdentity. Prefixes are
// case-sensitive: msPeap belongs to the configuration, MsPeap to the credentials. In the
// credentials baseEap is bound twice, and the binding on Credentials replaces the root's for
// everything inside it, so neither declaration can be dropped as a duplicate.
TEST(EapXml, PeapMsChapV2ByteForByte) {
  auto p = Eap(0, 26, 1);
  const Out o = Select(*p);
  const std::string nsP = "http://www.microsoft.com/provisioning/";
  EXPECT_EQ(o.config,
            "<EAPConfig><EapHostConfig xmlns=\"" + kEhc + "\" xmlns:baseEap=\"" + nsP +
                "BaseEapConnectionPropertiesV1\" xmlns:msPeap=\"" + nsP + "MsPeapConnectionPropertiesV1\" "
                "xmlns:msChapV2=\"" + nsP + "MsChapV2ConnectionPropertiesV1\" xmlns:msChapV3=\"" + nsP +
                "MsChapV3ConnectionPropertiesV1\">" + Header(25, 0) +
                "<Config><baseEap:Eap><baseEap:Type>25</baseEap:Type><msPeap:EapType>"
                "<msPeap:FastReconnect>false</msPeap:FastReconnect><msPeap:InnerEapOptional>0"
                "</msPeap:InnerEapOptional><baseEap:Eap><baseEap:Type>26</baseEap:Type><msChapV2:EapType>"
                "<msChapV2:UseWinLogonCredentials>false</msChapV2:UseWinLogonCredentials></msChapV2:EapType>"
                "</baseEap:Eap></msPeap:EapType></baseEap:Eap></Config></EapHostConfig></EAPConfig>");
  EXPECT_EQ(o.creds,
            "<?xml version=\"1.0\"?><EapHostUserCredentials xmlns=\"" + nsP + "EapHostUserCredentials\" "
            "xmlns:eapCommon=\"" + kEc + "\" xmlns:baseEap=\"" + nsP + "BaseEapMethodUserCredentials\">"
            "<EapMethod><eapCommon:Type>25</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod>"
            "<Credentials xmlns:eapUser=\"" + nsP + "EapUserPropertiesV1\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:baseEap=\"" + nsP +
            "BaseEapUserPropertiesV1\" xmlns:MsPeap=\"" + nsP + "MsPeapUserPropertiesV1\" xmlns:MsChapV2=\"" + nsP +
            "MsChapV2UserPropertiesV1\"><baseEap:Eap><baseEap:Type>25</baseEap:Type><MsPeap:EapType>"
            "<MsPeap:RoutingIdentity>outer&#32;id</MsPeap:RoutingIdentity><baseEap:Eap><baseEap:Type>26"
            "</baseEap:Type><MsChapV2:EapType><MsChapV2:Username>inner&lt;user&gt;</MsChapV2:Username>"
            "<MsChapV2:Password>it&apos;s</MsChapV2:Password><MsChapV2:LogonDomain></MsChapV2:LogonDomain>"
            "</MsChapV2:EapType></baseEap:Eap></MsPeap:EapType></baseEap:Eap></Credentials>"
            "</EapHostUserCredentials>");
  // Without UseServerCert the whole validation element is left out, not written empty.
  EXPECT_EQ(o.config.find("ServerValidation"), std::string::npos);
}

TEST(EapXml, PeapMsChapV2ServerValidation) {
  auto p = Eap(0, 26, 1);
  p->UseServerCert = 1;
  p->SessionResumption = 1;
  Hash20(*p, &p->ServerCertLen, p->ServerCertData);
  const std::string config = Select(*p).config;
  // One unbroken fragment, so it also fixes the order: the server name, then the root's hash, then
  // FastReconnect, which SessionResumption turns to true.
  EXPECT_NE(config.find("<msPeap:ServerValidation><msPeap:DisableUserPromptForServerValidation>true"
                        "</msPeap:DisableUserPromptForServerValidation><msPeap:ServerNames>radius.example"
                        "</msPeap:ServerNames><msPeap:TrustedRootCA>" +
                        std::string(kHash20Hex) +
                        "</msPeap:TrustedRootCA></msPeap:ServerValidation><msPeap:FastReconnect>true"),
            std::string::npos)
      << config;
}

TEST(EapXml, TlsFormsWriteCredentialsOnlyWithoutASmartCard) {
  // The pairs are EAP-TLS on its own, outer 1, and TLS inside PEAP, outer 0 with inner 13. Both
  // must treat the client certificate alike.
  for (auto [outer, inner] : {std::pair{1, 0}, std::pair{0, 13}}) {
    auto p = Eap(outer, inner, 1);
    Hash20(*p, &p->ClientCertLen, p->ClientCertData);
    Out o = Select(*p);
    EXPECT_NE(o.config.find("<eapTls:CredentialsSource><eapTls:CertificateStore><eapTls:SimpleCertSelection>false"
                            "</eapTls:SimpleCertSelection></eapTls:CertificateStore></eapTls:CredentialsSource>"),
              std::string::npos);
    pugi::xml_document creds;
    ASSERT_TRUE(xmltest::Parse(creds, o.creds)) << o.creds;
    EXPECT_NE(o.creds.find("<eapTls:Username>inner&lt;user&gt;</eapTls:Username><eapTls:UserCert>" +
                           std::string(kHash20Hex) + "</eapTls:UserCert>"),
              std::string::npos);
    // The credentials bind eapTls to the user properties namespace, while the configuration binds
    // the same prefix to the connection properties one.
    EXPECT_NE(o.creds.find("xmlns:eapTls=\"http://www.microsoft.com/provisioning/EapTlsUserPropertiesV1\">"),
              std::string::npos);

    // The client certificate stays in the profile, so this shows that the smart card flag wins
    // over it: the source changes and no credentials are written.
    p->UseSmartCard = 1;
    o = Select(*p);
    EXPECT_NE(o.config.find("<eapTls:CredentialsSource><eapTls:SmartCard></eapTls:SmartCard>"
                            "</eapTls:CredentialsSource><eapTls:DifferentUsername>false"),
              std::string::npos);
    EXPECT_EQ(o.creds, "");
  }
}

TEST(EapXml, EapTlsConfigurationByteForByte) {
  auto p = Eap(1, 0, 1);
  p->UseServerCert = 1;
  Hash20(*p, &p->ServerCertLen, p->ServerCertData);
  const std::string nsP = "http://www.microsoft.com/provisioning/";
  // The single space after the opening ServerValidation tag is part of the expected text. The
  // baseEap prefix is bound on the root and again on Config, and the elements inside Config take
  // the second binding.
  EXPECT_EQ(Select(*p).config,
            "<EAPConfig><EapHostConfig xmlns=\"" + kEhc + "\" xmlns:eapCommon=\"" + kEc + "\" xmlns:baseEap=\"" +
                nsP + "BaseEapMethodConfig\"><EapMethod><eapCommon:Type>13</eapCommon:Type><eapCommon:AuthorId>0"
                "</eapCommon:AuthorId></EapMethod><Config xmlns:baseEap=\"" + nsP +
                "BaseEapConnectionPropertiesV1\" xmlns:eapTls=\"" + nsP + "EapTlsConnectionPropertiesV1\">"
                "<baseEap:Eap><baseEap:Type>13</baseEap:Type><eapTls:EapType><eapTls:CredentialsSource>"
                "<eapTls:CertificateStore><eapTls:SimpleCertSelection>false</eapTls:SimpleCertSelection>"
                "</eapTls:CertificateStore></eapTls:CredentialsSource><eapTls:ServerValidation> "
                "<eapTls:DisableUserPromptForServerValidation>true</eapTls:DisableUserPromptForServerValidation>"
                "<eapTls:ServerNames>radius.example</eapTls:ServerNames><eapTls:TrustedRootCA>" +
                kHash20Hex +
                "</eapTls:TrustedRootCA></eapTls:ServerValidation><eapTls:DifferentUsername>false"
                "</eapTls:DifferentUsername></eapTls:EapType></baseEap:Eap></Config></EapHostConfig></EAPConfig>");
}

TEST(EapXml, CombinationsOutsideTheTableWriteNothing) {
  // Protocol 5 is LEAP as the outer number but nothing as an inner one, so {1, 0, 5} writes
  // nothing. The last three rows vary Use8021X: with 0 the otherwise valid LEAP and PEAP pairs are
  // ignored, and 2 shows that the flag must equal 1, not merely be nonzero.
  const struct {
    int use8021x, outer, inner;
  } cases[] = {{1, 0, 5}, {1, 0, 0}, {1, 2, 0}, {1, 4, 26}, {1, 9, 0}, {0, 5, 0}, {0, 0, 26}, {2, 1, 0}};
  for (const auto& c : cases) {
    auto p = Eap(c.outer, c.inner, 1);
    p->Use8021X = c.use8021x;
    const Out o = Select(*p);
    EXPECT_EQ(o.config, "") << c.use8021x << "/" << c.outer << "/" << c.inner;
    EXPECT_EQ(o.creds, "");
  }
}

// Every method and password mode gives well-formed XML that reads back the
// profile's texts, whatever characters they hold.
TEST(EapXml, HostileTextsReadBackUnchanged) {
  // Holds the end mark of a CDATA section, a tag, both kinds of quote and a space. It also holds a
  // ready-made &amp;, whose ampersand must be escaped again or it would read back as a bare one.
  const char hostile[] = "a]]><b>&amp;\"x' y";
  for (auto [outer, inner] : {std::pair{5, 0}, {0, 6}, {0, 13}, {0, 26}, {1, 0}}) {
    for (int mode = 0; mode <= 3; ++mode) {
      auto p = Eap(outer, inner, mode);
      // Makes the server name part of the configuration, so the methods other than LEAP carry the
      // text in all four password modes, even those that write no password.
      p->UseServerCert = 1;
      SetRecordText(p->ID, hostile);
      SetRecordText(p->Password, hostile);
      SetRecordText(p->TunnelID, hostile);
      SetRecordText(p->TunnelPassword, hostile);
      SetRecordText(p->ServerName, hostile);
      const Out o = Select(*p);
      pugi::xml_document doc;
      ASSERT_TRUE(xmltest::Parse(doc, o.config)) << outer << "/" << inner << "/" << mode << ": " << o.config;
      // Some combinations write no credentials, and an empty text would not parse as a document.
      if (!o.creds.empty()) {
        ASSERT_TRUE(xmltest::Parse(doc, o.creds)) << o.creds;
      }
      const bool carriesText = !(outer == 5 && mode != 1);  // LEAP writes texts only for a stored password
      EXPECT_EQ(o.config.find(EscapeXmlText(hostile)) != std::string::npos, carriesText);
    }
  }
}

TEST(EapXml, CertificateHexIsBoundedTo150Bytes) {
  BYTE data[kCertDataMax];
  std::memset(data, 0xAB, sizeof data);
  // At most 150 bytes are written, two digits each, so 152 and 1000 both give 300 characters. The
  // cap keeps a length field larger than the array from reading past its end, and a negative
  // length counts as empty instead of turning into a huge unsigned one.
  EXPECT_EQ(CertificateHex(data, 152).size(), 300u);
  EXPECT_EQ(CertificateHex(data, 1000).size(), 300u);
  EXPECT_EQ(CertificateHex(data, 3), "ababab");
  EXPECT_EQ(CertificateHex(data, 0), "");
  EXPECT_EQ(CertificateHex(data, -4), "");
}

TEST(EapXml, EapFastWrapsTheMethodsXml) {
  const std::string methodXml = "<Config xmlns=\"" + kEhc + "\"><eapFast xmlns=\"x\">pac</eapFast></Config>";
  // The method's own XML goes in as it is, straight after the header and without escaping, so it
  // has to be well-formed already.
  EXPECT_EQ(AssembleEapFastConfig(methodXml),
            "<EAPConfig><EapHostConfig xmlns=\"" + kEhc + "\">" + Header(43, 9) + methodXml +
                "</EapHostConfig></EAPConfig>");
  // Without the module only the method header is written.
  auto p = Eap(3, 0, 1);
  EXPECT_EQ(Select(*p).config,
            "<EAPConfig><EapHostConfig xmlns=\"" + kEhc + "\">" + Header(43, 9) + "</EapHostConfig></EAPConfig>");
  // A pointer to a null module handle must give the same header-only text as passing no pointer at
  // all.
  HMODULE none = nullptr;
  EXPECT_EQ(WriteEapFastConfig(*p, &none), Select(*p).config);
}

TEST(EapXml, AnEapFastTextTooLongIsLeftOutNotCut) {
  const std::string header = AssembleEapFastConfig("");
  // Fills the room the bare frame leaves, so the result is exactly kEapConfigMaxChars long and
  // still accepted: the limit is inclusive. One character more drops the method's text entirely,
  // since cutting it would lose closing tags and leave XML that does not parse.
  const std::string fits(kEapConfigMaxChars - header.size(), 'x');
  EXPECT_EQ(AssembleEapFastConfig(fits).size(), kEapConfigMaxChars);
  EXPECT_EQ(AssembleEapFastConfig(fits + "y"), header);
}

}  // namespace
