// Native WiFi: the WLAN service's client calls, their records and constants.
//
// What the stand-in guarantees:
// - Every call returns a Win32 error code (0 success). An unknown client
//   handle gives ERROR_INVALID_HANDLE, an interface GUID that is not the
//   plugged-in adapter's instance id gives ERROR_NDIS_INTERFACE_NOT_FOUND,
//   a profile name that is not stored gives ERROR_NOT_FOUND.
// - Lists the service returns are one block each, freed with WlanFreeMemory.
// - Notifications are delivered on the service's own thread (never on the
//   caller's), one at a time, in the order the events happened. Closing the
//   client handle ends its registration; no callback runs after
//   WlanCloseHandle returns.
// - WlanScan answers at once; the result comes as an ACM scan_complete (or
//   scan_fail when the radio is off) notification.
// - WlanConnect answers at once when its arguments are usable; success or
//   failure of the association comes as ACM connection_start followed by
//   connection_attempt_fail (on failure) and connection_complete carrying the
//   reason code. A connect succeeds only when the profile's keys or
//   credentials are the ones the network accepts.
// - Records without pointers keep the Windows layout.
#pragma once

#include <string>

#include "platform/win32/types.h"

// ---- basic 802.11 types ------------------------------------------------------
typedef UCHAR DOT11_MAC_ADDRESS[6];

struct DOT11_SSID {
  ULONG uSSIDLength;
  UCHAR ucSSID[32];
};
static_assert(sizeof(DOT11_SSID) == 36);
typedef DOT11_SSID* PDOT11_SSID;

enum DOT11_BSS_TYPE : int {
  dot11_BSS_type_infrastructure = 1,
  dot11_BSS_type_independent = 2,
  dot11_BSS_type_any = 3,
};

enum DOT11_PHY_TYPE : int {
  dot11_phy_type_unknown = 0,
  dot11_phy_type_any = 0,
  dot11_phy_type_fhss = 1,
  dot11_phy_type_dsss = 2,
  dot11_phy_type_irbaseband = 3,
  dot11_phy_type_ofdm = 4,
  dot11_phy_type_hrdsss = 5,
  dot11_phy_type_erp = 6,
  dot11_phy_type_ht = 7,
};

enum DOT11_AUTH_ALGORITHM : int {
  DOT11_AUTH_ALGO_80211_OPEN = 1,
  DOT11_AUTH_ALGO_80211_SHARED_KEY = 2,
  DOT11_AUTH_ALGO_WPA = 3,
  DOT11_AUTH_ALGO_WPA_PSK = 4,
  DOT11_AUTH_ALGO_WPA_NONE = 5,
  DOT11_AUTH_ALGO_RSNA = 6,
  DOT11_AUTH_ALGO_RSNA_PSK = 7,
  DOT11_AUTH_ALGO_IHV_START = static_cast<int>(0x80000000),
};

enum DOT11_CIPHER_ALGORITHM : int {
  DOT11_CIPHER_ALGO_NONE = 0x00,
  DOT11_CIPHER_ALGO_WEP40 = 0x01,
  DOT11_CIPHER_ALGO_TKIP = 0x02,
  DOT11_CIPHER_ALGO_CCMP = 0x04,
  DOT11_CIPHER_ALGO_WEP104 = 0x05,
  DOT11_CIPHER_ALGO_WEP = 0x101,
  DOT11_CIPHER_ALGO_IHV_START = static_cast<int>(0x80000000),
};

enum DOT11_RADIO_STATE : int {
  dot11_radio_state_unknown = 0,
  dot11_radio_state_on = 1,
  dot11_radio_state_off = 2,
};

struct DOT11_AUTH_CIPHER_PAIR {
  DOT11_AUTH_ALGORITHM AuthAlgoId;
  DOT11_CIPHER_ALGORITHM CipherAlgoId;
};

// ---- WLAN records --------------------------------------------------------------
enum WLAN_INTERFACE_STATE : int {
  wlan_interface_state_not_ready = 0,
  wlan_interface_state_connected = 1,
  wlan_interface_state_ad_hoc_network_formed = 2,
  wlan_interface_state_disconnecting = 3,
  wlan_interface_state_disconnected = 4,
  wlan_interface_state_associating = 5,
  wlan_interface_state_discovering = 6,
  wlan_interface_state_authenticating = 7,
};

