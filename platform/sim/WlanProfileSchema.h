// What the WLAN service checks before it stores a profile: the rules of the
// published WLANProfile (v1) and OneX schemas and the service's own checks of
// the security settings, as Windows documents them. A document that breaks
// one is refused with ERROR_BAD_PROFILE and the reason code of the rule.
//
// Checked: the namespace and the elements of each level, present, in their
// order and with values of their type; the authentication and encryption
// names and which pairs go together; sharedKey with keyType, protected and
// keyMaterial, and key lengths Windows accepts; useOneX true exactly when a
// OneX element is present, and 802.1X required or refused by the
// authentication; a pass phrase of 8 to 63 printable ASCII characters;
// beside IHV security, MSM security holding only its OneX element, and that
// only with the IHV's useMSOneX true (useMSOneX true without it refused
// with IHV_SECURITY_ONEX_MISSING, anything more in MSM security with
// CONFLICT_SECURITY); one of the two securities present; connectionMode manual, autoSwitch and nonBroadcast false for an
// ad hoc network; autoSwitch false for a manual connection. The contents of
// EAPConfig (beyond its EapHostConfig root) and of the IHV's connectivity and
// security blocks belong to other components and are not read.
#pragma once

#include <string>

#include "platform/win32/wlanapi.h"

namespace sim {

// WLAN_REASON_CODE_SUCCESS when the service stores the document; otherwise
// the reason it refuses it. `why` (may be null) gets a short account of the
// rule that failed.
DWORD CheckWlanProfileDocument(const std::u16string& xml, std::string* why = nullptr);

// ERROR_SUCCESS when the text is an EAPHost user-credentials document
// (EapHostUserCredentials in its namespace, with EapMethod and its Type, then
// Credentials); ERROR_BAD_PROFILE otherwise.
DWORD CheckEapUserCredentials(const std::u16string& xml, std::string* why = nullptr);

}  // namespace sim
