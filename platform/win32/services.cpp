/*
 * Implements the service control functions on top of the simulated machine's shared service table.
 * A caller opens the manager, opens or creates a service through that handle, and then queries,
 * starts, stops, configures or deletes it. Rights are settled when a handle is opened and stored
 * in it; later calls compare their needed right with the stored mask instead of asking again who
 * the caller is. Functions take the table's mutex first and hold it to the end, since they work on
 * pointers into shared data. Most outcomes, failures included, are also recorded with the
 * operation's name, an argument and the result.
 */
#include "platform/win32/services.h"

#include <cstring>
#include <string>

#include "platform/sim/Os.h"
#include "platform/sim/Services.h"
#include "platform/win32/errors.h"

namespace {

sim::Services& Scm() { return sim::TheMachine().Get<sim::Services>(); }

// Rights that a caller without administrator rights may ask for on the manager; one bit outside
// this mask makes OpenSCManagerA require an administrator.
constexpr DWORD kManagerReadRights =
    SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS | READ_CONTROL | GENERIC_READ;
// The same limit for a service handle, tested by OpenServiceA after MapServiceAccess. Starting,
// stopping and reconfiguring lie outside it.
constexpr DWORD kServiceReadRights = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS |
                                     SERVICE_INTERROGATE | SERVICE_USER_DEFINED_CONTROL | READ_CONTROL |
                                     GENERIC_READ;

// Adds the specific rights behind each generic one and keeps the generic bit set, which is why
// kServiceReadRights has to contain GENERIC_READ as well.
DWORD MapServiceAccess(DWORD a) {
  if (a & GENERIC_READ) a |= SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS;
  if (a & GENERIC_WRITE) a |= SERVICE_CHANGE_CONFIG;
  if (a & GENERIC_EXECUTE) a |= SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE;
  if (a & GENERIC_ALL) a |= SERVICE_ALL_ACCESS;
  return a;
}

bool CallerIsAdmin() { return sim::TheMachine().Get<sim::Os>().CallerIsAdmin(); }

BOOL Fail(DWORD e) {
  SetLastError(e);
  return FALSE;
}

// Accepts null because ControlService passes its status pointer on unchecked.
void FillStatus(const sim::Services::Service& s, LPSERVICE_STATUS st) {
  if (!st) return;
  std::memset(st, 0, sizeof *st);
  st->dwServiceType = s.type;
  st->dwCurrentState = s.state;
  if (s.state == SERVICE_RUNNING && s.stoppable) st->dwControlsAccepted = SERVICE_ACCEPT_STOP;
  // Only start and stop transitions report progress; in other states the checkpoint and wait hint
  // stay zero from the memset.
  if (s.state == SERVICE_START_PENDING || s.state == SERVICE_STOP_PENDING) {
    st->dwCheckPoint = 1;
    st->dwWaitHint = static_cast<DWORD>(s.pendingMs);
  }
}

// The service behind a handle that carries `right`, or null with the error set.
sim::Services::Service* ServiceFor(SC_HANDLE h, DWORD right, const char* op, DWORD argument,
                                   std::string* name) {
  sim::Services& scm = Scm();
  auto* open = scm.FindHandle(reinterpret_cast<uintptr_t>(h));
  // A manager handle is valid in the table but names no service, so it is refused like an unknown
  // one.
  if (!open || open->manager) {
    scm.Record(op, "", argument, ERROR_INVALID_HANDLE);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  *name = open->service;
  // Every bit of `right` must be present. The name is already filled in, so the refusal is
  // recorded against the right service.
  if ((open->access & right) != right) {
    scm.Record(op, *name, argument, ERROR_ACCESS_DENIED);
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // The handle holds a name, not a pointer, so the service is looked up each time and may be gone
  // although the handle is still open.
  sim::Services::Service* s = scm.Find(*name);
  if (!s) {
    scm.Record(op, *name, argument, ERROR_SERVICE_DOES_NOT_EXIST);
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
  }
  return s;
}

}  // namespace

SC_HANDLE OpenSCManagerA(LPCSTR lpMachineName, LPCSTR /*lpDatabaseName*/, DWORD dwDesiredAccess) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  DWORD result = ERROR_SUCCESS;
  // Any non-empty machine name counts as unreachable, and this is decided before rights are looked
  // at.
  if (lpMachineName && *lpMachineName)
    result = RPC_S_SERVER_UNAVAILABLE;
  else if ((dwDesiredAccess & ~kManagerReadRights) && !CallerIsAdmin())
    result = ERROR_ACCESS_DENIED;
  scm.Record("OpenSCManager", "", dwDesiredAccess, result);
  if (result) {
    SetLastError(result);
    return nullptr;
  }
  sim::Services::OpenHandle h;
  h.manager = true;
  DWORD a = dwDesiredAccess;
  // Expansion can follow the rights check because GENERIC_READ adds only rights within
  // kManagerReadRights, while the other generic bits have already required an administrator.
  if (a & GENERIC_READ) a |= SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS;
  if (a & GENERIC_WRITE) a |= SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG;
  if (a & GENERIC_EXECUTE) a |= SC_MANAGER_CONNECT | SC_MANAGER_LOCK;
  if (a & GENERIC_ALL) a |= SC_MANAGER_ALL_ACCESS;
  h.access = a;
  return reinterpret_cast<SC_HANDLE>(scm.AddHandle(h));
}

SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  std::string name = lpServiceName ? lpServiceName : "";
  auto* manager = scm.FindHandle(reinterpret_cast<uintptr_t>(hSCManager));
  DWORD access = MapServiceAccess(dwDesiredAccess);
  DWORD result = ERROR_SUCCESS;
  sim::Services::Service* s = nullptr;
  // The first failing test decides the error. The order matters: Find assigns s inside the chain,
  // and the later branches and the code after it rely on s being non-null.
  if (!manager || !manager->manager)
    result = ERROR_INVALID_HANDLE;
  else if (!(manager->access & SC_MANAGER_CONNECT))
    result = ERROR_ACCESS_DENIED;
  else if (name.empty())
    result = ERROR_INVALID_NAME;
  else if (!(s = scm.Find(name)))
    result = ERROR_SERVICE_DOES_NOT_EXIST;
  else if (s->markedForDelete)
    result = ERROR_SERVICE_MARKED_FOR_DELETE;
  else if ((access & ~kServiceReadRights) && !CallerIsAdmin())
    result = ERROR_ACCESS_DENIED;
  scm.Record("OpenService", name, dwDesiredAccess, result);
  if (result) {
    SetLastError(result);
    return nullptr;
  }
  sim::Services::OpenHandle h;
  // Keeps the name stored in the table rather than the caller's text.
  h.service = s->name;
  h.access = access;
  return reinterpret_cast<SC_HANDLE>(scm.AddHandle(h));
}