enum WLAN_CONNECTION_MODE : int {
  wlan_connection_mode_profile = 0,
  wlan_connection_mode_temporary_profile = 1,
  wlan_connection_mode_discovery_secure = 2,
  wlan_connection_mode_discovery_unsecure = 3,
  wlan_connection_mode_auto = 4,
  wlan_connection_mode_invalid = 5,
};

typedef DWORD WLAN_REASON_CODE;
typedef ULONG WLAN_SIGNAL_QUALITY;

struct WLAN_INTERFACE_INFO {
  GUID InterfaceGuid;
  WCHAR strInterfaceDescription[256];
  WLAN_INTERFACE_STATE isState;
};
static_assert(sizeof(WLAN_INTERFACE_INFO) == 532);

struct WLAN_INTERFACE_INFO_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  WLAN_INTERFACE_INFO InterfaceInfo[1];
};

#define WLAN_AVAILABLE_NETWORK_CONNECTED 0x00000001
#define WLAN_AVAILABLE_NETWORK_HAS_PROFILE 0x00000002
#define WLAN_MAX_PHY_TYPE_NUMBER 8

struct WLAN_AVAILABLE_NETWORK {
  WCHAR strProfileName[256];
  DOT11_SSID dot11Ssid;
  DOT11_BSS_TYPE dot11BssType;
  ULONG uNumberOfBssids;
  BOOL bNetworkConnectable;
  WLAN_REASON_CODE wlanNotConnectableReason;
  ULONG uNumberOfPhyTypes;
  DOT11_PHY_TYPE dot11PhyTypes[WLAN_MAX_PHY_TYPE_NUMBER];
  BOOL bMorePhyTypes;
  WLAN_SIGNAL_QUALITY wlanSignalQuality;
  BOOL bSecurityEnabled;
  DOT11_AUTH_ALGORITHM dot11DefaultAuthAlgorithm;
  DOT11_CIPHER_ALGORITHM dot11DefaultCipherAlgorithm;
  DWORD dwFlags;
  DWORD dwReserved;
};
static_assert(sizeof(WLAN_AVAILABLE_NETWORK) == 628);

struct WLAN_AVAILABLE_NETWORK_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  WLAN_AVAILABLE_NETWORK Network[1];
};

struct WLAN_RATE_SET {
  ULONG uRateSetLength;  // bytes, two per rate
  USHORT usRateSet[126];
};
static_assert(sizeof(WLAN_RATE_SET) == 256);

struct WLAN_BSS_ENTRY {
  DOT11_SSID dot11Ssid;
  ULONG uPhyId;
  DOT11_MAC_ADDRESS dot11Bssid;
  DOT11_BSS_TYPE dot11BssType;
  DOT11_PHY_TYPE dot11BssPhyType;
  LONG lRssi;
  ULONG uLinkQuality;
  BOOLEAN bInRegDomain;
  USHORT usBeaconPeriod;
  ULONGLONG ullTimestamp;
  ULONGLONG ullHostTimestamp;
  USHORT usCapabilityInformation;
  ULONG ulChCenterFrequency;  // kHz
  WLAN_RATE_SET wlanRateSet;
  ULONG ulIeOffset;  // from the start of this entry
  ULONG ulIeSize;
};
static_assert(sizeof(WLAN_BSS_ENTRY) == 360);

struct WLAN_BSS_LIST {
  DWORD dwTotalSize;
  DWORD dwNumberOfItems;
  WLAN_BSS_ENTRY wlanBssEntries[1];
};

struct WLAN_ASSOCIATION_ATTRIBUTES {
  DOT11_SSID dot11Ssid;
  DOT11_BSS_TYPE dot11BssType;
  DOT11_MAC_ADDRESS dot11Bssid;
  DOT11_PHY_TYPE dot11PhyType;
  ULONG uDot11PhyIndex;
  WLAN_SIGNAL_QUALITY wlanSignalQuality;
  ULONG ulRxRate;
  ULONG ulTxRate;
};

