/*
 * Turns the library's requests into calls on Windows services and on the protocol driver's device:
 * it opens the device, queries and sets adapter values, and sends and receives frames. The device
 * handle, the bindings and the send buffer live in the shared object that Lib() returns, so the
 * device has to be open before the requests that use it. Settings go through DriverAPISetOid,
 * which puts the identifier before the data, and the Configure functions chain such settings for
 * one network. The scan functions at the end use no device and only walk the elements of a beacon.
 */
#include "wapi/ProtocolDriver.h"

#include <cstring>
#include <memory>
#include <vector>

#include "wapi/CertificateStore.h"
#include "wapi/Library.h"

namespace pellam {

// Fills the name field of the record that ConfigureInfrastructureNetwork sends first on one
// adapter type; the real name follows in its own request. All 32 bytes count and no terminator
// follows, so the length must be passed with it.
const uint8_t kDummySsid[32] = {0x4B, 0x76, 0x2D, 0x6E, 0x6F, 0x2D, 0x6E, 0x65, 0x74, 0x77, 0x6F,
                                0x72, 0x6B, 0x1F, 0x03, 0x7E, 0x51, 0x0A, 0x66, 0x29, 0x3C, 0x12,
                                0x44, 0x08, 0x5D, 0x71, 0x2E, 0x19, 0x60, 0x0B, 0x35, 0x27};

namespace {

// Room for an answer after its 4-byte identifier. Each query allocates and clears the whole 262148
// bytes.
constexpr uint32_t kQueryRecordData = 0x40000;
constexpr DWORD kSendWaitMs = 5000;

// Call this before any cleanup, because CloseHandle and its like may replace the thread's last
// error. The 0 it returns serves both as a failure and as a count of nothing.
int Failed() {
  set_saved_error(GetLastError());
  return 0;
}

// Copied bytewise because the word may lie in a byte array at an address not aligned for a u32.
void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

uint32_t GetU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Walks the elements after the 12 fixed beacon bytes; `visit` returns true to
// stop. An element of length 0 or one that runs past the end ends the walk.
template <typename Visit>
void WalkElements(const uint8_t* elements, uint32_t length, Visit visit) {
  // In 20 bytes, an element with n = 4 at 12 moves the walk to 18. A header still fits there, but
  // any n above 0 would run past the end, so the walk stops. Below 14 bytes nothing is visited.
  uint32_t at = 12;
  while (at + 2 <= length) {
    uint8_t id = elements[at];
    uint8_t n = elements[at + 1];
    if (n == 0 || at + 2 + n > length) return;
    if (visit(id, elements + at + 2, n)) return;
    at += 2 + n;
  }
}

bool IsVendor(const uint8_t* value, uint8_t n, uint8_t kind) {
  // The length test comes first so that the four bytes exist when they are read. A caller that
  // wants value[4] must check n again.
  return n >= 4 && value[0] == 0x00 && value[1] == 0x14 && value[2] == 0x72 && value[3] == kind;
}

}  // namespace

// ---------------------------------------------------------------- services

int StartProtocolService(const char* name) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return Failed();
  SC_HANDLE service = OpenServiceA(manager, name, SERVICE_START | SERVICE_QUERY_STATUS);
  if (!service) {
    int r = Failed();
    CloseServiceHandle(manager);
    return r;
  }
  // A service that already runs counts as started, so callers need not ask for its state first.
  int result = 1;
  if (!StartServiceA(service, 0, nullptr)) {
    if (GetLastError() == ERROR_SERVICE_ALREADY_RUNNING) {
      OutputDebugStringA("WAPI Packet: Packet service already started\n");
    } else {
      result = Failed();
    }
  } else {
    SERVICE_STATUS status{};
    while (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_START_PENDING) Sleep(2000);
  }
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return result;
}

// Returns as soon as the stop request is accepted, without waiting for the stopped state as
// ControlWZCService does. A service that is not running refuses the request, which gives 0.
int StopProtocolService(const char* name) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return Failed();
  SC_HANDLE service = OpenServiceA(manager, name, SERVICE_STOP);
  int result = 0;
  if (service) {
    SERVICE_STATUS status{};
    result = ControlService(service, SERVICE_CONTROL_STOP, &status) ? 1 : Failed();
    CloseServiceHandle(service);
  } else {
    Failed();
  }
  CloseServiceHandle(manager);
  return result;
}

