/*
 * Simulates a connection-sharing library inside the machine. Configure fills the connection list
 * and the results from the description, mirrors the connections into the registry and registers
 * the static export functions under the library's path. Each export finds the machine's instance
 * through Self, and those that use the list or the results do so under mutex_. The lock is
 * released before Log records the call and runs the hook, so code in the hook may use this
 * component again.
 */
#include "platform/sim/Poolgate.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/sim/Adapter.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Modules.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/sim/Registry.h"

namespace sim {

namespace {

// The library's own declaration of its connection record.
struct Record {
  char name[284];
  int32_t kind;
  uint32_t flags;
};
// Callers pass arrays of records laid out this way: 284 name bytes and two 4-byte fields make 292.
// With another size, records[1] would miss the caller's second record.
static_assert(sizeof(Record) == 292);

// The two sharing bits are cleared together: flags 0x5 become 0x1, so the available bit survives.
constexpr uint32_t kShareFlags = 0x4 | 0x8;
const char kNetClass[] = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// Base 0 lets strtol take decimal, 0x hex and leading-zero octal, so "0x10" gives 16 and "010"
// gives 8. Empty items are skipped: "1,,2" gives {1, 2}. Text that isn't a number gives 0.
std::vector<int> ParseList(const std::string& text) {
  std::vector<int> r;
  std::stringstream ss(text);
  std::string item;
  while (std::getline(ss, item, ','))
    if (!item.empty()) r.push_back(static_cast<int>(std::strtol(item.c_str(), nullptr, 0)));
  return r;
}

// The exports are plain static functions without an instance argument, so they reach their state
// through the running machine.
Poolgate& Self() { return TheMachine().Get<Poolgate>(); }

}  // namespace

std::string PoolgateCall::Text() const {
  std::string s = function + "(";
  for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + args[i];
  return s + ") = " + std::to_string(result);
}

Poolgate::Poolgate(Machine& m) : machine_(m) {}

void Poolgate::Configure(const Description& d) {
  // The adapters' driver keys are where the connections' descriptions live.
  Adapters& adapters = machine_.Get<Adapters>();
  std::vector<IcsConnection> list;
  for (const Section* s : d.All("ics_connection")) {
    IcsConnection c;
    c.name = s->Get("name");
    c.kind = s->Has("kind") ? static_cast<int>(s->GetInt("kind")) : -1;
    c.flags = static_cast<uint32_t>(s->GetInt("flags", 0x1));
    c.guid = s->Get("guid");
    c.description = s->Get("description");
    list.push_back(c);
  }
  // The fallback connections keep the default kind and flags and get no description, so
  // WriteRegistry writes just their connection key. The second adapter has index 1 and is named
  // with " 2".
  if (d.All("ics_connection").empty()) {
    int index = 0;
    for (const auto& a : adapters.All()) {
      IcsConnection c;
      c.name = "Wireless Network Connection";
      if (index > 0) c.name += " " + std::to_string(index + 1);
      c.guid = a->config().instanceId;
      list.push_back(c);
      ++index;
    }
  }
  if (const Section* s = d.First("poolgate")) {
    enableResult_ = static_cast<int>(s->GetInt("enable", 0));
    disableResult_ = static_cast<int>(s->GetInt("disable", 0));
    if (s->Has("status")) {
      std::vector<int> status = ParseList(s->Get("status"));
      // An empty list must not replace the default, because GetSharingStatusExport computes size()
      // - 1 and needs at least one result.
      if (!status.empty()) statusResults_ = status;
    }
  }
  SetConnections(std::move(list));

  path_ = machine_.Get<Os>().SystemFolder() + "\\Poolgate.dll";
  // Registration comes last, so the list and the results are in place before a caller can reach
  // the exports by this path.
  machine_.Get<Modules>().RegisterStandIn(
      path_, {{"#1", &Poolgate::EnumConnectionsExport},
              {"#3", &Poolgate::EnableSharingExport},
              {"#4", &Poolgate::DisableSharingExport},
              {"#8", &Poolgate::GetSharingStatusExport},
              {"Poolgate_EnableDhcpServer", &Poolgate::EnableDhcpServerExport},
              {"Poolgate_DisableDhcpServer", &Poolgate::DisableDhcpServerExport}});
}

// Without a guid there is no key to write under. The connection name is overwritten each time,
// while a driver key that already carries the guid is left as it is, including its DriverDesc.
void Poolgate::WriteRegistry(const IcsConnection& c) {
  if (c.guid.empty()) return;
  Registry& reg = machine_.Get<Registry>();
  const std::string network = std::string("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Network\\") + kNetClass;
  reg.SetString(network + "\\" + c.guid + "\\Connection", "Name", c.name);
  if (c.description.empty()) return;
  const std::string cls = std::string("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class\\") + kNetClass;
  int next = 0;
  for (const std::string& sub : reg.SubKeys(cls)) {
    auto id = reg.GetString(cls + "\\" + sub, "NetCfgInstanceId");
    if (id && EqualNoCase(*id, c.guid)) return;
    int n = 0;
    // Picks one more than the highest numbered subkey: with 0000 and 0002 present the new key is
    // 0003. Subkeys whose names don't start with a number fail the scan and don't count.
    if (std::sscanf(sub.c_str(), "%d", &n) == 1 && n >= next) next = n + 1;
  }
  char name[16];
  std::snprintf(name, sizeof name, "%04d", next);
  reg.CreateKey(cls + "\\" + name);
  reg.SetString(cls + "\\" + name, "NetCfgInstanceId", c.guid);
  reg.SetString(cls + "\\" + name, "DriverDesc", c.description);
}

// The registry is written before mutex_ is taken, so the registry's lock is not acquired while
// this one is held. Keys written for connections of an earlier list stay in the registry.
void Poolgate::SetConnections(std::vector<IcsConnection> connections) {
  for (const auto& c : connections) WriteRegistry(c);
  std::lock_guard<std::mutex> lock(mutex_);
  connections_ = std::move(connections);
}

std::vector<IcsConnection> Poolgate::Connections() {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

void Poolgate::SetEnableResult(int result) {
  std::lock_guard<std::mutex> lock(mutex_);
  enableResult_ = result;
}

void Poolgate::SetDisableResult(int result) {
  std::lock_guard<std::mutex> lock(mutex_);
  disableResult_ = result;
}

void Poolgate::SetStatusResults(std::vector<int> results) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keeps the list non-empty, which GetSharingStatusExport relies on. Resetting the index makes
  // the next status call return the first new result.
  statusResults_ = results.empty() ? std::vector<int>{1} : std::move(results);
  statusIndex_ = 0;
}

void Poolgate::SetCallHook(std::function<void(const PoolgateCall&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<PoolgateCall> Poolgate::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void Poolgate::ClearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

std::string Poolgate::Describe() {
  std::string s;
  for (const auto& c : Calls()) s += c.Text() + "\n";
  return s;
}

// The hook is copied under the lock and run after it is released. The mutex isn't recursive, so a
// hook that calls Calls or SetEnableResult would deadlock if it ran inside the block.
void Poolgate::Log(PoolgateCall call) {
  call.timeMs = machine_.Get<Clock>().NowMs();
  std::function<void(const PoolgateCall&)> hook;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
    hook = hook_;
  }
  if (hook) hook(call);
}

// Returns the full number of connections whatever count is, so a caller can ask with a null buffer
// first and allocate afterwards. With 3 connections and a count of 2, two records are filled and 3
// is returned. The flag is only logged.
DWORD Poolgate::EnumConnectionsExport(DWORD count, _ICS_CONNECTION_INFO* buffer, int flag, const char* privateName) {
  Poolgate& self = Self();
  uint32_t total = 0;
  {
    std::lock_guard<std::mutex> lock(self.mutex_);
    total = static_cast<uint32_t>(self.connections_.size());
    if (buffer) {
      auto* records = reinterpret_cast<Record*>(buffer);
      for (uint32_t i = 0; i < count && i < total; ++i) {
        const IcsConnection& c = self.connections_[i];
        Record& r = records[i];
        std::memset(r.name, 0, sizeof r.name);
        // Copies at most 283 bytes into the zeroed field, so a longer name is cut but still ends
        // in a zero.
        std::strncpy(r.name, c.name.c_str(), sizeof r.name - 1);
        r.kind = c.kind >= 0 ? c.kind : (privateName && EqualNoCase(c.name, privateName) ? 0 : 1);
        r.flags = c.flags;
      }
    }
  }
  PoolgateCall call;
  call.ordinal = 1;
  call.function = "EnumConnections";
  call.args = {std::to_string(count), buffer ? "records" : "null", std::to_string(flag), Quoted(privateName)};
  call.result = static_cast<int>(total);
  self.Log(call);
  return total;
}

int Poolgate::EnableSharingExport(_ICS_CONNECTION_INFO* publicRecord, _ICS_CONNECTION_INFO* privateRecord,
                                  int flag) {
  Poolgate& self = Self();
  auto* pub = reinterpret_cast<Record*>(publicRecord);
  auto* priv = reinterpret_cast<Record*>(privateRecord);
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(self.mutex_);
    result = self.enableResult_;
    if (result == 0 && pub && priv) {
      for (auto& c : self.connections_) {
        // Clearing both bits first moves the roles instead of adding to them: a former private
        // connection with 0x9 that is now public goes to 0x1 and then 0x5. With a null record or a
        // nonzero result the flags stay untouched.
        c.flags &= ~kShareFlags;
        if (EqualNoCase(c.name, pub->name)) c.flags |= 0x4;
        if (EqualNoCase(c.name, priv->name)) c.flags |= 0x8;
      }
    }
  }
  PoolgateCall call;
  call.ordinal = 3;
  call.function = "EnableSharing";
  call.args = {pub ? Quoted(pub->name) : "null", priv ? Quoted(priv->name) : "null", std::to_string(flag)};
  call.result = result;
  self.Log(call);
  return result;
}

int Poolgate::DisableSharingExport() {
  Poolgate& self = Self();
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(self.mutex_);
    result = self.disableResult_;
    // A nonzero result stands for a failed call, so the flags then stay as they were.
    if (result == 0)
      for (auto& c : self.connections_) c.flags &= ~kShareFlags;
  }
  PoolgateCall call;
  call.ordinal = 4;
  call.function = "DisableSharing";
  call.result = result;
  self.Log(call);
  return result;
}

