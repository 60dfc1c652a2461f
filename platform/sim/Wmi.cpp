/*
 * Plays the WMI service in process for clients that want event notifications. A client gets a
 * locator, connects to a namespace through it, and runs a notification query that stores its sink;
 * Raise then hands a batch of events to the matching sinks. The COM objects are thin and forward
 * to one Wmi, which must outlive them. Its mutex_ guards the subscriptions, refusals and object
 * count, while delivery_ keeps deliveries and cancellations apart; where both are needed,
 * delivery_ is taken first.
 */
#include "platform/sim/Wmi.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>


namespace sim {

namespace {

// A null pointer gives an empty string, and each code unit outside ASCII becomes '?'.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reference counting shared by the service's objects.
template <class Interface>
class Counted : public Interface {
 public:
  // Making and destroying an object both lock the service's mutex_, which is not recursive. So no
  // object may be created, or lose its last reference, while that mutex is held.
  explicit Counted(Wmi& wmi) : wmi_(wmi) { wmi_.ObjectMade(); }
  virtual ~Counted() { wmi_.ObjectGone(); }
  ULONG AddRef() override { return ++refs_; }
  // The count is copied to a local because refs_ no longer exists after the delete.
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Shared QueryInterface: answers to IUnknown and the one interface `own`, and adds a reference
  // for the caller on success.
  HRESULT Answer(REFIID iid, const IID& own, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == own)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  Wmi& wmi_;

 private:
  // Starts at one: the creator owns the first reference.
  std::atomic<ULONG> refs_{1};
};

// An event whose one readable property is its class name; without a name, even that is reported as
// not found.
class WmiEvent : public Counted<IWbemClassObject> {
 public:
  WmiEvent(Wmi& wmi, std::optional<std::string> className) : Counted(wmi), class_(std::move(className)) {}
  HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, IID_IWbemClassObject, object); }
  HRESULT Get(const WCHAR* name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
    if (!name || !value) return WBEM_E_INVALID_PARAMETER;
    if (Upper(Narrow(name)) != "__CLASS" || !class_) return WBEM_E_NOT_FOUND;
    std::u16string wide(class_->begin(), class_->end());
    value->vt = VT_BSTR;
    // The string passes to the caller, who frees it with the VARIANT.
    value->bstrVal = SysAllocString(wide.c_str());
    if (type) *type = 8;  // CIM_STRING
    if (flavor) *flavor = 0;
    return S_OK;
  }

 private:
  std::optional<std::string> class_;
};

class Services : public Counted<IWbemServices> {
 public:
  using Counted::Counted;
  HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, IID_IWbemServices, object); }
  HRESULT ExecNotificationQueryAsync(const BSTR language, const BSTR query, LONG, IWbemContext*,
                                     IWbemObjectSink* sink) override {
    if (!language || !query || !sink) return WBEM_E_INVALID_PARAMETER;
    const std::string q = Narrow(query);
    const std::string prefix = "SELECT * FROM ";
    // The language and the prefix match in any case, and something must follow the prefix. "select
    // * from Foo" subscribes to "Foo": the rest is taken as written, and later lookups compare its
    // case exactly.
    if (Upper(Narrow(language)) != "WQL" || Upper(q.substr(0, prefix.size())) != prefix || q.size() == prefix.size())
      return WBEM_E_INVALID_QUERY;
    return wmi_.Subscribe(q.substr(prefix.size()), sink);
  }
  HRESULT CancelAsyncCall(IWbemObjectSink* sink) override { return wmi_.Cancel(sink); }
};

class Locator : public Counted<IWbemLocator> {
 public:
  using Counted::Counted;
  HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, IID_IWbemLocator, object); }
  HRESULT ConnectServer(const BSTR nameSpace, const BSTR user, const BSTR password, const BSTR, LONG,
                        const BSTR authority, IWbemContext*, IWbemServices** services) override {
    if (!nameSpace || !services) return WBEM_E_INVALID_PARAMETER;
    *services = nullptr;
    // Only the caller's own credentials are taken.
    if ((user && *user) || (password && *password) || (authority && *authority)) return E_INVALIDARG;
    const HRESULT r = wmi_.Connect(Narrow(nameSpace));
    if (FAILED(r)) return r;
    *services = new Services(wmi_);
    return S_OK;
  }
};

}  // namespace

Wmi::~Wmi() = default;

