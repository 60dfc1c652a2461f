#include "platform/sim/Process.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "platform/sim/Machine.h"

namespace sim {

namespace {
thread_local Process* t_current = nullptr;

// Processes that made a record, in the order they were made: where a thread
// of no process looks for the running process of a program.
std::mutex g_usersMu;
std::vector<Process*>& Users() {
  static std::vector<Process*> users;
  return users;
}

// The records a thread of no process uses while no process of their program
// runs: one set per machine, one for a thread with no machine at all.
class MachineLocals : public Component {
 public:
  explicit MachineLocals(Machine&) {}
  ProcessLocals locals;
};

ProcessLocals& HostLocals() {
  static ProcessLocals* locals = new ProcessLocals;  // never destroyed: used until the host process ends
  return *locals;
}
}  // namespace

Process* CurrentProcess() { return t_current; }
void SetCurrentProcess(Process* p) { t_current = p; }

ProcessLocals::~ProcessLocals() {
  for (int i = kSlots - 1; i >= 0; --i)
    if (void* d = data_[i].load(std::memory_order_acquire)) destroy_[i](d);
}

void* ProcessLocals::Get(const ProcessLocalType& type) {
  if (void* d = data_[type.slot].load(std::memory_order_acquire)) return d;
  std::lock_guard<std::mutex> lock(mu_);
  void* d = data_[type.slot].load(std::memory_order_relaxed);
  if (!d) {
    d = type.make();
    destroy_[type.slot] = type.destroy;
    data_[type.slot].store(d, std::memory_order_release);
    used_.store(true, std::memory_order_release);
  }
  return d;
}

Process::Process() = default;

Process::~Process() {
  std::lock_guard<std::mutex> g(g_usersMu);
  auto& users = Users();
  for (auto it = users.begin(); it != users.end(); ++it)
    if (*it == this) {
      users.erase(it);
      break;
    }
}

void* Process::Local(const ProcessLocalType& type) {
  bool first = !locals_.Used();
  void* d = locals_.Get(type);
  if (first) {
    std::lock_guard<std::mutex> g(g_usersMu);
    auto& users = Users();
    bool known = false;
    for (Process* p : users) known = known || p == this;
    if (!known) users.push_back(this);
  }
  return d;
}

void* ProcessLocalOfCaller(const ProcessLocalType& type) {
  if (Process* p = t_current) return p->Local(type);
  {
    std::lock_guard<std::mutex> g(g_usersMu);
    for (Process* p : Users())
      if (!p->exited.load() && strcasecmp(p->name.c_str(), type.program) == 0) return p->locals_.Get(type);
  }
  if (Machine* m = Machine::Current()) return m->Get<MachineLocals>().locals.Get(type);
  return HostLocals().Get(type);
}

int NewProcessLocalSlot() {
  static std::atomic<int> next{0};
  int slot = next.fetch_add(1);
  if (slot >= ProcessLocals::kSlots) {
    std::fprintf(stderr, "platform: more than %d process-local record types\n", ProcessLocals::kSlots);
    std::abort();
  }
  return slot;
}

}  // namespace sim
