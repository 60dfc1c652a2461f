/*
 * Implements the exported calls that find an adapter, start and stop the library, read file
 * versions and pass queries and settings to the driver. The working order is IsWAPIAdapterExist,
 * WAPIAPIInitialize, WAPIAPIEnumValidWLANAdapterInfo, WAPIAPIGetUserSelectAdapterIndex and, at the
 * end, WAPIAPIUnInitialize. These stages hand over through Lib(): the presence flag, then the list
 * of valid adapters, then the buffers and critical sections made for the selected one. Calls
 * return 0 for success and an err code for failure, except WAPIAPIIsNetCardWorkOK and
 * WAPIAPIQueryOIDValue, where 1 means success.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "wapi/CertificateStore.h"
#include "wapi/Ecc.h"
#include "wapi/Exchange.h"
#include "wapi/LogFile.h"
#include "wapi/Pellam.h"
#include "wapi/ProtocolDriver.h"
#include "wapi/WorkerThreads.h"

using namespace pellam;

// The adapter chosen by WAPIAPIGetUserSelectAdapterIndex; an empty name
// means none.
extern "C" {
__attribute__((visibility("default"))) _WAPIPROTOCOL_QUERY_ADAPTERINFO WAPIAdapterInfo = {};
}

namespace {

// The supported-adapter table: hardware-id prefixes. How many rows are in
// force is the machine's setting (none by default), so no adapter counts as
// supported until an installer puts its row in force.
const char* const kSupportedAdapters[] = {"PCI\\VEN_1A2B&DEV_0601", "USB\\VID_1A2B&PID_0602"};
constexpr char kSettingsKey[] = "SOFTWARE\\Korvel\\Pellam";
constexpr char kRowsInForceValue[] = "SupportedAdapterRows";

// Reads the row count from the machine's registry and limits it to the table. A missing key or
// value, or a type other than REG_DWORD, gives 0, so no adapter matches. With two rows in the
// table, a setting of 5 gives 2.
uint32_t RowsInForce() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0, size = sizeof(value), type = 0;
  LONG r = RegQueryValueExA(key, kRowsInForceValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_DWORD) return 0;
  const uint32_t rows = sizeof(kSupportedAdapters) / sizeof(kSupportedAdapters[0]);
  return value > rows ? rows : value;
}

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for a negative char other than EOF.
  for (auto& c : s) c = char(toupper(static_cast<unsigned char>(c)));
  return s;
}

// Queries one OID into 4096 bytes, then cuts the vector to the length the driver reports, so
// callers can check size() before reading. A reported length above 4096 leaves 4096. After a
// failure the vector still holds 4096 zeros, so the result must be tested before the size.
bool QueryOid(uint32_t oid, std::vector<uint8_t>* out) {
  out->assign(4096, 0);
  uint32_t length = 0;
  if (!WAPIProtocolQueryOIDValue(Lib().device, out->data(), uint32_t(out->size()), &length, oid)) return false;
  out->resize(length < out->size() ? length : out->size());
  return true;
}

}  // namespace

// ----------------------------------------------------------------- life cycle

PELLAM_API uint32_t IsWAPIAdapterExist() {
  Library& lib = Lib();
  // Cleared first, so that an early return leaves no adapter marked present; WAPIAPIInitialize
  // refuses to run until a scan sets this to 1.
  lib.adapterPresent = 0;
  GUID guid;
  DWORD required = 0;
  if (!SetupDiClassGuidsFromNameA("Net", &guid, 1, &required) || required < 1) return errNoWAPIAdapter;
  HDEVINFO list = SetupDiGetClassDevsA(&guid, nullptr, nullptr, DIGCF_PRESENT);
  if (list == INVALID_HANDLE_VALUE) return errNoWAPIAdapter;
  const uint32_t rows = RowsInForce();
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof(device);
  for (DWORD i = 0; SetupDiEnumDeviceInfo(list, i, &device); ++i) {
    // The zero fill, with one byte less offered to the call below, keeps the text terminated.
    char id[1024] = {};
    if (!SetupDiGetDeviceRegistryPropertyA(list, &device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(id),
                                           sizeof(id) - 1, nullptr))
      continue;
    // A hardware id property is a list of strings; the conversion stops at the first NUL, so only
    // the first id is compared.
    std::string hardwareId = Upper(id);
    for (uint32_t r = 0; r < rows; ++r) {
      // A prefix match: an id that goes on after DEV_0601 with a subsystem or revision still
      // counts, while one shorter than the row does not.
      if (hardwareId.compare(0, std::strlen(kSupportedAdapters[r]), kSupportedAdapters[r]) == 0) {
        SetupDiDestroyDeviceInfoList(list);
        lib.adapterPresent = 1;
        return 0;
      }
    }
  }
  SetupDiDestroyDeviceInfoList(list);
  return errNoWAPIAdapter;
}

// Prepares what does not depend on the adapter chosen later. It stops at the first step that fails
// and does not undo the steps before it.
PELLAM_API uint32_t WAPIAPIInitialize() {
  Library& lib = Lib();
  if (!lib.adapterPresent) return errNoWAPIAdapter;
  std::memset(&lib.lastNetwork, 0, sizeof(lib.lastNetwork));
  ecc_init_curve();
  for (auto& e : lib.events) {
    // Manual-reset and unsignalled. An event left from an earlier call is reused and reset, so a
    // repeated call makes no second handle and carries over no old signal.
    if (!e) e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (e) ResetEvent(e);
  }
  if (!OpenLogFile(LogFilePath().c_str())) return errCreateLogFileFailure;
  if (!StartProtocolService(kProtocolServiceName)) return errStartProtocolServiceFailure;
  // The WZC service is touched only when the OS kind is 3; for other kinds this step is skipped
  // and counts as success.
  if (GetNtOsKind() == 3 && !ControlWZCService(0)) return errStopWZCSVCFailure;
  return 0;
}

PELLAM_API uint32_t WAPIAPISetIndicateProcCallBack(IndicateProc proc) {
  // Null is refused, so a registered callback can be replaced through this call but not removed.
  if (!proc) return errIndicateProcPointNULL;
  Lib().indicate = proc;
  return 0;
}

// Lists the wireless bindings of the protocol driver. records is an array of pointers to the
// caller's structures, filled without gaps: if bindings 0 and 2 of three are wireless, they go to
// records[0] and records[1] and count becomes 2. Those positions are the indexes
// WAPIAPIGetUserSelectAdapterIndex takes. A null pointer at a needed position ends the call with
// an error.
PELLAM_API uint32_t WAPIAPIEnumValidWLANAdapterInfo(uint32_t* count, _WAPIPROTOCOL_QUERY_ADAPTERINFO** records) {
  Library& lib = Lib();
  if (!count || !records) return errNoValidWLANAdapter;
  if (lib.device == INVALID_HANDLE_VALUE && WAPIProtocolCreateProtocolDevice() == INVALID_HANDLE_VALUE)
    return errNoValidWLANAdapter;
  lib.bindingCount = WAPIProtocolQueryBinding(reinterpret_cast<uint8_t*>(lib.bindings), sizeof(lib.bindings));
  uint32_t valid = 0;
  for (uint32_t i = 0; i < lib.bindingCount; ++i) {
    // The last byte of both texts is forced to NUL, so that reading them as C strings stays inside
    // the fields.
    lib.bindings[i].name[sizeof(lib.bindings[i].name) - 1] = 0;
    lib.bindings[i].description[sizeof(lib.bindings[i].description) - 1] = 0;
    if (!IsWirelessAdapter(lib.bindings[i].name)) continue;
    if (!records[valid]) return errNoValidWLANAdapter;
    *records[valid] = lib.bindings[i];
    lib.valid[valid] = lib.bindings[i];
    lib.validType[valid] = 1;
    ++valid;
  }
  if (valid == 0) return errNoValidWLANAdapter;
  lib.validCount = valid;
  *count = valid;
  return 0;
}

// Makes one entry of the last enumeration the current adapter, opens it, and creates the buffers,
// critical sections and configuration records. Each of these is created only when absent, so
// choosing another adapter reuses them.
PELLAM_API uint32_t WAPIAPIGetUserSelectAdapterIndex(uint32_t index, uint32_t* adapterType) {
  Library& lib = Lib();
  // An index the last enumeration did not give names no adapter.
  if (index >= lib.validCount) return errOpenAdapterFailure;
  lib.selectedType = lib.validType[index];
  std::memset(&WAPIAdapterInfo, 0, sizeof(WAPIAdapterInfo));
  WAPIAdapterInfo = lib.valid[index];
  if (!WAPIProtocolOpenAdapter(WAPIAdapterInfo.name)) return errOpenAdapterFailure;
  std::memcpy(lib.ownMac, WAPIAdapterInfo.address, 6);
  if (!lib.WAIReceiveBuffer) lib.WAIReceiveBuffer = std::make_unique<uint8_t[]>(kWaiFrameMax);
  if (!lib.WAISendBuffer) lib.WAISendBuffer = std::make_unique<uint8_t[]>(kWaiFrameMax);
  // Initializing a live critical section again is undefined, so the flag guards a second
  // selection. It also tells SetWaiState that the lock can be entered.
  if (!lib.WAIStateLockReady) {
    InitializeCriticalSection(&lib.WAIStateLock);
    lib.WAIStateLockReady = true;
  }
  if (!lib.sendLockReady) {
    InitializeCriticalSection(&lib.sendLock);
    lib.sendLockReady = true;
  }
  uint32_t mode = lib.wirelessMode;
  // A failed query does not fail the selection: wirelessMode keeps its earlier value, which is 3
  // at the start.
  if (WAPIAPIGetNetCardWirelsesMode(&mode) == 0) lib.wirelessMode = mode;
  if (!lib.sharedEvent) CreateKernelEvent(&lib.sharedEvent);
  if (lib.sharedEvent) ResetEvent(lib.sharedEvent);
  if (init_certificate_store() != 0) return errInitCertificateStoreFailure;
  if (!lib.apConfig) lib.apConfig = std::make_unique<_WAPIPROTOCOL_ACCESSAP_CONFIG>();
  if (!lib.adhocConfig) lib.adhocConfig = std::make_unique<_WAPIPROTOCOL_ADHOC_CONFIG>();
  if (adapterType) *adapterType = lib.selectedType;
  return 0;
}

PELLAM_API uint32_t WAPIAPIGetValidWLANAdapterInfo(_WAPIPROTOCOL_QUERY_ADAPTERINFO* out) {
  if (WAPIAdapterInfo.name[0] == 0) return errNoAdapterSelected;
  // With a null out the call only tells whether an adapter is selected.
  if (out) *out = WAPIAdapterInfo;
  return 0;
}

// Undoes initialization and selection. Capture and workers are stopped before the device, buffers
// and critical sections they work with are released. If the device does not close, the call
// returns at once and the later steps are not run.
PELLAM_API uint32_t WAPIAPIUnInitialize() {
  Library& lib = Lib();
  if (lib.device != INVALID_HANDLE_VALUE) WAPIProtocolStopCapture();
  StopAllWorkers();
  if (!WAPIProtocolCloseProtocolDevice()) return errCloseProtocolDeviceFailure;
  CloseSharedEvent(lib.sharedEvent);
  // Cleared so that the next selection creates a new event instead of resetting a closed handle.
  lib.sharedEvent = nullptr;
  if (lib.WAIStateLockReady) {
    DeleteCriticalSection(&lib.WAIStateLock);
    // With the flag down, SetWaiState goes back to a plain store and the next selection
    // initializes the lock anew.
    lib.WAIStateLockReady = false;
  }
  if (lib.sendLockReady) {
    DeleteCriticalSection(&lib.sendLock);
    lib.sendLockReady = false;
  }
  lib.WAIReceiveBuffer.reset();
  lib.WAISendBuffer.reset();
  lib.apConfig.reset();
  lib.adhocConfig.reset();
  // With no valid entries, every index is refused until a new enumeration succeeds.
  lib.validCount = 0;
  std::memset(&WAPIAdapterInfo, 0, sizeof(WAPIAdapterInfo));
  for (auto& e : lib.events) {
    if (e) CloseHandle(e);
    // A null handle makes the next WAPIAPIInitialize create the event again.
    e = nullptr;
  }
  if (!StopProtocolService(kProtocolServiceName)) return errStopProtocolServiceFailure;
  if (!CloseLogFile()) return errStopProtocolServiceFailure;
  return 0;
}

// ------------------------------------------------------------ information

namespace {

std::string ExecutableFolder() {
  char path[MAX_PATH] = {};
  // A null module asks for the path of the running program, not of this library, so
  // WAPIAPIGetDLLVersion looks beside the program.
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p = path;
  size_t slash = p.find_last_of('\\');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string DriverFile(const char* name) {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  return std::string(system) + "\\drivers\\" + name;
}

bool ReadVersion(const std::string& path, uint32_t* a, uint32_t* b, uint32_t* c) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return false;
  std::vector<uint8_t> block(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return false;
  void* value = nullptr;
  UINT length = 0;
  char query[64];
  if (VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length) && length == 4) {
    const uint8_t* t = static_cast<const uint8_t*>(value);
    // The translation entry is two little-endian words, language then code page, but the string
    // table's name has the high byte first: bytes 09 04 B0 04 become 040904B0.
    std::snprintf(query, sizeof(query), "\\StringFileInfo\\%02X%02X%02X%02X\\FileVersion", t[1], t[0], t[3], t[2]);
  } else {
    // Without exactly one translation entry, the user's default language with the Unicode code
    // page 04B0 is tried.
    std::snprintf(query, sizeof(query), "\\StringFileInfo\\%04X04B0\\FileVersion", GetUserDefaultLangID());
  }
  if (!VerQueryValueA(block.data(), query, &value, &length) || !value) return false;
  // Bounded by the queried length as well as by the NUL, so an unterminated value is not read past
  // its end.
  std::string text(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), length));
  if (text.size() >= 256) text.resize(250);
  uint32_t parts[3];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    size_t dot = text.find('.', at);
    if (dot == std::string::npos && i < 2) return false;
    std::string piece = text.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    if (piece.empty()) return false;
    parts[i] = uint32_t(kvcrt::strtoul(piece.c_str(), nullptr, 10));
    at = dot == std::string::npos ? text.size() : dot + 1;
  }
  *a = parts[0];
  *b = parts[1];
  *c = parts[2];
  return true;
}

}  // namespace

PELLAM_API uint32_t WAPIAPIGetDLLVersion(const char* file, uint32_t* a, uint32_t* b, uint32_t* c) {
  if (GetNtOsKind() == 0 || !file || !a || !b || !c) return errGetDLLVersionFailure;
  return ReadVersion(ExecutableFolder() + "\\" + file, a, b, c) ? 0 : errGetDLLVersionFailure;
}

// Same result as WAPIAPIGetDLLVersion, but file is looked up in the system's drivers folder.
PELLAM_API uint32_t WAPIAPIGetFileVersionInfo(const char* file, uint32_t* a, uint32_t* b, uint32_t* c) {
  if (GetNtOsKind() == 0 || !file || !a || !b || !c) return errGetFileVersionInfoFailure;
  return ReadVersion(DriverFile(file), a, b, c) ? 0 : errGetFileVersionInfoFailure;
}

// Writes the last write time of a file in the drivers folder, in local time, as in 2024/03/09
// 14:05. The caller's text must have room for 18 bytes.
PELLAM_API uint32_t WAPIAPIGetFileLastWriteTime(const char* file, char* text) {
  if (GetNtOsKind() == 0 || !file || !text) return errGetFileLastWriteTimeFailure;
  WIN32_FIND_DATAA data{};
  HANDLE find = FindFirstFileA(DriverFile(file).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return errGetFileLastWriteTimeFailure;
  // The search handle can go at once, since data already holds the time.
  FindClose(find);
  FILETIME local;
  SYSTEMTIME t;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
    return errGetFileLastWriteTimeFailure;
  // 17 characters and the NUL; the fields of a SYSTEMTIME keep their widths.
  char line[48];
  std::snprintf(line, sizeof(line), "%04u/%02u/%02u  %02u:%02u", unsigned(t.wYear) % 10000u, unsigned(t.wMonth) % 100u,
                unsigned(t.wDay) % 100u, unsigned(t.wHour) % 100u, unsigned(t.wMinute) % 100u);
  std::memcpy(text, line, 18);
  return 0;
}

// ---------------------------------------------------------- adapter exports

PELLAM_API uint32_t WAPIAPIIsNetCardWorkOK() {
  std::vector<uint8_t> answer;
  // The answer must begin with O, K and a zero byte; a failed query and a different answer both
  // give 0.
  return QueryOid(OID_KX_WAPI_NETCARD_STATUS, &answer) && answer.size() >= 3 && answer[0] == 'O' &&
                 answer[1] == 'K' && answer[2] == 0
             ? 1
             : 0;
}

// Hands over the driver's 32-bit value unchanged; in NDIS, 0 means connected and 1 disconnected.
PELLAM_API uint32_t WAPIAPIGetNetCardConnectStatus(uint32_t* status) {
  std::vector<uint8_t> answer;
  if (!status || !QueryOid(OID_GEN_MEDIA_CONNECT_STATUS, &answer) || answer.size() < 4)
    return errQueryConnectStatusFailure;
  std::memcpy(status, answer.data(), 4);
  return 0;
}

// The answer is a 32-bit count followed by that many 32-bit network types. A type 2 anywhere gives
// mode 2 and ends the search; other types give 3. An empty list returns success with mode
// untouched, so the caller should set it beforehand, as WAPIAPIGetUserSelectAdapterIndex does.
PELLAM_API uint32_t WAPIAPIGetNetCardWirelsesMode(uint32_t* mode) {
  std::vector<uint8_t> answer;
  if (!mode || !QueryOid(OID_802_11_NETWORK_TYPES_SUPPORTED, &answer) || answer.size() < 4)
    return errQueryWirelessModeFailure;
  uint32_t count;
  std::memcpy(&count, answer.data(), 4);
  // The second test stops the loop when count claims more than arrived: a 12-byte answer holds two
  // types, so i never reaches 2 inside the body.
  for (uint32_t i = 0; i < count && 4 + 4 * (i + 1) <= answer.size(); ++i) {
    uint32_t type;
    std::memcpy(&type, answer.data() + 4 + 4 * i, 4);
    if (type == 2) {
      *mode = 2;
      return 0;
    }
    *mode = 3;
  }
  return 0;
}

// out must have room for 32 bytes. A shorter answer is padded with zeros and a longer one is cut.
PELLAM_API uint32_t WAPIAPIGetAssociateTime(uint32_t* out) {
  std::vector<uint8_t> answer;
  if (!out || !QueryOid(OID_KX_WAPI_ASSOCIATE_TIME, &answer)) return errQueryAssociateTimeFailure;
  std::memset(out, 0, 32);
  std::memcpy(out, answer.data(), answer.size() < 32 ? answer.size() : 32);
  return 0;
}

PELLAM_API uint32_t WAPIAPIEnableRadio() {
  // For a type other than 1 no request is sent and the call still reports success;
  // WAPIAPIDisableRadio follows the same rule.
  if (Lib().selectedType != 1) return 0;
  uint32_t on = 1;
  return DriverAPISetOid(OID_KX_RADIO, &on, 4) ? 0 : errDriverRequestFailure;
}

PELLAM_API uint32_t WAPIAPIDisableRadio() {
  if (Lib().selectedType != 1) return 0;
  uint32_t off = 0;
  return DriverAPISetOid(OID_KX_RADIO, &off, 4) ? 0 : errDriverRequestFailure;
}

// Sets the infrastructure mode first and gives up if that fails. Types 1 and 2 are then pointed at
// a dummy 32-byte SSID; other types get the disassociate request.
PELLAM_API uint32_t WAPIAPIDisAssociate() {
  if (!DriverAPIInfrastructureSet(1)) return errDriverRequestFailure;
  uint32_t type = Lib().selectedType;
  if (type == 1 || type == 2) {
    DriverAPISSIDSet(32, kDummySsid);
    return 0;
  }
  uint32_t zero = 0;
  return DriverAPISetOid(OID_802_11_DISASSOCIATE, &zero, 4) ? 0 : errDriverRequestFailure;
}

// Sends the disassociate request alone, whatever the adapter type, and leaves mode and SSID as
// they are.
PELLAM_API uint32_t WAPIAPIDisAssociateAP() {
  uint32_t zero = 0;
  return DriverAPISetOid(OID_802_11_DISASSOCIATE, &zero, 4) ? 0 : errDriverRequestFailure;
}

// Queries into a large buffer of its own, so length gives the full answer size even when the
// caller's buffer is smaller: a 100-byte answer with size 40 copies 40 bytes and sets length to
// 100. A null buffer asks for the length only.
PELLAM_API uint32_t WAPIAPIQueryOIDValue(uint32_t oid, uint8_t* buffer, uint32_t size, uint32_t* length) {
  uint32_t n = 0;
  std::vector<uint8_t> data(0x40000);
  int ok = WAPIProtocolQueryOIDValue(Lib().device, data.data(), uint32_t(data.size()), &n, oid);
  if (length) *length = ok ? n : 0;
  // The copy never exceeds the caller's buffer.
  if (ok && buffer) std::memcpy(buffer, data.data(), n < size ? n : size);
  return ok ? 1 : 0;
}

PELLAM_API uint32_t WAPIAPISetOIDValue(uint32_t oid, const uint8_t* data, uint32_t length) {
  return DriverAPISetOid(oid, data, length) ? 0 : errSetOIDValueFailure;
}

// Raises the cancel flag and zeroes the association counters, then returns without waiting for a
// worker.
PELLAM_API uint32_t WAPIAPIAccessUserCancle() {
  Library& lib = Lib();
  lib.UserCancelFlag = 1;
  for (auto& c : lib.associationCounters) c = 0;
  return 0;
}

// Requests a scan, fetches the driver's list of variable-length items and turns each into one
// fixed entry with its WAPI details. The caller's list needs room for kMaxBssidEntries entries,
// and its count is written only on success.
PELLAM_API uint32_t WAPIAPIGetWAPIBSSIDList(_WAPIPROTOCOL_BSSID_LIST* list) {
  // Bytes before an item's information elements: 4 for its length, 108 copied below, and 4 for the
  // length of the elements.
  constexpr uint32_t kFixed = 116;
  if (!list) return errQueryBSSIDListFailure;
  if (!DriverAPIBSSIDListScan()) return errQueryBSSIDListFailure;
  std::vector<uint8_t> answer(0x40000);
  uint32_t length = 0;
  if (!WAPIProtocolQueryOIDValue(Lib().device, answer.data(), uint32_t(answer.size()), &length, OID_802_11_BSSID_LIST))
    return errQueryBSSIDListFailure;
  if (length > answer.size()) length = uint32_t(answer.size());
  uint32_t items = 0;
  if (length >= 4) std::memcpy(&items, answer.data(), 4);
  if (items > kMaxBssidEntries) items = kMaxBssidEntries;
  uint32_t at = 4, count = 0;
  for (uint32_t i = 0; i < items; ++i) {
    // Every item is bounded by the answer and by its own length.
    uint32_t itemLength = 0;
    if (at + kFixed > length) break;
    std::memcpy(&itemLength, answer.data() + at, 4);
    // The test above keeps at below length, so the subtraction cannot wrap. A bad item ends the
    // walk because the start of the next one depends on its length; entries already taken are
    // kept.
    if (itemLength < kFixed || itemLength > length - at) break;
    const uint8_t* item = answer.data() + at;
    _WAPIPROTOCOL_BSSID_INFO& entry = list->entries[count];
    entry = {};
    std::memcpy(reinterpret_cast<uint8_t*>(&entry) + 4, item + 4, 108);  // BSSID to supported rates
    uint32_t ieLength = 0;
    std::memcpy(&ieLength, item + 112, 4);
    // The claimed length is cut to what the item holds: an item of 200 bytes leaves at most 84 for
    // elements.
    if (ieLength > itemLength - kFixed) ieLength = itemLength - kFixed;
    const uint8_t* elements = item + kFixed;
    _WAPIPROTOCOL_WIE wie{};
    uint32_t type = GetWAPINetworkType(elements, ieLength, entry.privacy, &wie);
    // For this combination the WIE is rebuilt with the pre-shared key suite. The BKID count is
    // saved around FillWie, so the value read from the elements survives.
    if (entry.infrastructureMode == 0 && type == 3) {
      uint16_t bkidCount = wie.bkidCount;
      FillWie(&wie, kSuitePsk, 20);
      wie.bkidCount = bkidCount;
    }
    entry.wapiNetworkType = type;
    entry.wie = wie;
    entry.hasF1 = uint32_t(FindVendorElementF1(elements, ieLength));
    uint32_t f2Length = 0;
    ReadVendorElementF2(elements, ieLength, &f2Length, entry.f2);
    entry.f2Length = f2Length;
    ReadVendorElementF0(elements, ieLength, &entry.f0First, &entry.f0Second);
    // The reported length grows with the F2 data, 544 for 10 bytes of it, though entries keep
    // their fixed places in the array.
    entry.length = 534 + f2Length;
    ++count;
    // Steps by the item's own length, not by 116 plus the elements, so padding at its end is
    // skipped too.
    at += itemLength;
  }
  list->count = count;
  return 0;
}