int Poolgate::GetSharingStatusExport() {
  Poolgate& self = Self();
  int result = 0;
  {
    std::lock_guard<std::mutex> lock(self.mutex_);
    // Past the end the last result repeats: {1, 3} yields 1, 3, 3 and so on. The index keeps
    // counting, and only its use is clamped.
    size_t i = self.statusIndex_ < self.statusResults_.size() ? self.statusIndex_ : self.statusResults_.size() - 1;
    result = self.statusResults_[i];
    ++self.statusIndex_;
  }
  PoolgateCall call;
  call.ordinal = 8;
  call.function = "GetSharingStatus";
  call.result = result;
  self.Log(call);
  return result;
}

// Logs whether a buffer was given without reading it. Ordinal and result keep their default 0,
// matching an export reached by name that returns 0.
int Poolgate::EnableDhcpServerExport(void* buffer, int flag) {
  PoolgateCall call;
  call.function = "Poolgate_EnableDhcpServer";
  call.args = {buffer ? "buffer" : "null", std::to_string(flag)};
  Self().Log(call);
  return 0;
}

int Poolgate::DisableDhcpServerExport() {
  PoolgateCall call;
  call.function = "Poolgate_DisableDhcpServer";
  Self().Log(call);
  return 0;
}

}  // namespace sim