int ControlWZCService(int start) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return Failed();
  SC_HANDLE service = OpenServiceA(manager, "WZCSVC", SERVICE_ALL_ACCESS);
  if (!service) {
    int r = Failed();
    CloseServiceHandle(manager);
    return r;
  }
  int result = 0;
  SERVICE_STATUS status{};
  if (start) {
    if (StartServiceA(service, 0, nullptr)) {
      result = 1;
      // `since` marks the last progress the service reported, not the start of the wait: a slow
      // service may take as long as it likes while its check point keeps rising within the hint.
      DWORD lastCheck = 0, since = GetTickCount();
      while (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_START_PENDING) {
        // Polls at a tenth of the service's own hint, held between 1 and 10 s: a hint of 30000
        // gives 3000 ms, one of 2000 gives 200 and is raised to 1000.
        DWORD wait = status.dwWaitHint / 10;
        wait = wait < 1000 ? 1000 : wait > 10000 ? 10000 : wait;
        Sleep(wait);
        if (status.dwCheckPoint > lastCheck) {
          lastCheck = status.dwCheckPoint;
          since = GetTickCount();
        } else if (GetTickCount() - since > status.dwWaitHint) {
          break;
        }
      }
    } else {
      Failed();
    }
  } else if (QueryServiceStatus(service, &status)) {
    // Stop and wait for the stopped state, at most 30 s.
    DWORD begin = GetTickCount();
    // A service already stopped or stopping gets no further stop request, since it would refuse
    // one and turn a good outcome into a failure. The loop below then only waits, or is skipped
    // when the service has stopped.
    if (status.dwCurrentState != SERVICE_STOPPED && status.dwCurrentState != SERVICE_STOP_PENDING &&
        !ControlService(service, SERVICE_CONTROL_STOP, &status)) {
      Failed();
    } else {
      while (status.dwCurrentState != SERVICE_STOPPED && GetTickCount() - begin < 30000) {
        Sleep(100);
        if (!QueryServiceStatus(service, &status)) break;
      }
      result = status.dwCurrentState == SERVICE_STOPPED ? 1 : 0;
    }
  } else {
    Failed();
  }
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return result;
}

int GetNtOsKind() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof(v);
  if (!GetVersionExA(&v) || v.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  // Version 4.x gives 1, 5.0 gives 2, 5.1 gives 3 and 5.2 gives 4. Anything else, later major
  // versions included, gives 0, just like a failed query.
  if (v.dwMajorVersion == 4) return 1;
  if (v.dwMajorVersion == 5 && v.dwMinorVersion <= 2) return int(v.dwMinorVersion) + 2;
  return 0;
}

// ---------------------------------------------------------- protocol device

HANDLE WAPIProtocolCreateProtocolDevice() {
  Library& lib = Lib();
  // The overlapped flag lets reads and writes return while still pending, which the packet
  // functions need to wait with a time limit or a stop event.
  HANDLE h = CreateFileA("\\\\.\\PellamProtocol", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    Failed();
  } else {
    DWORD returned = 0;
    if (!DeviceIoControl(h, IOCTL_WAPIPROTOCOL_BIND_WAIT, nullptr, 0, nullptr, 0, &returned, nullptr)) {
      Failed();
      CloseHandle(h);
      h = INVALID_HANDLE_VALUE;
    }
  }
  // Stored on failure too, so INVALID_HANDLE_VALUE marks that no device is open. An earlier handle
  // would be replaced without being closed, so call this only when none is held.
  lib.device = h;
  return h;
}

int WAPIProtocolCloseProtocolDevice() {
  Library& lib = Lib();
  // Nothing to close counts as success, so a repeated call does no harm. When CloseHandle fails,
  // the handle stays stored.
  if (lib.device == INVALID_HANDLE_VALUE) return 1;
  if (!CloseHandle(lib.device)) return Failed();
  lib.device = INVALID_HANDLE_VALUE;
  return 1;
}