struct WLAN_SECURITY_ATTRIBUTES {
  BOOL bSecurityEnabled;
  BOOL bOneXEnabled;
  DOT11_AUTH_ALGORITHM dot11AuthAlgorithm;
  DOT11_CIPHER_ALGORITHM dot11CipherAlgorithm;
};

struct WLAN_CONNECTION_ATTRIBUTES {
  WLAN_INTERFACE_STATE isState;
  WLAN_CONNECTION_MODE wlanConnectionMode;
  WCHAR strProfileName[256];
  WLAN_ASSOCIATION_ATTRIBUTES wlanAssociationAttributes;
  WLAN_SECURITY_ATTRIBUTES wlanSecurityAttributes;
};

struct WLAN_PHY_RADIO_STATE {
  DWORD dwPhyIndex;
  DOT11_RADIO_STATE dot11SoftwareRadioState;
  DOT11_RADIO_STATE dot11HardwareRadioState;
};
static_assert(sizeof(WLAN_PHY_RADIO_STATE) == 12);

struct WLAN_RADIO_STATE {
  DWORD dwNumberOfPhys;
  WLAN_PHY_RADIO_STATE PhyRadioState[64];
};

struct WLAN_AUTH_CIPHER_PAIR_LIST {
  DWORD dwNumberOfItems;
  DOT11_AUTH_CIPHER_PAIR pAuthCipherPairList[1];
};

struct WLAN_STATISTICS_COUNTERS {
  ULONGLONG ullFourWayHandshakeFailures;
  ULONGLONG ullTKIPCounterMeasuresInvoked;
  ULONGLONG ullReserved;
  ULONGLONG ullTransmittedFrameCount;
  ULONGLONG ullMulticastTransmittedFrameCount;
  ULONGLONG ullReceivedFrameCount;
  ULONGLONG ullMulticastReceivedFrameCount;
};

enum WLAN_INTF_OPCODE : int {
  wlan_intf_opcode_autoconf_enabled = 1,
  wlan_intf_opcode_background_scan_enabled = 2,
  wlan_intf_opcode_media_streaming_mode = 3,
  wlan_intf_opcode_radio_state = 4,
  wlan_intf_opcode_bss_type = 5,
  wlan_intf_opcode_interface_state = 6,
  wlan_intf_opcode_current_connection = 7,
  wlan_intf_opcode_channel_number = 8,
  wlan_intf_opcode_supported_infrastructure_auth_cipher_pairs = 9,
  wlan_intf_opcode_supported_adhoc_auth_cipher_pairs = 10,
  wlan_intf_opcode_supported_country_or_region_string_list = 11,
  wlan_intf_opcode_current_operation_mode = 12,
  wlan_intf_opcode_statistics = 0x10000101,
  wlan_intf_opcode_rssi = 0x10000102,
};

enum WLAN_OPCODE_VALUE_TYPE : int {
  wlan_opcode_value_type_query_only = 0,
  wlan_opcode_value_type_set_by_group_policy = 1,
  wlan_opcode_value_type_set_by_user = 2,
  wlan_opcode_value_type_invalid = 3,
};

struct DOT11_BSSID_LIST;  // desired BSSID lists are not used by the suite

#define WLAN_CONNECTION_HIDDEN_NETWORK 0x00000001
#define WLAN_CONNECTION_ADHOC_JOIN_ONLY 0x00000002

struct WLAN_CONNECTION_PARAMETERS {
  WLAN_CONNECTION_MODE wlanConnectionMode;
  LPCWSTR strProfile;  // a profile name or, in temporary mode, the XML
  PDOT11_SSID pDot11Ssid;
  DOT11_BSSID_LIST* pDesiredBssidList;
  DOT11_BSS_TYPE dot11BssType;
  DWORD dwFlags;
};

struct WLAN_PROFILE_INFO {
  WCHAR strProfileName[256];
  DWORD dwFlags;
};

struct WLAN_PROFILE_INFO_LIST {
  DWORD dwNumberOfItems;
  DWORD dwIndex;
  WLAN_PROFILE_INFO ProfileInfo[1];
};

#define WLAN_PROFILE_GROUP_POLICY 0x00000001
#define WLAN_PROFILE_USER 0x00000002
#define WLAN_PROFILE_GET_PLAINTEXT_KEY 0x00000004

