// The machine's local-RPC ("ncalrpc") endpoints. Each outside service that
// serves one names its own endpoint and interface and registers itself
// here; the RPC functions (platform/win32/rpc.cpp) reach a service only by
// the endpoint a client binds to, and know no service by name.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/sim/Machine.h"
#include "platform/win32/rpc.h"

namespace sim {

class RpcServer {
 public:
  enum class State { Listening, Stopped, Absent };
  virtual ~RpcServer() = default;
  // Absent: not installed, so nothing serves its endpoint.
  virtual State ServerState() = 0;
  virtual bool Serves(const RPC_IF_ID& iface) = 0;
  // One call of a procedure with its argument block; an RPC status.
  virtual long Call(unsigned procNum, const uint8_t* data, size_t size) = 0;
};

class LocalRpc : public Component {
 public:
  explicit LocalRpc(Machine& m) : machine_(m) {}
  // The endpoint name is compared without case; a second server for one
  // name replaces the first; null removes it.
  void Serve(const std::string& endpoint, RpcServer* server);
  // The server of an endpoint, or null when none is installed there.
  RpcServer* Find(const std::string& endpoint);

  // The call a server is serving on this thread: whether its binding was
  // authenticated. A server reads it while it serves a call.
  class CallScope {
   public:
    explicit CallScope(bool authenticated);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

   private:
    bool previous_;
  };
  static bool CallerAuthenticated();

 private:
  Machine& machine_;
  std::recursive_mutex mutex_;
  bool servicesStarted_ = false;
  std::map<std::string, RpcServer*> servers_;  // by upper-case endpoint
};

}  // namespace sim