uint32_t WAPIProtocolQueryBinding(uint8_t* buffer, uint32_t size) {
  std::memset(buffer, 0, size);
  DWORD returned = 0;
  if (!DeviceIoControl(Lib().device, IOCTL_WAPIPROTOCOL_QUERY_BINDING, nullptr, 0, buffer, size, &returned,
                       nullptr))
    return Failed();
  // Counts whole records, as the division drops a partial one at the end. A result of 0 can mean
  // no bindings or a failed request.
  uint32_t count = returned / sizeof(_WAPIPROTOCOL_QUERY_ADAPTERINFO);
  return count > kMaxBindings ? kMaxBindings : count;
}

int WAPIProtocolOpenAdapter(const char* name) {
  uint16_t wide[255];
  uint32_t n = 0;
  while (n < 255 && name[n]) {
    // The cast through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not
    // 0xFFE9. No terminator is sent, so the byte count alone gives the name's length: "abc" goes
    // out as 6 bytes.
    wide[n] = static_cast<unsigned char>(name[n]);
    ++n;
  }
  DWORD returned = 0;
  if (!DeviceIoControl(Lib().device, IOCTL_WAPIPROTOCOL_OPEN_DEVICE, wide, 2 * n, nullptr, 0, &returned, nullptr))
    return Failed();
  return 1;
}

int IsWirelessAdapter(const char* name) {
  size_t length = strnlen(name, 256);
  // The first 8 characters are the length of the "\Device\" prefix of a kernel device name; the
  // rest is opened under "\\.\" instead. A name with nothing after them is not wireless.
  if (length <= 8) return 0;
  std::string path = std::string("\\\\.\\") + std::string(name + 8, length - 8);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Failed();
  // The adapter itself is asked which identifiers it supports; one that lists the 802.11 rates is
  // taken as wireless. The list has room for 1024 identifiers of 4 bytes.
  uint32_t oid = OID_GEN_SUPPORTED_LIST;
  std::vector<uint8_t> list(4096);
  DWORD returned = 0;
  int wireless = 0;
  if (DeviceIoControl(h, IOCTL_NDIS_QUERY_GLOBAL_STATS, &oid, 4, list.data(), 4096, &returned, nullptr)) {
    for (DWORD i = 0; i + 4 <= returned && i + 4 <= 4096; i += 4)
      if (GetU32(&list[i]) == OID_802_11_SUPPORTED_RATES) wireless = 1;
  } else {
    Failed();
  }
  CloseHandle(h);
  return wireless;
}

const _WAPIPROTOCOL_QUERY_ADAPTERINFO* WAPIProtocolOpenProtocolDevice() {
  Library& lib = Lib();
  // A device that is already open is used again. It also stays open when no wireless adapter is
  // found and the result is null.
  if (lib.device == INVALID_HANDLE_VALUE && WAPIProtocolCreateProtocolDevice() == INVALID_HANDLE_VALUE) return nullptr;
  lib.bindingCount = WAPIProtocolQueryBinding(reinterpret_cast<uint8_t*>(lib.bindings), sizeof(lib.bindings));
  for (uint32_t i = 0; i < lib.bindingCount; ++i) {
    // The name comes from the driver, so it is terminated here before anything treats it as a
    // string. The pointer returned leads into lib.bindings, which the next call clears and fills
    // again.
    lib.bindings[i].name[sizeof(lib.bindings[i].name) - 1] = 0;
    if (IsWirelessAdapter(lib.bindings[i].name)) return &lib.bindings[i];
  }
  return nullptr;
}

int WAPIProtocolQueryOIDValue(HANDLE device, uint8_t* data, uint32_t room, uint32_t* length, uint32_t oid) {
  *length = 0;
  // The same record carries the identifier in and the identifier plus answer out.
  std::vector<uint8_t> record(4 + kQueryRecordData, 0);
  PutU32(record.data(), oid);
  DWORD returned = 0;
  if (!DeviceIoControl(device, IOCTL_WAPIPROTOCOL_QUERY_OID_VALUE, record.data(), DWORD(record.size()), record.data(),
                       DWORD(record.size()), &returned, nullptr) ||
      returned < 4)
    return Failed();
  // The length reported is that of the full answer, while the copy stops at `room`: with 304 bytes
  // returned and room for 100, `length` is 300 and 100 bytes are copied. Compare the two before
  // using the data.
  uint32_t n = returned - 4;
  *length = n;
  std::memcpy(data, record.data() + 4, n < room ? n : room);
  return 1;
}

