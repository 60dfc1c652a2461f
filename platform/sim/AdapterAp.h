// The simulated adapter's access-point mode. The driver has one operating
// mode (OID_KX_OP_MODE of the station utility and OID_KX_AP_OP_MODE of the
// soft-AP utility read and set the same state); in access-point mode it
// beacons the SSID it was given and lets stations of the air associate
// with the security, access-control list and radio state it was set to.
//
// Stations of the air that try to join are [ap_station] sections of the
// machine description (or Adapter::ApJoin in tests):
//
//   [ap_station]
//   mac=00:1B:2C:3D:4E:5F
//   ssid=SoftAP-56          ; the network it looks for
//   security=open | wep | wpa-psk | wpa2-psk
//   key=...                 ; WEP key (10 or 26 hex digits), passphrase or 64 hex digits
//   signal=-55              ; RSSI in dBm the access point hears
//   join_ms=0               ; machine time from which it tries
//
// A described station tries once for each state of the access point's
// SSID, security and access list (so a station refused for a wrong key
// tries again after the key changed). A new access list applies to the
// associated stations too, as on a real access point: those it refuses are
// deauthenticated (event 2) and, trying again, refused (event 5). The
// radio going off (OID_KX_AP_RADIO 0 or the machine's hardware switch,
// Adapter::SetHardwareRadio) drops every station (event 2). Each try
// is an event of the driver's
// event log (OID_KX_AP_EVENT_LOG): 0 access point started, 1 associated,
// 2 disassociated, 4 authentication failed, 5 refused by the access list.
// Associated stations are the MAC table (OID_KX_AP_MAC_TABLE; the 8-byte
// entry form on the first chip families, the 10-byte form on later ones).
// The access point's RSSI (OID_802_11_RSSI) is the newest station's; its
// statistics (OID_802_11_STATISTICS, OID_GEN_RCV_OK, OID_GEN_RCV_NO_BUFFER)
// count each station's traffic, 50 frames a second sent to it and 80
// received from it, until OID_KX_AP_RESET_COUNTERS.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace sim {

struct ApClient {
  uint8_t mac[6] = {};
  std::string ssid;
  std::string security = "open";
  std::string key;
  int rssi = -55;
  uint64_t joinMs = 0;
};

// Why a join failed (0 when the station associated).
enum ApJoinResult : uint32_t {
  kApJoined = 0,
  kApNotBeaconing = 1,   // not in access-point mode, radio off, or another SSID
  kApAuthFailed = 4,
  kApRefusedByAcl = 5,
};

struct ApState {
  struct Station {
    uint8_t mac[6] = {};
    uint8_t aid = 0;
    int rssi = -55;
  };
  struct Event {
    uint64_t fileTime = 0;
    uint8_t mac[6] = {};
    uint16_t code = 0;
  };
  std::string ssid;
  uint32_t authMode = 0;
  uint32_t encryption = 1;
  std::vector<uint8_t> pmk;                  // the pre-shared key the driver was given
  std::vector<uint8_t> wepKeys[4];
  int wepDefault = 0;
  uint32_t aclPolicy = 0;                    // 1 allow the listed, 2 reject the listed
  std::vector<std::vector<uint8_t>> aclList;
  std::vector<Station> stations;
  std::deque<Event> events;                  // not yet read by the utility
  uint8_t nextAid = 1;
  uint64_t version = 1;                      // bumped when SSID, security or the list change
  // The security changed since the BSS last started: the next SSID set,
  // which starts the BSS, starts it afresh.
  bool securityChanged = false;
  // Station traffic: each associated station sends 80 and receives 50
  // frames a second, counted over the associated time since the last reset.
  uint64_t stationMs = 0;
  uint64_t lastFoldMs = 0;
  struct Pending {
    ApClient client;
    uint64_t triedVersion = 0;
  };
  std::vector<Pending> clients;
};

}  // namespace sim
