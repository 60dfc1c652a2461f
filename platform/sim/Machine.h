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

#include <functional>
#include <memory>
#include <mutex>
#include <string>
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

  // The component of type T, created (T(Machine&)) and configured on first use.
  template <class T>
  T& Get() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& c : components_)
      if (c.first == std::type_index(typeid(T))) return static_cast<T&>(*c.second);
    auto p = std::make_unique<T>(*this);
    T& ref = *p;
    components_.emplace_back(std::type_index(typeid(T)), std::move(p));
    ref.Configure(description_);
    return ref;
  }

  // The component when it exists already, else null (never creates one).
  template <class T>
  T* Find() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& c : components_)
      if (c.first == std::type_index(typeid(T))) return static_cast<T*>(c.second.get());
    return nullptr;
  }

 private:
  Description description_;
  std::string folder_;
  std::recursive_mutex mutex_;
  std::vector<std::pair<std::type_index, std::unique_ptr<Component>>> components_;
};

// The current machine; aborts with a clear message when none is built.
Machine& TheMachine();

}  // namespace sim
