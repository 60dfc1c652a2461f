// The air around the simulated adapter: the networks it can hear. Each
// [network] section of the machine description is one BSS:
//
//   [network]
//   ssid=HomeNet
//   bssid=00:11:22:33:44:55   ; default: one per index
//   channel=6                 ; 1-14 (2.4 GHz), 34-165 (5 GHz), 184-196 (4.9 GHz)
//   signal=-50                ; RSSI in dBm
//   beacon=100                ; beacon period (TU)
//   type=ess | ibss
//   security=open | shared | wep | wpa-psk | wpa2-psk | wpa | wpa2 | wapi-psk | wapi-cert
//   cipher=aes | tkip         ; for the WPA kinds
//   key=...                   ; WEP key (hex or text), passphrase or 64 hex digits, WAPI key
//   eap=peap,ttls             ; 802.1X methods offered (peap, ttls, tls, fast, leap, md5, sim)
//   user=alice password=...   ; credentials the network's server accepts (empty: any)
//   cckm=1                    ; WPA/WPA2 with 802.1X: CCKM is offered beside it
//                             ; (its key management suite 00-40-96:00 is listed)
//   as_cert=C:\certs\as.cer   ; the WAPI certificate network's AS certificate
//   wps=1  ht=1               ; WPS and HT elements
//   wps_pbc=1                 ; WPS: its push button was pressed (a PBC run finds it)
//   wps_pin=12345670          ; WPS: the PIN its registrar was given (a PIN run
//                             ; with another PIN fails, without one times out)
//   hidden=1                  ; beacons carry an empty SSID (a join names it)
//   vendor_ie=DD0400409601    ; extra elements, hex
//   rates=82,84,8B,96,0C,12,18,24  ; 500 kb/s units, 0x80 basic (default by band)
//   capability=0x0431         ; default from type and security
//
// The elements a BSS reports (SSID, rates, DS parameter, RSN, WPA, WAPI,
// WPS, HT, vendor) are generated from these values.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

struct AirNetwork {
  std::string ssid;
  uint8_t bssid[6] = {};
  int channel = 6;
  int rssi = -50;
  uint16_t beaconPeriod = 100;
  bool adhoc = false;
  std::string security = "open";
  std::string cipher = "aes";
  std::string key;
  std::vector<std::string> eap;
  bool cckm = false;
  std::string user;
  std::string password;
  std::string asCert;
  bool wps = false;
  bool wpsPbc = false;
  std::string wpsPin;
  bool ht = false;
  bool hidden = false;
  std::vector<uint8_t> vendorIe;
  std::vector<uint8_t> rates;  // empty: by band
  int capability = -1;         // -1: from type and security

  bool Secured() const { return security != "open"; }
  // The SSID its beacons and probe responses carry: empty when hidden.
  std::string BeaconSsid() const { return hidden ? std::string() : ssid; }
  bool Is5GHz() const { return channel > 14; }
  uint16_t Capability() const;
  std::vector<uint8_t> Rates() const;
  // The elements the BSS reports in its beacons and probe responses.
  std::vector<uint8_t> Elements() const;
  // DOT11 PHY type: 7 HT, 4 OFDM (5 GHz), 6 ERP (2.4 GHz).
  int PhyType() const;
  // The 32-byte PMK of a WPA/WPA2 personal network (from the key as a
  // passphrase through PBKDF2-HMAC-SHA1, or the 64 hex digits); empty when
  // the key is neither.
  std::vector<uint8_t> Pmk() const;
};

// Centre frequency in kHz of a channel number; 0 for an unknown channel.
uint32_t ChannelToKhz(int channel);
// PBKDF2-HMAC-SHA1(passphrase, ssid, 4096) -> 32 bytes; empty when the
// passphrase is not 8 to 63 characters.
std::vector<uint8_t> PmkFromPassphrase(const std::string& passphrase, const std::string& ssid);

class Air : public Component {
 public:
  explicit Air(Machine&) {}
  void Configure(const Description& d) override;

  // Test API: networks appear and leave between scans.
  void Add(const AirNetwork& network);
  // Removes every BSS with that SSID; returns how many left.
  int Remove(const std::string& ssid);
  void Clear();
  std::vector<AirNetwork> Networks() const;
  // What an adapter in this wireless mode hears (5 GHz channels only in the
  // modes with an 802.11a band: 2, 3, 5 and 8; 2.4 GHz in all but 2).
  std::vector<AirNetwork> Audible(uint32_t wirelessMode) const;

  static AirNetwork Parse(const Section& s, int index);

 private:
  mutable std::mutex mutex_;
  std::vector<AirNetwork> networks_;
};

}  // namespace sim
