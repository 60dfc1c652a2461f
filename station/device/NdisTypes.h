// The NDIS 802.11 records the station utility exchanges with the adapter's
// driver and keeps in its scan buffers. They carry no pointers, so they keep
// the Windows layout byte for byte; the static_asserts pin it.
#pragma once

#include "platform/Win32.h"

namespace corvina {

typedef UCHAR NDIS_802_11_MAC_ADDRESS[6];
typedef UCHAR NDIS_802_11_RATES[8];
typedef UCHAR NDIS_802_11_RATES_EX[16];
typedef ULONGLONG NDIS_802_11_KEY_RSC;
typedef LONG NDIS_802_11_RSSI;
typedef ULONG NDIS_802_11_KEY_INDEX;
typedef ULONG NDIS_802_11_FRAGMENTATION_THRESHOLD;
typedef ULONG NDIS_802_11_RTS_THRESHOLD;
typedef ULONG NDIS_802_11_ANTENNA;
typedef ULONG NDIS_802_11_TX_POWER_LEVEL;

enum NDIS_802_11_NETWORK_TYPE : ULONG {
  Ndis802_11FH = 0,
  Ndis802_11DS = 1,
  Ndis802_11OFDM5 = 2,
  Ndis802_11OFDM24 = 3,
  Ndis802_11Automode = 4,
  Ndis802_11NetworkTypeMax = 5,
};

enum NDIS_802_11_NETWORK_INFRASTRUCTURE : ULONG {
  Ndis802_11IBSS = 0,
  Ndis802_11Infrastructure = 1,
  Ndis802_11AutoUnknown = 2,
  Ndis802_11InfrastructureMax = 3,
};

enum NDIS_802_11_AUTHENTICATION_MODE : ULONG {
  Ndis802_11AuthModeOpen = 0,
  Ndis802_11AuthModeShared = 1,
  Ndis802_11AuthModeAutoSwitch = 2,
  Ndis802_11AuthModeWPA = 3,
  Ndis802_11AuthModeWPAPSK = 4,
  Ndis802_11AuthModeWPANone = 5,
  Ndis802_11AuthModeWPA2 = 6,
  Ndis802_11AuthModeWPA2PSK = 7,
  Ndis802_11AuthModeMax = 8,
};

enum NDIS_802_11_ENCRYPTION_STATUS : ULONG {
  Ndis802_11WEPEnabled = 0,
  Ndis802_11Encryption1Enabled = 0,
  Ndis802_11WEPDisabled = 1,
  Ndis802_11EncryptionDisabled = 1,
  Ndis802_11WEPKeyAbsent = 2,
  Ndis802_11Encryption1KeyAbsent = 2,
  Ndis802_11WEPNotSupported = 3,
  Ndis802_11EncryptionNotSupported = 3,
  Ndis802_11Encryption2Enabled = 4,
  Ndis802_11Encryption2KeyAbsent = 5,
  Ndis802_11Encryption3Enabled = 6,
  Ndis802_11Encryption3KeyAbsent = 7,
};

enum NDIS_802_11_POWER_MODE : ULONG {
  Ndis802_11PowerModeCAM = 0,
  Ndis802_11PowerModeMAX_PSP = 1,
  Ndis802_11PowerModeFast_PSP = 2,
  Ndis802_11PowerModeMax = 3,
};

#pragma pack(push, 4)

struct NDIS_802_11_SSID {
  ULONG SsidLength;  // 0 to 32
  UCHAR Ssid[32];
};
static_assert(sizeof(NDIS_802_11_SSID) == 36);

struct NDIS_802_11_CONFIGURATION_FH {
  ULONG Length;
  ULONG HopPattern;
  ULONG HopSet;
  ULONG DwellTime;
};
static_assert(sizeof(NDIS_802_11_CONFIGURATION_FH) == 16);

struct NDIS_802_11_CONFIGURATION {
  ULONG Length;
  ULONG BeaconPeriod;
  ULONG ATIMWindow;
  ULONG DSConfig;  // centre frequency in kHz
  NDIS_802_11_CONFIGURATION_FH FHConfig;
};
static_assert(sizeof(NDIS_802_11_CONFIGURATION) == 32);

// One scan entry. Entries follow each other in a list, each Length bytes
// long; the information elements start at IEs and run for IELength bytes.
struct NDIS_WLAN_BSSID_EX {
  ULONG Length;
  NDIS_802_11_MAC_ADDRESS MacAddress;
  UCHAR Reserved[2];
  NDIS_802_11_SSID Ssid;
  ULONG Privacy;
  NDIS_802_11_RSSI Rssi;
  ULONG NetworkTypeInUse;  // NDIS_802_11_NETWORK_TYPE
  NDIS_802_11_CONFIGURATION Configuration;
  ULONG InfrastructureMode;  // NDIS_802_11_NETWORK_INFRASTRUCTURE
  NDIS_802_11_RATES_EX SupportedRates;
  ULONG IELength;
  UCHAR IEs[1];
};
static_assert(offsetof(NDIS_WLAN_BSSID_EX, MacAddress) == 4);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Ssid) == 12);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Privacy) == 48);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Rssi) == 52);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, NetworkTypeInUse) == 56);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, Configuration) == 60);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, InfrastructureMode) == 92);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, SupportedRates) == 96);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, IELength) == 112);
static_assert(offsetof(NDIS_WLAN_BSSID_EX, IEs) == 116);
static_assert(sizeof(NDIS_WLAN_BSSID_EX) == 120);

