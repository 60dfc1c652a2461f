/*
 * Plays a protocol driver behind a device name: a handle's requests and writes are passed to the
 * driver, while its reads are kept in the handle's own file object. A program opens the device,
 * names an adapter, and can then send frames, start capture and pass OID requests. A sent frame is
 * recorded and handed to the listeners on the sender's thread; a frame from the air goes through
 * Deliver to the matching files, where it ends a pending read or joins a queue. Two locks are in
 * play, the driver's and each file's. Deliver takes them in that order, so file code must not call
 * the driver while it holds its own.
 */
#include "platform/sim/WapiProtocolDriver.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/Adapter.h"
#include "platform/sim/Clock.h"
#include "platform/sim/Services.h"
#include "platform/win32/device.h"
#include "platform/win32/kernel.h"

namespace sim {

namespace {

constexpr DWORD kOpenDevice = 0x120800;
constexpr DWORD kQueryOid = 0x120804;
constexpr DWORD kQueryBinding = 0x12080C;
constexpr DWORD kBindWait = 0x120810;
constexpr DWORD kSetOid = 0x120814;
constexpr DWORD kStartCapture = 0x12081C;
constexpr DWORD kShareEvent = 0x120820;
constexpr DWORD kStopCapture = 0x120824;
constexpr DWORD kEventQuery = 0x120840;

// A binding record holds the index at 0, the MTU at 4, the address at 8, the name at 14 and the
// description at 270. Each text has 256 bytes with its terminator, so the description ends at 526
// and two zero bytes fill the record up to 528.
constexpr uint32_t kRecordSize = 528;
constexpr uint32_t kMaxBindings = 16;
constexpr uint32_t kOidAssociateStatus = 0xFFEE0006;
constexpr uint32_t kOidSupportedList = 0x00010101;
constexpr uint32_t kFrameMax = 2714;
// Frames one file keeps while no read is waiting; when the queue is full the newest frame is
// dropped and the older ones stay.
constexpr size_t kQueueMax = 64;

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 0x7F can be.
std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads little-endian pairs up to a NUL or the end of the input, so the text need not be
// terminated. An odd last byte is ignored: 5 bytes give at most two characters. A code unit
// outside ASCII becomes '?'.
std::string Narrow(const void* utf16, DWORD bytes) {
  std::string out;
  const uint8_t* p = static_cast<const uint8_t*>(utf16);
  for (DWORD i = 0; i + 1 < bytes; i += 2) {
    uint16_t c = uint16_t(p[i] | p[i + 1] << 8);
    if (c == 0) break;
    out += c < 0x80 ? char(c) : '?';
  }
  return out;
}

}  // namespace

// The state of one open handle. Under its mutex, frames and reads never wait at the same time:
// Read queues itself only when no frame is there, and Take queues a frame only when no read is
// pending.
class WapiProtocolFile : public DeviceFile {
 public:
  explicit WapiProtocolFile(WapiProtocolDriver& driver) : driver_(driver) {}
  // The driver keeps a plain pointer to this object, so it has to be taken out before the memory
  // goes. Forget locks the driver's mutex, hence the last reference must not be dropped by a
  // thread that holds it.
  ~WapiProtocolFile() override { driver_.Forget(this); }

