// The machine's service control manager: named services with a state and a
// start type, from [service] sections:
//   [service]
//   name=Wlansvc
//   display=WLAN AutoConfig
//   state=running        (stopped, running, paused)
//   start=auto           (boot, system, auto, demand, disabled or 0-4)
//   type=share           (kernel, filesystem, own, share or a number)
//   pending=0            (ms a start or stop stays pending on the clock)
//   stoppable=1          (0: the service refuses the stop control)
// Without sections of their own, Wlansvc (from Vista on) or WZCSVC (before)
// is running with automatic start, and the WAPI protocol driver
// "PellamProtocol" (kernel driver, demand start) is installed and stopped.
//
// Every call of the Win32-shaped service functions is logged for tests.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

class Services : public Component {
 public:
  struct Service {
    std::string name;
    std::string display;
    std::string binaryPath;
    DWORD type = 0x20;       // SERVICE_WIN32_SHARE_PROCESS
    DWORD startType = 3;     // SERVICE_DEMAND_START
    DWORD state = 1;         // SERVICE_STOPPED
    DWORD target = 1;        // the state a pending transition ends in
    uint64_t settleAtMs = 0; // when a pending transition ends
    uint64_t pendingMs = 0;
    bool stoppable = true;
    bool markedForDelete = false;
  };
  struct Call {
    uint64_t atMs;
    std::string op;       // "OpenService", "ControlService", "StartService", ...
    std::string service;  // empty for the manager
    DWORD argument;       // control code, start type, access, ...
    DWORD result;         // ERROR_SUCCESS or the error
  };

  explicit Services(Machine& m) : machine_(m) {}
  void Configure(const Description& d) override;

  // ---- Direct access for the simulation and tests (no rights checked).
  std::optional<Service> Get(const std::string& name);
  bool IsRunning(const std::string& name);
  void Add(const Service& s);
  void SetState(const std::string& name, DWORD state);
  std::vector<Call> Log();
  void ClearLog();

  // ---- For the Win32-shaped functions (the caller holds Mutex()).
  std::recursive_mutex& Mutex() { return mutex_; }
  Service* Find(const std::string& name);  // settles a due transition
  void Record(const std::string& op, const std::string& service, DWORD argument, DWORD result);
  void Remove(const std::string& name);
  uint64_t Now();

  struct OpenHandle {
    bool manager = false;
    std::string service;
    DWORD access = 0;
  };
  uintptr_t AddHandle(const OpenHandle& h);
  OpenHandle* FindHandle(uintptr_t h);
  bool CloseHandle(uintptr_t h);

 private:
  void Settle(Service& s);

  Machine& machine_;
  std::recursive_mutex mutex_;
  std::map<std::string, Service> services_;  // upper-cased name
  std::vector<Call> log_;
  std::map<uintptr_t, OpenHandle> handles_;
  uintptr_t next_ = 0x5000;
};

}  // namespace sim