BOOL QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  std::string name;
  // Checked before the handle, so this failure leaves no record.
  if (!lpServiceStatus) return Fail(ERROR_INVALID_PARAMETER);
  sim::Services::Service* s = ServiceFor(hService, SERVICE_QUERY_STATUS, "QueryServiceStatus", 0, &name);
  if (!s) return FALSE;
  FillStatus(*s, lpServiceStatus);
  scm.Record("QueryServiceStatus", name, s->state, ERROR_SUCCESS);
  return TRUE;
}

BOOL ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  // Picks the right the handle must carry. Control 200 needs SERVICE_USER_DEFINED_CONTROL; a code
  // below 128 with no case of its own needs SERVICE_PAUSE_CONTINUE and is then rejected by the
  // default branch.
  DWORD right = dwControl == SERVICE_CONTROL_STOP ? SERVICE_STOP
                : dwControl == SERVICE_CONTROL_INTERROGATE ? SERVICE_INTERROGATE
                : dwControl >= 128 ? SERVICE_USER_DEFINED_CONTROL
                                   : SERVICE_PAUSE_CONTINUE;
  std::string name;
  sim::Services::Service* s = ServiceFor(hService, right, "ControlService", dwControl, &name);
  if (!s) return FALSE;
  DWORD result = ERROR_SUCCESS;
  switch (dwControl) {
    case SERVICE_CONTROL_STOP:
      if (s->state == SERVICE_STOPPED)
        result = ERROR_SERVICE_NOT_ACTIVE;
      else if (!s->stoppable || s->state == SERVICE_START_PENDING || s->state == SERVICE_STOP_PENDING)
        result = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
      else if (s->pendingMs) {
        // With a delay the service only enters the pending state, and target and settleAtMs say
        // what it becomes and when: at time 2000 with pendingMs 500, it is due to be stopped at
        // 2500.
        s->state = SERVICE_STOP_PENDING;
        s->target = SERVICE_STOPPED;
        s->settleAtMs = scm.Now() + s->pendingMs;
      } else {
        // State and target move together when there is no delay, so no transition is left
        // outstanding.
        s->state = s->target = SERVICE_STOPPED;
      }
      break;
    case SERVICE_CONTROL_PAUSE:
    // Pause and continue take effect at once, even for a service with a pendingMs delay.
    case SERVICE_CONTROL_CONTINUE:
      if (s->state == SERVICE_STOPPED)
        result = ERROR_SERVICE_NOT_ACTIVE;
      else
        s->state = s->target = dwControl == SERVICE_CONTROL_PAUSE ? SERVICE_PAUSED : SERVICE_RUNNING;
      break;
    // Changes nothing; the answer is the status filled in below.
    case SERVICE_CONTROL_INTERROGATE:
      if (s->state == SERVICE_STOPPED) result = ERROR_SERVICE_NOT_ACTIVE;
      break;
    default:
      if (dwControl < 128) result = ERROR_INVALID_SERVICE_CONTROL;
      else if (s->state == SERVICE_STOPPED) result = ERROR_SERVICE_NOT_ACTIVE;
      break;
  }
  // Follows the switch so that the caller sees the new state, and runs on a refused control too,
  // giving the unchanged state beside the error.
  FillStatus(*s, lpServiceStatus);
  scm.Record("ControlService", name, dwControl, result);
  if (result) return Fail(result);
  return TRUE;
}

