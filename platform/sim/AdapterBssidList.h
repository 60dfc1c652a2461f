// What the driver reports of the air. Its answer to OID_802_11_BSSID_LIST (0x0D010217): what the
// adapter hears on the air in its wireless mode, in the air's order, as an
// NDIS_802_11_BSSID_LIST_EX: a u32 count, then one NDIS_WLAN_BSSID_EX per
// network, each starting with its own length (116 + IELength) and followed
// at once by the next:
//
//   0 length, 4 MAC, 12 SSID {u32 length, 32 bytes}, 48 privacy (1 when
//   secured), 52 RSSI (dBm), 56 network type in use (3 OFDM 2.4 GHz, 2 OFDM
//   5 GHz), 60 configuration {32, beacon period, ATIM window 0, DSConfig in
//   kHz, 16 zero bytes}, 92 infrastructure mode (0 ad hoc, 1 BSS),
//   96 supported rates (16 bytes), 112 IELength, 116 the elements.
//
// As from a real miniport, the elements begin with the 12 fixed bytes of a
// beacon (timestamp 0, beacon interval, capability) and then carry the
// BSS's information elements. A hidden network reports an empty SSID. With
// the hardware radio switch off the list is empty. A buffer too small for
// the list is refused with ERROR_INSUFFICIENT_BUFFER (as every OID is).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/sim/Air.h"

namespace sim {

class Adapter;

// The driver's authentication mode (OID_802_11_AUTHENTICATION_MODE: 0 open,
// 1 shared, 3 WPA, 4 WPA-PSK, 6 WPA2, 7 WPA2-PSK) and encryption status
// (OID_802_11_ENCRYPTION_STATUS: 0 WEP, 1 none, 4 TKIP, 6 AES) of a network
// it is associated with; false for a WAPI network, which NDIS does not name.
bool NdisSecurityOf(const AirNetwork& n, uint32_t* authMode, uint32_t* encryption);

std::vector<uint8_t> BssidListOf(const std::vector<AirNetwork>& heard);

// Installs the handler of the query on a new adapter.
void InstallBssidListOid(Adapter& adapter);

}  // namespace sim
