/*
 * Checks how WAI messages are packed, unpacked, filtered and reassembled, without a running
 * station: bytes are built by hand or by the Pack functions, and the results are compared with
 * exact lengths and contents. Two views of a message occur. The frame filters, the header check
 * and the reassembly take a whole Ethernet frame, while the Unpack functions start at the WAI
 * header, 14 bytes later. Frame, Request and ResponseBody build the inputs that the tests share,
 * and the last test mutates such inputs at random to look for memory errors.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "tests/wapi/TestUtil.h"
#include "tests/wapi/WaiStation.h"
#include "wapi/WaiCodec.h"

using namespace pellam;
using namespace wapitest;

namespace {

const uint8_t kOwn[6] = {0x00, 0x0C, 0x43, 0x12, 0x34, 0x56};
const uint8_t kAp[6] = {0x00, 0x21, 0x33, 0x44, 0x55, 0x66};

// An Ethernet frame to the own address carrying a WAI header and `body`.
Bytes Frame(uint8_t subtype, uint16_t sequence, uint8_t fragment, uint8_t more, const Bytes& body,
            const uint8_t* from = kAp) {
  Bytes f(kOwn, kOwn + 6);
  f.insert(f.end(), from, from + 6);
  f.push_back(0x88);
  f.push_back(0xB4);
  // The length field counts the 12-byte header and the body but not the 14-byte Ethernet head, so
  // a one-byte body gives 13. In the finished frame the version is at bytes 14 and 15, the subtype
  // at 17, the reserved pair at 18 and 19, and the body from 26 on; the tests patch bytes by these
  // offsets.
  uint16_t length = uint16_t(12 + body.size());
  Bytes h = {0, 1, 1, subtype, 0, 0, uint8_t(length >> 8), uint8_t(length), uint8_t(sequence >> 8),
             uint8_t(sequence), fragment, more};
  f.insert(f.end(), h.begin(), h.end());
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

TEST(WaiCodec, HeaderCheckAcceptsOnlyTheStationsSubtypes) {
  struct Row {
    const char* name;
    Bytes frame;
    uint8_t subtype;
  } rows[] = {
      {"session request", Frame(8, 1, 0, 0, {1}), 8},
      {"auth active", Frame(3, 1, 0, 0, {1}), 3},
      {"subtype 6 (to the ASU)", Frame(6, 1, 0, 0, {1}), 0},
      {"subtype 7", Frame(7, 1, 0, 0, {1}), 0},
      {"subtype 0", Frame(0, 1, 0, 0, {1}), 0},
      {"subtype 13", Frame(13, 1, 0, 0, {1}), 0},
      {"header only", Frame(8, 1, 0, 0, {}), 0},
  };
  // An accepted frame gives back its subtype and a refused one 0. The header-only row has an
  // accepted subtype and is still refused, because its 26 bytes leave no body.
  for (auto& row : rows) EXPECT_EQ(CheckWAIHeader(row.frame.data(), uint16_t(row.frame.size())), row.subtype) << row.name;
  Bytes badVersion = Frame(8, 1, 0, 0, {1});
  // Byte 15 is the low byte of the version: 14 bytes of Ethernet head plus one.
  badVersion[15] = 2;
  EXPECT_EQ(CheckWAIHeader(badVersion.data(), uint16_t(badVersion.size())), 0);
  Bytes reserved = Frame(8, 1, 0, 0, {1});
  reserved[19] = 1;
  EXPECT_EQ(CheckWAIHeader(reserved.data(), uint16_t(reserved.size())), 0);
  // 15 to 26 bytes pass the frame filter but carry no message.
  Bytes shortFrame = Frame(8, 1, 0, 0, {});
  // Twenty bytes are the Ethernet head and six header bytes, so even the length field is cut off.
  // The filter still answers 1, so a caller has to run CheckWAIHeader as well before it reads the
  // message.
  shortFrame.resize(20);
  WaiPeerTracking tracking{};
  std::memcpy(tracking.aeAddress, kAp, 6);
  EXPECT_EQ(Is88B4Packet(shortFrame.data(), 20, kOwn, &tracking), 1);
  EXPECT_EQ(CheckWAIHeader(shortFrame.data(), 20), 0);
}

TEST(WaiCodec, FrameFilterTracksTheAccessPointOnlyWhenAllowed) {
  WaiPeerTracking tracking{};
  std::memcpy(tracking.aeAddress, kAp, 6);
  const uint8_t other[6] = {2, 2, 2, 2, 2, 2};
  Bytes f = Frame(8, 1, 0, 0, {1}, other);
  // Another address is heard, but not taken until its message passed.
  EXPECT_EQ(Is88B4Packet(f.data(), uint16_t(f.size()), kOwn, &tracking), 2);
  EXPECT_EQ(tracking.roaming, 0);
  EXPECT_EQ(ToHex(tracking.aeAddress, 6), ToHex(kAp, 6));
  EXPECT_EQ(Is88B4Packet(f.data(), uint16_t(f.size()), kOwn, &tracking), 2);
  TakeNewAccessPoint(&tracking, f.data());
  EXPECT_EQ(tracking.roaming, 1);
  EXPECT_EQ(Is88B4Packet(f.data(), uint16_t(f.size()), kOwn, &tracking), 1);  // now the AE
  // A station that may not re-point the address is dropped and changes nothing.
  tracking.mayRepoint = [](const uint8_t*, uint16_t) { return false; };
  // The roles are swapped now: `other` is tracked and kAp is the foreign sender. With mayRepoint
  // answering false the result is 0 where it was 2 before.
  Bytes g = Frame(8, 1, 0, 0, {1}, kAp);
  EXPECT_EQ(Is88B4Packet(g.data(), uint16_t(g.size()), kOwn, &tracking), 0);
  EXPECT_EQ(ToHex(tracking.aeAddress, 6), ToHex(other, 6));
  // Wrong destination, ethertype or length.
  Bytes wrong = f;
  wrong[0] ^= 1;
  // The ad hoc filter gets no tracking record, so the sender's address plays no part in these
  // three refusals.
  EXPECT_EQ(Is88B4PacketAdhoc(wrong.data(), uint16_t(wrong.size()), kOwn), 0);
  wrong = f;
  wrong[13] = 0;
  EXPECT_EQ(Is88B4PacketAdhoc(wrong.data(), uint16_t(wrong.size()), kOwn), 0);
  // Fourteen bytes are the Ethernet head alone, one short of the smallest frame that passes.
  EXPECT_EQ(Is88B4PacketAdhoc(f.data(), 14, kOwn), 0);
}

TEST(WaiCodec, ReassemblyFollowsFragmentsAndDropsGaps) {
  auto state = std::make_unique<WAIReassembly>();
  std::memset(state.get(), 0, sizeof(*state));
  auto feed = [&](const Bytes& f) { return ReassembleWAIMessage(state.get(), f.data(), uint16_t(f.size())); };
  // Single messages complete at once, also with the previous subtype.
  EXPECT_EQ(feed(Frame(8, 1, 0, 0, {1, 2})), 1);
  EXPECT_EQ(feed(Frame(8, 2, 0, 0, {3})), 1);
  // A new subtype starting at fragment 2 without more: dropped.
  EXPECT_EQ(feed(Frame(10, 1, 2, 0, {4})), 0);
  // Same subtype, new sequence, fragment 2 alone completes.
  EXPECT_EQ(feed(Frame(10, 2, 2, 0, {5})), 1);
  // 0 (more), 1 (more), 2 (last): frame 0 whole plus the later bodies.
  Bytes f0 = Frame(11, 7, 0, 1, {0xA0, 0xA1});
  EXPECT_EQ(feed(f0), 0);
  EXPECT_EQ(feed(Frame(11, 7, 1, 1, {0xB0})), 0);
  EXPECT_EQ(feed(Frame(11, 7, 2, 0, {0xC0, 0xC1})), 1);
  // Fragment 0 is kept with its Ethernet head and WAI header, the later ones add their bodies
  // only: 28 + 1 + 2 = 31 bytes. The header in the buffer is unchanged, so its length field still
  // says 14, the length of fragment 0.
  Bytes expected = f0;
  expected.insert(expected.end(), {0xB0, 0xC0, 0xC1});
  EXPECT_EQ(ToHex(state->buffer, state->length), ToHex(expected));
  // 0 (more) then 2 (last): a gap drops the message.
  EXPECT_EQ(feed(Frame(12, 9, 0, 1, {1})), 0);
  EXPECT_EQ(feed(Frame(12, 9, 2, 0, {2})), 0);
  // The dropped message also empties the buffer, so nothing of fragment 0 can leak into the next
  // message.
  EXPECT_EQ(state->length, 0u);
}

TEST(WaiCodec, ReassemblyNeverGrowsPastItsBuffer) {
  auto state = std::make_unique<WAIReassembly>();
  std::memset(state.get(), 0, sizeof(*state));
  Bytes body(2600, 0x5A);
  // Both temporary frames live until the end of the whole expression, so the pointer from data()
  // stays valid during the call.
  ASSERT_EQ(ReassembleWAIMessage(state.get(), Frame(9, 3, 0, 1, body).data(), uint16_t(Frame(9, 3, 0, 1, body).size())), 0);
  int completed = 0;
  // Without a limit the forty fragments would add up to 2626 + 39 * 2600 = 104026 bytes, more than
  // a 16-bit length can hold. Every fragment announces another one, so no call may report a
  // complete message.
  for (int frag = 1; frag < 40; ++frag) {
    Bytes f = Frame(9, 3, uint8_t(frag), 1, body);
    completed += ReassembleWAIMessage(state.get(), f.data(), uint16_t(f.size()));
    EXPECT_LE(state->length, kWaiMessageMax);
  }
  EXPECT_EQ(completed, 0);
}

_WAPIPROTOCOL_WIE PskWie() { return TestWie(kSuitePsk); }

TEST(WaiCodec, WieWireFormRoundTrips) {
  _WAPIPROTOCOL_WIE w = PskWie();
  uint8_t out[64];
  uint16_t end = PackWIE(&w, false, out, 0, sizeof(out));
  // 22 is the element id and length byte plus the 20 bytes that the length announces. The counts
  // inside are little-endian, unlike the big-endian fields of the WAI header.
  ASSERT_EQ(end, 22);
  EXPECT_EQ(ToHex(out, end), "441401000100001472020100001472010014720100" "00");
  _WAPIPROTOCOL_WIE back{};
  EXPECT_EQ(UnpackWIE(&back, false, out, 0, end), 22);
  // The whole record is compared, unused suite entries included, which works because both records
  // started zeroed.
  EXPECT_EQ(std::memcmp(&back, &w, sizeof(w)), 0);
  // With the BKID switch on the count follows; a truncated element fails.
  EXPECT_EQ(PackWIE(&w, true, out, 0, sizeof(out)), 24);
  // 23 bytes cut the two-byte BKID count in half.
  EXPECT_EQ(UnpackWIE(&back, true, out, 0, 23), kWaiFailed);
  // Counts beyond the record's sixteen suites are refused.
  out[4] = 17;
  EXPECT_EQ(UnpackWIE(&back, false, out, 0, sizeof(out)), kWaiFailed);
}

// A request with lengths and types filled in and the contents left zero, since the codec tests
// look at the layout and not at the cryptography. The ASU list is filled whatever the flag says,
// so that the flag alone decides whether it is packed.
std::unique_ptr<WaiAccessAuthRequ> Request(uint8_t flag) {
  auto r = std::make_unique<WaiAccessAuthRequ>();
  std::memset(r.get(), 0, sizeof(*r));
  r->flag = flag;
  r->asueKeyData.length = 49;
  r->aeIdentity.type = 1;
  r->aeIdentity.length = 3;
  r->asueCertificate.cer_identify = 1;
  r->asueCertificate.cer_length = 5;
  r->ecdh.type = 1;
  r->ecdh.length = 11;
  r->asuList.type = 3;
  r->asuList.count = 1;
  r->asuList.identity[0].type = 1;
  r->asuList.identity[0].length = 2;
  r->signature.type = 1;
  r->signature.identity = r->aeIdentity;
  r->signature.algorithm.parameterType = 1;
  r->signature.algorithm.parameterLength = 11;
  r->signature.value.length = 48;
  return r;
}

TEST(WaiCodec, AccessAuthRequestCarriesTheAsuListOnlyWithFlagBit3) {
  uint8_t withList[2048], without[2048];
  auto a = Request(0x08);
  auto b = Request(0x00);
  uint16_t na = PackAccessAuthRequ(a.get(), withList, sizeof(withList));
  uint16_t nb = PackAccessAuthRequ(b.get(), without, sizeof(without));
  ASSERT_NE(na, kWaiFailed);
  ASSERT_NE(nb, kWaiFailed);
  // The list header is type, length, one further byte and count, 1 + 2 + 1 + 2 = 6; the identity
  // adds a kind and a length of two bytes each and its 2 bytes of data.
  EXPECT_EQ(na - nb, 6 + 4 + 2);  // list header and one 2-byte identity
  // The buffer starts at the WAI header, so the length is at bytes 6 and 7 here and not at 20 and
  // 21 as in a frame.
  EXPECT_EQ(withList[6] << 8 | withList[7], na);  // the header carries the length
  auto back = std::make_unique<WaiAccessAuthRequ>();
  EXPECT_EQ(UnpackAccessAuthRequ(back.get(), withList, na), na);
  EXPECT_EQ(back->asuList.count, 1);
  EXPECT_EQ(UnpackAccessAuthRequ(back.get(), without, nb), nb);
  // The signed part is the body without the signature.
  uint8_t signedPart[2048];
  uint16_t ns = PackAccessAuthRequSigned(a.get(), signedPart, sizeof(signedPart));
  // The comparison starts 12 bytes in because the signature does not cover the WAI header.
  EXPECT_EQ(std::memcmp(signedPart, withList + 12, ns), 0);
  // Empty key data cannot be encoded; neither can a buffer too small.
  a->asueKeyData.length = 0;
  EXPECT_EQ(PackAccessAuthRequ(a.get(), withList, sizeof(withList)), kWaiFailed);
  // The header, flag, two 32-byte fields and key data already need 12 + 1 + 64 + 1 + 49 = 127
  // bytes.
  EXPECT_EQ(PackAccessAuthRequ(b.get(), withList, 100), kWaiFailed);
  EXPECT_EQ(PackWAIHeader(8, 1, withList, 11), kWaiFailed);
}

// The body of an AccessAuthResp with FLAG bit 3 and `signatures` signature
// attributes after the verification result.
Bytes ResponseBody(int signatures) {
  Bytes b = {0x08};
  b.insert(b.end(), 64, 0x11);
  b.push_back(0);
  b.push_back(1);
  b.push_back(0x22);
  b.push_back(1);
  b.push_back(0x33);
  for (int i = 0; i < 2; ++i) b.insert(b.end(), {0, 1, 0, 2, 0xAA, 0xBB});
  // The verification result starts with its type and a length left at zero; the test below expects
  // the message to unpack all the same. Two 32-byte challenges and two pairs of a result byte and
  // a one-byte certificate follow.
  b.insert(b.end(), {2, 0, 0});
  b.insert(b.end(), 64, 0x44);
  for (int i = 0; i < 2; ++i) {
    b.push_back(0);
    b.insert(b.end(), {0, 1, 0, 1, 0xCC});
  }
  for (int s = 0; s < signatures; ++s) {
    // The length 16 covers the identity (5 bytes), the algorithm (7) and the value with its length
    // (4). The identity byte 0xD0 + s tells the signatures apart after unpacking.
    b.insert(b.end(), {1, 0, 16, 0, 1, 0, 1, uint8_t(0xD0 + s), 0, 0, 1, 1, 1, 0, 0, 0, 2, 0xEE, uint8_t(s)});
  }
  return b;
}

TEST(WaiCodec, AccessAuthResponseSignatureSlots) {
  auto r = std::make_unique<WaiAccessAuthResp>();
  Bytes two = Frame(5, 1, 0, 0, ResponseBody(2));
  ASSERT_NE(UnpackAccessAuthResp(r.get(), two.data() + 14, uint16_t(two.size() - 14)), kWaiFailed);
  // The last signature on the wire is the AE's and those before it belong to the ASU side. With a
  // single one of those, it goes into slot 1 and slot 0 stays empty, so code that reads slot 0
  // must look at its type first.
  EXPECT_EQ(r->asuSignatureCount, 1u);
  EXPECT_EQ(r->asuSignature[0].type, 0);  // first slot empty
  EXPECT_EQ(r->asuSignature[1].identity.data[0], 0xD0);
  EXPECT_EQ(r->aeSignature.identity.data[0], 0xD1);
  EXPECT_EQ(r->aeSignature.length, 16);  // the signed range ends where this many bytes and the head begin
  Bytes three = Frame(5, 1, 0, 0, ResponseBody(3));
  ASSERT_NE(UnpackAccessAuthResp(r.get(), three.data() + 14, uint16_t(three.size() - 14)), kWaiFailed);
  EXPECT_EQ(r->asuSignatureCount, 2u);
  EXPECT_EQ(r->asuSignature[0].identity.data[0], 0xD0);
  EXPECT_EQ(r->asuSignature[1].identity.data[0], 0xD1);
  EXPECT_EQ(r->aeSignature.identity.data[0], 0xD2);
  // One signature only is truncated.
  Bytes one = Frame(5, 1, 0, 0, ResponseBody(1));
  EXPECT_EQ(UnpackAccessAuthResp(r.get(), one.data() + 14, uint16_t(one.size() - 14)), kWaiFailed);
}

TEST(WaiCodec, KeyMessagesRoundTripAndTruncationFails) {
  WaiGroupKeyNotify n{};
  n.flag = 0;
  n.mskid = 1;
  n.keyData.length = 16;
  for (int i = 0; i < 16; ++i) n.keyData.data[i] = uint8_t(i);
  n.mic[19] = 0x77;
  uint8_t buf[512];
  uint16_t len = PackGroupKeyNotify(&n, buf, sizeof(buf));
  // Header, flag, MSKID, USKID, ADDID, two 16-byte fields, the key data with its length byte, and
  // the MIC: 96 bytes in all.
  ASSERT_EQ(len, 12 + 1 + 1 + 1 + 12 + 16 + 16 + 17 + 20);
  WaiGroupKeyNotify back{};
  EXPECT_EQ(UnpackGroupKeyNotify(&back, buf, len), len);
  EXPECT_EQ(back.mic[19], 0x77);
  // Every shorter length has to fail, so a cut at any field boundary is covered as well as one
  // inside a field.
  for (uint16_t cut = 0; cut < len; ++cut) EXPECT_EQ(UnpackGroupKeyNotify(&back, buf, cut), kWaiFailed) << cut;

  WaiSessNegResp resp{};
  resp.wie = PskWie();
  resp.uskid = 1;
  len = PackSessNegResp(&resp, true, buf, sizeof(buf));
  ASSERT_NE(len, kWaiFailed);
  WaiSessNegResp respBack{};
  EXPECT_EQ(UnpackSessNegResp(&respBack, true, buf, len), len);
  EXPECT_EQ(std::memcmp(&respBack.wie, &resp.wie, sizeof(resp.wie)), 0);
  // The MIC part is the body without the MIC.
  uint8_t mic[512];
  uint16_t micLen = PackSessNegRespMic(&resp, true, mic, sizeof(mic));
  // The 12 header bytes and the 20 MIC bytes drop out, and the remaining bytes must match those
  // sent.
  EXPECT_EQ(micLen, len - 12 - 20);
  EXPECT_EQ(std::memcmp(mic, buf + 12, micLen), 0);
  // A message of another subtype does not unpack.
  WaiSessNegAck ack{};
  EXPECT_EQ(UnpackSessNegAck(&ack, true, buf, len), kWaiFailed);
}

// Random and mutated messages through every decoder and the reassembly:
// nothing may read or write out of bounds (the sanitizers watch).
TEST(WaiCodec, SurvivesAFuzzRun) {
  // The fixed seed lets a failing run be repeated.
  std::mt19937 rng(17);
  std::vector<Bytes> seeds = {Frame(5, 1, 0, 0, ResponseBody(2)), Frame(5, 1, 0, 0, ResponseBody(3))};
  {
    uint8_t buf[2048];
    auto r = Request(0x08);
    uint16_t n = PackAccessAuthRequ(r.get(), buf, sizeof(buf));
    Bytes f = Frame(4, 1, 0, 0, {});
    // Cutting to 14 bytes keeps just the Ethernet head, because the packed message brings its own
    // WAI header.
    f.resize(14);
    f.insert(f.end(), buf, buf + n);
    seeds.push_back(f);
    WaiGroupKeyNotify g{};
    g.keyData.length = 16;
    n = PackGroupKeyNotify(&g, buf, sizeof(buf));
    f.resize(14);
    f.insert(f.end(), buf, buf + n);
    seeds.push_back(f);
  }
  auto records = std::make_unique<WaiAccessAuthResp>();
  auto request = std::make_unique<WaiAccessAuthRequ>();
  auto active = std::make_unique<WaiAuthActive>();
  auto certRequ = std::make_unique<WaiCertAuthRequ>();
  auto certResp = std::make_unique<WaiCertAuthResp>();
  // The reassembly state lives through all rounds, so a mutated fragment also meets what earlier
  // rounds left behind.
  auto state = std::make_unique<WAIReassembly>();
  std::memset(state.get(), 0, sizeof(*state));
  for (int round = 0; round < 20000; ++round) {
    Bytes f = seeds[rng() % seeds.size()];
    int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; ++e) {
      switch (rng() % 4) {
        case 0: f[rng() % f.size()] = uint8_t(rng()); break;
        // The new size lies between 14 and the present size, so this edit never lengthens the
        // frame.
        case 1: f.resize(14 + rng() % (f.size() - 13)); break;
        case 2: f.insert(f.begin() + long(14 + rng() % (f.size() - 13)), uint8_t(rng())); break;
        default: f[14 + 12 + rng() % 40 % (f.size() > 26 ? f.size() - 26 : 1)] = 0xFF; break;
      }
      // At least one byte after the Ethernet head keeps n at 1 or more, and the modulus f.size() -
      // 13 of the next edit at 2 or more.
      if (f.size() < 15) f.resize(15);
    }
    const uint8_t* m = f.data() + 14;
    uint16_t n = uint16_t(f.size() - 14);
    UnpackAccessAuthResp(records.get(), m, n);
    UnpackAccessAuthRequ(request.get(), m, n);
    UnpackAuthActive(active.get(), m, n);
    UnpackCertAuthRequ(certRequ.get(), m, n);
    UnpackCertAuthResp(certResp.get(), m, n);
    WaiSessNegRequ a{};
    WaiSessNegResp b{};
    WaiSessNegAck c{};
    WaiGroupKeyNotify d{};
    WaiGroupKeyResp e{};
    _WAPIPROTOCOL_WIE w{};
    UnpackSessNegRequ(&a, m, n);
    // The random bit runs the decoder with its switch both on and off.
    UnpackSessNegResp(&b, rng() & 1, m, n);
    UnpackSessNegAck(&c, rng() & 1, m, n);
    UnpackGroupKeyNotify(&d, m, n);
    UnpackGroupKeyResp(&e, m, n);
    UnpackWIE(&w, true, m, 0, n);
    ReassembleWAIMessage(state.get(), f.data(), uint16_t(f.size()));
    ASSERT_LE(state->length, kWaiMessageMax);
  }
}

}  // namespace