  bool IoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength, DWORD* bytesReturned,
                 DWORD* error) override {
    return driver_.Request(*this, code, in, inLength, out, outLength, bytesReturned, error);
  }
  // A write finishes before it returns, so the OVERLAPPED record is not used; the byte count is
  // set only on success.
  bool Write(const void* buffer, DWORD length, DWORD* done, OVERLAPPED*, DWORD* error) override {
    if (!driver_.Send(*this, buffer, length, error)) return false;
    *done = length;
    return true;
  }
  // Each read takes one whole frame. If the buffer is shorter, the rest of that frame is lost,
  // because the frame leaves the queue either way.
  bool Read(void* buffer, DWORD length, DWORD* done, OVERLAPPED* overlapped, DWORD* error) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (!received.empty()) {
      *done = Copy(received.front(), buffer, length);
      received.pop_front();
      return true;
    }
    if (!overlapped) {
      // Only overlapped reads can wait for the air.
      *error = ERROR_NO_DATA_VALUE;
      return false;
    }
    // Only the pointers are kept: the caller's buffer and OVERLAPPED record must stay valid until
    // the read completes or is cancelled.
    pending.push_back({buffer, length, overlapped});
    *error = ERROR_IO_PENDING;
    return false;
  }
  // A null `overlapped` ends every pending read of this file. The result tells whether there was
  // one to end.
  bool Cancel(OVERLAPPED* overlapped) override {
    std::vector<Pending> ended;
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (auto it = pending.begin(); it != pending.end();) {
        if (!overlapped || it->overlapped == overlapped) {
          ended.push_back(*it);
          it = pending.erase(it);
        } else {
          ++it;
        }
      }
    }
    // The reads have left the list by now, so Take cannot complete them a second time, and the
    // events are set without the file's lock.
    for (auto& p : ended) Complete(p, ERROR_OPERATION_ABORTED, 0);
    return !ended.empty();
  }

  // A frame from the air for this open device.
  void Take(const std::vector<uint8_t>& frame) {
    Pending p{};
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (pending.empty()) {
        if (received.size() < kQueueMax) received.push_back(frame);
        return;
      }
      // The oldest read gets the frame. Removing it under the lock makes this thread the only one
      // to complete it, even when Cancel runs at the same moment.
      p = pending.front();
      pending.pop_front();
    }
    Complete(p, ERROR_SUCCESS, Copy(frame, p.buffer, p.length));
  }

  // A new capture starts with no frame of an earlier one.
  void Flush() {
    std::lock_guard<std::mutex> lock(mutex);
    received.clear();
  }
  // Frames that arrived and no read has taken yet.
  uint32_t Waiting() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<uint32_t>(received.size());
  }

  static constexpr DWORD ERROR_NO_DATA_VALUE = 232;

  // Null until an open-adapter request succeeds; a later one replaces it.
  std::shared_ptr<Adapter> adapter;
  // Gates arriving frames only: Deliver looks at it, while Send and Read do not.
  bool capture = false;

 private:
  struct Pending {
    void* buffer;
    DWORD length;
    OVERLAPPED* overlapped;
  };
  // Copies what fits and returns that count: a 100-byte frame read into 60 bytes gives 60.
  static DWORD Copy(const std::vector<uint8_t>& frame, void* buffer, DWORD length) {
    DWORD n = std::min<DWORD>(length, static_cast<DWORD>(frame.size()));
    if (n) std::memcpy(buffer, frame.data(), n);
    return n;
  }
  // The event is set last so that a reader it wakes finds the count and the status in place. The
  // record is never null here, since Read queues only overlapped reads.
  static void Complete(const Pending& p, DWORD status, DWORD bytes) {
    p.overlapped->InternalHigh = bytes;
    p.overlapped->Internal = status;
    if (p.overlapped->hEvent) SetEvent(p.overlapped->hEvent);
  }

  WapiProtocolDriver& driver_;
  std::mutex mutex;
  std::deque<Pending> pending;
  std::deque<std::vector<uint8_t>> received;
};

WapiProtocolDriver::WapiProtocolDriver(Machine& m) : machine_(m) {}

void WapiProtocolDriver::Configure(const Description&) {
  // The callback holds a plain `this`, so the driver must exist for as long as the device name can
  // be opened.
  machine_.Get<DeviceNames>().Register("PellamProtocol", [this](DWORD* error) { return Open(error); });
  // The miniports list the OIDs they support; a wireless one names the
  // supported-rates OID, which is how the library tells it from a wired one.
  for (auto& a : machine_.Get<Adapters>().All()) {
    // An adapter that already has a list keeps it.
    if (a->Value(kOidSupportedList)) continue;
    std::vector<uint8_t> list;
    for (uint32_t oid : {0x00010101u, 0x00010114u, 0x0D010101u, 0x0D010102u, 0x0D01020Eu, 0x0D010217u}) {
      // Each OID is stored low byte first: 0x0D010217 becomes 17 02 01 0D. Six of them make a
      // 24-byte list.
      for (int i = 0; i < 4; ++i) list.push_back(uint8_t(oid >> (8 * i)));
    }
    a->SetValue(kOidSupportedList, list);
  }
}

