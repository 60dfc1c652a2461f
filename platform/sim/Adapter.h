// The simulated wireless adapters of the machine and their NDIS miniport
// driver. Each [adapter] section of the machine description is one "Net"
// class device:
//
//   [adapter]
//   family=Elvast           ; chip family name (device name for old systems)
//   bus=PCI | USB            ; default: USB when the hardware id starts USB\, else PCI
//   instance={GUID}          ; NetCfgInstanceId, the name after "\\.\" (default: one per index)
//   hardware_id=PCI\VEN_1A2B&DEV_0601&SUBSYS_00000000
//   friendly_name=...        ; SPDRP_FRIENDLYNAME (may be empty)
//   description=...          ; SPDRP_DEVICEDESC
//   manufacturer=Korvel      ; SPDRP_MFG
//   location=...             ; SPDRP_LOCATION_INFORMATION
//   mac=00:0C:43:12:34:56
//   op_mode=station | ap     ; OID_KX_OP_MODE
//   driver_ready=1           ; OID_KX_DRIVER_READY answers 1 when set
//   driver_version=0x0302    ; OID_GEN_DRIVER_VERSION
//   country_region=0         ; OID_KX_COUNTRY_REGION
//   wireless_mode=5          ; OID_KX_WIRELESS_MODE
//   channel=6                ; DS configuration of the channel block
//   present=1                ; plugged in at boot
//   openable=1               ; 0: the device enumerates but its driver does not open
//
// Each adapter has its driver key under the network class
// (HKLM\SYSTEM\CurrentControlSet\Control\Class\{4D36E972-...}\NNNN, NNNN
// its index) holding NetCfgInstanceId, DriverDesc, MatchingDeviceId and
// ComponentId; it is written when the adapters are first configured unless
// the key exists already (a machine booted again from its folder).
//
// The driver keeps a value per OID: a set stores its data under the on-wire
// OID and under the OID's query form, so a later query reads back what was
// set. Every request that reaches the driver is logged.
//
// The link OIDs follow the association the WLAN service makes (Associate,
// Disassociate): media connect status, BSSID, SSID, RSSI, link speed, rates,
// channel, infrastructure mode, authentication mode and encryption status
// (see AdapterBssidList.h), and the vendor link status, last transmit
// and receive PHY rates, link counters, per-chain RSSI, noise, SNR, peer
// information and statistics. While associated the adapter carries steady
// traffic on the machine clock (50 frames of 600 bytes sent and 80 frames
// of 1000 bytes received a second); the counters keep their values when the
// link ends and start again from 0 after OID_KX_RESET_COUNTERS. Chips of the
// first families (Aldane, Tovrin, Bricor, Cedrix) report the receive rate as
// an index 0-11 and 16-byte link counters; later ones a rate word and 20
// bytes. In access-point mode the link requests of the soft-AP's link page
// (media connect status, BSSID and the soft-AP's own link OIDs) describe
// the access point's own link: up
// while it beacons its SSID with the radio on, the adapter's address as
// BSSID, the signal, rates and quality of the newest associated station.
// A value a test sets with SetValue/SetU32 pins that OID: it answers the
// value from then on, whatever the link does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/AdapterAp.h"
#include "platform/sim/Air.h"
#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

// One request as the driver saw it.
struct WpsState;

struct OidRequest {
  uint64_t timeMs = 0;        // machine clock
  uint32_t oid = 0;           // on the wire (set forms carry their set bits)
  uint32_t length = 0;        // the caller's buffer length
  bool set = false;
  std::vector<uint8_t> data;  // a set's data, or what a query returned
  uint32_t error = 0;         // 0 when the driver carried it out
  bool associated = false;    // the adapter was associated when it came
};

struct AdapterConfig {
  std::string family = "Elvast";
  bool usb = false;
  std::string instanceId;     // "{...}"
  std::string hardwareId = "PCI\\VEN_1A2B&DEV_0601&SUBSYS_00000000";
  std::string friendlyName = "Korvel 802.11n Wireless LAN Card";
  std::string description = "Korvel 802.11n Wireless LAN Card";
  std::string manufacturer = "Korvel";
  std::string location;       // default: from the bus and index
  uint8_t mac[6] = {0x00, 0x0C, 0x43, 0x12, 0x34, 0x56};
  bool apMode = false;
  bool driverReady = true;
  uint16_t driverVersion = 0x0302;
  uint32_t countryRegion = 0;
  uint32_t wirelessMode = 5;
  uint32_t channel = 6;
  bool present = true;
  bool openable = true;
};

class Adapter {
 public:
  // A driver behaviour for one OID (its query form): fills `data` for a query
  // or reads it for a set, and returns 0 or the Win32 error of a refusal.
  using Handler = std::function<uint32_t(bool set, std::vector<uint8_t>& data)>;

