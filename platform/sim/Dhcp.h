// The machine's IP interfaces and their DHCP clients, as the IP helper
// functions (platform/win32/iphlpapi.h) see them.
//
// Every wireless adapter of the machine that is plugged in is one interface,
// named after its NetCfgInstanceId, with DHCP on. An [ip_interface] section
// changes the interface of that name or adds one (a wired card, say):
//
//   [ip_interface]
//   name={GUID}              ; AdapterName; an adapter's NetCfgInstanceId
//   description=...          ; default: the adapter's description
//   dhcp=1                   ; 0: a static address, which release and renew refuse
//   address=192.168.1.20     ; default 192.168.1.<100 + index>
//   mask=255.255.255.0
//
// Interfaces are numbered from 2 in order (1 is the loopback, which is not
// listed). A release drops the address to 0.0.0.0 and a renew brings it back;
// each is logged for tests.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

struct IpInterface {
  DWORD index = 0;
  std::string name;         // AdapterName, e.g. "{6E4F1A20-...}"
  std::string description;
  bool dhcp = true;
  std::string address;      // current; "0.0.0.0" while released
  std::string mask = "255.255.255.0";
  uint8_t mac[6] = {};
  bool wireless = false;    // one of the machine's wireless adapters
};

class Dhcp : public Component {
 public:
  explicit Dhcp(Machine& machine) : machine_(machine) {}
  void Configure(const Description& d) override;

  // The interfaces present now (unplugged adapters have none), by index.
  std::vector<IpInterface> Interfaces();
  // 0, or the error the IP helper call answers: ERROR_INVALID_PARAMETER for
  // an unknown index, ERROR_NOT_SUPPORTED for a static address.
  DWORD Release(DWORD index);
  DWORD Renew(DWORD index);

  // Test API: "release {GUID}" / "renew {GUID}" (and " refused N"), in order.
  std::vector<std::string> Log();
  void ClearLog();
  void SetDhcp(const std::string& name, bool dhcp);
  std::string Describe();

 private:
  struct Entry {
    IpInterface info;
    std::string leased;  // the address a renew brings back
    bool isAdapter = false;
  };
  // Adds the entries of adapters that appeared since (a card inserted later).
  void Refresh();
  Entry* Find(const std::string& name);
  DWORD Carry(DWORD index, bool renew);

  Machine& machine_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::vector<std::string> log_;
};

}  // namespace sim
