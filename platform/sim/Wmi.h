// The WMI service of the machine: its locator and services objects, event
// subscriptions, and the events the adapter's driver and NDIS raise (tests
// raise them by class name).
//
//   [wmi]
//   available=1     ; 0: the locator class is not registered
//
// Test API: Refuse makes ConnectServer or the subscription to one class fail
// with an HRESULT; Raise delivers an event to every subscriber of its class
// on a thread of the service and returns when the sinks have returned.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/wmi.h"

namespace sim {

class Wmi : public Component {
 public:
  explicit Wmi(Machine&) {}
  ~Wmi() override;
  void Configure(const Description& d) override;

  // ---- For CoCreateInstance and the WMI objects.
  HRESULT CreateLocator(REFIID iid, void** object);
  HRESULT Connect(const std::string& nameSpace);
  HRESULT Subscribe(const std::string& className, IWbemObjectSink* sink);
  HRESULT Cancel(IWbemObjectSink* sink);

  // ---- Test API.
  void SetAvailable(bool available);
  // className "" stands for ConnectServer; S_OK lifts the refusal.
  void Refuse(const std::string& className, HRESULT result);
  // One event object per class, delivered together in one Indicate to each
  // subscriber of the first class (nullopt: an object without "__CLASS").
  // Returns how many sinks were called.
  int Raise(const std::vector<std::optional<std::string>>& batch);
  int Raise(const std::string& className) { return Raise(std::vector<std::optional<std::string>>{className}); }
  size_t SubscriptionCount();
  // Locators, services and event objects alive now (a caller that forgets a
  // Release leaves them counted).
  int LiveObjects();

  void ObjectMade();
  void ObjectGone();

 private:
  struct Sub {
    std::string className;
    IWbemObjectSink* sink;
  };
  std::mutex mutex_;
  std::recursive_mutex delivery_;  // held while sinks run; Cancel waits on it
  std::vector<Sub> subs_;
  std::map<std::string, HRESULT> refusals_;
  bool available_ = true;
  int live_ = 0;
};

}  // namespace sim
