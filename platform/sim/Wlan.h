// The WLAN service behind the Native WiFi calls: clients, interfaces (one per
// plugged-in adapter, its GUID the adapter's instance id), profiles with
// their custom and EAP user data, scans of the air, connections and the
// notification thread.
//
// Pulling a card ends its connection (disconnected) and removes its
// interface (interface_removal); inserting it again announces the interface
// (interface_arrival). Connections and radio switches keep the adapter's
// link OIDs current (Adapter::Associate, Disassociate).
//
// Notifications run on the service's own thread. From the moment an event is
// queued until its callbacks have returned, the service counts as busy for
// the virtual clock, so a test that runs the clock sees every consequence of
// an event before time moves. With step delivery on, events wait until the
// test releases them one at a time with DeliverNext.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/Air.h"
#include "platform/sim/Kernel.h"
#include "platform/sim/Machine.h"
#include "platform/win32/wlanapi.h"

namespace sim {

class Adapter;

struct WlanStoredProfile {
  std::u16string name;
  std::u16string xml;
  DWORD flags = 0;
  std::string ssid;
  bool adhoc = false;
  std::optional<std::vector<uint8_t>> customData;
  std::u16string eapUserData;
  std::string owner;  // a per-user profile's (WLAN_PROFILE_USER) account; seen by it alone
};
// Whether the calling account sees a stored profile: an all-user profile
// everyone; a per-user one its own account only.
bool ProfileVisibleToCaller(const WlanStoredProfile& profile);

// What the profile and credentials of a connect hold, as the service reads
// them from the WLANProfile document.
struct WlanProfileFacts {
  bool valid = false;
  std::u16string name;  // as the document gives it: Native WiFi names profiles in UTF-16
  std::string ssid;
  bool adhoc = false;
  std::string authentication;
  std::string encryption;
  bool oneX = false;
  std::string keyType;
  std::string keyMaterial;
  bool keyProtected = false;  // <protected>true</protected>: keyMaterial is sealed by the service
  int eapType = 0;
  std::string ihvParam1, ihvParam5, ihvParam6, ihvParam7;
  // CCX security the IHV extension runs: "cckm", "wpa2" or "open" (its open
  // network), and the encryption its block names; empty without one.
  std::string ccx, ccxEncryption;
};
// The service's UTF-16 texts as UTF-8 for its XML parser and its log, and
// back: no character is lost either way.
std::string Utf8(const std::u16string& s);
std::u16string Utf16(const std::string& s);
WlanProfileFacts ReadProfileFacts(const std::u16string& xml);
// WLAN_REASON_CODE_SUCCESS when the network accepts what the profile and the
// EAP user data hold; otherwise the reason the association fails with.
DWORD CheckAdmission(const WlanProfileFacts& profile, const std::u16string& eapUserData, const AirNetwork& network);

class WlanService : public Component {
 public:
  explicit WlanService(Machine& m);
  ~WlanService() override;

  // ---- for the Native WiFi calls (each returns a Win32 error) -------------
  HANDLE Open();
  DWORD Close(HANDLE client);
  bool IsClient(HANDLE client);
  // The present adapter whose instance id is `iface`; the error when none.
  DWORD Resolve(HANDLE client, const GUID* iface, std::shared_ptr<Adapter>* adapter, std::string* key);
  std::vector<WLAN_INTERFACE_INFO> Interfaces();
  DWORD Register(HANDLE client, DWORD sources, WLAN_NOTIFICATION_CALLBACK callback, PVOID context);

  struct Connection {
    bool connected = false;
    WLAN_CONNECTION_MODE mode = wlan_connection_mode_profile;
    std::u16string profileName;
    AirNetwork network;
    WlanProfileFacts facts;
  };
  struct IfaceState {
    std::vector<WlanStoredProfile> profiles;
    std::vector<AirNetwork> lastScan;
    Connection connection;
    bool softwareRadioOn = true;
    bool autoConf = true;
    bool backgroundScan = true;
    std::u16string ihvSddl;
  };
  // Runs fn on the interface's state with the service's lock held.
  template <class F>
  auto With(const std::string& key, F fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    return fn(ifaces_[key]);
  }