// The record must already begin with the 4-byte identifier, as DriverAPISetOid builds it. The
// const_cast only satisfies DeviceIoControl's parameter type; the record is input.
int WAPIProtocolSetOIDValue(HANDLE device, const uint8_t* record, uint32_t length) {
  DWORD returned = 0;
  if (!DeviceIoControl(device, IOCTL_WAPIPROTOCOL_SET_OID_VALUE, const_cast<uint8_t*>(record), length, nullptr, 0,
                       &returned, nullptr))
    return Failed();
  return 1;
}

// ---------------------------------------------------------------- frames

_WAPIPROTOCOL_PACKET* WAPIProtocolAllocateSendPacket() {
  // GPTR clears the record, so the overlapped part, the buffer pointer and the length start at
  // zero.
  auto* p = static_cast<_WAPIPROTOCOL_PACKET*>(GlobalAlloc(GPTR, sizeof(_WAPIPROTOCOL_PACKET)));
  if (!p) return nullptr;
  // The event resets itself when a wait takes it, so one completion satisfies one wait.
  p->overlapped.hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!p->overlapped.hEvent) {
    GlobalFree(p);
    return nullptr;
  }
  return p;
}

void WAPIProtocolSetPacketBuffer(_WAPIPROTOCOL_PACKET* packet, uint8_t* buffer, uint32_t length) {
  // The packet only borrows the buffer. WAPIProtocolFreePacket does not free it, and it must
  // outlive any transfer that uses it.
  packet->buffer = buffer;
  packet->length = length;
}

void WAPIProtocolFreePacket(_WAPIPROTOCOL_PACKET* packet) {
  if (!packet) return;
  if (packet->overlapped.hEvent) CloseHandle(packet->overlapped.hEvent);
  GlobalFree(packet);
}

int WAPIProtocolSendPacket(HANDLE device, _WAPIPROTOCOL_PACKET* packet, int wait) {
  // A packet may be used again, so a signal left from its last transfer is cleared first;
  // otherwise the wait below could end before this write does.
  ResetEvent(packet->overlapped.hEvent);
  packet->overlapped.Offset = packet->overlapped.OffsetHigh = 0;
  DWORD written = 0;
  if (WriteFile(device, packet->buffer, packet->length, &written, &packet->overlapped)) return 1;
  if (GetLastError() != ERROR_IO_PENDING) return Failed();
  // Without a wait, 1 means only that the write was accepted. Packet and buffer must then stay
  // alive until WAPIProtocolWaitPacket has returned.
  if (!wait) return 1;
  DWORD r = WaitForSingleObjectEx(packet->overlapped.hEvent, kSendWaitMs, TRUE);
  return r == WAIT_OBJECT_0 || r == WAIT_IO_COMPLETION ? 1 : 0;
}

int WAPIProtocolReceivePacket(HANDLE device, _WAPIPROTOCOL_PACKET* packet, int wait, uint32_t* bytesRead,
                              HANDLE stopEvent) {
  ResetEvent(packet->overlapped.hEvent);
  packet->overlapped.Offset = packet->overlapped.OffsetHigh = 0;
  DWORD read = 0;
  *bytesRead = 0;
  if (ReadFile(device, packet->buffer, packet->length, &read, &packet->overlapped)) {
    *bytesRead = read;
    return 1;
  }
  if (GetLastError() != ERROR_IO_PENDING) return Failed();
  // Here 1 comes with a byte count of 0, because the read is still under way;
  // WAPIProtocolWaitPacket delivers the real count.
  if (!wait) return 1;
  if (stopEvent) {
    HANDLE both[2] = {packet->overlapped.hEvent, stopEvent};
    // The packet's event stands first because the lowest signalled index is reported: a read that
    // finished as the stop was asked for is still delivered.
    if (WaitForMultipleObjects(2, both, FALSE, INFINITE) != WAIT_OBJECT_0) {
      // Asked to stop: the read must not complete into a buffer that goes.
      CancelIoEx(device, &packet->overlapped);
      // CancelIoEx only requests the cancellation, so this call waits until the driver has let go
      // of the buffer.
      GetOverlappedResult(device, &packet->overlapped, &read, TRUE);
      return 0;
    }
    // The event was taken by the wait; the record already holds the result.
    if (packet->overlapped.Internal != ERROR_SUCCESS) return 0;
    *bytesRead = static_cast<uint32_t>(packet->overlapped.InternalHigh);
    return 1;
  }
  if (!GetOverlappedResult(device, &packet->overlapped, &read, TRUE)) return Failed();
  *bytesRead = read;
  return 1;
}

