// The outside registry service "KorvelRegistry": it serves the local-RPC
// endpoint "//.//KorvelRegistry" (interface
// 008a0575-4d92-dc82-efca-85bba349094d 1.0, procedure 9) and carries out the
// 1024-byte registry requests of the station and soft-AP utilities with its
// own (administrator) rights.
//
//   [registry_service]
//   state=listening      (listening, stopped: installed but not listening,
//                         absent: not installed)
//
// It checks what it is asked and carries out only requests from a process of
// this machine whose request is well formed (argument lengths inside the
// record, strings zero-terminated, a u32 of length 4), on HKEY_LOCAL_MACHINE
// or HKEY_CLASSES_ROOT keys of the product: the network adapters' class keys
// (Control\Class\{4D36E972-...}\NNNN and below), the TCP/IP parameters, the
// Winlogon key and its Korvel subkey, and the IHV extension's CLSID key. Any
// other path, or a hive of a user, is refused.
//
// It also checks who asks, by the account of the calling process (never by
// anything in the request):
// - an anonymous call (no process, or a binding without Windows NT
//   authentication) and a guest are refused;
// - a standard user may change only what the settings pages write: the
//   values of the class key instance of an adapter of this machine (the
//   suite's card, never another card's instance or a new one) and of its
//   Default and ApDefault subkeys (and make those keys), where the values
//   the driver's installation wrote in the instance (NetCfgInstanceId,
//   DriverDesc, NetworkAddress, ...) are only written back unchanged; the
//   Tcpip parameters TCPWindowSize, SackOpts, TcpMaxDupAcks and
//   Tcp1323Opts; under Winlogon\Korvel (which logon reads for every user)
//   only the single-sign-on page's choices (SSOEnable "0"/"1",
//   SavedPassword "0"-"2", CurProfile and SSOProfilePath naming a profile
//   the adapter's Profile\Station holds, DeviceRegistryPath naming the
//   adapter's key, the shown ProfileName and CardName) and copies of that
//   profile's values equal to the profile's own, the deletion of its
//   subkeys and of values other than SSOInstall, and no subkey made;
//   Winlogon's GinaDLL only set to
//   "KorvelGina.DLL" or deleted while it names it, and under
//   HKEY_CLASSES_ROOT the IHV extension's WAPI rows a connect writes
//   (CLSID\{73407EDC-...}\Wapi_auth\Cert and \X509Cert0); never the
//   rest of that class's key, and never an adapter switch;
// - an administrator may do what the opcodes name on the paths above.
// Every request is logged with who asked and its verdict for tests.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/LocalRpc.h"
#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

class RegistryService : public Component, public RpcServer {
 public:
  using State = RpcServer::State;
  // Where the service listens, and what it serves there.
  static constexpr const char* kEndpoint = "//.//KorvelRegistry";
  static const RPC_IF_ID kInterface;
  struct Request {
    int opcode = 0;
    std::vector<std::string> arguments;  // each as its bytes (strings with their zero removed)
    std::string caller;                  // the calling process's name
    std::string user;                    // the account it runs as
    // What the call showed of it: "administrator" (Administrators enabled),
    // "standard", "guest", or "anonymous" (no process, or a binding that did
    // not ask for authentication).
    std::string account;
    bool done = false;                   // carried out
    std::string verdict;                 // "ok" or why it was refused
  };

  explicit RegistryService(Machine& m) : machine_(m) {}
  void Configure(const Description& d) override;

  State state();
  void SetState(State s);
  std::vector<Request> Log();
  void ClearLog();
  // Adapters the service was asked to disable and enable, in order: "0 <id>"
  // or "1 <id>".
  std::vector<std::string> AdapterSwitches();

  // ---- For the RPC functions: procedure 9 with its byte array.
  long Execute(unsigned procNum, const uint8_t* data, size_t size);
  State ServerState() override { return state(); }
  bool Serves(const RPC_IF_ID& iface) override;
  long Call(unsigned procNum, const uint8_t* data, size_t size) override { return Execute(procNum, data, size); }

 private:
  Request Carry(const uint8_t* data, size_t size);
  bool StandardUserMay(const Request& r);
  bool StandardUserMaySso(const std::string& name, uint32_t type, const std::string& data);
  // Whether `path` is at or below the class key instance of an adapter of
  // this machine (the suite's own cards), not another card's or a new one.
  bool IsSuiteAdapterKey(const std::string& path);
  bool UnchangedValue(const std::string& path, const std::string& name, uint32_t type, const std::string& data);

  Machine& machine_;
  std::mutex mutex_;
  State state_ = State::Listening;
  std::vector<Request> log_;
  std::vector<std::string> switches_;
};

}  // namespace sim
