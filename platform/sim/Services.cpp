/*
 * Keeps the machine's services in one table keyed by upper-cased name, filled from the description
 * first and then with defaults for names still missing. Nothing runs in the background: a pending
 * transition is completed when a lookup finds its time has come. Open handles refer to services by
 * name, and closing the last one can remove a service marked for deletion. The table, the log and
 * the handles share one mutex, which is recursive so that a caller already holding it can still
 * use the methods that lock.
 */
#include "platform/sim/Services.h"

#include <cstdlib>

#include "platform/sim/Clock.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"

namespace sim {

namespace {

DWORD ParseState(const std::string& s) {
  std::string u = Upper(s);
  if (u == "RUNNING") return 4;
  if (u == "PAUSED") return 7;
  return 1;
}

// Falls back to `def` unless the whole text is a number from 0 to 4. Base 0 also takes hex, so
// "0x2" gives 2, while "7", "2x" and an empty text give `def`.
DWORD ParseStart(const std::string& s, DWORD def) {
  std::string u = Upper(s);
  if (u == "BOOT") return 0;
  if (u == "SYSTEM") return 1;
  if (u == "AUTO") return 2;
  if (u == "DEMAND" || u == "MANUAL") return 3;
  if (u == "DISABLED") return 4;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  return (!s.empty() && end && !*end && v >= 0 && v <= 4) ? static_cast<DWORD>(v) : def;
}

// Numbers pass through unchecked except that they must be above zero, so "0x110" gives 272 and "0"
// gives `def`.
DWORD ParseType(const std::string& s, DWORD def) {
  std::string u = Upper(s);
  if (u == "KERNEL") return 0x1;
  if (u == "FILESYSTEM") return 0x2;
  if (u == "OWN") return 0x10;
  if (u == "SHARE") return 0x20;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  return (!s.empty() && end && !*end && v > 0) ? static_cast<DWORD>(v) : def;
}

}  // namespace

void Services::Configure(const Description& d) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (const Section* s : d.All("service")) {
    Service v;
    v.name = s->Get("name");
    if (v.name.empty()) continue;
    v.display = s->Get("display", v.name);
    v.binaryPath = s->Get("path");
    // State and target start equal, so no transition is pending whatever `pending` says.
    v.state = v.target = ParseState(s->Get("state", "stopped"));
    v.startType = ParseStart(s->Get("start", "demand"), 3);
    v.type = ParseType(s->Get("type", "share"), 0x20);
    v.pendingMs = static_cast<uint64_t>(s->GetInt("pending", 0));
    v.stoppable = s->GetBool("stoppable", true);
    // A later section with the same name in any case replaces the earlier one whole.
    services_[Upper(v.name)] = v;
  }
  Os& os = machine_.Get<Os>();
  Service def;
  def.name = os.IsVistaLayout() ? "Wlansvc" : "WZCSVC";
  def.display = os.IsVistaLayout() ? "WLAN AutoConfig" : "Wireless Zero Configuration";
  def.state = def.target = 4;
  def.startType = 2;
  // Runs after the sections so that a configured service of this name keeps its own settings.
  if (!services_.count(Upper(def.name))) services_[Upper(def.name)] = def;
  // The suite's WAPI protocol driver is installed, stopped until the WAPI
  // library starts it.
  Service wapi;
  wapi.name = wapi.display = "PellamProtocol";
  wapi.type = 1;  // SERVICE_KERNEL_DRIVER
  if (!services_.count(Upper(wapi.name))) services_[Upper(wapi.name)] = wapi;
}

uint64_t Services::Now() { return machine_.Get<Clock>().NowMs(); }

// With state 2, target 4 and settleAtMs 1500, the state stays 2 at 1499 ms and becomes 4 from 1500
// ms on.
void Services::Settle(Service& s) {
  if (s.state != s.target && Now() >= s.settleAtMs) s.state = s.target;
}

// Takes no lock. The pointer leads into the table and is good only until that service is erased,
// so hold the mutex while using it.
Services::Service* Services::Find(const std::string& name) {
  auto it = services_.find(Upper(name));
  if (it == services_.end()) return nullptr;
  Settle(it->second);
  return &it->second;
}

std::optional<Services::Service> Services::Get(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  Service* s = Find(name);
  if (!s) return std::nullopt;
  return *s;
}

bool Services::IsRunning(const std::string& name) {
  auto s = Get(name);
  return s && s->state == 4;
}

void Services::Add(const Service& s) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  services_[Upper(s.name)] = s;
}

void Services::SetState(const std::string& name, DWORD state) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Setting the target too cancels a pending transition, which would otherwise overwrite this
  // state later. An unknown name is ignored.
  if (Service* s = Find(name)) s->state = s->target = state;
}

void Services::Remove(const std::string& name) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  services_.erase(Upper(name));
}

std::vector<Services::Call> Services::Log() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return log_;
}

void Services::ClearLog() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  log_.clear();
}

void Services::Record(const std::string& op, const std::string& service, DWORD argument, DWORD result) {
  log_.push_back(Call{Now(), op, service, argument, result});
}

uintptr_t Services::AddHandle(const OpenHandle& h) {
  // Counts up before use, so the first handle is 0x5004, and a closed handle's value is not given
  // out again.
  next_ += 4;
  handles_[next_] = h;
  return next_;
}

Services::OpenHandle* Services::FindHandle(uintptr_t h) {
  auto it = handles_.find(h);
  return it == handles_.end() ? nullptr : &it->second;
}

bool Services::CloseHandle(uintptr_t h) {
  auto it = handles_.find(h);
  if (it == handles_.end()) return false;
  // Copied out because erasing the entry destroys it. The erase comes before the scan below so
  // that this handle does not count as one still open.
  std::string name = it->second.service;
  bool manager = it->second.manager;
  handles_.erase(it);
  if (!manager) {
    // A service marked for deletion goes with its last handle.
    for (const auto& [v, open] : handles_)
      if (!open.manager && EqualNoCase(open.service, name)) return true;
    Service* s = Find(name);
    if (s && s->markedForDelete) services_.erase(Upper(name));
  }
  return true;
}

}  // namespace sim