void Wmi::Configure(const Description& d) {
  // Without a "wmi" section the present setting stays.
  if (const Section* s = d.First("wmi")) available_ = s->GetBool("available", true);
}

HRESULT Wmi::CreateLocator(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  {
    // The lock ends with this block because the Locator constructor takes the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!available_) return REGDB_E_CLASSNOTREG;
  }
  // The new object holds one reference, and a successful QueryInterface adds the caller's. Release
  // then drops the first, which destroys the locator if the interface was refused.
  auto* locator = new Locator(*this);
  const HRESULT r = locator->QueryInterface(iid, object);
  locator->Release();
  return r;
}

HRESULT Wmi::Connect(const std::string& nameSpace) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A refusal stored under this key concerns the connection itself and comes before the namespace
  // test.
  auto refused = refusals_.find("");
  if (refused != refusals_.end()) return refused->second;
  return Upper(nameSpace) == "ROOT\\WMI" ? S_OK : WBEM_E_INVALID_NAMESPACE;
}

HRESULT Wmi::Subscribe(const std::string& className, IWbemObjectSink* sink) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto refused = refusals_.find(className);
  if (refused != refusals_.end()) return refused->second;
  // The list owns a reference until Cancel. A sink subscribed twice is stored twice, is called
  // twice per batch and is removed entirely by one Cancel.
  sink->AddRef();
  subs_.push_back(Sub{className, sink});
  return S_OK;
}

HRESULT Wmi::Cancel(IWbemObjectSink* sink) {
  std::vector<IWbemObjectSink*> released;
  {
    // Waits for a delivery running on another thread to end. The mutex is recursive so that a sink
    // can cancel from within Indicate, where its thread already holds it.
    std::lock_guard<std::recursive_mutex> delivery(delivery_);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = subs_.begin(); it != subs_.end();) {
      if (it->sink == sink) {
        released.push_back(it->sink);
        it = subs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Released after both locks are dropped, since the last Release may run the sink's destructor,
  // which could call back into the service.
  for (IWbemObjectSink* s : released) s->Release();
  return released.empty() ? WBEM_E_NOT_FOUND : S_OK;
}

void Wmi::SetAvailable(bool available) {
  std::lock_guard<std::mutex> lock(mutex_);
  available_ = available;
}

void Wmi::Refuse(const std::string& className, HRESULT result) {
  std::lock_guard<std::mutex> lock(mutex_);
  // S_OK lifts a refusal. Either way, later calls are affected and existing subscriptions stay.
  if (result == S_OK)
    refusals_.erase(className);
  else
    refusals_[className] = result;
}

int Wmi::Raise(const std::vector<std::optional<std::string>>& batch) {
  if (batch.empty()) return 0;
  // The first event decides who receives the whole batch: for "A", "B" the sinks of "A" get both
  // objects and those of "B" get none.
  const std::string subscribed = batch.front().value_or("");
  int called = 0;
  // Delivered on a thread of the service, as the sinks' callers expect.
  std::thread worker([&] {
    std::lock_guard<std::recursive_mutex> delivery(delivery_);
    std::vector<IWbemObjectSink*> targets;
    {
      // Held just long enough to copy the targets: creating the events locks it again, and a sink
      // may call Subscribe from Indicate.
      std::lock_guard<std::mutex> lock(mutex_);
      for (const Sub& s : subs_)
        if (s.className == subscribed) targets.push_back(s.sink);
    }
    std::vector<IWbemClassObject*> objects;
    for (const auto& c : batch) objects.push_back(new WmiEvent(*this, c));
    for (IWbemObjectSink* sink : targets) {
      sink->Indicate(static_cast<LONG>(objects.size()), objects.data());
      ++called;
    }
    // Drops the creator's reference; a sink that wants to keep an event must have called AddRef
    // during Indicate.
    for (IWbemClassObject* o : objects) o->Release();
  });
  // Keeps the locals captured by reference alive and makes `called` final before it is read. Raise
  // must not be called from within Indicate: the new thread would wait for delivery_ while its
  // holder waits here.
  worker.join();
  return called;
}

size_t Wmi::SubscriptionCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return subs_.size();
}

// Counts locators, services and events not yet destroyed, so a value that stays above zero shows a
// reference still held.
int Wmi::LiveObjects() {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_;
}

void Wmi::ObjectMade() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++live_;
}

void Wmi::ObjectGone() {
  std::lock_guard<std::mutex> lock(mutex_);
  --live_;
}

}  // namespace sim
