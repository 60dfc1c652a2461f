// The EAP host configuration of an 802.1X profile (inside the WLANProfile's
// OneX element) and, for the methods that need it, the EAP host user
// credentials stored beside the profile. Five methods are fixed text with the
// profile's values filled in; EAP-FAST asks the EAP-FAST method module to turn
// the profile's configuration blob into XML.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Win32.h"
#include "station/device/StationProfile.h"

namespace corvina {

// The published schemas the EAP documents name.
namespace xmlns {
inline constexpr char kEapHostConfig[] = "http://www.microsoft.com/provisioning/EapHostConfig";
inline constexpr char kEapCommon[] = "http://www.microsoft.com/provisioning/EapCommon";
inline constexpr char kBaseEapConnectionPropertiesV1[] =
    "http://www.microsoft.com/provisioning/BaseEapConnectionPropertiesV1";
inline constexpr char kMsPeapConnectionPropertiesV1[] =
    "http://www.microsoft.com/provisioning/MsPeapConnectionPropertiesV1";
inline constexpr char kMsChapV2ConnectionPropertiesV1[] =
    "http://www.microsoft.com/provisioning/MsChapV2ConnectionPropertiesV1";
inline constexpr char kMsChapV3ConnectionPropertiesV1[] =
    "http://www.microsoft.com/provisioning/MsChapV3ConnectionPropertiesV1";
inline constexpr char kEapTlsConnectionPropertiesV1[] =
    "http://www.microsoft.com/provisioning/EapTlsConnectionPropertiesV1";
inline constexpr char kBaseEapMethodConfig[] = "http://www.microsoft.com/provisioning/BaseEapMethodConfig";
inline constexpr char kEapHostUserCredentials[] = "http://www.microsoft.com/provisioning/EapHostUserCredentials";
inline constexpr char kBaseEapMethodUserCredentials[] =
    "http://www.microsoft.com/provisioning/BaseEapMethodUserCredentials";
inline constexpr char kEapUserPropertiesV1[] = "http://www.microsoft.com/provisioning/EapUserPropertiesV1";
inline constexpr char kBaseEapUserPropertiesV1[] = "http://www.microsoft.com/provisioning/BaseEapUserPropertiesV1";
inline constexpr char kMsPeapUserPropertiesV1[] = "http://www.microsoft.com/provisioning/MsPeapUserPropertiesV1";
inline constexpr char kMsChapV2UserPropertiesV1[] = "http://www.microsoft.com/provisioning/MsChapV2UserPropertiesV1";
inline constexpr char kEapTlsUserPropertiesV1[] = "http://www.microsoft.com/provisioning/EapTlsUserPropertiesV1";
inline constexpr char kXsi[] = "http://www.w3.org/2001/XMLSchema-instance";
// The CCX vendor extension (LEAP, PEAP-GTC and EAP-FAST settings, and the
// CCX blocks of the IHV element).
inline constexpr char kCcx[] = "http://www.cisco.com/ccx/v1";
}  // namespace xmlns

// The method the EAP-FAST module is asked about: type 43, author 9.
EAP_METHOD_TYPE EapFastMethodType();

// The longest EAP configuration the profile takes, in characters.
constexpr size_t kEapConfigMaxChars = 4999;
// Certificate hashes are written for at most this many bytes.
constexpr int kCertHexMaxBytes = 150;

// Picks the writer by the profile's EAP settings; writes nothing unless
// Use8021X is 1. Only EAP-TLS, PEAP-TLS and PEAP-MSCHAPv2 give user
// credentials (and the two TLS forms only without a smart card). Texts are
// ANSI; the caller converts.
void SelectEapXml(const _STATION_PROFILE& profile, std::string& config, std::string& userCredentials,
                  HMODULE* eapModule);

std::string WriteLeapConfig(const _STATION_PROFILE& profile);
std::string WritePeapGtcConfig(const _STATION_PROFILE& profile);
void WritePeapMsChapV2Xml(const _STATION_PROFILE& profile, std::string& config, std::string& userCredentials);
void WritePeapTlsXml(const _STATION_PROFILE& profile, std::string& config, std::string& userCredentials);
void WriteEapTlsXml(const _STATION_PROFILE& profile, std::string& config, std::string& userCredentials);

// EAP-FAST: asks the module for its XML and wraps it (AssembleEapFastConfig).
// Without the module or its entry point the configuration holds only the
// method header. The profile's configuration blob stays with the record.
std::string WriteEapFastConfig(const _STATION_PROFILE& profile, HMODULE* eapModule);
// The EAP-FAST configuration around the method's XML text. A text that would
// make the configuration longer than kEapConfigMaxChars is left out (only
// the header remains), never cut.
std::string AssembleEapFastConfig(const std::string& methodXml);

// Lower-case hex of the first `length` bytes of certificate data, at most
// kCertHexMaxBytes of them; nothing for a length of 0 or less.
std::string CertificateHex(const BYTE* data, int length);

}  // namespace corvina
