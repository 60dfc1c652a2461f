// The WMI service of the machine: event subscriptions and the events the
// adapter's driver and NDIS raise (tests raise them by class name).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/sim/Machine.h"
#include "platform/win32/wmi.h"

namespace sim {

class Wmi : public Component {
 public:
  explicit Wmi(Machine&) {}
  HRESULT Subscribe(const std::string& className, WmiEventSink sink, void* context, DWORD* cookie);
  HRESULT Cancel(DWORD cookie);
  // Delivers one event of `className` to every subscriber of that class
  // (a null name stands for an object without "__CLASS"); returns how many.
  int Raise(const char* className, const std::string& subscribedClass);
  size_t SubscriptionCount();

 private:
  struct Sub {
    std::string className;
    WmiEventSink sink;
    void* context;
  };
  std::mutex mutex_;
  std::recursive_mutex delivery_;
  std::map<DWORD, Sub> subs_;
  DWORD next_ = 1;
};

}  // namespace sim
