// What a scanned network offers, read from the information elements of its
// scan entry: security, CCX options, WPS state and 802.11n abilities, as the
// ";"-separated texts the survey, detail and WPS pages split and show.
//
// The elements come from the air. Every read is checked against the end of
// its element and the end of the entry, and an element whose declared
// contents do not fit (a suite count, a WPS attribute or a field running past
// its end) adds nothing to the result.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Win32.h"
#include "station/device/NdisTypes.h"

namespace corvina {

// Kinds of text ParseBssIE produces.
enum BssIeKind : int {
  kBssIeSecurity = 0,   // "WPA-PSK+WPA2-PSK;TKIP+AES", "Unknown;None"
  kBssIeCcx = 1,        // CCKM;CMIC;CKIP as TRUE/FALSE
  kBssIeWps = 2,        // nine fields
  kBssIeHt = 3,         // 55 fields
  kBssIeBeaconWord = 4  // the u16 at offset 8 of the element bytes
};

// Everything one walk over an entry's elements learns.
struct BssIeFacts {
  // Security, kind 0 and 1.
  bool Wpa = false;
  bool WpaPsk = false;
  bool WpaNone = false;
  bool Wpa2 = false;
  bool Wpa2Psk = false;
  bool WapiPsk = false;
  bool WapiCa = false;
  bool Tkip = false;
  bool Aes = false;
  bool Sms4 = false;
  bool Cckm = false;
  bool Cmic = false;
  bool Ckip = false;

  // WPS, kind 2; an empty text shows as "Unknown".
  bool WpsPresent = false;
  std::string WpsConfigMethods;
  std::string WpsDevicePasswordId;
  std::string WpsSelectedRegistrar;
  std::string WpsState;
  std::string WpsVersion;
  std::string WpsApSetupLocked;
  std::string WpsUuidE;
  std::string WpsRfBands;

  // 802.11n, kind 3.
  int Element62Byte = 0;  // secondary channel offset element
  bool ExtendedCapBit0 = false;
  bool NeighborBit11 = false;
  bool NeighborBit12 = false;
  bool HtCapPresent = false;
  WORD HtCapInfo = 0;
  BYTE AmpduParams = 0;
  BYTE HtCapByte17 = 0;
  bool McsSetFound = false;
  BYTE McsSet[16] = {};
  bool HtOpPresent = false;
  BYTE PrimaryChannel = 0;
  BYTE HtOpByte3 = 0;
  WORD HtOpWord4 = 0;
  WORD HtOpWord6 = 0;
  LONG BasicMcs[4] = {};
};

// Walks the elements of the entry that starts at `entry`, of which
// `entryBytes` can be read (the rest of the scan buffer, at most). Nothing is
// read outside that span nor outside the entry's own Length.
BssIeFacts WalkBssIEs(const BYTE* entry, size_t entryBytes);
// The same for an entry in a scan buffer, bounded by the entry's own Length.
BssIeFacts WalkBssIEs(const NDIS_WLAN_BSSID_EX* entry);

// The text of one kind (see BssIeKind; any other kind gives an empty text).
// Kind 3 copies the supported MCS set of the HT Capabilities element into
// `mcsSet` (16 bytes) when the element was found and the buffer is given.
std::string ParseBssIE(const BYTE* entry, size_t entryBytes, int kind, BYTE* mcsSet = nullptr);

// The same for an entry in a scan buffer, bounded by the entry's own Length.
std::string ParseBssIE(const NDIS_WLAN_BSSID_EX* entry, int kind, BYTE* mcsSet = nullptr);

// The texts of kinds 0 to 3 from facts already gathered.
std::string FormatSecurityText(const BssIeFacts& facts);
std::string FormatCcxText(const BssIeFacts& facts);
std::string FormatWpsText(const BssIeFacts& facts);
std::string FormatHtText(const BssIeFacts& facts);

// Frequency in kHz of the entry of a site list (NDIS_802_11_BSSID_LIST_EX
// layout, `listBytes` long) with that BSSID whose DSConfig lies in the same
// band as `channelFrequency` (both at most 2484000 kHz, or both above); the
// first such entry wins. `channelFrequency` is the current WPS channel's
// frequency from the channel table, 0 when the channel is not there (taken as
// 2412000). Without such an entry the channel's own frequency is returned.
DWORD GetBssFrequency(const BYTE* siteList, size_t listBytes, const BYTE bssid[6],
                      DWORD channelFrequency);

// 1 when the site list holds an ad hoc entry (InfrastructureMode 0) whose
// SSID is exactly `ssid`, else 0.
BOOL IsAdhocSsidInScan(const BYTE* siteList, size_t listBytes, NDIS_802_11_SSID ssid);

// The SSID of the strongest open infrastructure entry of the site list (no
// privacy bit, no WPA or RSN element): the name a profile built for an empty
// SSID falls back to. FALSE (ssid untouched) when the list has none.
BOOL FindStrongestOpenNetwork(const BYTE* siteList, size_t listBytes, NDIS_802_11_SSID* ssid);

}  // namespace corvina
