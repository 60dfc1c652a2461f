/*
 * Keeps the driver state behind the settings requests and installs the handlers that read and
 * change it. The registers, the country region and the remaining settings are three separate
 * blocks, each with its own mutex and each kept alive by the handlers that share it. A handler
 * checks the request's size, takes the lock and either changes the state or rebuilds the reply
 * from it. The station's and the access point's block-ack requests work on the same session lists
 * and differ only in which peers an add accepts.
 */
#include "platform/sim/AdapterSettings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Air.h"
#include "platform/sim/Machine.h"

namespace sim {

namespace {

constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorWriteProtect = 19;
constexpr uint32_t kErrorGenFailure = 31;

constexpr uint32_t kOidRegisterAccess = 0xFF0C0008;
constexpr uint32_t kOidBlockAck = 0xFF0C0025;
constexpr uint32_t kOidBlockAckDelete = 0xFF0C0027;
constexpr uint32_t kOidApBlockAck = 0x0D710138;
constexpr uint32_t kOidApBlockAckDelete = 0x0D71013A;
constexpr uint32_t kOidAvailableBssids = 0xFF0C0029;
constexpr uint32_t kOidWirelessMode = 0xFF0C0002;
constexpr uint32_t kOidCountryRegion = 0xFF0C0003;
constexpr uint32_t kOidApsd = 0xFF71012A;
constexpr uint32_t kOidWmm = 0xFF71012D;
constexpr uint32_t kOidDls = 0xFF710131;
constexpr uint32_t kOidDlsLink = 0xFF710132;

// Bytes past the end of the buffer read as 0, so {0x34, 0x12} gives 0x1234. A handler that needs a
// whole word checks the size itself.
uint32_t GetU32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < b.size(); ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
// Grows a short buffer but never shrinks a long one; handlers that owe a reply of exactly 4 bytes
// clear the buffer first.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

using Mac = std::array<uint8_t, 6>;

// The register spaces of one chip.
struct Registers {
  std::mutex mutex;
  std::map<uint32_t, uint32_t> space[4];

  // Must pass before a kind is used as an index: space has four maps, so a kind above 3 would
  // reach beyond the array.
  static bool InRange(uint32_t kind, uint32_t offset) {
    switch (kind) {
      case 0: return true;
      case 1:
      case 2: return offset <= 255;
      case 3: return offset <= 0x3FF;
      default: return false;
    }
  }
  static uint32_t Mask(uint32_t kind) { return kind == 0 ? 0xFFFFFFFFu : kind == 3 ? 0xFFFFu : 0xFFu; }