// ---- notifications ---------------------------------------------------------------
#define WLAN_NOTIFICATION_SOURCE_NONE 0x00000000
#define WLAN_NOTIFICATION_SOURCE_ONEX 0x00000004
#define WLAN_NOTIFICATION_SOURCE_ACM 0x00000008
#define WLAN_NOTIFICATION_SOURCE_MSM 0x00000010
#define WLAN_NOTIFICATION_SOURCE_SECURITY 0x00000020
#define WLAN_NOTIFICATION_SOURCE_IHV 0x00000040
#define WLAN_NOTIFICATION_SOURCE_ALL 0x0000FFFF

enum WLAN_NOTIFICATION_ACM : int {
  wlan_notification_acm_autoconf_enabled = 1,
  wlan_notification_acm_autoconf_disabled = 2,
  wlan_notification_acm_background_scan_enabled = 3,
  wlan_notification_acm_background_scan_disabled = 4,
  wlan_notification_acm_bss_type_change = 5,
  wlan_notification_acm_power_setting_change = 6,
  wlan_notification_acm_scan_complete = 7,
  wlan_notification_acm_scan_fail = 8,
  wlan_notification_acm_connection_start = 9,
  wlan_notification_acm_connection_complete = 10,
  wlan_notification_acm_connection_attempt_fail = 11,
  wlan_notification_acm_filter_list_change = 12,
  wlan_notification_acm_interface_arrival = 13,
  wlan_notification_acm_interface_removal = 14,
  wlan_notification_acm_profile_change = 15,
  wlan_notification_acm_profile_name_change = 16,
  wlan_notification_acm_profiles_exhausted = 17,
  wlan_notification_acm_network_not_available = 18,
  wlan_notification_acm_network_available = 19,
  wlan_notification_acm_disconnecting = 20,
  wlan_notification_acm_disconnected = 21,
};

enum WLAN_NOTIFICATION_MSM : int {
  wlan_notification_msm_associating = 1,
  wlan_notification_msm_associated = 2,
  wlan_notification_msm_authenticating = 3,
  wlan_notification_msm_connected = 4,
  wlan_notification_msm_roaming_start = 5,
  wlan_notification_msm_roaming_end = 6,
  wlan_notification_msm_radio_state_change = 7,
  wlan_notification_msm_signal_quality_change = 8,
  wlan_notification_msm_disassociating = 9,
  wlan_notification_msm_disconnected = 10,
};

struct WLAN_NOTIFICATION_DATA {
  DWORD NotificationSource;
  DWORD NotificationCode;
  GUID InterfaceGuid;
  DWORD dwDataSize;
  PVOID pData;
};
typedef WLAN_NOTIFICATION_DATA* PWLAN_NOTIFICATION_DATA;
typedef void (*WLAN_NOTIFICATION_CALLBACK)(PWLAN_NOTIFICATION_DATA data, PVOID context);

struct WLAN_CONNECTION_NOTIFICATION_DATA {
  WLAN_CONNECTION_MODE wlanConnectionMode;
  WCHAR strProfileName[256];
  DOT11_SSID dot11Ssid;
  DOT11_BSS_TYPE dot11BssType;
  BOOL bSecurityEnabled;
  WLAN_REASON_CODE wlanReasonCode;
  DWORD dwFlags;
  WCHAR strProfileXml[1];
};

// Reason codes the service reports in connection notifications.
#define WLAN_REASON_CODE_SUCCESS 0
#define WLAN_REASON_CODE_UNKNOWN 0x10001
#define WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE 0x2000B
#define WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE 0x20002
#define WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA 0x80005
#define WLAN_REASON_CODE_ASSOCIATION_FAILURE 0x38002
#define WLAN_REASON_CODE_KEY_MISMATCH 0x2000D
#define WLAN_REASON_CODE_MSMSEC_PSK_MISMATCH_SUSPECTED 0x50023
#define WLAN_REASON_CODE_MSMSEC_AUTH_FAILURE 0x50014
#define WLAN_REASON_CODE_RADIO_OFF 0x38005