  Adapter(AdapterConfig config, int index);

  const AdapterConfig& config() const { return config_; }
  int index() const { return index_; }
  // The driver key name under the network class, e.g. "{4D36E972-...}\0001".
  std::string DriverKeyName() const;

  bool present() const;
  bool openable() const;
  // Whether the device is enabled (Device Manager's switch, which the
  // registry service works for an administrator); a disabled device shows
  // the "disabled" problem in its status.
  bool enabled() const;
  void SetEnabled(bool on);
  // Pulling and inserting the card; listeners (the WLAN service, the device
  // change broadcast) hear of each change after it took effect.
  void Unplug();
  void Plug();
  using PresenceListener = std::function<void(Adapter& adapter, bool present)>;
  void AddPresenceListener(PresenceListener listener);
  // Whether CreateFileA on "\\.\<instance id>" may open the device now.
  void SetOpenable(bool openable);

  // The WLAN service associated the adapter with a network of the air.
  void Associate(const AirNetwork& network);
  // The link ended (or a join failed); `linkStatus` is the OID_KX_LINK_STATUS
  // code reported from now on: kLinkDown, kLinkHardwareRadioOff,
  // kLinkSoftwareRadioOff or a failed join's code (4-9).
  void Disassociate(uint32_t linkStatus);
  bool associated() const;
  static constexpr uint32_t kLinkUp = 0;
  static constexpr uint32_t kLinkDown = 1;
  static constexpr uint32_t kLinkHardwareRadioOff = 2;
  static constexpr uint32_t kLinkSoftwareRadioOff = 3;
  static constexpr uint32_t kLinkSharedAuthFailed = 5;
  static constexpr uint32_t kLinkAssociationFailed = 6;
  static constexpr uint32_t kLinkFourWayTimeout = 8;
  // Frames counted since the last reset (test API).
  uint64_t FramesSent() const;
  uint64_t FramesReceived() const;

  // The driver's entry: one IOCTL_NDIS_QUERY_GLOBAL_STATS request. Returns 0
  // or the Win32 error the caller sees.
  uint32_t Request(uint32_t wireOid, void* buffer, uint32_t length, uint32_t* bytesReturned);

  // Test API.
  std::vector<OidRequest> Log() const;
  void ClearLog();
  // The log as text, one request a line:
  //   "   2500 ms set   0xFF8C001A len 4 01 00 00 00"  (" refused 31" when refused)
  std::string DescribeLog() const;
  // The next `times` requests for `oid` (either form) fail with
  // ERROR_GEN_FAILURE; a negative count refuses it until Refuse(oid, 0).
  void Refuse(uint32_t oid, int times);
  void SetValue(uint32_t oid, std::vector<uint8_t> value);
  void SetU32(uint32_t oid, uint32_t value);
  std::optional<std::vector<uint8_t>> Value(uint32_t oid) const;
  std::optional<uint32_t> U32(uint32_t oid) const;
  void SetHandler(uint32_t queryOid, Handler handler);

  // Access-point mode (AdapterAp.cpp): a station of the air tries to
  // associate; its result. ApLeave disassociates it. ApStations lists the
  // associated stations' MAC addresses as "00:1B:2C:3D:4E:5F".
  uint32_t ApJoin(const ApClient& client);
  void ApLeave(const uint8_t mac[6]);
  std::vector<std::string> ApStations() const;
  void AddApClient(const ApClient& client);
  // The machine's hardware radio switch, which the WLAN service hands to
  // every adapter plugged in. Off, an access point stops beaconing and drops
  // its stations, each with its disassociation in the event log, and its
  // radio reads off (OID_KX_AP_RADIO 0, link status "hardware radio off");
  // on again, it beacons with what it was given and the stations of the air
  // try anew. The station's link is the WLAN service's (Disassociate).
  void SetHardwareRadio(bool on);

  // WPS (AdapterWps.cpp): the user presses the adapter's push button by
  // `network`; the driver reports the button once and runs a push-button
  // exchange with that access point by itself.
  void WpsPressButton(const AirNetwork& network);

  // The query form of an on-wire OID (for a set form, the OID its set bits
  // were ORed into); exposed for tests of the driver's own mapping.
  static uint32_t QueryForm(uint32_t wireOid);
  // Whether a request with this on-wire OID is a set.
  static bool IsSetForm(uint32_t wireOid);

 private:
  void SetDefaults();

