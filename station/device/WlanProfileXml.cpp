#include "station/device/WlanProfileXml.h"

#include <algorithm>
#include <cstring>

#include "station/device/EapXml.h"
#include "station/device/IhvWapiXml.h"

namespace corvina {

namespace {

std::string BytesToHex(const BYTE* bytes, size_t count, const char* digits) {
  std::string s;
  if (bytes == nullptr) return s;
  s.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

// Whether the bytes can stand in an XML text: XML has no form at all for the
// control characters other than tab and the line ends.
bool IsXmlText(const std::string& bytes) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
  }
  return true;
}

// Whether the encryption runs on a key the profile itself can carry (its
// sharedKey element).
bool EncryptsWithSharedKey(const std::string& encryption) {
  return encryption == "WEP" || encryption == "TKIP" || encryption == "AES";
}

}  // namespace

std::string EscapeXmlText(const char* text, size_t length) {
  std::string s;
  if (text == nullptr) return s;
  for (size_t i = 0; i < length; ++i) {
    switch (text[i]) {
      case '&': s += "&amp;"; break;
      case ' ': s += "&#32;"; break;
      case '<': s += "&lt;"; break;
      case '>': s += "&gt;"; break;
      case '"': s += "&quot;"; break;
      case '\'': s += "&apos;"; break;
      default: s += text[i]; break;
    }
  }
  return s;
}

std::string EscapeXmlText(const char* text) { return EscapeXmlText(text, text == nullptr ? 0 : std::strlen(text)); }

std::string EscapeXmlText(const std::string& text) { return EscapeXmlText(text.data(), text.size()); }

std::string BytesToHexUpper(const BYTE* bytes, size_t count) { return BytesToHex(bytes, count, "0123456789ABCDEF"); }

std::string BytesToHexLower(const BYTE* bytes, size_t count) { return BytesToHex(bytes, count, "0123456789abcdef"); }

std::string CdataSection(const std::string& text) {
  std::string s = "<![CDATA[";
  size_t start = 0;
  for (size_t p; (p = text.find("]]>", start)) != std::string::npos; start = p + 2) {
    // End the section between "]]" and ">" and open the next one.
    s.append(text, start, p + 2 - start);
    s += "]]><![CDATA[";
  }
  s.append(text, start, std::string::npos);
  return s + "]]>";
}

const char* AuthenticationText(int authMode, int cipherMode) {
  switch (authMode) {
    case 1: return "shared";
    case 3:
    case 11: return "WPA";
    case 4:
    case 5: return "WPAPSK";
    case 6: return "WPA2";
    case 7: return "WPA2PSK";
    case 10: return cipherMode == 4 ? "WPA" : cipherMode == 6 ? "WPA2" : "open";
    default: return "open";
  }
}

const char* EncryptionText(int authMode, int cipherMode) {
  switch (authMode) {
    case 0:
    case 1:
      return cipherMode == 0 ? "WEP" : cipherMode == 4 ? "TKIP" : cipherMode == 6 ? "AES" : "none";
    case 3:
    case 6:
    case 10:
      switch (cipherMode) {
        case 0: return "WEP";
        case 4:
        case 8: return "TKIP";
        case 6:
        case 10: return "AES";
        default: return "none";
      }
    case 4:
    case 5:
    case 7:
      return cipherMode == 4 ? "TKIP" : cipherMode == 6 ? "AES" : "none";
    case 11:
      return "TKIP";
    case 2:
      // Automatic switching between open and shared authentication keeps its
      // WEP key: the profile is written as open with WEP, which Native WiFi
      // tries first; without the key it could never join the network.
      return cipherMode == 0 ? "WEP" : "none";
    default:
      return "none";
  }
}

void CWlanProfileXmlBuilder::WriteElement(const char* tag, const char* attributes, const std::string& value,
                                          std::string& buffer) {
  // A value XML cannot hold (a key or name with a control character) is left
  // out like an empty one: the document stays well-formed, and Native WiFi
  // refuses the incomplete profile rather than reading a broken one.
  if (value.empty() || !IsXmlText(value)) return;
  buffer += '<';
  buffer += tag;
  if (attributes != nullptr && *attributes != '\0') {
    buffer += ' ';
    buffer += attributes;
  }
  buffer += '>';
  buffer += value;
  buffer += "</";
  buffer += tag;
  buffer += '>';
}

void CWlanProfileXmlBuilder::SelectEapXml(const _STATION_PROFILE& profile, std::u16string& eapConfig,
                                          std::u16string& userCredentials, HMODULE* eapModule) {
  std::string config, credentials;
  corvina::SelectEapXml(profile, config, credentials, eapModule);
  eapConfig = AnsiToUtf16(config);
  userCredentials = AnsiToUtf16(credentials);
}