// The second half of a transfer begun with `wait` 0. It blocks without a time limit until that
// transfer ends.
int WAPIProtocolWaitPacket(HANDLE device, _WAPIPROTOCOL_PACKET* packet, uint32_t* bytes) {
  DWORD moved = 0;
  *bytes = 0;
  if (!GetOverlappedResult(device, &packet->overlapped, &moved, TRUE)) return Failed();
  *bytes = moved;
  return 1;
}

int WAPIProtocolEventQuery(_WAPIPROTOCOL_PACKET* packet) {
  // The driver sees the record's 32 bytes as the request gives them, but
  // only its reserved word takes the answer: the rest holds the library's
  // own event handle and buffer pointer, which no driver may overwrite.
  uint8_t record[32] = {};
  // The smaller size is taken so that a packet record shorter than 32 bytes is not read past its
  // end; the remaining bytes stay zero.
  std::memcpy(record, packet, sizeof(record) < sizeof(*packet) ? sizeof(record) : sizeof(*packet));
  DWORD returned = 0;
  if (!DeviceIoControl(Lib().device, IOCTL_WAPIPROTOCOL_EVENT_QUERY, record, sizeof(record), record, sizeof(record),
                       &returned, nullptr))
    return Failed();
  // An answer too short for a whole word leaves the reserved word as it was.
  if (returned >= 4) packet->reserved = GetU32(record);
  return 1;
}

int WAPIProtocolSend88B4Packet(const uint8_t* frame, uint16_t length) {
  Library& lib = Lib();
  // The send buffer and its lock must have been set up beforehand. These refusals return 0 without
  // saving an error, as no system call has failed.
  if (length > kWaiFrameMax || !lib.WAISendBuffer || !lib.sendLockReady) return 0;
  _WAPIPROTOCOL_PACKET* packet = WAPIProtocolAllocateSendPacket();
  if (!packet) return 0;
  // One frame is in the send buffer at a time.
  EnterCriticalSection(&lib.sendLock);
  std::memcpy(lib.WAISendBuffer.get(), frame, length);
  WAPIProtocolSetPacketBuffer(packet, lib.WAISendBuffer.get(), length);
  // The wait takes place under the lock, because the driver reads the shared buffer during the
  // write and another thread's frame would overwrite it.
  int ok = WAPIProtocolSendPacket(lib.device, packet, 1);
  LeaveCriticalSection(&lib.sendLock);
  WAPIProtocolFreePacket(packet);
  return ok;
}

namespace {
int Control(uint32_t code) {
  DWORD returned = 0;
  if (!DeviceIoControl(Lib().device, code, nullptr, 0, nullptr, 0, &returned, nullptr)) return Failed();
  return 1;
}
}  // namespace

int WAPIProtocolStartCapture() { return Control(IOCTL_WAPIPROTOCOL_START_CAPTURE); }
int WAPIProtocolStopCapture() { return Control(IOCTL_WAPIPROTOCOL_STOP_CAPTURE); }

// The driver gets the name in a fixed 256-byte block: 19 characters take 38 bytes and zeros fill
// the rest. CreateEventA then makes or opens the event of that name. The result depends on this
// second step; a refused request only saves its error.
int CreateKernelEvent(HANDLE* event) {
  static const char kName[] = "_ShareOIDQueryEvent";
  uint16_t wide[128] = {};
  for (size_t i = 0; kName[i]; ++i) wide[i] = uint16_t(kName[i]);
  DWORD returned = 0;
  if (!DeviceIoControl(Lib().device, IOCTL_WAPIPROTOCOL_SHARE_EVENT, wide, sizeof(wide), nullptr, 0, &returned,
                       nullptr))
    Failed();
  *event = CreateEventA(nullptr, TRUE, FALSE, kName);
  return *event ? 1 : Failed();
}

void CloseSharedEvent(HANDLE event) {
  if (event) CloseHandle(event);
}

