// libFuzzer entry for the WAI frames a peer sends: the frame filters of the
// infrastructure and ad hoc receive threads, the header check, the reassembly
// of fragments, and every message and attribute unpacker. The input is a
// control byte, then frames, each led by its length (two bytes, big-endian;
// the last frame takes the rest). Every frame lies in an allocation of exactly
// its size, so that a read past it is caught; a frame the filters pass goes to
// the reassembly, and every message it completes, as well as each frame on
// its own, goes through every unpacker as the exchanges hand it over (the
// message after the 14-byte Ethernet header).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "wapi/WaiCodec.h"

using namespace pellam;

namespace {

const uint8_t kOwn[6] = {0x00, 0x0C, 0x43, 0x12, 0x34, 0x56};
const uint8_t kAp[6] = {0x00, 0x21, 0x33, 0x44, 0x55, 0x66};

struct Records {
  WaiAuthActive active;
  WaiAccessAuthRequ accessRequ;
  WaiAccessAuthResp accessResp;
  WaiCertAuthRequ certRequ;
  WaiCertAuthResp certResp;
  WaiSessNegRequ sessRequ;
  WaiSessNegResp sessResp;
  WaiSessNegAck sessAck;
  WaiGroupKeyNotify keyNotify;
  WaiGroupKeyResp keyResp;
  _WAPIPROTOCOL_WIE wie;
};

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  __builtin_trap();
}

// An unpacker may consume no more than it was given.
void Consumed(uint16_t used, uint16_t length) {
  if (used != kWaiFailed && used > length) Fail("an unpacker consumed more than the message");
}

void UnpackAll(Records& r, const uint8_t* message, uint16_t n, bool bkid) {
  Consumed(UnpackAuthActive(&r.active, message, n), n);
  Consumed(UnpackAccessAuthRequ(&r.accessRequ, message, n), n);
  Consumed(UnpackAccessAuthResp(&r.accessResp, message, n), n);
  Consumed(UnpackCertAuthRequ(&r.certRequ, message, n), n);
  Consumed(UnpackCertAuthResp(&r.certResp, message, n), n);
  Consumed(UnpackSessNegRequ(&r.sessRequ, message, n), n);
  Consumed(UnpackSessNegResp(&r.sessResp, bkid, message, n), n);
  Consumed(UnpackSessNegAck(&r.sessAck, bkid, message, n), n);
  Consumed(UnpackGroupKeyNotify(&r.keyNotify, message, n), n);
  Consumed(UnpackGroupKeyResp(&r.keyResp, message, n), n);
  const uint16_t end = UnpackWIE(&r.wie, bkid, message, 0, n);
  if (end != kWaiFailed && end > n) Fail("the WAPI element was read past the message");
}

bool Repoint(const uint8_t* frame, uint16_t length) { return CheckWAIHeader(frame, length) != 0; }

// A copy in an allocation of exactly its size (a valid pointer also when empty).
std::unique_ptr<uint8_t[]> Exact(const uint8_t* bytes, size_t length) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[length]);
  if (length) std::memcpy(copy.get(), bytes, length);
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const bool bkid = (control & 1) != 0;
  const bool adhoc = (control & 2) != 0;
  ++data;
  --size;

  static Records* records = new Records();
  static WAIReassembly* state = new WAIReassembly();
  std::memset(state, 0, sizeof *state);
  WaiPeerTracking tracking{};
  std::memcpy(tracking.aeAddress, kAp, 6);
  tracking.mayRepoint = (control & 4) ? &Repoint : nullptr;

  while (size > 0) {
    size_t length = size;
    if (size >= 2) {
      const size_t prefixed = size_t(data[0]) << 8 | data[1];
      data += 2;
      size -= 2;
      length = prefixed < size ? prefixed : size;
    } else {
      length = size;
    }
    if (length > kWaiFrameMax) length = kWaiFrameMax;  // what a receive buffer holds
    const auto frame = Exact(data, length);
    data += length;
    size -= length;
    const uint16_t n = uint16_t(length);
    const uint8_t* f = frame.get();

    CheckWAIHeader(f, n);
    const int passed = adhoc ? Is88B4PacketAdhoc(f, n, kOwn) : Is88B4Packet(f, n, kOwn, &tracking);
    if (n >= 14) {
      const auto message = Exact(f + 14, n - 14u);
      UnpackAll(*records, message.get(), uint16_t(n - 14u), bkid);
    }
    if (!passed) continue;
    if (ReassembleWAIMessage(state, f, n)) {
      if (state->length > kWaiMessageMax) Fail("the reassembly grew past its buffer");
      if (state->length >= 14) {
        // The completed message in an allocation of its own size.
        const auto message = Exact(state->buffer + 14, state->length - 14);
        UnpackAll(*records, message.get(), uint16_t(state->length - 14), bkid);
      }
    }
  }
  return 0;
}
