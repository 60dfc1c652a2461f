/*
 * Keeps a table of IP interfaces merged from the description and the machine's adapters, and
 * carries out address release and renew on it. Interfaces and SetDhcp first run Refresh to add
 * adapters that have appeared; Release and Renew go through Carry, which starts from Interfaces.
 * One non-recursive mutex guards entries and log, so Carry calls Interfaces before taking it, and
 * Find expects it held.
 */
#include "platform/sim/Dhcp.h"

#include <strings.h>

#include <cstring>

#include "platform/sim/Adapter.h"

namespace sim {

void Dhcp::Configure(const Description& d) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const Section* s : d.All("ip_interface")) {
    const std::string name = s->Get("name");
    if (name.empty()) continue;
    Entry* e = Find(name);
    if (!e) {
      entries_.push_back(Entry{});
      e = &entries_.back();
      // Computed after the push, so the first entry gets 1 + 1 = 2. Entries are not erased, which
      // keeps an index tied to its interface.
      e->info.index = static_cast<DWORD>(entries_.size() + 1);
      e->info.name = name;
      e->info.description = name;
    }
    if (s->Has("description")) e->info.description = s->Get("description");
    e->info.dhcp = s->GetBool("dhcp", true);
    if (s->Has("address")) e->leased = s->Get("address");
    if (s->Has("mask")) e->info.mask = s->Get("mask");
  }
  for (Entry& e : entries_) {
    // Index 2 without an address gets 192.168.1.102.
    if (e.leased.empty()) e.leased = "192.168.1." + std::to_string(100 + e.info.index);
    e.info.address = e.leased;
  }
}

Dhcp::Entry* Dhcp::Find(const std::string& name) {
  for (Entry& e : entries_)
    if (strcasecmp(e.info.name.c_str(), name.c_str()) == 0) return &e;
  return nullptr;
}

void Dhcp::Refresh() {
  // Outside our lock: the adapters have their own.
  auto adapters = machine_.Get<Adapters>().All();
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& a : adapters) {
    const AdapterConfig& c = a->config();
    Entry* e = Find(c.instanceId);
    if (!e) {
      entries_.push_back(Entry{});
      e = &entries_.back();
      e->info.index = static_cast<DWORD>(entries_.size() + 1);
      e->info.name = c.instanceId;
      e->info.description = c.description;
      e->leased = "192.168.1." + std::to_string(100 + e->info.index);
      e->info.address = e->leased;
    } else if (!e->isAdapter && e->info.description == e->info.name) {
      // A description still equal to the name counts as not given, so the adapter's own text
      // replaces it.
      e->info.description = c.description;
    }
    e->isAdapter = true;
    e->info.wireless = true;
    std::memcpy(e->info.mac, c.mac, 6);
  }
}

std::vector<IpInterface> Dhcp::Interfaces() {
  Refresh();
  // Unplugged adapters are filtered from the result, not from entries_, so a card put back keeps
  // its index and released state.
  std::vector<std::string> absent;
  for (const auto& a : machine_.Get<Adapters>().All())
    if (!a->present()) absent.push_back(a->config().instanceId);
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<IpInterface> out;
  for (const Entry& e : entries_) {
    bool gone = false;
    for (const std::string& n : absent) gone |= strcasecmp(n.c_str(), e.info.name.c_str()) == 0;
    if (!gone) out.push_back(e.info);
  }
  return out;
}

DWORD Dhcp::Carry(DWORD index, bool renew) {
  std::vector<IpInterface> present = Interfaces();
  std::lock_guard<std::mutex> lock(mutex_);
  Entry* entry = nullptr;
  // Interfaces returned copies, so the match is looked up again by name to reach the stored entry.
  // An unplugged adapter's index is not among them and is refused as unknown.
  for (const IpInterface& i : present)
    if (i.index == index) entry = Find(i.name);
  const char* verb = renew ? "renew " : "release ";
  if (!entry) {
    log_.push_back(std::string(verb) + "#" + std::to_string(index) + " refused " + std::to_string(ERROR_INVALID_PARAMETER));
    return ERROR_INVALID_PARAMETER;
  }
  if (!entry->info.dhcp) {
    log_.push_back(verb + entry->info.name + " refused " + std::to_string(ERROR_NOT_SUPPORTED));
    return ERROR_NOT_SUPPORTED;
  }
  entry->info.address = renew ? entry->leased : "0.0.0.0";
  log_.push_back(verb + entry->info.name);
  return ERROR_SUCCESS;
}

DWORD Dhcp::Release(DWORD index) { return Carry(index, false); }
DWORD Dhcp::Renew(DWORD index) { return Carry(index, true); }

std::vector<std::string> Dhcp::Log() {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void Dhcp::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

void Dhcp::SetDhcp(const std::string& name, bool dhcp) {
  // Lets the name of an adapter not yet in the table be found; an unknown name changes nothing.
  Refresh();
  std::lock_guard<std::mutex> lock(mutex_);
  if (Entry* e = Find(name)) e->info.dhcp = dhcp;
}

std::string Dhcp::Describe() {
  std::string text;
  // Interfaces and Log lock in turn, so a change between them can show in the log but not in the
  // addresses.
  for (const IpInterface& i : Interfaces())
    text += "interface " + std::to_string(i.index) + " " + i.name + (i.dhcp ? " dhcp " : " static ") + i.address + "\n";
  for (const std::string& line : Log()) text += "  " + line + "\n";
  return text;
}

}  // namespace sim