std::shared_ptr<DeviceFile> WapiProtocolDriver::Open(DWORD* error) {
  // The device exists while the driver's service runs.
  if (!machine_.Get<Services>().IsRunning(kServiceName)) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  auto file = std::make_shared<WapiProtocolFile>(*this);
  std::lock_guard<std::mutex> lock(mutex_);
  // The list does not keep the file alive: the handle's shared pointer does, and the file's
  // destructor takes it out again.
  files_.push_back(file.get());
  *error = ERROR_SUCCESS;
  return file;
}

// The lock makes a closing file wait for a Deliver in progress, which uses the plain pointers
// under the same mutex.
void WapiProtocolDriver::Forget(WapiProtocolFile* file) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
}

// Asking uses up one refusal, so call it once for each request and with mutex_ held. After
// Refuse(oid, 2) the count goes 2, 1, 0 and the third request passes; a negative count is not
// lowered and refuses until it is replaced.
bool WapiProtocolDriver::Refused(uint32_t oid) {
  auto it = refusals_.find(oid);
  if (it == refusals_.end() || it->second == 0) return false;
  if (it->second > 0) --it->second;
  return true;
}

// Tries the sources in a fixed order: a refusal, the queued association records, a stored answer,
// then the adapter.
bool WapiProtocolDriver::QueryOid(WapiProtocolFile& file, uint32_t oid, uint8_t* out, uint32_t room,
                                  uint32_t* length) {
  *length = 0;
  std::vector<uint8_t> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested before the queue is touched, so a refused status query leaves the next association
    // record where it is.
    if (Refused(oid)) return false;
    // This OID also starts with 0xFF, so it has to be handled before the vendor test below. A
    // stored answer for it is never looked up.
    if (oid == kOidAssociateStatus) {
      // Queued association records, then "no more" (status 0).
      std::vector<uint8_t> record(272, 0);
      if (!associateRecords_.empty()) {
        record = associateRecords_.front();
        associateRecords_.pop_front();
      }
      answer = record;
    } else if (auto it = answers_.find(oid); it != answers_.end()) {
      answer = it->second;
    } else if ((oid >> 24) == 0xFF) {
      return false;  // a vendor OID nobody answers
    }
  }
  // Empty means that nothing is stored, or that the stored answer has no bytes; both go to the
  // adapter. The driver's lock has been released before that call.
  if (answer.empty()) {
    if (!file.adapter) return false;
    uint32_t returned = 0;
    if (file.adapter->Request(oid, out, room, &returned) != 0) return false;
    *length = returned;
    return true;
  }
  // An answer is given whole or not at all; a buffer that is too small fails the query.
  if (answer.size() > room) return false;
  std::memcpy(out, answer.data(), answer.size());
  *length = static_cast<uint32_t>(answer.size());
  return true;
}

// A refused set is logged too, with its flag, so that Sets shows the attempt. Only an accepted one
// changes what later queries read.
bool WapiProtocolDriver::SetOid(WapiProtocolFile& file, uint32_t oid, const uint8_t* data, uint32_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  SetRecord r;
  r.timeMs = machine_.Get<Clock>().NowMs();
  r.oid = oid;
  r.data.assign(data, data + length);
  // Without an adapter the test stops at once, so no counted refusal is used up.
  r.refused = !file.adapter || Refused(oid);
  sets_.push_back(r);
  if (r.refused) return false;
  // The new value also replaces an answer given earlier through SetAnswer.
  answers_[oid] = r.data;
  return true;
}