namespace {

// Reads the driver's association records until it reports no more: 1 then,
// 0 when a query fails or an answer is not a whole record. Each record of
// `kind` is handed to `take`.
template <typename Take>
int DrainAssociateRecords(uint32_t kind, Take take) {
  _WAPIPROTOCOL_ASSOCIATE_STATUS record;
  uint32_t length = 0;
  while (WAPIProtocolQueryOIDValue(Lib().device, reinterpret_cast<uint8_t*>(&record), sizeof(record), &length,
                                   OID_KX_WAPI_ASSOCIATE_STATUS)) {
    if (length != sizeof(record)) return 0;
    // Status 0 marks the end. Records of another kind are read and dropped, and when several
    // match, the last one wins since each `take` overwrites the one before. A drain without a
    // match also returns 1, so callers must preset their output to tell the difference.
    if (record.status == 0) return 1;
    if (record.status == 1 && record.kind == kind) take(record.value);
  }
  return 0;
}

}  // namespace

int WAPIProtocolQueryAdhocPeer(uint8_t address[6]) {
  return DrainAssociateRecords(0, [&](const uint8_t* value) { std::memcpy(address, value, 6); });
}

int WAPIProtocolQueryAssociateStatus(uint8_t* status) {
  return DrainAssociateRecords(1, [&](const uint8_t* value) { *status = value[0]; });
}

int WAPIProtocolQueryAssociateRespStatus(uint8_t* status) {
  return DrainAssociateRecords(1, [&](const uint8_t* value) { *status = value[0]; });
}

// ------------------------------------------------------------- set requests

int DriverAPISetOid(uint32_t oid, const void* data, uint32_t length) {
  // Identifier first, then the data: a 4-byte value makes an 8-byte record. Null data is fine when
  // the length is 0.
  std::vector<uint8_t> record(4 + length);
  PutU32(record.data(), oid);
  if (length) std::memcpy(record.data() + 4, data, length);
  return WAPIProtocolSetOIDValue(Lib().device, record.data(), uint32_t(record.size()));
}

int DriverAPIInfrastructureSet(uint32_t mode) { return DriverAPISetOid(OID_802_11_INFRASTRUCTURE_MODE, &mode, 4); }

int DriverAPISSIDSet(uint32_t length, const uint8_t* ssid) {
  uint8_t record[36] = {};
  // A longer name is cut to 32 bytes. The record always goes out whole at 36 bytes: "abc" gives
  // the length 3, the three letters and 29 zeros.
  if (length > 32) length = 32;
  PutU32(record, length);
  std::memcpy(record + 4, ssid, length);
  return DriverAPISetOid(OID_802_11_SSID, record, sizeof(record));
}

int DriverAPIBSSIDMacSet(const uint8_t mac[6]) { return DriverAPISetOid(OID_802_11_BSSID, mac, 6); }
int DriverAPISecurityModeSet(uint32_t mode) { return DriverAPISetOid(OID_KX_WAPI_SECURITY_MODE, &mode, 4); }
int DriverAPIWAPIParamSet(const _WAPIPROTOCOL_WIE* wie) {
  return DriverAPISetOid(OID_KX_WAPI_PARAM_SET, wie, sizeof(*wie));
}

int DriverAPIPortSet(uint32_t state, const uint8_t first[6], const uint8_t second[6]) {
  _WAPIPROTOCOL_PORT_SET port{};
  port.portState = state;
  std::memcpy(port.first, first, 6);
  std::memcpy(port.second, second, 6);
  return DriverAPISetOid(OID_KX_WAPI_PORT_SET, &port, sizeof(port));
}

int DriverAPIKeySet(const _WAPIPROTOCOL_KEY_INFO* key) { return DriverAPISetOid(OID_KX_WAPI_KEY_SET, key, sizeof(*key)); }
int DriverAPIWlanConfigSet(const _WAPIPROTOCOL_WLAN_CONFIG* config) {
  return DriverAPISetOid(OID_KX_WLAN_CONFIG, config, sizeof(*config));
}
int DriverAPIBSSIDListScan() {
  // The scan request has no setting to pass; the zero word is just there as its data.
  const uint32_t zero = 0;
  return DriverAPISetOid(OID_802_11_BSSID_LIST_SCAN, &zero, 4);
}
int DriverAPIChannelModeSet(const uint8_t configuration[32]) {
  return DriverAPISetOid(OID_802_11_CONFIGURATION, configuration, 32);
}

