/*
 * Maps endpoint names to the servers behind them and tracks, per thread, whether the call being
 * served was authenticated. The map holds plain pointers, so a server must be removed with
 * Serve(endpoint, nullptr) before it is destroyed.
 */
#include "platform/sim/LocalRpc.h"

#include "platform/sim/NoCase.h"
#include "platform/sim/RegistryService.h"

namespace sim {

void LocalRpc::Serve(const std::string& endpoint, RpcServer* server) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (server)
    servers_[Upper(endpoint)] = server;
  else
    servers_.erase(Upper(endpoint));
}

RpcServer* LocalRpc::Find(const std::string& endpoint) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (!servicesStarted_) {
    // The machine's services that serve local RPC start with its first
    // call; each registers its own endpoint.
    servicesStarted_ = true;
    // The flag is set first and the mutex is recursive because creating the service can call back
    // into this object on the same thread.
    machine_.Get<RegistryService>();
  }
  auto it = servers_.find(Upper(endpoint));
  if (it == servers_.end() || it->second->ServerState() == RpcServer::State::Absent) return nullptr;
  return it->second;
}

}  // namespace sim

namespace sim {

namespace {
thread_local bool t_callAuthenticated = false;
}  // namespace

// Saves the outer call's flag, so a nested call on the same thread does not disturb it once it
// ends.
LocalRpc::CallScope::CallScope(bool authenticated) : previous_(t_callAuthenticated) {
  t_callAuthenticated = authenticated;
}

LocalRpc::CallScope::~CallScope() { t_callAuthenticated = previous_; }

bool LocalRpc::CallerAuthenticated() { return t_callAuthenticated; }

}  // namespace sim