// Reasons WlanSetProfile gives for a document it refuses: the profile
// group, then the security module's checks of the MSM security settings.
#define WLAN_REASON_CODE_INVALID_PROFILE_NAME 0x80007
#define WLAN_REASON_CODE_IHV_OUI_MISSING 0x8000D
#define WLAN_REASON_CODE_CONFLICT_SECURITY 0x8000F
#define WLAN_REASON_CODE_SECURITY_MISSING 0x80010
#define WLAN_REASON_CODE_INVALID_ADHOC_CONNECTION_MODE 0x80012
#define WLAN_REASON_CODE_NON_BROADCAST_SET_FOR_ADHOC 0x80013
#define WLAN_REASON_CODE_AUTO_SWITCH_SET_FOR_ADHOC 0x80014
#define WLAN_REASON_CODE_AUTO_SWITCH_SET_FOR_MANUAL_CONNECTION 0x80015
#define WLAN_REASON_CODE_IHV_SECURITY_ONEX_MISSING 0x80016
#define WLAN_REASON_CODE_PROFILE_SSID_INVALID 0x80017
#define WLAN_REASON_CODE_MSMSEC_PROFILE_INVALID_KEY_INDEX 0x40001
#define WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_PRESENT 0x40002
#define WLAN_REASON_CODE_MSMSEC_PROFILE_KEY_LENGTH 0x40003
#define WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_LENGTH 0x40004
#define WLAN_REASON_CODE_MSMSEC_PROFILE_INVALID_AUTH_CIPHER 0x40009
#define WLAN_REASON_CODE_MSMSEC_PROFILE_ONEX_DISABLED 0x4000A
#define WLAN_REASON_CODE_MSMSEC_PROFILE_ONEX_ENABLED 0x4000B

// ---- IHV control and security settings ----------------------------------------------
enum WLAN_IHV_CONTROL_TYPE : int {
  wlan_ihv_control_type_service = 0,
  wlan_ihv_control_type_driver = 1,
};

enum WLAN_SECURABLE_OBJECT : int {
  wlan_secure_permit_list = 0,
  wlan_secure_deny_list = 1,
  wlan_secure_ac_enabled = 2,
  wlan_secure_bc_scan_enabled = 3,
  wlan_secure_bss_type = 4,
  wlan_secure_show_denied = 5,
  wlan_secure_interface_properties = 6,
  wlan_secure_ihv_control = 7,
};

// ---- the calls ---------------------------------------------------------------------
// Version 1 or 2; the negotiated version is 2.
DWORD WlanOpenHandle(DWORD clientVersion, PVOID reserved, PDWORD negotiatedVersion, HANDLE* clientHandle);
DWORD WlanCloseHandle(HANDLE clientHandle, PVOID reserved);
// The adapters that are plugged in; each interface GUID is the adapter's
// instance id and its description the adapter's description.
DWORD WlanEnumInterfaces(HANDLE clientHandle, PVOID reserved, WLAN_INTERFACE_INFO_LIST** list);
DWORD WlanQueryInterface(HANDLE clientHandle, const GUID* iface, WLAN_INTF_OPCODE opcode, PVOID reserved,
                         PDWORD dataSize, PVOID* data, WLAN_OPCODE_VALUE_TYPE* valueType);
// Supported: radio_state (a WLAN_PHY_RADIO_STATE), autoconf_enabled and
// background_scan_enabled (a BOOL); others ERROR_NOT_SUPPORTED.
DWORD WlanSetInterface(HANDLE clientHandle, const GUID* iface, WLAN_INTF_OPCODE opcode, DWORD dataSize,
                       LPCVOID data, PVOID reserved);
DWORD WlanScan(HANDLE clientHandle, const GUID* iface, const DOT11_SSID* ssid, const void* ieData, PVOID reserved);
// One entry per network heard in the last scan, and one more with
// WLAN_AVAILABLE_NETWORK_HAS_PROFILE for each that has a stored profile.
DWORD WlanGetAvailableNetworkList(HANDLE clientHandle, const GUID* iface, DWORD flags, PVOID reserved,
                                  WLAN_AVAILABLE_NETWORK_LIST** list);
