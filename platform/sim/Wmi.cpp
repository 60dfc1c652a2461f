#include "platform/sim/Wmi.h"

#include <thread>
#include <vector>

#include "platform/sim/Kernel.h"

namespace sim {

HRESULT Wmi::Subscribe(const std::string& className, WmiEventSink sink, void* context, DWORD* cookie) {
  std::lock_guard<std::mutex> lock(mutex_);
  const DWORD id = next_++;
  subs_[id] = Sub{className, sink, context};
  if (cookie) *cookie = id;
  return S_OK;
}

HRESULT Wmi::Cancel(DWORD cookie) {
  std::lock_guard<std::recursive_mutex> delivery(delivery_);
  std::lock_guard<std::mutex> lock(mutex_);
  return subs_.erase(cookie) ? S_OK : WBEM_E_INVALID_PARAMETER;
}

int Wmi::Raise(const char* className, const std::string& subscribedClass) {
  std::vector<Sub> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, s] : subs_)
      if (s.className == subscribedClass) targets.push_back(s);
  }
  // Delivered on a thread of the service, as the sink's callers expect.
  std::thread worker([&] {
    std::lock_guard<std::recursive_mutex> delivery(delivery_);
    for (const Sub& s : targets) s.sink(s.context, className);
  });
  worker.join();
  return static_cast<int>(targets.size());
}

size_t Wmi::SubscriptionCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return subs_.size();
}

}  // namespace sim
