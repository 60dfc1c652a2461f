// Control of the Windows wireless services. Every failure is silent and
// leaves the service as it was.
#include <string>

#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"

namespace corvina {

namespace {

// Owns the service manager and service handles for one scope. If either open fails, service_ stays
// null, so callers test get() before they act on the service.
class ScopedService {
 public:
  ScopedService(const char* name, DWORD managerAccess, DWORD serviceAccess) {
    manager_ = OpenSCManagerA(nullptr, nullptr, managerAccess);
    if (manager_) service_ = OpenServiceA(manager_, name, serviceAccess);
  }
  ~ScopedService() {
    // The service handle is closed before the manager it was opened through.
    if (service_) CloseServiceHandle(service_);
    if (manager_) CloseServiceHandle(manager_);
  }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

  SC_HANDLE get() const { return service_; }
  // The current state, or 0 when it cannot be read.
  DWORD State() const {
    SERVICE_STATUS status{};
    return service_ && QueryServiceStatus(service_, &status) ? status.dwCurrentState : 0;
  }
  void SetStartType(DWORD startType) const {
    // SERVICE_NO_CHANGE and the null arguments leave every setting but the start type as it is.
    ChangeServiceConfigA(service_, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr);
  }

 private:
  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
};

// Only requests the stop and does not wait for it, so the service may still be stopping on return.
// The start type is changed even when the service was already stopped.
void StopService(const char* name, bool setDemandStart) {
  ScopedService svc(name, SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
  if (!svc.get()) return;
  DWORD state = svc.State();
  if (state != 0 && state != SERVICE_STOPPED) {
    SERVICE_STATUS status{};
    ControlService(svc.get(), SERVICE_CONTROL_STOP, &status);
  }
  if (setDemandStart) svc.SetStartType(SERVICE_DEMAND_START);
}

// Expects an opened service. One already running or starting is not started again, but still
// becomes automatic.
void StartServiceAutomatic(const ScopedService& svc) {
  DWORD state = svc.State();
  if (state != SERVICE_RUNNING && state != SERVICE_START_PENDING) StartServiceA(svc.get(), 0, nullptr);
  svc.SetStartType(SERVICE_AUTO_START);
}

}  // namespace

int IsWlansvcRunning() {
  ScopedService svc("Wlansvc", SC_MANAGER_CONNECT, SERVICE_QUERY_STATUS);
  // A service that cannot be opened or queried has state 0 and so counts as not running.
  return svc.State() == SERVICE_RUNNING ? 1 : 0;
}

void StopWlansvc(int demand) { StopService("Wlansvc", demand != 0); }
void StopWzcsvc(int demand) { StopService("WZCSVC", demand != 0); }
void StopOdClientService() { StopService("odClientService", false); }

void StartWlansvc() {
  ScopedService svc("Wlansvc", SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
  if (svc.get()) StartServiceAutomatic(svc);
}

void SetWzcInterfaceControl(int enable) {
  ScopedService svc("WZCSVC", SC_MANAGER_ALL_ACCESS, SERVICE_ALL_ACCESS);
  if (!svc.get()) return;
  std::string path = std::string("SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\") + g_AdapterInstanceId;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    DWORD flags = 0, size = sizeof flags, type = 0;
    if (RegQueryValueExA(key, "ControlFlags", nullptr, &type, reinterpret_cast<BYTE*>(&flags), &size) ==
            ERROR_SUCCESS &&
        size == sizeof flags) {
      // Bit 0x8000 is compared with the request first, so a matching flag causes neither a stop
      // nor a write.
      const bool on = (flags & 0x8000) != 0;
      if (on != (enable != 0)) {
        DWORD state = svc.State();
        // The stop is requested before the value is written, and the 0 leaves the start type
        // alone.
        if (state == SERVICE_RUNNING || state == SERVICE_START_PENDING) StopWzcsvc(0);
        // Only this bit changes: disabling turns 0x8003 into 0x0003.
        flags = enable ? (flags | 0x8000) : (flags & ~0x8000u);
        RegSetValueExA(key, "ControlFlags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags), sizeof flags);
      }
    }
    RegCloseKey(key);
  }
  // Runs even when the key is absent or the flag already matched, so each call that opens the
  // service asks for it to be running and automatic.
  StartServiceAutomatic(svc);
}

}  // namespace corvina