BOOL StartServiceA(SC_HANDLE hService, DWORD /*dwNumServiceArgs*/, LPCSTR* /*lpServiceArgVectors*/) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  std::string name;
  sim::Services::Service* s = ServiceFor(hService, SERVICE_START, "StartService", 0, &name);
  if (!s) return FALSE;
  DWORD result = ERROR_SUCCESS;
  // Paused and pending services also count as already running; a start is possible from
  // SERVICE_STOPPED alone.
  if (s->state != SERVICE_STOPPED)
    result = ERROR_SERVICE_ALREADY_RUNNING;
  else if (s->startType == SERVICE_DISABLED)
    result = ERROR_SERVICE_DISABLED;
  else if (s->pendingMs) {
    // Mirrors the delayed stop: the service is due to reach SERVICE_RUNNING after pendingMs.
    s->state = SERVICE_START_PENDING;
    s->target = SERVICE_RUNNING;
    s->settleAtMs = scm.Now() + s->pendingMs;
  } else {
    s->state = s->target = SERVICE_RUNNING;
  }
  scm.Record("StartService", name, 0, result);
  if (result) return Fail(result);
  return TRUE;
}

BOOL ChangeServiceConfigA(SC_HANDLE hService, DWORD dwServiceType, DWORD dwStartType, DWORD /*dwErrorControl*/,
                          LPCSTR lpBinaryPathName, LPCSTR /*lpLoadOrderGroup*/, LPDWORD lpdwTagId,
                          LPCSTR /*lpDependencies*/, LPCSTR /*lpServiceStartName*/, LPCSTR /*lpPassword*/,
                          LPCSTR lpDisplayName) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  std::string name;
  sim::Services::Service* s = ServiceFor(hService, SERVICE_CHANGE_CONFIG, "ChangeServiceConfig", dwStartType, &name);
  if (!s) return FALSE;
  // Validated before any field is written, so a bad start type leaves the service wholly
  // unchanged. SERVICE_NO_CHANGE is larger than SERVICE_DISABLED and therefore needs its own
  // exemption.
  if (dwStartType != SERVICE_NO_CHANGE && dwStartType > SERVICE_DISABLED) {
    scm.Record("ChangeServiceConfig", name, dwStartType, ERROR_INVALID_PARAMETER);
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (dwServiceType != SERVICE_NO_CHANGE) s->type = dwServiceType;
  if (dwStartType != SERVICE_NO_CHANGE) s->startType = dwStartType;
  // Null keeps the old text, while an empty string replaces it.
  if (lpBinaryPathName) s->binaryPath = lpBinaryPathName;
  if (lpDisplayName) s->display = lpDisplayName;
  if (lpdwTagId) *lpdwTagId = 0;
  scm.Record("ChangeServiceConfig", name, dwStartType, ERROR_SUCCESS);
  return TRUE;
}

