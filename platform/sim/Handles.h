// The machine's kernel handle table. Files, devices, mutexes, events,
// threads, processes, registry-independent objects: every HANDLE the
// Win32-shaped calls hand out names an entry here, and CloseHandle drops it.
// Objects are reference-counted, so an object outlives its handle while
// someone still uses it (a thread still running, a mutex still named).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Called when a handle to the object is closed (before the table drops it).
  virtual void OnHandleClosed() {}
};

class Handles : public Component {
 public:
  explicit Handles(Machine&) {}

  // The handle belongs to the calling thread's simulated process (none on a
  // thread of no process); the process's handles are closed when it ends.
  HANDLE Add(std::shared_ptr<KernelObject> object);
  // The object behind `h` when it is of type T, else null.
  template <class T>
  std::shared_ptr<T> Get(HANDLE h) {
    return std::dynamic_pointer_cast<T>(GetObject(h));
  }
  std::shared_ptr<KernelObject> GetObject(HANDLE h);
  // False (ERROR_INVALID_HANDLE) when `h` names nothing.
  bool Close(HANDLE h);
  size_t OpenCount();
  // Closes every handle opened by the simulated process `processId`.
  void CloseAllOwnedBy(uint32_t processId);

 private:
  std::mutex mutex_;
  uintptr_t next_ = 0x100;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> table_;
  std::unordered_map<uintptr_t, uint32_t> owners_;
};

}  // namespace sim
