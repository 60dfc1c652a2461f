#include "platform/sim/Handles.h"

namespace sim {

HANDLE Handles::Add(std::shared_ptr<KernelObject> object) {
  std::lock_guard<std::mutex> lock(mutex_);
  next_ += 4;  // handle values are multiples of four, as on Windows
  table_[next_] = std::move(object);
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
  }
  obj->OnHandleClosed();
  return true;
}

size_t Handles::OpenCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_.size();
}

}  // namespace sim