  // Key material as the service gives it to callers who may not read it:
  // sealed with a secret of the service (uppercase hex), which only the
  // service opens again (a sealed profile set back still connects).
  std::string SealKey(const std::string& key);
  // The key of a sealed text; false when the text is no seal of this service.
  bool UnsealKey(const std::string& sealed, std::string* key);
  // A stored document as WlanGetProfile gives it: a key kept in the clear
  // stays so only when `plainText`, else it is sealed and marked protected.
  std::u16string ProfileAsGiven(const std::u16string& xml, bool plainText);

  DWORD Scan(const std::string& key, const GUID& guid, uint32_t wirelessMode);
  DWORD Connect(const std::string& key, const GUID& guid, const WLAN_CONNECTION_PARAMETERS& p);
  DWORD Disconnect(const std::string& key, const GUID& guid);
  void SetSoftwareRadio(const std::string& key, const GUID& guid, bool on);
  bool HardwareRadioOn() const { return hardwareRadioOn_; }

  // Queues a notification for every client registered for its source.
  void Notify(DWORD source, DWORD code, const GUID& guid, std::vector<uint8_t> data);

  // The adapter maker's extension's side of WlanIhvControl.
  using IhvHandler = std::function<DWORD(int type, const std::vector<uint8_t>& in, std::vector<uint8_t>& out)>;

  // ---- test API -----------------------------------------------------------
  void SetStepDelivery(bool on);
  size_t PendingNotifications();
  // Releases the oldest held notification to the service thread and waits
  // until its callbacks returned; false when none is held.
  bool DeliverNext();
  // The adapter's radio switch: off ends every connection and each interface
  // reports its radio state (an MSM radio-state notification).
  void SetHardwareRadio(bool on);
  void SetIhvHandler(IhvHandler handler);
  IhvHandler ihvHandler();
  // The IHV extension reports a status code (an IHV notification).
  void RaiseIhvStatus(const GUID& guid, DWORD code);
  void AnnounceInterfaceArrival(const GUID& guid);
  // One line per request that changed something: "scan", "connect HomeNet
  // reason 0", "set-profile Home", "delete-profile Home", "ihv 264".
  std::vector<std::string> Log();
  void AddLog(const std::string& line);
  // Requests WlanIhvControl received (input bytes).
  std::vector<std::vector<uint8_t>> IhvRequests();
  void AddIhvRequest(std::vector<uint8_t> in);

 private:
  struct Registration {
    DWORD sources = 0;
    WLAN_NOTIFICATION_CALLBACK callback = nullptr;
    PVOID context = nullptr;
    std::shared_ptr<ProcessState> process;  // the process that registered the callback
    DWORD owner = 0;                        // the process that opened the handle
  };
  struct Event {
    DWORD source = 0;
    DWORD code = 0;
    GUID guid{};
    std::vector<uint8_t> data;
    std::unique_ptr<Kernel::BusyScope> busy;
  };
  void ThreadMain();
  // A process ended: its handles and callbacks go with it, as on Windows.
  void DropProcess(DWORD processId);
  // A card pulled or inserted: its interface leaves or arrives.
  void OnPresence(Adapter& adapter, bool present);
  std::vector<uint8_t> ConnectionData(WLAN_CONNECTION_MODE mode, const std::u16string& profile,
                                      const std::string& ssid, bool adhoc, bool secured, DWORD reason);

  Machine& machine_;
  uint64_t sealSecret_ = 0;
  std::mutex mutex_;
  std::map<HANDLE, Registration> clients_;
  uintptr_t nextHandle_ = 0x7A10;
  std::map<std::string, IfaceState> ifaces_;
  bool hardwareRadioOn_ = true;
  IhvHandler ihv_;
  std::vector<std::string> log_;
  std::vector<std::vector<uint8_t>> ihvRequests_;

  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<Event> queue_;
  std::deque<Event> held_;
  bool step_ = false;
  bool stop_ = false;
  uint64_t delivered_ = 0;
  std::recursive_mutex deliveryMutex_;  // held while callbacks run; Close waits on it
  std::thread thread_;
  // Presence listeners outlive the service in the adapters; they reach it
  // only while this lives.
  std::shared_ptr<WlanService*> alive_ = std::make_shared<WlanService*>(this);
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional) to a GUID.
bool ParseGuid(const std::string& text, GUID* out);
std::string GuidText(const GUID& guid);

}  // namespace sim
