// Local RPC reaches whatever service serves the endpoint a client binds to:
// the RPC functions know no service by name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Win32.h"
#include "platform/sim/LocalRpc.h"
#include "platform/sim/RegistryService.h"
#include "platform/testing/Host.h"

namespace {

// A service of the test's own on an endpoint of its own.
class ProbeServer : public sim::RpcServer {
 public:
  State ServerState() override { return state; }
  bool Serves(const RPC_IF_ID& iface) override { return iface.Uuid == kInterface.Uuid && iface.VersMajor == 2; }
  long Call(unsigned procNum, const uint8_t* data, size_t size) override {
    lastProc = procNum;
    lastArgs.assign(reinterpret_cast<const char*>(data), size);
    return 42;
  }
  static constexpr RPC_IF_ID kInterface = {{0x11112222, 0x3333, 0x4444, {1, 2, 3, 4, 5, 6, 7, 8}}, 2, 0};
  State state = State::Listening;
  unsigned lastProc = 0;
  std::string lastArgs;
};

RPC_BINDING_HANDLE Bind(const char* endpoint) {
  char* text = nullptr;
  EXPECT_EQ(RpcStringBindingComposeA(nullptr, "ncalrpc", nullptr, endpoint, nullptr, &text), RPC_S_OK);
  RPC_BINDING_HANDLE binding = nullptr;
  EXPECT_EQ(RpcBindingFromStringBindingA(text, &binding), RPC_S_OK);
  RpcStringFreeA(&text);
  return binding;
}

TEST(LocalRpc, CallsReachTheServiceOfTheBoundEndpoint) {
  kvtest::Host host;
  ProbeServer probe;
  host.machine().Get<sim::LocalRpc>().Serve("//.//Probe", &probe);

  RPC_BINDING_HANDLE binding = Bind("//.//PROBE");
  EXPECT_EQ(RpcMgmtIsServerListening(binding), RPC_S_OK);
  EXPECT_EQ(RpcCallProcedure(binding, &ProbeServer::kInterface, 3, "abc", 3), 42);
  EXPECT_EQ(probe.lastProc, 3u);
  EXPECT_EQ(probe.lastArgs, "abc");
  // The registry service's interface is not served here.
  EXPECT_EQ(RpcCallProcedure(binding, &sim::RegistryService::kInterface, 9, "abc", 3), RPC_S_UNKNOWN_IF);
  probe.state = sim::RpcServer::State::Stopped;
  EXPECT_EQ(RpcMgmtIsServerListening(binding), RPC_S_NOT_LISTENING);
  EXPECT_EQ(RpcCallProcedure(binding, &ProbeServer::kInterface, 3, "abc", 3), RPC_S_SERVER_UNAVAILABLE);
  RpcBindingFree(&binding);

  // The registry service still serves its own endpoint; an endpoint no one
  // serves is unavailable.
  binding = Bind(sim::RegistryService::kEndpoint);
  EXPECT_EQ(RpcMgmtIsServerListening(binding), RPC_S_OK);
  RpcBindingFree(&binding);
  binding = Bind("//.//Nobody");
  EXPECT_EQ(RpcMgmtIsServerListening(binding), RPC_S_SERVER_UNAVAILABLE);
  RpcBindingFree(&binding);
  host.machine().Get<sim::LocalRpc>().Serve("//.//Probe", nullptr);
}

}  // namespace