// The caller must keep `ssidLength` within the name field, because it is not checked here; both
// callers hold it to 32. The record is cleared first, so a null `bssid` leaves that address all
// zero.
void FillWlanConfig(_WAPIPROTOCOL_WLAN_CONFIG* config, uint32_t networkKind, const uint8_t* ssid, uint32_t ssidLength,
                    uint8_t securityMode, uint32_t frequencyWord, uint32_t bandWord, const uint8_t* bssid) {
  *config = {};
  config->configKind = 7;
  std::memcpy(config->ssid, ssid, ssidLength);
  config->ssidLength = ssidLength;
  config->networkKind = networkKind;
  config->securityMode = securityMode;
  config->word336 = 1;
  config->word340 = 32;
  config->frequencyWord = frequencyWord;
  config->bandWord = bandWord;
  config->word356 = 1;
  config->word444 = 1;
  if (bssid) std::memcpy(config->bssid, bssid, 6);
  config->word496 = 40;
}
int DriverAPIWirelessModeSet(uint32_t networkType) {
  return DriverAPISetOid(OID_802_11_NETWORK_TYPE_IN_USE, &networkType, 4);
}
int DriverAPIUsbSoftReset() {
  const uint32_t code = 2318;
  return DriverAPISetOid(OID_KX_USB_SOFT_RESET, &code, 4);
}

int ConfigureAdhocNetwork(const AdhocSetup* setup) {
  // Above channel 14 the number names a 5 GHz channel, 5 MHz apart from
  // 5000 MHz (36 is 5180 MHz).
  uint32_t mhz = setup->channel == 14 ? 2484 : setup->channel < 14 ? 2407 + 5 * setup->channel
                                                                   : 5000 + 5 * setup->channel;
  // Channel 6 gives 2437 MHz and channel 14 gives 2484. This adapter type takes the network as one
  // record, the others as a series of settings.
  if (Lib().selectedType == 1) {
    _WAPIPROTOCOL_WLAN_CONFIG c;
    // The frequency sits in the upper 16 bits and 3 in the lower ones: 2437 MHz gives 0x09850003.
    FillWlanConfig(&c, 2, setup->ssid, setup->ssidLength > 32 ? 32 : setup->ssidLength, uint8_t(setup->securityMode),
                   mhz * 65536 + 3, 12, nullptr);
    return DriverAPIWlanConfigSet(&c);
  }
  // The chain stops at the first setting refused, and those already made are not undone.
  if (!DriverAPIInfrastructureSet(0) || !DriverAPISecurityModeSet(setup->securityMode) ||
      !DriverAPISSIDSet(setup->ssidLength, setup->ssid))
    return 0;
  uint8_t config[32] = {};
  PutU32(config, 32);
  PutU32(config + 4, 200);
  PutU32(config + 8, 3);
  // This word is in kHz, so channel 6 gives 2437000. The first word is the record's own size.
  PutU32(config + 12, mhz * 1000);
  if (!DriverAPIChannelModeSet(config)) return 0;
  if (setup->securityMode != 0 && !DriverAPIWAPIParamSet(&setup->wie)) return 0;
  return 1;
}

int ConfigureInfrastructureNetwork(const _WAPIPROTOCOL_ACCESSAP_CONFIG* config) {
  const uint32_t ssidLength = config->ssidLength > 32 ? 32 : config->ssidLength;
  if (Lib().selectedType == 1) {
    _WAPIPROTOCOL_WLAN_CONFIG c;
    // The record goes out with kDummySsid and no frequency, since the upper half of its frequency
    // word is 0. The real name and the access point's address follow as separate settings, and an
    // empty name is not sent at all.
    FillWlanConfig(&c, 1, kDummySsid, 32, uint8_t(config->securityMode), 3, Lib().wirelessMode == 2 ? 13 : 12,
                   config->bssid);
    if (!DriverAPIWlanConfigSet(&c)) return 0;
    if (ssidLength != 0 && !DriverAPISSIDSet(ssidLength, config->ssid)) return 0;
    if (!DriverAPIBSSIDMacSet(config->bssid)) return 0;
    return config->securityMode == 0 || DriverAPIWAPIParamSet(&config->wie) ? 1 : 0;
  }
  // In this branch an empty name is sent too, as a record of length 0, and the name comes last,
  // after the mode, the security settings and the address.
  if (!DriverAPIInfrastructureSet(1)) return 0;
  if (config->securityMode != 0 && !DriverAPIWAPIParamSet(&config->wie)) return 0;
  return DriverAPISecurityModeSet(config->securityMode) && DriverAPIBSSIDMacSet(config->bssid) &&
                 DriverAPISSIDSet(ssidLength, config->ssid)
             ? 1
             : 0;
}

