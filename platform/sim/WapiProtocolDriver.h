// The WAPI protocol driver: an NDIS protocol driver, service
// "PellamProtocol", bound to the machine's wireless adapters. While its
// service runs it offers the device \\.\PellamProtocol, through which a
// program lists the bindings, opens one adapter, passes OID queries and sets
// to that adapter, and reads and writes raw 0x88B4 frames while capture is on.
//
// Device requests (DeviceIoControl on the device handle):
//   0x120800 open adapter (UTF-16 NDIS name), 0x120804 OID query (u32 OID +
//   room; answers OID + data), 0x12080C bindings (528-byte records),
//   0x120810 bind wait, 0x120814 OID set (u32 OID + data), 0x12081C start
//   capture, 0x120820 share event (UTF-16 name), 0x120824 stop capture,
//   0x120840 event query (a 32-byte record, answered as given but for its
//   first u32: the number of frames waiting to be read; fails while no
//   adapter is open).
// Frames: WriteFile sends one Ethernet frame to the air; ReadFile with an
// OVERLAPPED record pends until a frame for the opened adapter's address
// arrives (ERROR_IO_PENDING, completed later with the record's event set);
// CancelIoEx ends a pending read with ERROR_OPERATION_ABORTED.
//
// OIDs: sets are recorded (test API: Sets(), Keys(), Ports()) and kept, so a
// later query of the same OID reads them back; the vendor's WAPI OIDs
// (0xFFxxxxxx) are answered from what tests set (SetAnswer), the rest are
// passed to the adapter's miniport. A test refuses an OID with Refuse.
//
// Frames sent reach the listeners a test registers (a peer on the air), on
// the sender's thread; Deliver hands a frame from the air to the device.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Devices.h"
#include "platform/sim/Machine.h"

namespace sim {

class WapiProtocolFile;

class WapiProtocolDriver : public Component {
 public:
  explicit WapiProtocolDriver(Machine& m);
  void Configure(const Description& d) override;

  static constexpr const char* kServiceName = "PellamProtocol";

  struct SetRecord {
    uint64_t timeMs = 0;
    uint32_t oid = 0;
    std::vector<uint8_t> data;
    bool refused = false;
  };

  // ---- Test API.
  std::vector<SetRecord> Sets();
  // Sets of one OID that the driver accepted, in order.
  std::vector<std::vector<uint8_t>> SetsOf(uint32_t oid);
  void ClearSets();
  // The next `times` requests (set or query) of `oid` fail; negative: until
  // Refuse(oid, 0).
  void Refuse(uint32_t oid, int times);
  void SetAnswer(uint32_t oid, std::vector<uint8_t> answer);
  // Called with every frame a program writes (on the writer's thread).
  using FrameListener = std::function<void(const std::vector<uint8_t>& frame)>;
  void AddFrameListener(FrameListener listener);
  void ClearFrameListeners();
  // Frames written so far.
  std::vector<std::vector<uint8_t>> SentFrames();
  // A frame from the air; reaches every open device whose adapter has the
  // destination address and whose capture is on. False when none took it.
  bool Deliver(const std::vector<uint8_t>& frame);
  // Sets the shared event (the driver has association news); the next
  // OID_KX_WAPI_ASSOCIATE_STATUS queries answer the queued records.
  void QueueAssociateRecord(std::vector<uint8_t> record);
  void SignalSharedEvent();
  // Every 0x88B4 frame is also refused at send time while set.
  void SetSendFails(bool fails);

  // ---- For the device.
  std::shared_ptr<DeviceFile> Open(DWORD* error);
  bool Request(WapiProtocolFile& file, DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
               DWORD* bytesReturned, DWORD* error);
  bool Send(WapiProtocolFile& file, const void* frame, DWORD length, DWORD* error);
  void Forget(WapiProtocolFile* file);

 private:
  bool Refused(uint32_t oid);
  bool QueryOid(WapiProtocolFile& file, uint32_t oid, uint8_t* out, uint32_t room, uint32_t* length);
  bool SetOid(WapiProtocolFile& file, uint32_t oid, const uint8_t* data, uint32_t length);

  Machine& machine_;
  std::mutex mutex_;
  std::vector<SetRecord> sets_;
  std::map<uint32_t, int> refusals_;
  std::map<uint32_t, std::vector<uint8_t>> answers_;
  std::deque<std::vector<uint8_t>> associateRecords_;
  std::vector<FrameListener> listeners_;
  std::vector<std::vector<uint8_t>> sent_;
  std::vector<WapiProtocolFile*> files_;
  std::string sharedEventName_;
  bool sendFails_ = false;
};

}  // namespace sim
