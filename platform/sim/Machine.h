// The simulated Windows machine behind the platform's Win32- and
// framework-shaped interfaces. Only the platform's own implementation and the
// test fixtures (platform/testing) include this header; the system's code
// never does.
//
// One machine exists at a time in an OS process. Its parts (clock, registry,
// files, processes and windows, the adapter, services, ...) are components:
// each is created on first use, configured from the machine description, and
// destroyed with the machine in reverse order of creation.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/sim/Description.h"

namespace sim {

class Machine;

class Component {
 public:
  virtual ~Component() = default;
  // Called once, right after construction, with the machine's description.
  virtual void Configure(const Description&) {}
};

class Machine {
 public:
  // `folder` is the host folder that holds the machine's disk and saved
  // registry; it is created when missing.
  Machine(Description description, std::string folder);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine of this OS process; null when none is built.
  static Machine* Current();

  const Description& description() const { return description_; }
  const std::string& folder() const { return folder_; }
  // Replaces the machine's own file `name` (in folder()) whole or not at
  // all: written beside it, then renamed over it. False when it was not.
  bool ReplaceStateFile(const char* name, const std::string& text) const;

  // The component of type T, created (T(Machine&)) and configured on first use.
  template <class T>
  T& Get() {
    // Nearly every platform call asks for a component, so each thread keeps
    // the last answer per type; the lookup under the lock (a type name
    // compared with each component's) is only for a thread's first ask.
    Cached<T>& slot = Slot<T>();
    if (slot.machine == serial_) return *slot.component;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    T* found = Lookup<T>();
    if (!found) {
      auto p = std::make_unique<T>(*this);
      found = p.get();
      components_.emplace_back(std::type_index(typeid(T)), std::move(p));
      found->Configure(description_);
    }
    // Not while the machine is being taken down: a component asked for then
    // may be gone, or made anew, by the next ask.
    if (!closing_) slot = {serial_, found};
    return *found;
  }

  // The component when it exists already, else null (never creates one).
  template <class T>
  T* Find() {
    Cached<T>& slot = Slot<T>();
    if (slot.machine == serial_) return slot.component;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    T* found = Lookup<T>();
    if (found && !closing_) slot = {serial_, found};
    return found;
  }

 private:
  // A thread's last answer for T: valid while `machine` is this machine's
  // serial. Serials are never reused (a new machine may sit at the address
  // of the last), and taking a machine down changes its serial first.
  template <class T>
  struct Cached {
    uint64_t machine = 0;
    T* component = nullptr;
  };
  template <class T>
  static Cached<T>& Slot() {
    static thread_local Cached<T> slot;
    return slot;
  }
  template <class T>
  T* Lookup() {
    for (auto& c : components_)
      if (c.first == std::type_index(typeid(T))) return static_cast<T*>(c.second.get());
    return nullptr;
  }
  static uint64_t NewSerial();

  Description description_;
  std::string folder_;
  std::recursive_mutex mutex_;
  // Read without the lock by every Get; changed once more as the machine
  // goes, so no thread is answered from what it remembered before.
  std::atomic<uint64_t> serial_;
  bool closing_ = false;
  std::vector<std::pair<std::type_index, std::unique_ptr<Component>>> components_;
};

// The current machine; aborts with a clear message when none is built.
Machine& TheMachine();

// Writes the host file `path` (made or emptied first) with `bytes`; false
// when it could not be opened or a byte, or the close, failed.
bool WriteHostFile(const std::string& path, std::string_view bytes);

}  // namespace sim