// Bytes of an entry before its information elements.
constexpr ULONG kBssidExHeaderSize = offsetof(NDIS_WLAN_BSSID_EX, IEs);

struct NDIS_802_11_BSSID_LIST_EX {
  ULONG NumberOfItems;
  NDIS_WLAN_BSSID_EX Bssid[1];
};
static_assert(offsetof(NDIS_802_11_BSSID_LIST_EX, Bssid) == 4);

// The fixed fields of a beacon or probe response, where a driver reports them
// in front of the elements.
struct NDIS_802_11_FIXED_IEs {
  UCHAR Timestamp[8];
  USHORT BeaconInterval;
  USHORT Capabilities;
};
static_assert(sizeof(NDIS_802_11_FIXED_IEs) == 12);

struct NDIS_802_11_VARIABLE_IEs {
  UCHAR ElementID;
  UCHAR Length;
  UCHAR data[1];
};
static_assert(sizeof(NDIS_802_11_VARIABLE_IEs) == 3);

struct NDIS_802_11_WEP {
  ULONG Length;
  ULONG KeyIndex;  // bit 31: transmit key
  ULONG KeyLength;
  UCHAR KeyMaterial[1];
};
static_assert(offsetof(NDIS_802_11_WEP, KeyMaterial) == 12);

#pragma pack(pop)

// The key sequence counter is 8-byte aligned in the driver's layout, which
// puts the key bytes at offset 32.
struct NDIS_802_11_KEY {
  ULONG Length;    // size of the whole block
  ULONG KeyIndex;  // bit 31: transmit key; bit 30: pairwise key
  ULONG KeyLength;
  NDIS_802_11_MAC_ADDRESS BSSID;
  NDIS_802_11_KEY_RSC KeyRSC;
  UCHAR KeyMaterial[1];
};
static_assert(offsetof(NDIS_802_11_KEY, KeyIndex) == 4);
static_assert(offsetof(NDIS_802_11_KEY, KeyLength) == 8);
static_assert(offsetof(NDIS_802_11_KEY, BSSID) == 12);
static_assert(offsetof(NDIS_802_11_KEY, KeyRSC) == 24);
static_assert(offsetof(NDIS_802_11_KEY, KeyMaterial) == 32);

constexpr ULONG kNdisKeyTransmit = 0x80000000u;
constexpr ULONG kNdisKeyPairwise = 0x40000000u;

struct NDIS_802_11_REMOVE_KEY {
  ULONG Length;
  ULONG KeyIndex;
  NDIS_802_11_MAC_ADDRESS BSSID;
};
static_assert(sizeof(NDIS_802_11_REMOVE_KEY) == 16);

// Counters of OID_802_11_STATISTICS; the TKIP and CCMP counters were added
// behind the first 104 bytes, which older drivers report alone.
struct NDIS_802_11_STATISTICS {
  ULONG Length;
  LARGE_INTEGER TransmittedFragmentCount;
  LARGE_INTEGER MulticastTransmittedFrameCount;
  LARGE_INTEGER FailedCount;
  LARGE_INTEGER RetryCount;
  LARGE_INTEGER MultipleRetryCount;
  LARGE_INTEGER RTSSuccessCount;
  LARGE_INTEGER RTSFailureCount;
  LARGE_INTEGER ACKFailureCount;
  LARGE_INTEGER FrameDuplicateCount;
  LARGE_INTEGER ReceivedFragmentCount;
  LARGE_INTEGER MulticastReceivedFrameCount;
  LARGE_INTEGER FCSErrorCount;
  LARGE_INTEGER TKIPLocalMICFailures;
  LARGE_INTEGER TKIPICVErrorCount;
  LARGE_INTEGER TKIPCounterMeasuresInvoked;
  LARGE_INTEGER TKIPReplays;
  LARGE_INTEGER CCMPFormatErrors;
  LARGE_INTEGER CCMPReplays;
  LARGE_INTEGER CCMPDecryptErrors;
  LARGE_INTEGER FourWayHandshakeFailures;
  LARGE_INTEGER WEPUndecryptableCount;
  LARGE_INTEGER WEPICVErrorCount;
  LARGE_INTEGER DecryptSuccessCount;
  LARGE_INTEGER DecryptFailureCount;
};
static_assert(offsetof(NDIS_802_11_STATISTICS, TransmittedFragmentCount) == 8);
static_assert(offsetof(NDIS_802_11_STATISTICS, ReceivedFragmentCount) == 80);
static_assert(offsetof(NDIS_802_11_STATISTICS, MulticastReceivedFrameCount) == 88);
static_assert(offsetof(NDIS_802_11_STATISTICS, TKIPLocalMICFailures) == 104);
static_assert(sizeof(NDIS_802_11_STATISTICS) == 200);

}  // namespace corvina