// Carries out one device request. The count starts at zero and is raised only where a reply is
// written, so a failed request reports no bytes.
bool WapiProtocolDriver::Request(WapiProtocolFile& file, DWORD code, const void* in, DWORD inLength, void* out,
                                 DWORD outLength, DWORD* bytesReturned, DWORD* error) {
  *bytesReturned = 0;
  *error = ERROR_SUCCESS;
  // Returns false so that a case can set the error and leave in one statement.
  auto fail = [&](DWORD e) {
    *error = e;
    return false;
  };
  switch (code) {
    case kBindWait:
      return true;
    case kQueryBinding: {
      auto adapters = machine_.Get<Adapters>().Present();
      uint32_t count = 0;
      uint8_t* o = static_cast<uint8_t*>(out);
      for (auto& a : adapters) {
        // Only whole records are written. With 1000 bytes of room one binding is returned, as two
        // need 1056; with less than 528 the request succeeds with no bytes.
        if (count >= kMaxBindings || (count + 1) * kRecordSize > outLength) break;
        uint8_t* r = o + count * kRecordSize;
        // The zeros also end the two texts: strncpy copies at most 255 characters and adds no
        // terminator to a longer name.
        std::memset(r, 0, kRecordSize);
        uint32_t index = static_cast<uint32_t>(a->index()), mtu = 1500;
        std::memcpy(r, &index, 4);
        std::memcpy(r + 4, &mtu, 4);
        std::memcpy(r + 8, a->config().mac, 6);
        std::string name = "\\DEVICE\\" + a->config().instanceId;
        std::strncpy(reinterpret_cast<char*>(r + 14), name.c_str(), 255);
        std::strncpy(reinterpret_cast<char*>(r + 270), a->config().description.c_str(), 255);
        ++count;
      }
      *bytesReturned = count * kRecordSize;
      return true;
    }
    case kOpenDevice: {
      std::string name = Narrow(in, inLength);
      const std::string prefix = "\\DEVICE\\";
      if (Upper(name).rfind(prefix, 0) != 0) return fail(ERROR_FILE_NOT_FOUND);
      auto adapter = machine_.Get<Adapters>().FindByDeviceName(name.substr(prefix.size()));
      if (!adapter || !adapter->present()) return fail(ERROR_FILE_NOT_FOUND);
      file.adapter = adapter;
      return true;
    }
    case kQueryOid: {
      if (inLength < 4 || outLength < 4 || !out) return fail(ERROR_INVALID_PARAMETER);
      uint32_t oid;
      std::memcpy(&oid, in, 4);
      uint32_t length = 0;
      // The answer goes behind the four bytes kept for the OID. The length test above keeps
      // outLength - 4 from wrapping to a huge value.
      if (!QueryOid(file, oid, static_cast<uint8_t*>(out) + 4, outLength - 4, &length)) return fail(ERROR_GEN_FAILURE);
      std::memcpy(out, &oid, 4);
      *bytesReturned = length + 4;
      return true;
    }
    case kSetOid: {
      if (inLength < 4) return fail(ERROR_INVALID_PARAMETER);
      uint32_t oid;
      std::memcpy(&oid, in, 4);
      // An input of just four bytes is a set with empty data.
      if (!SetOid(file, oid, static_cast<const uint8_t*>(in) + 4, inLength - 4)) return fail(ERROR_GEN_FAILURE);
      return true;
    }
    case kStartCapture:
    case kStopCapture:
      if (!file.adapter) return fail(ERROR_GEN_FAILURE);
      file.capture = code == kStartCapture;
      // Flushing happens at the start only: frames left when capture stops can still be read.
      if (file.capture) file.Flush();
      return true;
    case kShareEvent: {
      std::lock_guard<std::mutex> lock(mutex_);
      sharedEventName_ = Narrow(in, inLength);
      // An empty name is stored as well, which turns SignalSharedEvent off, and the request then
      // fails.
      return !sharedEventName_.empty() || fail(ERROR_INVALID_PARAMETER);
    }
    case kEventQuery: {
      if (!file.adapter) return fail(ERROR_GEN_FAILURE);
      if (inLength < 32 || outLength < 32 || !out) return fail(ERROR_INVALID_PARAMETER);
      // memmove allows the caller to pass one buffer as both input and output.
      std::memmove(out, in, 32);
      const uint32_t waiting = file.Waiting();
      std::memcpy(out, &waiting, 4);
      *bytesReturned = 32;
      return true;
    }
    default:
      return fail(ERROR_INVALID_FUNCTION);
  }
}