// --------------------------------------------------------- scan elements

uint32_t GetWAPINetworkType(const uint8_t* elements, uint32_t length, uint32_t privacy, _WAPIPROTOCOL_WIE* wie) {
  // All ones means undecided. The results are 1 for both key suites, 2 for certificate alone, 3
  // for pre-shared key alone, 4 for privacy without a settled WAPI type and 0 for the rest.
  uint32_t type = 0xFFFFFFFF;
  WalkElements(elements, length, [&](uint8_t id, const uint8_t* value, uint8_t n) {
    if (id != 0x44) return false;
    // The decoder reads the element from its id on.
    if (UnpackWIE(wie, false, value - 2, 0, uint16_t(n + 2)) == kWaiFailed) {
      // A count other than one or two settles the type even where the
      // record cannot hold the suites it announces.
      if (n >= 4 && (value[2] | value[3] << 8) > 2) {
        type = 0;
        return true;
      }
      return false;
    }
    bool psk = false, cert = false;
    for (int i = 0; i < wie->akmCount; ++i) {
      psk |= wie->akm[i] == kSuitePsk;
      cert |= wie->akm[i] == kSuiteCertificate;
    }
    // Two suites that are not exactly this pair, or a single unknown one, leave the type
    // undecided, and the walk goes on to the next element with id 0x44.
    if (wie->akmCount == 2) {
      if (psk && cert) type = 1;
    } else if (wie->akmCount == 1) {
      if (psk) type = 3;
      if (cert) type = 2;
    } else {
      type = 0;
    }
    return type != 0xFFFFFFFF;
  });
  if (type != 0xFFFFFFFF) return type;
  // Reached when no element settled the type; only the value 1 counts as privacy.
  return privacy == 1 ? 4 : 0;
}

int FindVendorElementF1(const uint8_t* elements, uint32_t length) {
  int found = 0;
  WalkElements(elements, length, [&](uint8_t id, const uint8_t* value, uint8_t n) {
    // Assigned anew for each element, which works because the walk stops at the first match: a
    // later element cannot overwrite a 1.
    found = id == 221 && n == 5 && IsVendor(value, n, 0xF1) && value[4] == 0;
    return found != 0;
  });
  return found;
}

int ReadVendorElementF2(const uint8_t* elements, uint32_t length, uint32_t* valueLength, uint8_t value[32]) {
  *valueLength = 0;
  int found = 0;
  WalkElements(elements, length, [&](uint8_t id, const uint8_t* v, uint8_t n) {
    if (id != 221 || !IsVendor(v, n, 0xF2) || n < 5) return false;
    // This inner length is the sender's claim. With n = 10 and a claim of 8, only the 5 bytes left
    // in the element are copied; bytes of `value` beyond that are not touched.
    uint32_t inner = v[4];
    // The value is bounded by the element and by the list entry's room.
    if (inner > uint32_t(n - 5)) inner = n - 5;
    if (inner > 32) inner = 32;
    std::memcpy(value, v + 5, inner);
    *valueLength = inner;
    found = 1;
    return true;
  });
  return found;
}

int ReadVendorElementF0(const uint8_t* elements, uint32_t length, uint32_t* first, uint32_t* second) {
  *first = *second = 0;
  int found = 0;
  WalkElements(elements, length, [&](uint8_t id, const uint8_t* v, uint8_t n) {
    // Six bytes exactly: the four that IsVendor compares and one for each result. Without such an
    // element both results stay 0.
    if (id != 221 || n != 6 || !IsVendor(v, n, 0xF0)) return false;
    *first = v[4];
    *second = v[5];
    found = 1;
    return true;
  });
  return found;
}

}  // namespace pellam