SC_HANDLE CreateServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, LPCSTR lpDisplayName, DWORD dwDesiredAccess,
                         DWORD dwServiceType, DWORD dwStartType, DWORD /*dwErrorControl*/, LPCSTR lpBinaryPathName,
                         LPCSTR /*lpLoadOrderGroup*/, LPDWORD lpdwTagId, LPCSTR /*lpDependencies*/,
                         LPCSTR /*lpServiceStartName*/, LPCSTR /*lpPassword*/) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  std::string name = lpServiceName ? lpServiceName : "";
  auto* manager = scm.FindHandle(reinterpret_cast<uintptr_t>(hSCManager));
  DWORD result = ERROR_SUCCESS;
  // No administrator test is needed here: SC_MANAGER_CREATE_SERVICE is outside kManagerReadRights,
  // so a manager handle carrying it was already checked when opened. SERVICE_NO_CHANGE is not
  // accepted as a start type, as there is no earlier value to keep.
  if (!manager || !manager->manager)
    result = ERROR_INVALID_HANDLE;
  else if ((manager->access & SC_MANAGER_CREATE_SERVICE) != SC_MANAGER_CREATE_SERVICE)
    result = ERROR_ACCESS_DENIED;
  else if (name.empty() || name.find_first_of("/\\") != std::string::npos)
    result = ERROR_INVALID_NAME;
  else if (dwStartType > SERVICE_DISABLED)
    result = ERROR_INVALID_PARAMETER;
  else if (scm.Find(name))
    result = ERROR_SERVICE_EXISTS;
  scm.Record("CreateService", name, dwStartType, result);
  if (result) {
    SetLastError(result);
    return nullptr;
  }
  // Fields not set below, such as the state and the delay, keep the defaults of the Service type.
  sim::Services::Service s;
  s.name = name;
  s.display = lpDisplayName ? lpDisplayName : name;
  s.binaryPath = lpBinaryPathName ? lpBinaryPathName : "";
  s.type = dwServiceType;
  s.startType = dwStartType;
  scm.Add(s);
  if (lpdwTagId) *lpdwTagId = 0;
  sim::Services::OpenHandle h;
  h.service = name;
  // The creator receives the rights asked for without the read-only limit that OpenServiceA
  // applies.
  h.access = MapServiceAccess(dwDesiredAccess);
  return reinterpret_cast<SC_HANDLE>(scm.AddHandle(h));
}

BOOL DeleteService(SC_HANDLE hService) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  std::string name;
  sim::Services::Service* s = ServiceFor(hService, DELETE, "DeleteService", 0, &name);
  if (!s) return FALSE;
  if (s->markedForDelete) {
    scm.Record("DeleteService", name, 0, ERROR_SERVICE_MARKED_FOR_DELETE);
    return Fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  }
  // Only marks the service. While the entry remains, OpenServiceA refuses it, CreateServiceA still
  // finds the name taken, and handles already open can go on using it.
  s->markedForDelete = true;
  scm.Record("DeleteService", name, 0, ERROR_SUCCESS);
  return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE hSCObject) {
  sim::Services& scm = Scm();
  std::lock_guard<std::recursive_mutex> lock(scm.Mutex());
  // Serves manager and service handles alike, and leaves no record of its own.
  if (!scm.CloseHandle(reinterpret_cast<uintptr_t>(hSCObject))) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}