bool WapiProtocolDriver::Send(WapiProtocolFile& file, const void* frame, DWORD length, DWORD* error) {
  std::vector<FrameListener> listeners;
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(frame), static_cast<const uint8_t*>(frame) + length);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // 14 bytes is an Ethernet header, the least that can be sent. A frame refused here is neither
    // recorded nor heard by a listener.
    if (!file.adapter || length > kFrameMax || length < 14 || sendFails_) {
      *error = ERROR_GEN_FAILURE;
      return false;
    }
    sent_.push_back(bytes);
    // The listeners are copied so that they run without the lock; one of them may then answer by
    // calling Deliver, which locks the same mutex.
    listeners = listeners_;
  }
  for (auto& l : listeners) l(bytes);
  return true;
}

// An Ethernet frame starts with its destination, so the first six bytes are compared with each
// adapter's address. The match is exact: a broadcast frame reaches a file only if its adapter has
// that very address.
bool WapiProtocolDriver::Deliver(const std::vector<uint8_t>& frame) {
  if (frame.size() < 14 || frame.size() > kFrameMax) return false;
  std::vector<WapiProtocolFile*> targets;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto* f : files_)
      if (f->capture && f->adapter && std::memcmp(f->adapter->config().mac, frame.data(), 6) == 0)
        targets.push_back(f);
    // Take a frame only while its device is open: the files stay alive
    // because their handles are held while capture is on.
    for (auto* f : targets) f->Take(frame);
  }
  return !targets.empty();
}

std::vector<WapiProtocolDriver::SetRecord> WapiProtocolDriver::Sets() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sets_;
}

std::vector<std::vector<uint8_t>> WapiProtocolDriver::SetsOf(uint32_t oid) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::vector<uint8_t>> out;
  for (auto& s : sets_)
    if (s.oid == oid && !s.refused) out.push_back(s.data);
  return out;
}

// Clears the log alone; values that were set still answer later queries.
void WapiProtocolDriver::ClearSets() {
  std::lock_guard<std::mutex> lock(mutex_);
  sets_.clear();
}

// Replaces the count left from an earlier call instead of adding to it.
void WapiProtocolDriver::Refuse(uint32_t oid, int times) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusals_[oid] = times;
}

void WapiProtocolDriver::SetAnswer(uint32_t oid, std::vector<uint8_t> answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  answers_[oid] = std::move(answer);
}

void WapiProtocolDriver::AddFrameListener(FrameListener listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.push_back(std::move(listener));
}

// A Send that has already copied the list still calls the old listeners once more.
void WapiProtocolDriver::ClearFrameListeners() {
  std::lock_guard<std::mutex> lock(mutex_);
  listeners_.clear();
}

std::vector<std::vector<uint8_t>> WapiProtocolDriver::SentFrames() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

void WapiProtocolDriver::QueueAssociateRecord(std::vector<uint8_t> record) {
  // Shorter records are filled with zeros and longer ones cut, so a status answer has 272 bytes
  // whether or not a record was queued.
  record.resize(272, 0);
  std::lock_guard<std::mutex> lock(mutex_);
  associateRecords_.push_back(std::move(record));
}

// The event is looked up by name at each signal, outside the lock. Without a name, or when no such
// event can be opened, nothing happens.
void WapiProtocolDriver::SignalSharedEvent() {
  std::string name;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    name = sharedEventName_;
  }
  if (name.empty()) return;
  HANDLE h = OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
  if (!h) return;
  SetEvent(h);
  CloseHandle(h);
}

void WapiProtocolDriver::SetSendFails(bool fails) {
  std::lock_guard<std::mutex> lock(mutex_);
  sendFails_ = fails;
}

}  // namespace sim
