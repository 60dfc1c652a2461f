// The Native WiFi profile the station utility writes for every connect: the
// WLANProfile document, its profile name and the EAP user credentials, built
// from one connect record by text concatenation.
//
// Texts are assembled in the ANSI code page and handed over as UTF-16, the
// form Native WiFi takes. The document is never cut short: every output is
// whole and well formed.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/Win32.h"
#include "station/device/AnsiText.h"
#include "station/device/StationProfile.h"

namespace corvina {

// The published schemas the documents name.
namespace xmlns {
inline constexpr char kWlanProfile[] = "http://www.microsoft.com/networking/WLAN/profile/v1";
inline constexpr char kOneX[] = "http://www.microsoft.com/networking/OneX/v1";
}  // namespace xmlns

// DOT11 BSS types of the connect call.
constexpr int kDot11BssInfrastructure = 1;
constexpr int kDot11BssIndependent = 2;
constexpr int kDot11BssAny = 3;

// ANSI text for XML character data: "&", blank, "<", ">", '"' and "'"
// become "&amp;", "&#32;", "&lt;", "&gt;", "&quot;" and "&apos;".
std::string EscapeXmlText(const char* text, size_t length);
std::string EscapeXmlText(const char* text);
std::string EscapeXmlText(const std::string& text);

// Two hex digits per byte, high nibble first.
std::string BytesToHexUpper(const BYTE* bytes, size_t count);
std::string BytesToHexLower(const BYTE* bytes, size_t count);

// "<![CDATA[" text "]]>"; a "]]>" inside the text is split across two
// sections, so that the text reads back unchanged.
std::string CdataSection(const std::string& text);

// The hidden window's registry forwarders, used for the WAPI settings: a key
// created where a plain open fails, and a value set with the hive and path
// the registry service needs when the local write is refused. Either may be
// left empty, and the plain registry calls are used instead.
struct RegistryForwarder {
  std::function<LSTATUS(HKEY hive, const char* path, REGSAM access, HKEY* key)> CreateKey;
  std::function<LSTATUS(HKEY hive, const char* path, HKEY key, const char* name, DWORD type, const BYTE* data,
                        DWORD size)>
      SetValue;
};

// The texts of one profile document, as Build derives them from a record;
// an empty one leaves its element out.
struct ProfileXmlFields {
  std::string CdataName, SsidHex, SsidText, NonBroadcast;
  std::string ConnectionType, ConnectionMode;
  std::string Authentication, Encryption, UseOneX;
  std::string KeyType, Protected, KeyMaterial, KeyIndex;
  bool Wpa2 = false;  // key caching and pre-authentication
  std::string SsoType, SsoAuthMode;
  std::string EapConfig, Ihv;
  // True when the IHV element carries the security: MSM security then holds
  // only its OneX element (when the profile uses 802.1X), the one part of
  // it Native WiFi takes beside IHV security.
  bool IhvSecurity = false;
};

class CWlanProfileXmlBuilder {
 public:
  CWlanProfileXmlBuilder() = default;
  explicit CWlanProfileXmlBuilder(RegistryForwarder registry) : m_Registry(std::move(registry)) {}

  // Builds the profile name (the SSID; its lower-case hex when the SSID holds
  // a zero byte or another control character XML cannot hold, and the SSID
  // then has only its hex element), its CDATA form, the document, the
  // EAP user credentials (only some EAP methods give them), the DOT11 BSS
  // type and the BSSID-lock flag from `profile`. The module handles are the
  // loaded certificate-manager and EAP-FAST modules (either may be null or
  // point at null). The record and its blocks are left as they are: the
  // record's owner releases them.
  // The document stays empty when Native WiFi could not use the profile: an
  // 802.1X profile whose EAP method has no configuration writer (its OneX
  // element would hold no EAP configuration, which Native WiFi refuses),
  // under MSM or IHV security alike.
  void Build(std::u16string& profileName, std::u16string& cdataName, const _STATION_PROFILE& profile,
             int* bssType, std::u16string& document, std::u16string& userCredentials, int* lockBssid,
             HMODULE* certManager, HMODULE* eapModule) const;

  // Appends <tag attributes>value</tag>; nothing at all when value is empty
  // or holds a control character XML cannot hold.
  static void WriteElement(const char* tag, const char* attributes, const std::string& value, std::string& buffer);
  // The children of WLANProfile, in document order.
  static std::string WriteProfileBody(const ProfileXmlFields& fields);
  // The whole document: the XML declaration and WLANProfile around the body.
  static std::string WriteProfile(const ProfileXmlFields& fields);

  // The EAP configuration and user credentials of an 802.1X profile (see
  // EapXml.h), in UTF-16.
  static void SelectEapXml(const _STATION_PROFILE& profile, std::u16string& eapConfig,
                           std::u16string& userCredentials, HMODULE* eapModule);

 private:
  RegistryForwarder m_Registry;
};

// The option values Build derives from a record.
const char* AuthenticationText(int authMode, int cipherMode);
const char* EncryptionText(int authMode, int cipherMode);

}  // namespace corvina