DWORD WlanGetNetworkBssList(HANDLE clientHandle, const GUID* iface, const DOT11_SSID* ssid, DOT11_BSS_TYPE bssType,
                            BOOL securityEnabled, PVOID reserved, WLAN_BSS_LIST** list);
DWORD WlanConnect(HANDLE clientHandle, const GUID* iface, const WLAN_CONNECTION_PARAMETERS* parameters,
                  PVOID reserved);
DWORD WlanDisconnect(HANDLE clientHandle, const GUID* iface, PVOID reserved);
// ERROR_BAD_PROFILE when the document breaks a rule of the WLANProfile
// schema or of the service's security checks (platform/sim/WlanProfileSchema.h);
// the reason code then says which.
DWORD WlanSetProfile(HANDLE clientHandle, const GUID* iface, DWORD flags, LPCWSTR profileXml,
                     LPCWSTR securityDescriptor, BOOL overwrite, PVOID reserved, DWORD* reasonCode);
// *flags on entry may ask for WLAN_PROFILE_GET_PLAINTEXT_KEY: a key stored in
// the clear is given so only to an administrator who asks; anyone else gets
// it sealed (<protected>true</protected>), a form WlanSetProfile and
// WlanConnect accept back. A per-user profile (WLAN_PROFILE_USER) is seen by
// its own account only, here and in every call that names or lists profiles.
DWORD WlanGetProfile(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, PVOID reserved, LPWSTR* profileXml,
                     DWORD* flags, DWORD* grantedAccess);
DWORD WlanDeleteProfile(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, PVOID reserved);
// Moves the profile to `position` of the interface's list (0 is tried
// first); ERROR_INVALID_PARAMETER for a position past the last profile.
DWORD WlanSetProfilePosition(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, DWORD position,
                             PVOID reserved);
DWORD WlanGetProfileList(HANDLE clientHandle, const GUID* iface, PVOID reserved, WLAN_PROFILE_INFO_LIST** list);
DWORD WlanSetProfileCustomUserData(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, DWORD dataSize,
                                   const BYTE* data, PVOID reserved);
// A profile without custom data gives ERROR_FILE_NOT_FOUND.
DWORD WlanGetProfileCustomUserData(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, PVOID reserved,
                                   DWORD* dataSize, PBYTE* data);
// The user credentials are kept apart from the profile document, as on
// Windows: WlanGetProfile never returns them.
DWORD WlanSetProfileEapXmlUserData(HANDLE clientHandle, const GUID* iface, LPCWSTR profileName, DWORD flags,
                                   LPCWSTR eapXmlUserData, PVOID reserved);
// Hands the request to the adapter maker's extension; ERROR_NOT_SUPPORTED
// when none is installed.
DWORD WlanIhvControl(HANDLE clientHandle, const GUID* iface, WLAN_IHV_CONTROL_TYPE type, DWORD inSize,
                     PVOID inBuffer, DWORD outSize, PVOID outBuffer, PDWORD bytesReturned);
// Stores the SDDL text; ERROR_INVALID_PARAMETER for an empty one.
DWORD WlanSetSecuritySettings(HANDLE clientHandle, WLAN_SECURABLE_OBJECT object, LPCWSTR sddl);
DWORD WlanRegisterNotification(HANDLE clientHandle, DWORD sources, BOOL ignoreDuplicate,
                               WLAN_NOTIFICATION_CALLBACK callback, PVOID context, PVOID reserved,
                               PDWORD previousSources);
// Writes a short English text of the reason into the buffer (bufferSize
// characters, always terminated).
DWORD WlanReasonCodeToString(DWORD reasonCode, DWORD bufferSize, WCHAR* buffer, PVOID reserved);
VOID WlanFreeMemory(PVOID memory);

// ---- the XML DOM reads Native WiFi profiles need ---------------------------------------
// Loads `xml` (UTF-16) and selects the first node of the XPath evaluated from
// the document element; namespaces are matched by local name, as the DOM's
// default selection language does for unprefixed steps. Returns true and the
// node's text when a node is found; false for XML that does not load, an
// XPath that does not parse or no node.
bool XmlSelectSingleNodeText(const std::u16string& xml, const std::u16string& xpath, std::u16string* text);
