// The outside sharing library "Poolgate.dll": a stand-in installed in the
// system folder, with the connection list it reports, settable results and
// a log of every call. Creating the component installs it (Get<Poolgate>()).
//
//   [ics_connection]              ; one per network connection, in list order
//   name=Local Area Connection
//   kind=1                        ; optional; default: 0 for the connection the
//                                 ; caller names as private (names compared
//                                 ; without case), 1 otherwise
//   flags=0x1                     ; optional; default 0x1 (available)
//   guid={...}                    ; optional: the adapter's NetCfgInstanceId;
//                                 ; writes the connection key
//                                 ; HKLM\...\Control\Network\{4D36E972-...}\{guid}\Connection Name
//   description=Fast Ethernet PCI ; optional, with guid: the adapter's DriverDesc,
//                                 ; in a new driver key under the network class
//                                 ; unless one with that NetCfgInstanceId exists
//   [poolgate]
//   enable=0                      ; result of enabling (0 = enabled)
//   disable=0                     ; result of disabling (6 = ask the status)
//   status=1,1                    ; results of the status calls in turn (the
//                                 ; last one repeats)
//
// Without [ics_connection] sections the list holds one "Wireless Network
// Connection" (" 2", " 3", ... after the first) per [adapter] of the machine.
//
// Exports, C calling convention, by ordinal:
//   1 EnumConnections(u32 count, record* buffer, int flag, const char* privateName)
//       -> number of connections; fills at most `count` 292-byte records
//   3 EnableSharing(record* public, record* private, int flag) -> enable result;
//       when 0, the public record's connection shares (flag 0x4) with the
//       private one (0x8) and no other connection keeps those flags
//   4 DisableSharing() -> disable result; when 0 no connection keeps the flags
//   8 GetSharingStatus() -> the next status result
// and by name Poolgate_EnableDhcpServer(void* buffer32, int) and
// Poolgate_DisableDhcpServer(), which only log and return 0.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

// The sharing library's connection record (its layout: Poolgate.cpp).
struct _ICS_CONNECTION_INFO;

namespace sim {

struct IcsConnection {
  std::string name;
  int kind = -1;  // -1: 0 when named as the private connection, else 1
  uint32_t flags = 0x1;
  std::string guid;
  std::string description;
};

struct PoolgateCall {
  uint64_t timeMs = 0;
  int ordinal = 0;  // 0 for the exports reached by name
  std::string function;
  std::vector<std::string> args;  // as text: numbers, "null", quoted names
  int result = 0;
  std::string Text() const;  // e.g. EnumConnections(0, null, 1, "LAN") = 3
};

class Poolgate : public Component {
 public:
  explicit Poolgate(Machine& m);
  void Configure(const Description& d) override;

  // ---- the list and the results (tests and the description) ------------
  void SetConnections(std::vector<IcsConnection> connections);
  std::vector<IcsConnection> Connections();
  void SetEnableResult(int result);
  void SetDisableResult(int result);
  void SetStatusResults(std::vector<int> results);
  // Called on the caller's thread at each call, after it is logged and
  // before it returns (e.g. to look at the windows while the caller blocks).
  void SetCallHook(std::function<void(const PoolgateCall&)> hook);

  std::vector<PoolgateCall> Calls();
  void ClearCalls();
  // One call per line.
  std::string Describe();

  // The Windows path it is installed at.
  std::string Path() const { return path_; }

  // ---- the exports ----------------------------------------------------------
  // The library's documented prototypes: callers call through exactly these
  // types, the records being the library's 292-byte connection records.
  static DWORD EnumConnectionsExport(DWORD count, _ICS_CONNECTION_INFO* buffer, int flag, const char* privateName);
  static int EnableSharingExport(_ICS_CONNECTION_INFO* publicRecord, _ICS_CONNECTION_INFO* privateRecord, int flag);
  static int DisableSharingExport();
  static int GetSharingStatusExport();
  static int EnableDhcpServerExport(void* buffer, int flag);
  static int DisableDhcpServerExport();

 private:
  void WriteRegistry(const IcsConnection& c);
  void Log(PoolgateCall call);

  Machine& machine_;
  std::string path_;
  std::mutex mutex_;
  std::vector<IcsConnection> connections_;
  int enableResult_ = 0;
  int disableResult_ = 0;
  std::vector<int> statusResults_{1};
  size_t statusIndex_ = 0;
  std::vector<PoolgateCall> calls_;
  std::function<void(const PoolgateCall&)> hook_;
};

}  // namespace sim
