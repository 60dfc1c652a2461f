/*
 * Builds the EAP documents of an 802.1X profile by joining fixed XML pieces with the profile's
 * values. SelectEapXml empties both outputs, then the writer chosen from the protocol fields fills
 * the configuration and, for the certificate and MSCHAPv2 methods, the credentials. Several
 * helpers return opening pieces whose elements stay open, so the writer must append the matching
 * closing text itself; nothing checks the nesting. Profile texts are escaped and certificate bytes
 * turned into hex before they go in. EAP-FAST differs: its inner XML comes from a method module
 * and is dropped when the whole grows too long.
 */
#include "station/device/EapXml.h"

#include <algorithm>

#include "station/device/OsHelpers.h"
#include "station/device/WlanProfileXml.h"

namespace corvina {

namespace {

// The leading space lets calls be chained straight after a tag name or another attribute. The
// value goes in unescaped, which suits the fixed schema names passed here.
std::string Attr(const char* name, const char* value) { return std::string(" ") + name + "=\"" + value + "\""; }

// The value goes in as it is, so profile text must pass through Escaped first. An empty value
// still gives the opening and closing tags.
std::string Elem(const std::string& tag, const std::string& value) { return "<" + tag + ">" + value + "</" + tag + ">"; }

// A text field of the record, which may fill its whole width.
template <size_t N>
std::string Escaped(const char (&field)[N]) {
  // The width N goes along because a field that fills it has no terminator to stop at.
  return EscapeXmlText(field, FieldTextLength(field, N));
}

// EapMethod with Type, VendorId, VendorType and AuthorId, each in EapCommon.
std::string EapCommonHeader(int type, int author) {
  // The namespace is declared on each child, so EapMethod itself stays in the default namespace of
  // the enclosing EapHostConfig. The author is 9 for LEAP, PEAP-GTC and EAP-FAST and 0 for PEAP
  // with a Microsoft inner method.
  const std::string ns = Attr("xmlns", xmlns::kEapCommon);
  return "<EapMethod><Type" + ns + ">" + std::to_string(type) + "</Type><VendorId" + ns + ">0</VendorId><VendorType" +
         ns + ">0</VendorType><AuthorId" + ns + ">" + std::to_string(author) + "</AuthorId></EapMethod>";
}

// EapMethod of the user credentials, in the eapCommon prefix.
std::string UserCredentialsHeader(int type) {
  // The eapCommon prefix is not declared here; UserCredentialsStart declares it on the root
  // element around this piece.
  return "<EapMethod><eapCommon:Type>" + std::to_string(type) + "</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod>";
}

// Leaves EapHostUserCredentials open after the method header; the caller adds Credentials and
// closes both.
std::string UserCredentialsStart(int type) {
  return std::string("<?xml version=\"1.0\"?><EapHostUserCredentials") + Attr("xmlns", xmlns::kEapHostUserCredentials) +
         Attr("xmlns:eapCommon", xmlns::kEapCommon) + Attr("xmlns:baseEap", xmlns::kBaseEapMethodUserCredentials) +
         ">" + UserCredentialsHeader(type);
}

// Declares the prefixes that the body uses and leaves Credentials open. withMsChap also brings in
// the MsPeap prefix, so PEAP-TLS must pass true for it although its inner method is TLS; without
// it the MsPeap elements would have an undeclared prefix.
std::string CredentialsStart(bool withMsChap, bool withTls) {
  std::string s = std::string("<Credentials") + Attr("xmlns:eapUser", xmlns::kEapUserPropertiesV1) +
                  Attr("xmlns:xsi", xmlns::kXsi) + Attr("xmlns:baseEap", xmlns::kBaseEapUserPropertiesV1);
  if (withMsChap) {
    s += Attr("xmlns:MsPeap", xmlns::kMsPeapUserPropertiesV1);
    s += Attr("xmlns:MsChapV2", xmlns::kMsChapV2UserPropertiesV1);
  }
  if (withTls) s += Attr("xmlns:eapTls", xmlns::kEapTlsUserPropertiesV1);
  return s + ">";
}

// The client certificate's source for the TLS forms.
std::string TlsCredentialsSource(const _STATION_PROFILE& p) {
  // Shared by EAP-TLS and PEAP-TLS. The writers test the same UseSmartCard == 1 to leave the
  // credentials empty, so the source named here and the presence of a client certificate in the
  // credentials must change together.
  return "<eapTls:CredentialsSource>" +
         std::string(p.UseSmartCard == 1 ? "<eapTls:SmartCard></eapTls:SmartCard>"
                                         : "<eapTls:CertificateStore><eapTls:SimpleCertSelection>false</eapTls:SimpleCertSelection></eapTls:CertificateStore>") +
         "</eapTls:CredentialsSource>";
}

// PEAP with a Microsoft inner method, up to and including InnerEapOptional.
std::string MsPeapConfigStart(const _STATION_PROFILE& p, bool withTls) {
  // Five elements are still open on return: EAPConfig, EapHostConfig, Config, baseEap:Eap and
  // msPeap:EapType. The caller adds the inner method's own baseEap:Eap and then kMsPeapConfigEnd.
  // withTls declares the prefix that TlsCredentialsSource needs.
  std::string s = std::string("<EAPConfig><EapHostConfig") + Attr("xmlns", xmlns::kEapHostConfig) +
                  Attr("xmlns:baseEap", xmlns::kBaseEapConnectionPropertiesV1) +
                  Attr("xmlns:msPeap", xmlns::kMsPeapConnectionPropertiesV1);
  if (withTls) s += Attr("xmlns:eapTls", xmlns::kEapTlsConnectionPropertiesV1);
  s += Attr("xmlns:msChapV2", xmlns::kMsChapV2ConnectionPropertiesV1) +
       Attr("xmlns:msChapV3", xmlns::kMsChapV3ConnectionPropertiesV1) + ">";
  s += EapCommonHeader(25, 0);
  s += "<Config><baseEap:Eap><baseEap:Type>25</baseEap:Type><msPeap:EapType>";
  // With any value but 1 the ServerValidation element is simply absent, whereas WritePeapGtcConfig
  // writes an explicit element for that case.
  if (p.UseServerCert == 1) {
    s += "<msPeap:ServerValidation>" + Elem("msPeap:DisableUserPromptForServerValidation", "true") +
         Elem("msPeap:ServerNames", Escaped(p.ServerName)) +
         Elem("msPeap:TrustedRootCA", CertificateHex(p.ServerCertData, p.ServerCertLen)) +
         "</msPeap:ServerValidation>";
  }
  s += Elem("msPeap:FastReconnect", p.SessionResumption == 1 ? "true" : "false");
  s += Elem("msPeap:InnerEapOptional", "0");
  return s;
}

// Closes what MsPeapConfigStart left open, innermost first; a change to the elements opened there
// needs the same change here.
const char* const kMsPeapConfigEnd = "</msPeap:EapType></baseEap:Eap></Config></EapHostConfig></EAPConfig>";

}  // namespace

// The type and author must agree with the EapCommonHeader(43, 9) that AssembleEapFastConfig puts
// in front of the module's XML.
EAP_METHOD_TYPE EapFastMethodType() {
  EAP_METHOD_TYPE t{};
  t.eapType.type = 43;
  t.eapType.dwVendorId = 0;
  t.eapType.dwVendorType = 0;
  t.dwAuthorId = 9;
  return t;
}

std::string CertificateHex(const BYTE* data, int length) {
  if (data == nullptr || length <= 0) return {};
  // Two digits per byte: a 20-byte hash gives 40 characters, and a length of 200 is cut to 150
  // bytes, giving 300.
  return BytesToHexLower(data, size_t(std::min(length, kCertHexMaxBytes)));
}

std::string WriteLeapConfig(const _STATION_PROFILE& p) {
  std::string s = std::string("<EAPConfig><EapHostConfig") + Attr("xmlns", xmlns::kEapHostConfig) + ">" +
                  EapCommonHeader(17, 9) + "<Config" + Attr("xmlns", xmlns::kEapHostConfig) + "><eapLeap" +
                  Attr("xmlns", xmlns::kCcx) + ">";
  // Only mode 1 puts the stored identity and password into the text. Modes 2 and 3 name the source
  // of the password instead, and any other mode leaves eapLeap empty but still well formed.
  switch (p.PasswordMode) {
    case 1:
      s += "<unprotectedIdentityPattern encryptContent=\"false\">" + Escaped(p.ID) +
           "</unprotectedIdentityPattern><passwordSource><passwordFromProfile encryptContent=\"false\">" +
           Escaped(p.Password) + "</passwordFromProfile></passwordSource>";
      break;
    case 2:
      s += "<passwordSource><passwordFromLogon /></passwordSource>";
      break;
    case 3:
      s += "<passwordSource><passwordFromUser /></passwordSource>";
      break;
    default:
      break;
  }
  return s + "</eapLeap></Config></EapHostConfig></EAPConfig>";
}

std::string WritePeapGtcConfig(const _STATION_PROFILE& p) {
  std::string s = std::string("<EAPConfig><EapHostConfig") + Attr("xmlns", xmlns::kEapHostConfig) + ">" +
                  EapCommonHeader(25, 9) + "<Config" + Attr("xmlns", xmlns::kEapHostConfig) + "><eapPeap" +
                  Attr("xmlns", xmlns::kCcx) + ">";
  if (p.UseServerCert == 1) {
    // Escaped once and used twice: the same name must match exactly, as the subject or as the
    // alternative name.
    const std::string name = Escaped(p.ServerName);
    s += "<validateServerCertificate><serverNameValidationRules><matchSubject match=\"exactly\">" + name +
         "</matchSubject><matchSubjectAlternativeName match=\"exactly\">" + name +
         "</matchSubjectAlternativeName></serverNameValidationRules><validateChainWithSpecificCa>"
         "<certificateId reference=\"false\">" +
         CertificateHex(p.ServerCertData, p.ServerCertLen) +
         "</certificateId></validateChainWithSpecificCa>"
         "<userValidatesUntrustedServerCertificate>false</userValidatesUntrustedServerCertificate>"
         "</validateServerCertificate>";
  } else {
    s += "<doNotValidateServerCertificate />";
  }
  // The outer identity is this fixed text, so the profile's ID is not used by this method; the
  // real user name, TunnelID, appears only as the protected identity in mode 1.
  s += "<unprotectedIdentityPattern encryptContent=\"false\">anonymous</unprotectedIdentityPattern>";
  s += p.SessionResumption == 1 ? "<enableFastReconnect><alwaysAttempt/></enableFastReconnect>"
                                : "<disableFastReconnect/>";
  s += "<authMethods><builtinMethods>";
  // Mode 0 means a token here, while WriteLeapConfig has no case for it. Modes 1 to 3 choose the
  // password's source as they do for LEAP, and any other mode leaves builtinMethods empty.
  switch (p.PasswordMode) {
    case 0:
      s += "<authenticateWithToken><tokenSource><passwordFromOtherToken/></tokenSource>"
           "<methods><eapGtc /> </methods></authenticateWithToken>";
      break;
    case 1:
      s += "<authenticateWithPassword><protectedIdentityPattern encryptContent=\"false\">" + Escaped(p.TunnelID) +
           "</protectedIdentityPattern><passwordSource><passwordFromProfile encryptContent=\"false\">" +
           Escaped(p.TunnelPassword) +
           "</passwordFromProfile></passwordSource><methods><eapGtc/></methods></authenticateWithPassword>";
      break;
    case 2:
      s += "<authenticateWithPassword><passwordSource><passwordFromLogon /></passwordSource>"
           "<methods><eapGtc /> </methods></authenticateWithPassword>";
      break;
    case 3:
      s += "<authenticateWithPassword><passwordSource><passwordFromUser /></passwordSource>"
           "<methods><eapGtc /> </methods></authenticateWithPassword>";
      break;
    default:
      break;
  }
  return s + "</builtinMethods></authMethods></eapPeap></Config></EapHostConfig></EAPConfig>";
}

void WritePeapMsChapV2Xml(const _STATION_PROFILE& p, std::string& config, std::string& creds) {
  // The logon credentials are switched off, which is why the user name and password are written
  // into `creds` below.
  config = MsPeapConfigStart(p, false) +
           "<baseEap:Eap><baseEap:Type>26</baseEap:Type><msChapV2:EapType>"
           "<msChapV2:UseWinLogonCredentials>false</msChapV2:UseWinLogonCredentials></msChapV2:EapType>"
           "</baseEap:Eap>" +
           kMsPeapConfigEnd;
  // Two identities go in: ID as the routing identity of the outer PEAP (type 25) and TunnelID as
  // the user name of the inner MSCHAPv2 (type 26).
  creds = UserCredentialsStart(25) + CredentialsStart(true, false) +
          "<baseEap:Eap><baseEap:Type>25</baseEap:Type><MsPeap:EapType>" +
          Elem("MsPeap:RoutingIdentity", Escaped(p.ID)) +
          "<baseEap:Eap><baseEap:Type>26</baseEap:Type><MsChapV2:EapType>" + Elem("MsChapV2:Username", Escaped(p.TunnelID)) +
          Elem("MsChapV2:Password", Escaped(p.TunnelPassword)) +
          "<MsChapV2:LogonDomain></MsChapV2:LogonDomain></MsChapV2:EapType></baseEap:Eap></MsPeap:EapType>"
          "</baseEap:Eap></Credentials></EapHostUserCredentials>";
}

void WritePeapTlsXml(const _STATION_PROFILE& p, std::string& config, std::string& creds) {
  config = MsPeapConfigStart(p, true) + "<baseEap:Eap><baseEap:Type>13</baseEap:Type><eapTls:EapType>" +
           TlsCredentialsSource(p) + "<eapTls:DifferentUsername>false</eapTls:DifferentUsername></eapTls:EapType></baseEap:Eap>" +
           kMsPeapConfigEnd;
  // Cleared before the smart-card return, so that the caller's string cannot keep credentials from
  // an earlier profile.
  creds.clear();
  if (p.UseSmartCard == 1) return;
  creds = UserCredentialsStart(25) + CredentialsStart(true, true) +
          "<baseEap:Eap><baseEap:Type>25</baseEap:Type><MsPeap:EapType>" +
          Elem("MsPeap:RoutingIdentity", Escaped(p.ID)) + "<baseEap:Eap><baseEap:Type>13</baseEap:Type><eapTls:EapType>" +
          Elem("eapTls:Username", Escaped(p.TunnelID)) +
          Elem("eapTls:UserCert", CertificateHex(p.ClientCertData, p.ClientCertLen)) +
          "</eapTls:EapType></baseEap:Eap></MsPeap:EapType></baseEap:Eap></Credentials></EapHostUserCredentials>";
}

void WriteEapTlsXml(const _STATION_PROFILE& p, std::string& config, std::string& creds) {
  // EAP-TLS has no tunnel, so the shared PEAP opening does not fit. The eapCommon prefix used in
  // EapMethod is declared on EapHostConfig here, unlike in EapCommonHeader, which declares the
  // namespace on each child.
  config = std::string("<EAPConfig><EapHostConfig") + Attr("xmlns", xmlns::kEapHostConfig) +
           Attr("xmlns:eapCommon", xmlns::kEapCommon) + Attr("xmlns:baseEap", xmlns::kBaseEapMethodConfig) +
           "><EapMethod><eapCommon:Type>13</eapCommon:Type><eapCommon:AuthorId>0</eapCommon:AuthorId></EapMethod>"
           "<Config" +
           Attr("xmlns:baseEap", xmlns::kBaseEapConnectionPropertiesV1) +
           Attr("xmlns:eapTls", xmlns::kEapTlsConnectionPropertiesV1) +
           "><baseEap:Eap><baseEap:Type>13</baseEap:Type><eapTls:EapType>" + TlsCredentialsSource(p);
  if (p.UseServerCert == 1) {
    config += "<eapTls:ServerValidation> " + Elem("eapTls:DisableUserPromptForServerValidation", "true") +
              Elem("eapTls:ServerNames", Escaped(p.ServerName)) +
              Elem("eapTls:TrustedRootCA", CertificateHex(p.ServerCertData, p.ServerCertLen)) +
              "</eapTls:ServerValidation>";
  }
  config += "<eapTls:DifferentUsername>false</eapTls:DifferentUsername></eapTls:EapType></baseEap:Eap></Config>"
            "</EapHostConfig></EAPConfig>";
  creds.clear();
  if (p.UseSmartCard == 1) return;
  // The outer type is 13 and there is no PEAP layer, so the MsPeap and MsChapV2 prefixes are not
  // asked for and no routing identity is written.
  creds = UserCredentialsStart(13) + CredentialsStart(false, true) +
          "<baseEap:Eap><baseEap:Type>13</baseEap:Type><eapTls:EapType>" + Elem("eapTls:Username", Escaped(p.TunnelID)) +
          Elem("eapTls:UserCert", CertificateHex(p.ClientCertData, p.ClientCertLen)) +
          "</eapTls:EapType></baseEap:Eap></Credentials></EapHostUserCredentials>";
}

std::string AssembleEapFastConfig(const std::string& methodXml) {
  auto assemble = [](const std::string& inner) {
    return std::string("<EAPConfig><EapHostConfig") + Attr("xmlns", xmlns::kEapHostConfig) + ">" +
           EapCommonHeader(43, 9) + inner + "</EapHostConfig></EAPConfig>";
  };
  std::string whole = assemble(methodXml);
  // The limit covers the wrapper as well as the method's text: 4999 characters in all are kept,
  // while 5000 give the header alone. Cutting the text instead would leave elements unclosed.
  if (whole.size() > kEapConfigMaxChars) whole = assemble({});
  return whole;
}

std::string WriteEapFastConfig(const _STATION_PROFILE& p, HMODULE* eapModule) {
  EapXmlDocument document;
  // Both a null pointer and a null module are accepted; `document` then stays as constructed and
  // goes on to the assembly.
  HMODULE module = eapModule == nullptr ? nullptr : *eapModule;
  if (module != nullptr) {
    auto toXml = ExportAs<EapPeerConfigBlob2XmlFn>(module, "EapPeerConfigBlob2Xml");
    auto freeError = ExportAs<EapPeerFreeErrorMemoryFn>(module, "EapPeerFreeErrorMemory");
    if (toXml != nullptr) {
      // The blob counts only with both a pointer and a positive length; otherwise null and 0 are
      // passed together, so the module never gets one without the other.
      const bool haveBlob = p.EapConfigBlob != nullptr && p.EapConfigBlobLen > 0;
      EAP_ERROR* error = nullptr;
      toXml(0, EapFastMethodType(), haveBlob ? p.EapConfigBlob : nullptr, haveBlob ? DWORD(p.EapConfigBlobLen) : 0,
            &document, &error);
      // The error record is the module's own allocation, so it goes back through the module's own
      // free function.
      if (error != nullptr && freeError != nullptr) freeError(error);
    }
  }
  return AssembleEapFastConfig(document.xml);
}

void SelectEapXml(const _STATION_PROFILE& p, std::string& config, std::string& creds, HMODULE* eapModule) {
  // Emptied first, so every combination without a writer below, and a profile without 802.1X,
  // gives two empty strings.
  config.clear();
  creds.clear();
  if (p.Use8021X != 1) return;
  // These numbers are the profile's own, not EAP types: 1 leads to type 13, 3 to type 43, 5 to
  // type 17 and 0 to PEAP, type 25.
  switch (p.AuthenProtocol) {
    case 1:
      WriteEapTlsXml(p, config, creds);
      break;
    case 3:
      config = WriteEapFastConfig(p, eapModule);
      break;
    case 5:
      config = WriteLeapConfig(p);
      break;
    case 0:
      // Within PEAP the inner method is chosen by its EAP type number: 6 is GTC, 13 is TLS and 26
      // is MSCHAPv2.
      switch (p.TunnelProtocol) {
        case 6:
          config = WritePeapGtcConfig(p);
          break;
        case 13:
          WritePeapTlsXml(p, config, creds);
          break;
        case 26:
          WritePeapMsChapV2Xml(p, config, creds);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace corvina