  uint32_t Request(bool set, std::vector<uint8_t>& data) {
    // The size is checked for queries too, since they carry the kind and offset in the same
    // buffer.
    if (data.size() < 12) return kErrorInvalidParameter;
    const uint32_t kind = GetU32(data, 0), offset = GetU32(data, 4);
    if (!InRange(kind, offset)) return kErrorInvalidParameter;
    std::lock_guard<std::mutex> lock(mutex);
    if (set) {
      // Reading through the index creates a zero entry when 0x580 was never written, which leaves
      // the EEPROM writable. Only EEPROM sets are held back, so a later set of the MAC register
      // can lift the protection.
      if (kind == 3 && (space[0][0x580] & 0x80000000u)) return kErrorWriteProtect;
      // The value is cut to the width of its space: 0x1234 written to a baseband register is
      // stored as 0x34.
      space[kind][offset] = GetU32(data, 8) & Mask(kind);
      return 0;
    }
    // Uses find so that a query of an unwritten register answers 0 without adding an entry.
    auto it = space[kind].find(offset);
    PutU32(data, 8, it == space[kind].end() ? 0 : it->second);
    data.resize(12);
    return 0;
  }
};

// One side's sessions: a peer and, per TID, the window size (0 no session).
struct BaEntry {
  // Within one side's list a peer has at most one entry, and an entry whose windows are all 0 is
  // removed by the next delete on that side.
  Mac peer{};
  uint8_t window[8] = {};
  bool InUse() const {
    for (uint8_t w : window)
      if (w) return true;
    return false;
  }
};

struct DlsLink {
  uint16_t timeout = 0;
  Mac peer{};
};

// Shared by all handlers but those of the registers and the country region. The mutex guards every
// field, and helpers that take a const state expect the caller to hold it.
struct SettingsState {
  std::mutex mutex;
  std::vector<BaEntry> sessions[2];  // 0 originator, 1 recipient
  uint32_t apsd = 0;
  uint32_t dls = 0;
  uint8_t wmm = 1;
  std::vector<DlsLink> links;
};

std::vector<Mac> OfferedPeers(Adapter& adapter) {
  std::vector<Mac> peers;
  Machine* machine = Machine::Current();
  if (!machine) return peers;
  // Mode 5 stands in when the adapter has no wireless mode value to give.
  const uint32_t mode = adapter.U32(kOidWirelessMode).value_or(5);
  for (const AirNetwork& n : machine->Get<Air>().Audible(mode)) {
    // Ad hoc networks and those without HT are left out, which also bars them as peers of a new
    // station session.
    if (!n.ht || n.adhoc) continue;
    Mac m;
    std::memcpy(m.data(), n.bssid, 6);
    peers.push_back(m);
  }
  return peers;
}

std::vector<uint8_t> BlockAckTable(const SettingsState& s) {
  // Two sides of 32 entries of 48 bytes fill 3072 bytes; the two counts follow at 3072 and 3073,
  // and the rest stays 0. The caller holds the state's mutex.
  std::vector<uint8_t> t(3076, 0);
  for (int side = 0; side < 2; ++side) {
    // The originator's entries start at 0 and the recipient's at 1536, however few the first side
    // has.
    size_t at = side * 32 * 48;
    for (const BaEntry& e : s.sessions[side]) {
      std::memcpy(&t[at], e.peer.data(), 6);
      for (int tid = 0; tid < 8; ++tid) {
        // Byte 6 is a bitmap of the TIDs with a session: TIDs 0 and 5 give 0x21.
        if (e.window[tid]) t[at + 6] = static_cast<uint8_t>(t[at + 6] | (1u << tid));
        t[at + 8 + tid] = e.window[tid];
      }
      at += 48;
    }
    t[3072 + side] = static_cast<uint8_t>(s.sessions[side].size());
  }
  return t;
}

// The stations associated with the access point, its agreements' peers.
std::vector<Mac> AssociatedPeers(Adapter& adapter) {
  std::vector<Mac> peers;
  for (const std::string& text : adapter.ApStations()) {
    Mac m;
    // A station whose address does not parse is skipped.
    if (ParseMac(text, m.data())) peers.push_back(m);
  }
  return peers;
}

// A 14-byte session request {side, MAC, TID, window, ...} adding one TID's
// session with a peer of `offered`.
uint32_t AddSession(SettingsState& s, const std::vector<uint8_t>& data, const std::vector<Mac>& offered) {
  if (data.size() < 14) return kErrorInvalidParameter;
  const int side = data[0] ? 1 : 0;
  Mac peer;
  std::memcpy(peer.data(), &data[1], 6);
  const uint8_t tid = data[7], window = data[8];
  // The TID bound also keeps the index into the eight windows valid, and a window of 0 is refused
  // because it means no session.
  if (tid > 7 || window == 0 || window > 64) return kErrorInvalidParameter;
  if (std::find(offered.begin(), offered.end(), peer) == offered.end()) return kErrorInvalidParameter;
  std::lock_guard<std::mutex> lock(s.mutex);
  auto& list = s.sessions[side];
  auto it = std::find_if(list.begin(), list.end(), [&](const BaEntry& e) { return e.peer == peer; });
  if (it == list.end()) {
    // The table has room for 32 peers a side. A peer already listed can still gain TIDs when the
    // list is full.
    if (list.size() >= 32) return kErrorGenFailure;
    list.push_back(BaEntry{peer, {}});
    // The push may move the entries, so the iterator is taken again.
    it = list.end() - 1;
  }
  // Adding a TID that already has a session replaces its window.
  it->window[tid] = window;
  return 0;
}

// A session request deleting one TID's session or, with the all-sessions
// byte, every session with the peer.
uint32_t DeleteSession(SettingsState& s, const std::vector<uint8_t>& data) {
  if (data.size() < 14) return kErrorInvalidParameter;
  const int side = data[0] ? 1 : 0;
  Mac peer;
  std::memcpy(peer.data(), &data[1], 6);
  const uint8_t tid = data[7];
  const bool all = data[12] != 0;
  // The TID is ignored when all sessions go, so it is checked only for a single delete. The peer
  // need not be offered any more, so sessions can be removed after it has left the air.
  if (!all && tid > 7) return kErrorInvalidParameter;
  std::lock_guard<std::mutex> lock(s.mutex);
  auto& list = s.sessions[side];
  for (BaEntry& e : list)
    if (e.peer == peer) {
      if (all)
        std::fill(std::begin(e.window), std::end(e.window), 0);
      else
        e.window[tid] = 0;
    }
  // Dropping emptied entries keeps the reported counts right and frees their places. A delete that
  // matched nothing also ends here and returns 0.
  list.erase(std::remove_if(list.begin(), list.end(), [](const BaEntry& e) { return !e.InUse(); }), list.end());
  return 0;
}

}  // namespace

void InstallSettingsOids(Adapter& adapter) {
  auto registers = std::make_shared<Registers>();
  {
    // What the EEPROM holds before anyone writes: the chip id and the MAC
    // address the driver reads at start-up.
    const uint8_t* mac = adapter.config().mac;
    registers->space[3][0] = 0x2860;
    // Each word takes two address bytes, the first one low: 00:1B:2C:3D:4E:5F becomes 0x1B00,
    // 0x3D2C and 0x5F4E.
    for (int i = 0; i < 3; ++i) registers->space[3][2 + i] = static_cast<uint32_t>(mac[2 * i] | (mac[2 * i + 1] << 8));
  }
  adapter.SetHandler(kOidRegisterAccess, [registers](bool set, std::vector<uint8_t>& data) {
    return registers->Request(set, data);
  });

  // The country regions: bits 0-6 and 8-14 the 2.4 GHz and 5 GHz regions,
  // bits 7 and 15 set when the EEPROM fixes that band's region, bytes 2 and
  // 3 the highest region of each band the chip knows (0: all). A set changes
  // only the regions that are not fixed.
  auto region = std::make_shared<std::pair<std::mutex, uint32_t>>();
  region->second = adapter.config().countryRegion;
  adapter.SetHandler(kOidCountryRegion, [region](bool set, std::vector<uint8_t>& data) -> uint32_t {
    std::lock_guard<std::mutex> lock(region->first);
    uint32_t& word = region->second;
    if (!set) {
      data.clear();
      PutU32(data, 0, word);
      return 0;
    }
    if (data.size() < 4) return kErrorInvalidParameter;
    const uint32_t asked = GetU32(data, 0);
    // Each band is decided by its own fixed bit, and a set leaves those bits and the upper two
    // bytes alone. With the word at 0x0083 a request for 0x0205 keeps the fixed 2.4 GHz region 3
    // and takes 5 GHz region 2, giving 0x0283.
    if (!(word & 0x80)) word = (word & ~0x7Fu) | (asked & 0x7F);
    if (!(word & 0x8000)) word = (word & ~0x7F00u) | (asked & 0x7F00);
    return 0;
  });

  auto state = std::make_shared<SettingsState>();
  Adapter* self = &adapter;  // the adapter owns its handlers
  adapter.SetHandler(kOidAvailableBssids, [self](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (set) return kErrorInvalidParameter;
    const std::vector<Mac> peers = OfferedPeers(*self);
    data.assign(324, 0);
    // The 324-byte reply is a count and 32 entries of 10 bytes, so peers beyond the 32nd are not
    // reported.
    const size_t count = std::min<size_t>(peers.size(), 32);
    PutU32(data, 0, static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
      std::memcpy(&data[4 + 10 * i], peers[i].data(), 6);
      data[4 + 10 * i + 6] = 8;
    }
    return 0;
  });
  adapter.SetHandler(kOidBlockAck, [self, state](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (!set) {
      std::lock_guard<std::mutex> lock(state->mutex);
      data = BlockAckTable(*state);
      return 0;
    }
    // The peers are gathered before AddSession takes the mutex, so the air is not queried under
    // it.
    return AddSession(*state, data, OfferedPeers(*self));
  });
  adapter.SetHandler(kOidBlockAckDelete, [state](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (!set) return kErrorInvalidParameter;
    return DeleteSession(*state, data);
  });
  // The access point's own numbering of the same table; its agreements are
  // with the stations associated with it.
  adapter.SetHandler(kOidApBlockAck, [self, state](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (!set) {
      std::lock_guard<std::mutex> lock(state->mutex);
      data = BlockAckTable(*state);
      return 0;
    }
    return AddSession(*state, data, AssociatedPeers(*self));
  });
  adapter.SetHandler(kOidApBlockAckDelete, [state](bool set, std::vector<uint8_t>& data) -> uint32_t {
    if (!set) return kErrorInvalidParameter;
    return DeleteSession(*state, data);
  });

  adapter.SetHandler(kOidApsd, [state](bool set, std::vector<uint8_t>& data) -> uint32_t {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (set) {
      if (data.size() < 4) return kErrorInvalidParameter;
      // Only the on bit and the four access category bits are kept.
      state->apsd = GetU32(data, 0) & 0x1F;
      return 0;
    }
    data.clear();
    PutU32(data, 0, state->apsd);
    return 0;
  });
  adapter.SetHandler(kOidWmm, [state](bool set, std::vector<uint8_t>& data) -> uint32_t {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (set) {
      if (data.empty()) return kErrorInvalidParameter;
      // Any nonzero byte is stored as 1. Turning WMM on again does not bring back a bitmap cleared
      // when it went off.
      state->wmm = data[0] ? 1 : 0;
      // Power save runs on the WMM queues: without them the driver drops it.
      if (!state->wmm) state->apsd = 0;
      return 0;
    }
    data.assign(1, state->wmm);
    return 0;
  });
  adapter.SetHandler(kOidDls, [state](bool set, std::vector<uint8_t>& data) -> uint32_t {
    std::lock_guard<std::mutex> lock(state->mutex);
    if (set) {
      if (data.size() < 4) return kErrorInvalidParameter;
      state->dls = GetU32(data, 0) ? 1 : 0;
      return 0;
    }
    data.clear();
    PutU32(data, 0, state->dls);
    return 0;
  });
  adapter.SetHandler(kOidDlsLink, [self, state](bool set, std::vector<uint8_t>& data) -> uint32_t {
    // Read before the lock is taken, so the adapter is not called with the state's mutex held.
    const bool up = self->associated();
    std::lock_guard<std::mutex> lock(state->mutex);
    if (!set) {
      data.assign(48, 0);
      for (size_t i = 0; i < state->links.size() && i < 4; ++i) {
        const DlsLink& l = state->links[i];
        const size_t at = 12 * i;
        data[at] = static_cast<uint8_t>(l.timeout);
        data[at + 1] = static_cast<uint8_t>(l.timeout >> 8);
        std::memcpy(&data[at + 4], l.peer.data(), 6);
        // The link state is worked out at each query and not stored, so an entry moves between 2
        // and 1 as association, DLS or WMM changes.
        data[at + 10] = up && state->dls && state->wmm ? 2 : 1;
        data[at + 11] = 1;
      }
      return 0;
    }
    if (data.size() < 12) return kErrorInvalidParameter;
    DlsLink link;
    link.timeout = static_cast<uint16_t>(data[0] | (data[1] << 8));
    std::memcpy(link.peer.data(), &data[4], 6);
    auto it = std::find_if(state->links.begin(), state->links.end(),
                           [&](const DlsLink& l) { return l.peer == link.peer; });
    // Tearing down a link that does not exist succeeds and changes nothing.
    if (data[11] == 0) {
      if (it != state->links.end()) state->links.erase(it);
      return 0;
    }
    // A peer that already has a link only gets the new timeout, so repeating a request does not
    // use up a second place.
    if (it != state->links.end()) {
      it->timeout = link.timeout;
      return 0;
    }
    // Four links are what the 48-byte reply can hold.
    if (state->links.size() >= 4) return kErrorGenFailure;
    state->links.push_back(link);
    return 0;
  });
}

}  // namespace sim