void CWlanProfileXmlBuilder::Build(std::u16string& profileName, std::u16string& cdataName,
                                   const _STATION_PROFILE& p, int* bssType, std::u16string& document,
                                   std::u16string& userCredentials, int* lockBssid, HMODULE* certManager,
                                   HMODULE* eapModule) const {
  // 1. Names and SSID.
  const size_t ssidLength = std::min<size_t>(p.SSID.SsidLength, sizeof p.SSID.Ssid);
  const std::string ssid(reinterpret_cast<const char*>(p.SSID.Ssid), ssidLength);
  const std::string ssidHex = BytesToHexLower(p.SSID.Ssid, ssidLength);
  // A zero byte or another control character has no place in an XML text:
  // such an SSID is given by its hex element alone, and the profile is named
  // after that hex text, so the document stays well-formed.
  const bool rawSsid = !IsXmlText(ssid);
  const std::string shownName = rawSsid ? ssidHex : ssid;
  profileName = AnsiToUtf16(shownName);
  const std::string cdata = CdataSection(shownName);
  cdataName = AnsiToUtf16(cdata);
  const std::string ssidText = rawSsid ? std::string() : EscapeXmlText(ssid);

  // 2-7. Connection and security options.
  const bool adhoc = p.NetworkType == 0;
  const std::string nonBroadcast = adhoc ? "false" : "true";
  const std::string connectionType = adhoc ? "IBSS" : "ESS";
  const std::string connectionMode = (adhoc || p.UseDiagnostic == 1) ? "manual" : "auto";
  const std::string authentication = AuthenticationText(p.AuthMode, p.CipherMode);
  const std::string encryption = EncryptionText(p.AuthMode, p.CipherMode);
  const std::string useOneX = p.Use8021X == 1 ? "true" : "false";

  // 8. Key material.
  std::string keyType, protectedKey, keyMaterial, keyIndex, wapiKey;
  const size_t pskLength = std::clamp(p.WPAPSKLength, 0, int(sizeof p.WPAPSK));
  if (p.Use8021X == 0) {
    if (encryption == "WEP") {
      keyType = "networkKey";
    } else if (encryption == "TKIP" || encryption == "AES") {
      keyType = p.WPAPSKLength == 64 ? "networkKey" : "passPhrase";
    }
    if (EncryptsWithSharedKey(encryption)) protectedKey = "false";
    if (encryption == "WEP") {
      for (int slot = 0; slot < kWepKeySlots; ++slot) {
        const NDIS_802_11_KEY* key = WepKeyBlock(p, slot);
        const int size = WepKeyBlockSize(p, slot);
        if (key == nullptr || size == 0 || (key->KeyIndex & kNdisKeyTransmit) == 0) continue;
        // The key bytes as far as the block really holds them.
        const size_t held = size > kKeyBlockOverhead ? size_t(size - kKeyBlockOverhead) : 0;
        keyMaterial = BytesToHexUpper(key->KeyMaterial, std::min<size_t>(key->KeyLength, held));
        keyIndex = std::to_string(slot);
        break;
      }
    } else if (encryption == "TKIP" || encryption == "AES") {
      keyMaterial = EscapeXmlText(p.WPAPSK, pskLength);
    } else if (p.AuthMode == 0x100) {
      wapiKey.assign(p.WPAPSK, pskLength);
    }
  }

  // 9. WPA2 key caching and pre-authentication.
  const bool wpa2 = p.AuthMode == 6;

  // 10. Single sign-on.
  std::string ssoType, ssoAuthMode;
  if (p.Use8021X != 0 && (p.SSOInfoInProf & 1) != 0) {
    ssoType = (p.SSOInfoInProf & 4) != 0 ? "postLogon" : "preLogon";
    ssoAuthMode = (p.SSOInfoInProf & 2) != 0 ? "machineOrUser" : "user";
  }

  // 11. EAP configuration and user credentials.
  std::string eapConfig, credentials;
  corvina::SelectEapXml(p, eapConfig, credentials, eapModule);
  userCredentials = AnsiToUtf16(credentials);

  // 13. BSS type and the lock flag (also for a profile that is not written).
  if (bssType != nullptr) *bssType = adhoc ? kDot11BssIndependent : p.NetworkType == 1 ? kDot11BssInfrastructure
                                                                                        : kDot11BssAny;
  if (lockBssid != nullptr) *lockBssid = p.LockBssid;

  // An 802.1X profile must tell Native WiFi which EAP method to run; with no
  // configuration it would refuse the profile (or fall back to a method the
  // user did not choose), so none is written and the connect says so. Under
  // IHV security as well: its useMSOneX hands 802.1X to that configuration.
  if (p.Use8021X == 1 && eapConfig.empty()) {
    document.clear();
    userCredentials.clear();
    return;
  }

  // 12. IHV content, infrastructure only.
  const std::string ihv =
      p.NetworkType == 1 ? WriteIhvContent(p, wapiKey.empty() ? nullptr : wapiKey.c_str(), certManager, m_Registry)
                         : std::string();

  // 14. The document.
  ProfileXmlFields f;
  f.CdataName = cdata;
  f.SsidHex = ssidHex;
  f.SsidText = ssidText;
  f.NonBroadcast = nonBroadcast;
  f.ConnectionType = connectionType;
  f.ConnectionMode = connectionMode;
  f.Authentication = authentication;
  f.Encryption = encryption;
  f.UseOneX = useOneX;
  f.KeyType = keyType;
  f.Protected = protectedKey;
  f.KeyMaterial = keyMaterial;
  f.KeyIndex = keyIndex;
  f.Wpa2 = wpa2;
  f.SsoType = ssoType;
  f.SsoAuthMode = ssoAuthMode;
  f.EapConfig = eapConfig;
  f.Ihv = ihv;
  f.IhvSecurity = WritesIhvSecurity(p);
  document = AnsiToUtf16(WriteProfile(f));
}

