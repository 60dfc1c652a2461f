/*
 * Maps handle values to shared objects and, in a second map under the same mutex, to the process
 * that opened them. Add fills the maps, Close removes from both, and CloseAllOwnedBy sends what a
 * process left open through Close.
 */
#include "platform/sim/Handles.h"

#include <vector>

#include "platform/sim/Process.h"

namespace sim {

HANDLE Handles::Add(std::shared_ptr<KernelObject> object) {
  std::lock_guard<std::mutex> lock(mutex_);
  next_ += 4;  // handle values are multiples of four, as on Windows
  table_[next_] = std::move(object);
  if (Process* p = CurrentProcess()) owners_[next_] = p->id;
  return reinterpret_cast<HANDLE>(next_);
}

std::shared_ptr<KernelObject> Handles::GetObject(HANDLE h) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = table_.find(reinterpret_cast<uintptr_t>(h));
  return it == table_.end() ? nullptr : it->second;
}

bool Handles::Close(HANDLE h) {
  std::shared_ptr<KernelObject> obj;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = table_.find(reinterpret_cast<uintptr_t>(h));
    if (it == table_.end()) return false;
    obj = std::move(it->second);
    table_.erase(it);
    owners_.erase(reinterpret_cast<uintptr_t>(h));
  }
  // Runs after the lock is released, so the hook may use this table without deadlocking.
  obj->OnHandleClosed();
  return true;
}

size_t Handles::OpenCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_.size();
}

}  // namespace sim

namespace sim {

void Handles::CloseAllOwnedBy(uint32_t processId) {
  std::vector<uintptr_t> mine;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [h, owner] : owners_)
      if (owner == processId) mine.push_back(h);
  }
  // Close locks the same mutex, hence the list made first; a handle closed meanwhile just returns
  // false.
  for (uintptr_t h : mine) Close(reinterpret_cast<HANDLE>(h));
}

}  // namespace sim
