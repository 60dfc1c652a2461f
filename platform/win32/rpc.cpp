/*
 * Turns a string binding into a heap-allocated Binding that callers hold as an opaque handle, and
 * uses that handle to reach a simulated server. The usual order is compose, bind, free the string,
 * set authentication, call, free the binding. Authentication must come before the call because
 * RpcCallProcedure reads the flag as it calls. The server is looked up anew for each listening
 * query and each call, so a handle stores no server pointer and may be made before its server
 * exists.
 */
#include "platform/win32/rpc.h"

#include <cstring>
#include <string>

#include "platform/sim/LocalRpc.h"
#include "platform/sim/Machine.h"
#include "platform/sim/NoCase.h"

namespace {

// What survives parsing of a string binding; the object id, network address and options are
// dropped.
struct Binding {
  std::string protSeq;
  std::string endpoint;
  bool authenticated = false;  // RpcBindingSetAuthInfoA asked for Windows NT authentication
};

// Allocates with new[], so the result must be released through RpcStringFreeA, which uses
// delete[].
char* Duplicate(const std::string& s) {
  char* p = new char[s.size() + 1];
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// The endpoint's server, or null when nothing serves it.
sim::RpcServer* ServerFor(const Binding& b) {
  sim::Machine* m = sim::Machine::Current();
  if (!m || !sim::EqualNoCase(b.protSeq, "ncalrpc")) return nullptr;
  return m->Get<sim::LocalRpc>().Find(b.endpoint);
}

}  // namespace

RPC_STATUS RpcStringBindingComposeA(const char* objUuid, const char* protSeq, const char* networkAddr,
                                    const char* endpoint, const char* options, char** stringBinding) {
  if (!stringBinding) return RPC_S_INVALID_STRING_BINDING;
  std::string s;
  if (objUuid && *objUuid) s += std::string(objUuid) + "@";
  s += protSeq ? protSeq : "";
  s += ":";
  s += networkAddr ? networkAddr : "";
  // The brackets appear when there is an endpoint or an option: "ncalrpc", no address and endpoint
  // "demo" give "ncalrpc:[demo]", while without both the text ends at the colon.
  if ((endpoint && *endpoint) || (options && *options)) {
    s += "[";
    s += endpoint ? endpoint : "";
    if (options && *options) s += std::string(",") + options;
    s += "]";
  }
  *stringBinding = Duplicate(s);
  return RPC_S_OK;
}

RPC_STATUS RpcStringFreeA(char** string) {
  if (!string) return RPC_S_INVALID_BINDING;
  delete[] *string;
  *string = nullptr;
  return RPC_S_OK;
}

RPC_STATUS RpcBindingFromStringBindingA(const char* stringBinding, RPC_BINDING_HANDLE* binding) {
  if (!stringBinding || !binding) return RPC_S_INVALID_STRING_BINDING;
  std::string s = stringBinding;
  size_t at = s.find('@');
  // Text up to the first '@' is the object id. For "id@ncalrpc:[demo,opt]" the rest parses to
  // protocol "ncalrpc" and endpoint "demo".
  if (at != std::string::npos) s = s.substr(at + 1);
  size_t colon = s.find(':');
  if (colon == std::string::npos) return RPC_S_INVALID_STRING_BINDING;
  auto* b = new Binding;
  b->protSeq = s.substr(0, colon);
  size_t open = s.find('[', colon);
  if (open != std::string::npos) {
    size_t close = s.find(']', open);
    if (close == std::string::npos) {
      delete b;
      return RPC_S_INVALID_STRING_BINDING;
    }
    std::string inside = s.substr(open + 1, close - open - 1);
    // Without a comma, find gives npos and substr takes the whole bracket content.
    b->endpoint = inside.substr(0, inside.find(','));
  }
  // Runs after the bracket check, so a missing ']' is reported before an unsupported protocol.
  // Each failure path from here deletes b and leaves *binding untouched.
  if (!sim::EqualNoCase(b->protSeq, "ncalrpc")) {
    delete b;
    return RPC_S_PROTSEQ_NOT_SUPPORTED;
  }
  if (b->endpoint.empty()) {
    delete b;
    return RPC_S_INVALID_ENDPOINT_FORMAT;
  }
  *binding = b;
  return RPC_S_OK;
}

RPC_STATUS RpcBindingSetAuthInfoA(RPC_BINDING_HANDLE binding, const char*, unsigned long authnLevel,
                                  unsigned long authnSvc, void*, unsigned long) {
  if (!binding) return RPC_S_INVALID_BINDING;
  // Assigned rather than accumulated: a later call with level NONE makes the binding anonymous
  // again.
  static_cast<Binding*>(binding)->authenticated =
      authnLevel != RPC_C_AUTHN_LEVEL_NONE && authnSvc == RPC_C_AUTHN_WINNT;
  return RPC_S_OK;
}

RPC_STATUS RpcBindingFree(RPC_BINDING_HANDLE* binding) {
  if (!binding || !*binding) return RPC_S_INVALID_BINDING;
  delete static_cast<Binding*>(*binding);
  *binding = nullptr;
  return RPC_S_OK;
}

RPC_STATUS RpcMgmtIsServerListening(RPC_BINDING_HANDLE binding) {
  if (!binding) return RPC_S_INVALID_BINDING;
  sim::RpcServer* server = ServerFor(*static_cast<Binding*>(binding));
  if (!server) return RPC_S_SERVER_UNAVAILABLE;
  return server->ServerState() == sim::RpcServer::State::Listening ? RPC_S_OK : RPC_S_NOT_LISTENING;
}

RPC_STATUS RpcCallProcedure(RPC_BINDING_HANDLE binding, const RPC_IF_ID* interfaceId, unsigned procNum,
                            const void* arguments, unsigned long argumentSize) {
  if (!binding || !interfaceId) return RPC_S_INVALID_BINDING;
  sim::RpcServer* server = ServerFor(*static_cast<Binding*>(binding));
  // Unlike RpcMgmtIsServerListening, this gives one error for both an absent server and one that
  // is not listening.
  if (!server || server->ServerState() != sim::RpcServer::State::Listening) return RPC_S_SERVER_UNAVAILABLE;
  if (!server->Serves(*interfaceId)) return RPC_S_UNKNOWN_IF;
  // Must stay a named local: it lives until Call has returned, so the caller's identity covers the
  // whole call.
  sim::LocalRpc::CallScope call(static_cast<Binding*>(binding)->authenticated);
  return server->Call(procNum, static_cast<const uint8_t*>(arguments), argumentSize);
}