std::string CWlanProfileXmlBuilder::WriteProfileBody(const ProfileXmlFields& f) {
  std::string ssidElement, ssidConfig;
  WriteElement("hex", nullptr, f.SsidHex, ssidElement);
  WriteElement("name", nullptr, f.SsidText, ssidElement);
  WriteElement("SSID", nullptr, ssidElement, ssidConfig);
  WriteElement("nonBroadcast", nullptr, f.NonBroadcast, ssidConfig);

  std::string authEncryption, sharedKey, security;
  WriteElement("authentication", nullptr, f.Authentication, authEncryption);
  WriteElement("encryption", nullptr, f.Encryption, authEncryption);
  WriteElement("useOneX", nullptr, f.UseOneX, authEncryption);
  WriteElement("authEncryption", nullptr, authEncryption, security);
  // keyType, protected and keyMaterial stand together or not at all: a WEP
  // profile without a transmit key, or a pass phrase XML cannot hold, gets no
  // sharedKey (Native WiFi then asks for the key) rather than half of one.
  std::string keyMaterial;
  WriteElement("keyMaterial", nullptr, f.KeyMaterial, keyMaterial);
  if (!keyMaterial.empty()) {
    WriteElement("keyType", nullptr, f.KeyType, sharedKey);
    WriteElement("protected", nullptr, f.Protected, sharedKey);
    sharedKey += keyMaterial;
  }
  WriteElement("sharedKey", nullptr, sharedKey, security);
  WriteElement("keyIndex", nullptr, f.KeyIndex, security);
  WriteElement("PMKCacheMode", nullptr, f.Wpa2 ? "enabled" : "", security);
  WriteElement("PMKCacheTTL", nullptr, f.Wpa2 ? "720" : "", security);
  WriteElement("PMKCacheSize", nullptr, f.Wpa2 ? "128" : "", security);
  WriteElement("preAuthMode", nullptr, f.Wpa2 ? "enabled" : "", security);
  WriteElement("preAuthThrottle", nullptr, f.Wpa2 ? "3" : "", security);

  std::string oneX, oneXElement;
  if (!f.SsoType.empty()) {
    WriteElement("cacheUserData", nullptr, "true", oneX);
    WriteElement("maxAuthFailures", nullptr, "3", oneX);
    WriteElement("authMode", nullptr, f.SsoAuthMode, oneX);
    std::string singleSignOn;
    WriteElement("type", nullptr, f.SsoType, singleSignOn);
    WriteElement("maxDelay", nullptr, "10", singleSignOn);
    WriteElement("singleSignOn", nullptr, singleSignOn, oneX);
  }
  oneX += f.EapConfig;
  const std::string oneXNs = std::string("xmlns=\"") + xmlns::kOneX + "\"";
  WriteElement("OneX", oneXNs.c_str(), oneX, oneXElement);
  security += oneXElement;

  // Beside IHV security, MSM security holds the OneX element alone: the
  // IHV extension runs the rest, Windows the 802.1X (useMSOneX).
  std::string msm, body;
  WriteElement("security", nullptr, f.IhvSecurity ? oneXElement : security, msm);
  WriteElement("name", nullptr, f.CdataName, body);
  WriteElement("SSIDConfig", nullptr, ssidConfig, body);
  WriteElement("connectionType", nullptr, f.ConnectionType, body);
  WriteElement("connectionMode", nullptr, f.ConnectionMode, body);
  WriteElement("autoSwitch", nullptr, "false", body);
  WriteElement("MSM", nullptr, msm, body);
  WriteElement("IHV", nullptr, f.Ihv, body);
  return body;
}

std::string CWlanProfileXmlBuilder::WriteProfile(const ProfileXmlFields& fields) {
  std::string text = "<?xml version=\"1.0\"?>";
  const std::string profileNs = std::string("xmlns=\"") + xmlns::kWlanProfile + "\"";
  WriteElement("WLANProfile", profileNs.c_str(), WriteProfileBody(fields), text);
  return text;
}

}  // namespace corvina