  AdapterConfig config_;
  int index_ = 0;
  mutable std::mutex mutex_;
  bool present_ = true;
  bool openable_ = true;
  bool enabled_ = true;
  std::map<uint32_t, std::vector<uint8_t>> values_;
  std::map<uint32_t, int> refusals_;
  std::map<uint32_t, Handler> handlers_;
  std::vector<OidRequest> log_;
  std::vector<PresenceListener> listeners_;

  void SetPresent(bool present);

  struct Link {
    bool associated = false;
    AirNetwork network;
    uint32_t status = kLinkDown;
    uint64_t sinceMs = 0;   // last fold of the associated time
    uint64_t activeMs = 0;  // associated time since the last counter reset
  };
  struct Counts {
    uint64_t sentFrames = 0, receivedFrames = 0, sentBytes = 0, receivedBytes = 0;
  };
  // Folds the associated time up to now (mutex held).
  void Accrue(uint64_t nowMs);
  Counts CountsNow() const;
  // Fills `data` when `query` is a link OID that is not pinned; the error of
  // the answer (0 or a refusal) in *error (mutex held).
  bool AnswerLink(uint32_t query, uint32_t length, std::vector<uint8_t>& data, uint32_t* error);
  bool FirstGeneration() const;
  // The access-point OIDs (mutex held): true when the request was answered
  // here; sets of the access point's state are also kept by the caller.
  bool AnswerAp(uint32_t query, bool set, uint32_t length, std::vector<uint8_t>& data, uint32_t* error);
  void SetApDefaults();
  // The link requests in access-point mode: the access point's own link,
  // up while it beacons, with the newest station's signal and rates.
  bool AnswerApLink(uint32_t query, std::vector<uint8_t>& data, uint32_t* error);
  // What the station's and the access point's link answers share: the
  // air's noise floor, the RSSI of a receive chain that is not fitted, the
  // SNR that means "no value", and an associated peer's steady traffic.
  static constexpr int32_t kNoiseDbm = -92;
  static constexpr int32_t kNoChainRssi = -200;
  static constexpr uint32_t kNoSnr = 44;
  static constexpr uint64_t kSentFramesPerSecond = 50;
  static constexpr uint64_t kSentFrameBytes = 600;
  static constexpr uint64_t kReceivedFramesPerSecond = 80;
  static constexpr uint64_t kReceivedFrameBytes = 1000;
  // Link quality 0-75 of a signal in dBm (shown as 1.2 x q + 10 percent).
  static uint32_t QualityOf(int rssi);
  // The SNR of a chain's signal in dBm over the noise floor; never kNoSnr.
  static uint32_t SnrOf(int rssi);
  bool InApMode() const;
  // Whether the access point's radio is on: the utility's switch and the
  // machine's hardware switch both (mutex held).
  bool ApRadioOn() const;
  bool hardwareRadioOn_ = true;
  uint32_t JoinLocked(const ApClient& client);
  void TryPendingClients();
  std::shared_ptr<ApState> ap_ = std::make_shared<ApState>();
  void SetWpsDefaults();
  std::shared_ptr<WpsState> wps_;
  Link link_;
  std::set<uint32_t> pinned_;
};

class Adapters : public Component {
 public:
  explicit Adapters(Machine& machine) : machine_(machine) {}
  void Configure(const Description& d) override;

  // Every adapter of the machine, present or not, in description order.
  std::vector<std::shared_ptr<Adapter>> All() const;
  // Those plugged in now.
  std::vector<std::shared_ptr<Adapter>> Present() const;
  // By NetCfgInstanceId or by family device name, without case; null when none.
  std::shared_ptr<Adapter> FindByDeviceName(const std::string& name) const;
  // Every adapter with its state and request log, for the run program's views.
  std::string Describe() const;
  // The first adapter; null when the machine has none.
  std::shared_ptr<Adapter> First() const;
  // Adds an adapter after the machine was built (a card inserted later).
  std::shared_ptr<Adapter> Add(AdapterConfig config);
  // Hears every plug and unplug of the adapters there are and of those added
  // later.
  void AddPresenceListener(Adapter::PresenceListener listener);

  // "{4D36E972-E325-11CE-BFC1-08002BE10318}", the network device class.
  static const char* NetClassGuidText();
  // "HKLM\SYSTEM\CurrentControlSet\Control\Class\{4D36E972-...}\NNNN".
  static std::string ClassKeyPath(const Adapter& adapter);

 private:
  static AdapterConfig Parse(const Section& s, int index);
  void WriteClassKey(const Adapter& adapter);

  Machine& machine_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Adapter>> adapters_;
  std::vector<Adapter::PresenceListener> listeners_;
};

// Parses "00:0C:43:12:34:56" or "000C43123456"; false on anything else.
bool ParseMac(const std::string& text, uint8_t out[6]);

}  // namespace sim
