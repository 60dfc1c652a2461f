/*
 * Turns WAI messages into bytes and back, and recognises and joins the Ethernet frames that carry
 * them. For incoming traffic, Is88B4Packet judges a frame by its addresses and type, and
 * ReassembleWAIMessage gathers fragments in a WAIReassembly whose buffer begins with the 14-byte
 * Ethernet header; the Unpack functions expect a message that begins at the WAI header after it.
 * The Write and Read helpers deal with one nested structure apiece and pass along one Writer or
 * Reader, whose position links field to field. Outgoing messages go through WholeMessage, which
 * packs the header first and fills in its length last. Packing and unpacking report an end offset,
 * or kWaiFailed.
 */
#include "wapi/WaiCodec.h"

#include <cstring>
#include <memory>

#include "wapi/ByteFields.h"
#include "wapi/CertificateCodec.h"

namespace pellam {
namespace {

constexpr uint32_t kEtherHeader = 14;
constexpr uint32_t kWaiHeader = 12;
constexpr uint32_t kBodyOffset = kEtherHeader + kWaiHeader;

// Callers write field after field without testing the outcome, so this is where a failed write
// comes to light. The result is the writer's position in the buffer, including the offset it
// started from, not the number of bytes added.
uint16_t Finish(const Writer& w) { return w.ok() && w.at() <= 0xFFFF ? uint16_t(w.at()) : kWaiFailed; }

// A length-prefixed value of length 0 cannot be encoded: the length is
// written and the field fails.
void ShortValue(Writer& w, const WaiShortValue& v) {
  w.U8(v.length);
  if (v.length == 0) w.Fail();
  w.Bytes(v.data, v.length);
}

bool ReadShortValue(Reader& r, WaiShortValue* v) {
  if (!r.U8(&v->length) || !r.Bytes(v->data, v->length)) return false;
  // The terminator is not on the wire, so it is set here. A length of 0 is not refused here,
  // though ShortValue refuses to write one.
  v->terminator = 0;
  return true;
}

// The record keeps a GBW identity at fixed places: subject length at 0, issuer length at
// kGbwIdentityIssuerOffset, serial at its own offset. On the wire the parts close up. A 5-byte
// subject and a 7-byte issuer take 1 + 5 + 1 + 7 + 4 = 18 bytes after type and length. The length
// field goes out as the caller set it; it is not worked out from the parts.
void WriteIdentity(Writer& w, const _WAPIPROTOCOL_IDENTITY& id) {
  w.U16(id.type);
  w.U16(id.length);
  if (id.type == kCertX509) {
    if (id.length > sizeof(id.data)) return w.Fail();
    w.Bytes(id.data, id.length);
  } else if (id.type == kCertGbw) {
    uint8_t subjectLength = id.data[0];
    uint8_t issuerLength = id.data[kGbwIdentityIssuerOffset];
    w.U8(subjectLength);
    w.Bytes(id.data + 1, subjectLength);
    w.U8(issuerLength);
    w.Bytes(id.data + kGbwIdentityIssuerOffset + 1, issuerLength);
    uint32_t serial;
    // The serial lies in a byte array at an offset that need not suit a 32-bit access, so it is
    // copied out rather than read through a cast pointer.
    std::memcpy(&serial, id.data + kGbwIdentitySerialOffset, 4);
    w.U32(serial);
  } else {
    w.Fail();
  }
}

// Spreads the closed-up wire form back to the fixed places WriteIdentity reads from. The record is
// cleared first, so the gap behind a short name holds zeros and not remains of an earlier
// identity.
bool ReadIdentity(Reader& r, _WAPIPROTOCOL_IDENTITY* id) {
  std::memset(id, 0, sizeof(*id));
  if (!r.U16(&id->type) || !r.U16(&id->length)) return false;
  // The length comes from the wire, so it is held against the array before the copy.
  if (id->type == kCertX509) return id->length <= sizeof(id->data) && r.Bytes(id->data, id->length);
  if (id->type != kCertGbw) return false;
  uint8_t n = 0;
  if (!r.U8(&n) || !r.Bytes(id->data + 1, n)) return false;
  id->data[0] = n;
  if (!r.U8(&n) || !r.Bytes(id->data + kGbwIdentityIssuerOffset + 1, n)) return false;
  id->data[kGbwIdentityIssuerOffset] = n;
  uint32_t serial = 0;
  if (!r.U32(&serial)) return false;
  std::memcpy(id->data + kGbwIdentitySerialOffset, &serial, 4);
  return true;
}

// PackCertificate works on a raw buffer with offsets, so the writer lends its buffer and position
// and then moves past what was written. If the position is 100 and packing ends at 640, the writer
// skips 540 bytes. A writer that has already failed is left alone, as its position no longer means
// anything.
void WriteCertificate(Writer& w, const _WAPIPROTOCOL_CERTIFICATE& c) {
  if (!w.ok()) return;
  // The offset parameter has 16 bits. A bare cast would turn position 65546 into 10 and aim the
  // certificate at the start of the message; the clamp keeps it at the top.
  uint16_t end = PackCertificate(&c, w.buffer(), uint16_t(w.at() > 0xFFFF ? 0xFFFF : w.at()), w.size());
  if (end == kPackFailed) return w.Fail();
  w.Skip(end - w.at());
}

bool UnpackCertificate(Reader& r, _WAPIPROTOCOL_CERTIFICATE* c) {
  uint16_t kind = 0, length = 0;
  // The length must be held against what remains before going on, because the GBW branch hands a
  // bare pointer and this length to a parser that does not go through the reader.
  if (!r.U16(&kind) || !r.U16(&length) || length > r.remaining()) return false;
  if (kind == kCertX509) {
    if (length > sizeof(c->data)) return false;
    std::memset(c, 0, sizeof(*c));
    c->cer_identify = kind;
    c->cer_length = length;
    return r.Bytes(c->data, length);
  }
  if (kind != kCertGbw) return false;
  if (UnpackGBWCertificateBody(r.here(), length, c) != 0) return false;
  // The reader moves by the declared length, whatever the body parser made of the bytes, so the
  // next field is looked for where the sender said the certificate ends.
  return r.Skip(length);
}

// Parameter bytes follow for parameter type 1; with another type the record ends after the
// parameter length. ReadAlgorithm accepts type 1 alone, so such a record does not read back.
void WriteAlgorithm(Writer& w, const _WAPIPROTOCOL_SIGNATURE_ALGORITHM& a) {
  w.U16(a.length);
  w.U8(a.hashAlgorithm);
  w.U8(a.signatureAlgorithm);
  w.U8(a.parameterType);
  w.U16(a.parameterLength);
  if (a.parameterType == 1) {
    if (a.parameterLength > sizeof(a.parameter)) return w.Fail();
    w.Bytes(a.parameter, a.parameterLength);
  }
}

bool ReadAlgorithm(Reader& r, _WAPIPROTOCOL_SIGNATURE_ALGORITHM* a) {
  return r.U16(&a->length) && r.U8(&a->hashAlgorithm) && r.U8(&a->signatureAlgorithm) && r.U8(&a->parameterType) &&
         a->parameterType == 1 && r.U16(&a->parameterLength) && a->parameterLength <= sizeof(a->parameter) &&
         r.Bytes(a->parameter, a->parameterLength);
}

void WriteSignature(Writer& w, const _WAPIPROTOCOL_SIGNATURE& s) {
  w.U8(s.type);
  w.U16(s.length);
  WriteIdentity(w, s.identity);
  WriteAlgorithm(w, s.algorithm);
  w.U16(s.value.length);
  // An empty signature value is refused when writing. The length has already gone out by then, but
  // the failed writer makes Finish discard the whole result.
  if (s.value.length == 0 || s.value.length > sizeof(s.value.value)) return w.Fail();
  w.Bytes(s.value.value, s.value.length);
}

// The chain stops at the first field that fails, and the order of its terms is the wire order.
// Moving a term changes the format, and the size test has to stay in front of the copy it
// protects.
bool ReadSignature(Reader& r, _WAPIPROTOCOL_SIGNATURE* s) {
  std::memset(s, 0, sizeof(*s));
  return r.U8(&s->type) && s->type == 1 && r.U16(&s->length) && ReadIdentity(r, &s->identity) &&
         ReadAlgorithm(r, &s->algorithm) && r.U16(&s->value.length) && s->value.length <= sizeof(s->value.value) &&
         r.Bytes(s->value.value, s->value.length);
}

void WriteEcdh(Writer& w, const WaiEcdhParameter& e) {
  w.U8(e.type);
  w.U16(e.length);
  // Other types are written as type and length with no data, a form that ReadEcdh rejects.
  if (e.type == 1) {
    if (e.length == 0 || e.length > sizeof(e.data)) return w.Fail();
    w.Bytes(e.data, e.length);
  }
}

bool ReadEcdh(Reader& r, WaiEcdhParameter* e) {
  std::memset(e, 0, sizeof(*e));
  return r.U8(&e->type) && e->type == 1 && r.U16(&e->length) && e->length <= sizeof(e->data) &&
         r.Bytes(e->data, e->length);
}

void WriteIdentityList(Writer& w, const WaiIdentityList& l) {
  w.U8(l.type);
  w.U16(l.length);
  w.U8(l.reserved);
  w.U16(l.count);
  // Tested before the loop, since the count is also the index limit for the identity array.
  if (l.count > kWaiMaxIdentities) return w.Fail();
  for (int i = 0; i < l.count; ++i) WriteIdentity(w, l.identity[i]);
}

// Does not clear the list itself: both callers have zeroed the whole message beforehand, so
// entries past the count are zero.
bool ReadIdentityList(Reader& r, WaiIdentityList* l) {
  if (!r.U8(&l->type) || !r.U16(&l->length) || !r.U8(&l->reserved) || !r.U16(&l->count) ||
      l->count > kWaiMaxIdentities)
    return false;
  for (int i = 0; i < l->count; ++i)
    if (!ReadIdentity(r, &l->identity[i])) return false;
  return true;
}

// Each certificate has its result byte directly in front. The second result has no fixed offset,
// because the first certificate varies in size.
void WriteCertResult(Writer& w, const WaiCertVerifyResult& c) {
  w.U8(c.type);
  w.U16(c.length);
  w.Bytes(c.challenge1, 32);
  w.Bytes(c.challenge2, 32);
  w.U8(c.asueResult);
  WriteCertificate(w, c.asueCertificate);
  w.U8(c.aeResult);
  WriteCertificate(w, c.aeCertificate);
}

bool ReadCertResult(Reader& r, WaiCertVerifyResult* c) {
  return r.U8(&c->type) && r.U16(&c->length) && r.Bytes(c->challenge1, 32) && r.Bytes(c->challenge2, 32) &&
         r.U8(&c->asueResult) && UnpackCertificate(r, &c->asueCertificate) && r.U8(&c->aeResult) &&
         UnpackCertificate(r, &c->aeCertificate);
}

void WriteWie(Writer& w, const _WAPIPROTOCOL_WIE& wie, bool withBkid) {
  if (!w.ok()) return;
  // PackWIE returns an end offset in the same buffer, so the difference from the present position
  // is the element's size.
  uint16_t end = PackWIE(&wie, withBkid, w.buffer(), uint16_t(w.at()), w.size());
  if (end == kWaiFailed) return w.Fail();
  w.Skip(end - w.at());
}

bool ReadWie(Reader& r, _WAPIPROTOCOL_WIE* wie, bool withBkid) {
  // UnpackWIE takes a 16-bit size. Without the clamp 70000 remaining bytes would be cast to 4464,
  // and a longer element would seem cut off.
  uint32_t room = r.remaining() > 0xFFFF ? 0xFFFF : r.remaining();
  // With offset 0 at the reader's position, the returned end is also the number of bytes to skip.
  uint16_t end = UnpackWIE(wie, withBkid, r.here(), 0, uint16_t(room));
  return end != kWaiFailed && r.Skip(end);
}

// A header, then the body; checks the header and leaves the reader at the body.
bool ReadHeader(Reader& r, uint8_t subtype) {
  uint16_t version = 0, reserved = 0, length = 0, sequence = 0;
  uint8_t type = 0, sub = 0, fragment = 0, flag = 0;
  // The fields add up to the 12 bytes of kWaiHeader. Length, sequence, fragment and flag are read
  // to move the reader on and are not compared with anything.
  return r.U16(&version) && r.U8(&type) && r.U8(&sub) && r.U16(&reserved) && r.U16(&length) && r.U16(&sequence) &&
         r.U8(&fragment) && r.U8(&flag) && version == 1 && type == 1 && sub == subtype && reserved == 0;
}

// The reading counterpart of Finish. Bytes left over after the last field are not an error here; a
// caller can see them by comparing the result with the length it passed in.
uint16_t Consumed(const Reader& r, bool ok) { return ok && r.at() <= 0xFFFF ? uint16_t(r.at()) : kWaiFailed; }

// Writes the header, lets `body` write the rest, and patches the length.
template <typename Body>
uint16_t WholeMessage(uint8_t subtype, uint16_t sequence, uint8_t* buffer, uint16_t size, Body body) {
  if (PackWAIHeader(subtype, sequence, buffer, size) == kWaiFailed) return kWaiFailed;
  // The body starts right behind the header, which already stands in the same buffer with a length
  // of 0.
  Writer w(buffer, kWaiHeader, size);
  body(w);
  uint16_t length = Finish(w);
  // The length is known only now, since certificates, identities and key data vary in size. It
  // counts the header too: a session negotiation request has 12 + 1 + 16 + 1 + 12 + 32 = 74 bytes,
  // and 74 is what goes into the header.
  if (length != kWaiFailed) PatchWAILength(buffer, length);
  return length;
}

// ---- Bodies.

void SessNegRespBody(Writer& w, const WaiSessNegResp& m, bool wieBkid) {
  // Shared by PackSessNegRespMic and PackSessNegResp, so that both produce the same bytes; a field
  // added to one alone would make them differ. The element starts after 94 fixed bytes.
  w.U8(m.flag);
  w.Bytes(m.bkid, 16);
  w.U8(m.uskid);
  w.Bytes(m.addid, 12);
  w.Bytes(m.asueChallenge, 32);
  w.Bytes(m.aeChallenge, 32);
  WriteWie(w, m.wie, wieBkid);
}

// Unlike the response body this one carries no AE challenge, so the element starts after 62 bytes.
void SessNegAckBody(Writer& w, const WaiSessNegAck& m, bool wieBkid) {
  w.U8(m.flag);
  w.Bytes(m.bkid, 16);
  w.U8(m.uskid);
  w.Bytes(m.addid, 12);
  w.Bytes(m.asueChallenge, 32);
  WriteWie(w, m.wie, wieBkid);
}

void GroupKeyNotifyBody(Writer& w, const WaiGroupKeyNotify& m) {
  w.U8(m.flag);
  w.U8(m.mskid);
  w.U8(m.uskid);
  w.Bytes(m.addid, 12);
  w.Bytes(m.dataSerial, 16);
  w.Bytes(m.keyNotifyId, 16);
  // Empty key data fails the whole message, through ShortValue.
  ShortValue(w, m.keyData);
}

void GroupKeyRespBody(Writer& w, const WaiGroupKeyResp& m) {
  w.U8(m.flag);
  w.U8(m.mskid);
  w.U8(m.uskid);
  w.Bytes(m.addid, 12);
  w.Bytes(m.keyNotifyId, 16);
}

void AccessAuthRequSignedBody(Writer& w, const WaiAccessAuthRequ& m) {
  w.U8(m.flag);
  w.Bytes(m.authId, 32);
  w.Bytes(m.asueChallenge, 32);
  ShortValue(w, m.asueKeyData);
  WriteIdentity(w, m.aeIdentity);
  WriteCertificate(w, m.asueCertificate);
  WriteEcdh(w, m.ecdh);
  // Bit 0x08 of the flag is the sign on the wire that a list follows. UnpackAccessAuthRequ tests
  // the same bit, so flag and list must be set together.
  if (m.flag & 0x08) WriteIdentityList(w, m.asuList);
}

}  // namespace

// ------------------------------------------------------------------ frames

int Is88B4Packet(const uint8_t* frame, uint16_t length, const uint8_t own[6], WaiPeerTracking* tracking) {
  // Returns 0 for a frame to ignore, 1 for one from the access point being followed, and 2 for one
  // from another address that may be taken up. When no mayRepoint is set, other addresses give 2
  // as well. Nothing is changed here: on 2 the caller decides whether to call TakeNewAccessPoint.
  if (!Is88B4PacketAdhoc(frame, length, own)) return 0;
  if (std::memcmp(frame + 6, tracking->aeAddress, 6) == 0) return 1;
  if (tracking->mayRepoint && !tracking->mayRepoint(frame, length)) return 0;
  return 2;
}

// Bytes 6 to 11 of the frame are the sender's address. Once they are stored, Is88B4Packet answers
// 1 for further frames from that sender.
void TakeNewAccessPoint(WaiPeerTracking* tracking, const uint8_t* frame) {
  std::memcpy(tracking->aeAddress, frame + 6, 6);
  tracking->roaming = 1;
}

int Is88B4PacketAdhoc(const uint8_t* frame, uint16_t length, const uint8_t own[6]) {
  // 15 bytes are the Ethernet header and at least one byte after it. The destination must equal
  // the own address, so broadcast frames give 0.
  if (!frame || length < 15) return 0;
  if (std::memcmp(frame, own, 6) != 0) return 0;
  return frame[12] == 0x88 && frame[13] == 0xB4 ? 1 : 0;
}

// Returns the subtype, or 0 for a header that does not fit; 0 is free for this because no accepted
// subtype has that value. A frame of exactly 26 bytes, headers without a body, is refused, which
// lets ReassembleWAIMessage subtract kBodyOffset without going below zero.
uint8_t CheckWAIHeader(const uint8_t* frame, uint16_t length) {
  if (length <= kEtherHeader + kWaiHeader) return 0;
  const uint8_t* h = frame + kEtherHeader;
  if (h[0] != 0 || h[1] != 1 || h[2] != 1 || h[4] != 0 || h[5] != 0) return 0;
  uint8_t sub = h[3];
  // Subtypes 6 and 7 lie in the gap between the two ranges and are refused, as is anything above
  // 12.
  return (sub >= 1 && sub <= 5) || (sub >= 8 && sub <= 12) ? sub : 0;
}

// Returns 1 when the buffer holds a complete message and 0 while fragments are outstanding or the
// frame was not used. The headers in the buffer remain those of the frame that started the
// message, so the WAI length there does not grow with appended fragments.
int ReassembleWAIMessage(WAIReassembly* s, const uint8_t* frame, uint16_t length) {
  uint8_t sub = CheckWAIHeader(frame, length);
  if (sub == 0) return 0;
  const uint8_t* h = frame + kEtherHeader;
  uint16_t seq = uint16_t(h[8] << 8 | h[9]);
  uint8_t frag = h[10];
  bool more = h[11] != 0;
  // Leaves lastFragment to the code that calls it; each branch sets it right after.
  auto start = [&] {
    s->lastSubtype = sub;
    s->lastSequence = seq;
    std::memcpy(s->buffer, frame, length);
    s->length = length;
  };
  auto drop = [&] {
    s->length = 0;
    s->lastFragment = 0;
  };
  // A message that would outgrow the buffer is dropped whole.
  auto append = [&] {
    uint32_t body = uint32_t(length) - kBodyOffset;
    // Length 0 means no message is under way. The test is needed after drop, which also resets
    // lastFragment to 0: a late fragment 1 with the same sequence would pass as the next in order
    // and be appended to nothing.
    if (s->length == 0 || s->length + body > kWaiMessageMax) {
      drop();
      return false;
    }
    // Later fragments add their bodies without the 26 header bytes: two frames of 1400 bytes make
    // 1400 + 1374 = 2774.
    std::memcpy(s->buffer + s->length, frame + kBodyOffset, body);
    s->length += body;
    s->lastFragment = frag;
    return true;
  };
  if (sub != s->lastSubtype) {
    start();
    s->lastFragment = frag;
    if (more) return 0;
    // A last fragment with a number above 0 is the tail of a message whose beginning was not
    // received. The length is put back to 0 so that nothing can be appended to it.
    if (frag == 0) return 1;
    s->length = 0;
    return 0;
  }
  if (seq != s->lastSequence) {
    start();
    s->lastFragment = frag;
    return more ? 0 : 1;
  }
  // Fragment 0 under a known sequence is a repeat and starts the message over. A repeated
  // single-frame message is therefore reported as complete again, and the caller must cope with
  // the duplicate.
  if (frag == 0) {
    start();
    s->lastFragment = 0;
    return more ? 0 : 1;
  }
  // Fragments must arrive in order. After fragment 2 only 3 is accepted; a second 2 or an early 4
  // drops what has been gathered, and the message has to start again.
  if (frag == uint8_t(s->lastFragment + 1)) {
    if (!append()) return 0;
    return more ? 0 : 1;
  }
  drop();
  return 0;
}

// ------------------------------------------------------------------ header

uint16_t PackWAIHeader(uint8_t subtype, uint16_t sequence, uint8_t* buffer, uint16_t size) {
  if (size < kWaiHeader) return kWaiFailed;
  Writer w(buffer, 0, size);
  w.U16(1);
  w.U8(1);
  w.U8(subtype);
  w.U16(0);
  // Placeholder for the length, which PatchWAILength overwrites.
  w.U16(0);
  w.U16(sequence);
  // Fragment number 0 and no more-fragments flag: messages are packed as a single piece.
  w.U8(0);
  w.U8(0);
  return Finish(w);
}

void PatchWAILength(uint8_t* message, uint16_t length) {
  // The length sits at byte 6, after version, type, subtype and reserved, high byte first: 300
  // becomes 0x01, 0x2C.
  message[6] = uint8_t(length >> 8);
  message[7] = uint8_t(length);
}

// --------------------------------------------------------------- attributes

uint16_t PackWIE(const _WAPIPROTOCOL_WIE* wie, bool withBkid, uint8_t* buffer, uint16_t offset, uint16_t size) {
  // The counts steer the loops over the arrays, so they are tested before anything is written. The
  // BKID count matters only when the BKIDs are wanted and may hold anything otherwise.
  if (wie->akmCount > 16 || wie->unicastCount > 16 || (withBkid && wie->bkidCount > 16)) return kWaiFailed;
  Writer w(buffer, offset, size);
  // The element's 16-bit fields go low byte first, unlike the message fields around it, so U16
  // cannot be used. Version 1 becomes 01 00.
  auto le16 = [&](uint16_t v) {
    w.U8(uint8_t(v));
    w.U8(uint8_t(v >> 8));
  };
  w.U8(wie->elementId);
  w.U8(wie->length);
  le16(wie->version);
  le16(wie->akmCount);
  for (int i = 0; i < wie->akmCount; ++i) w.U32(wie->akm[i]);
  le16(wie->unicastCount);
  for (int i = 0; i < wie->unicastCount; ++i) w.U32(wie->unicast[i]);
  w.U32(wie->multicast);
  le16(wie->capability);
  // The BKID part leaves no mark of its own in the element, so writer and reader must be given the
  // same withBkid. With one suite of each kind the element takes 22 bytes without this part and 24
  // with an empty list.
  if (withBkid) {
    le16(wie->bkidCount);
    for (int i = 0; i < wie->bkidCount; ++i) w.Bytes(wie->bkid[i], 16);
  }
  return Finish(w);
}

uint16_t UnpackWIE(_WAPIPROTOCOL_WIE* wie, bool withBkid, const uint8_t* data, uint16_t offset, uint16_t size) {
  // Without this test the subtraction below would wrap and give the reader a huge size.
  if (offset > size) return kWaiFailed;
  Reader r(data + offset, uint32_t(size - offset));
  auto le16 = [&](uint16_t* v) {
    uint8_t lo = 0, hi = 0;
    if (!r.U8(&lo) || !r.U8(&hi)) return false;
    *v = uint16_t(lo | hi << 8);
    return true;
  };
  // The record is packed: fields are read into locals, never through
  // pointers to its members.
  std::memset(wie, 0, sizeof(*wie));
  uint8_t id = 0, length = 0;
  uint16_t version = 0, akmCount = 0, unicastCount = 0, capability = 0, bkidCount = 0;
  uint32_t suite = 0;
  // A count over 16 is refused before it is stored or used as a loop limit. On a later failure the
  // record keeps what was read so far, so its contents count only when the call succeeds.
  if (!r.U8(&id) || !r.U8(&length) || !le16(&version) || !le16(&akmCount) || akmCount > 16) return kWaiFailed;
  wie->elementId = id;
  wie->length = length;
  wie->version = version;
  wie->akmCount = akmCount;
  for (int i = 0; i < akmCount; ++i) {
    if (!r.U32(&suite)) return kWaiFailed;
    wie->akm[i] = suite;
  }
  if (!le16(&unicastCount) || unicastCount > 16) return kWaiFailed;
  wie->unicastCount = unicastCount;
  for (int i = 0; i < unicastCount; ++i) {
    if (!r.U32(&suite)) return kWaiFailed;
    wie->unicast[i] = suite;
  }
  if (!r.U32(&suite) || !le16(&capability)) return kWaiFailed;
  wie->multicast = suite;
  wie->capability = capability;
  if (withBkid) {
    if (!le16(&bkidCount) || bkidCount > 16) return kWaiFailed;
    wie->bkidCount = bkidCount;
    for (int i = 0; i < bkidCount; ++i)
      if (!r.Bytes(wie->bkid[i], 16)) return kWaiFailed;
  }
  // The reader counts from the start of the element, so the offset is added back: 22 bytes read
  // from offset 30 give 52.
  uint32_t end = offset + r.at();
  return end <= 0xFFFF ? uint16_t(end) : kWaiFailed;
}

// Writes an identity by itself at an offset. The returned end can serve as the offset of the next
// such call.
uint16_t PackIdentity(const _WAPIPROTOCOL_IDENTITY* identity, uint8_t* buffer, uint16_t offset, uint16_t size) {
  Writer w(buffer, offset, size);
  WriteIdentity(w, *identity);
  return Finish(w);
}

uint16_t PackSignature(const _WAPIPROTOCOL_SIGNATURE* signature, uint8_t* buffer, uint16_t offset, uint16_t size) {
  Writer w(buffer, offset, size);
  WriteSignature(w, *signature);
  return Finish(w);
}

uint16_t PackCertVerifyResult(const WaiCertVerifyResult* result, uint8_t* buffer, uint16_t offset, uint16_t size) {
  Writer w(buffer, offset, size);
  WriteCertResult(w, *result);
  return Finish(w);
}

// ----------------------------------------------------------------- messages

uint16_t UnpackAuthActive(WaiAuthActive* out, const uint8_t* message, uint16_t length) {
  // Clearing first leaves zeros in whatever the message does not carry. When reading fails, the
  // fields before the fault stay filled in, so the result must be tested before the contents are
  // used; the other Unpack functions work the same way.
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  bool ok = ReadHeader(r, WAI_AUTH_ACTIVE) && r.U8(&out->flag) && r.Bytes(out->authId, 32) &&
            ReadIdentity(r, &out->asuIdentity) && UnpackCertificate(r, &out->aeCertificate) && ReadEcdh(r, &out->ecdh);
  return Consumed(r, ok);
}

// Gives the bytes between the header and the signature, without either. PackAccessAuthRequ uses
// the same body function, so a signature made over this output matches the body sent, provided the
// fields are not altered in between.
uint16_t PackAccessAuthRequSigned(const WaiAccessAuthRequ* in, uint8_t* buffer, uint16_t size) {
  Writer w(buffer, 0, size);
  AccessAuthRequSignedBody(w, *in);
  return Finish(w);
}

uint16_t PackAccessAuthRequ(const WaiAccessAuthRequ* in, uint8_t* buffer, uint16_t size) {
  return WholeMessage(WAI_ACCESS_AUTH_REQU, 1, buffer, size, [&](Writer& w) {
    AccessAuthRequSignedBody(w, *in);
    WriteSignature(w, in->signature);
  });
}

uint16_t UnpackAccessAuthRequ(WaiAccessAuthRequ* out, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  bool ok = ReadHeader(r, WAI_ACCESS_AUTH_REQU) && r.U8(&out->flag) && r.Bytes(out->authId, 32) &&
            r.Bytes(out->asueChallenge, 32) && ReadShortValue(r, &out->asueKeyData) &&
            ReadIdentity(r, &out->aeIdentity) && UnpackCertificate(r, &out->asueCertificate) &&
            ReadEcdh(r, &out->ecdh) && (!(out->flag & 0x08) || ReadIdentityList(r, &out->asuList)) &&
            ReadSignature(r, &out->signature);
  return Consumed(r, ok);
}

uint16_t UnpackAccessAuthResp(WaiAccessAuthResp* out, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  bool ok = ReadHeader(r, WAI_ACCESS_AUTH_RESP) && r.U8(&out->flag) && r.Bytes(out->asueChallenge, 32) &&
            r.Bytes(out->aeChallenge, 32) && r.U8(&out->accessResult) && ReadShortValue(r, &out->asueKeyData) &&
            ReadShortValue(r, &out->aeKeyData) && ReadIdentity(r, &out->aeIdentity) &&
            ReadIdentity(r, &out->asueIdentity);
  if (!ok) return kWaiFailed;
  // With this flag bit, a certificate result and one or two ASU signatures stand before the AE
  // signature. No field tells how many; it follows from whether bytes remain after two signatures
  // have been read.
  if (out->flag & 0x08) {
    auto second = std::make_unique<_WAPIPROTOCOL_SIGNATURE>();
    if (!ReadCertResult(r, &out->certResult) || !ReadSignature(r, &out->asuSignature[1])) return kWaiFailed;
    if (!ReadSignature(r, second.get())) return kWaiFailed;
    if (r.remaining() == 0) {
      // One ASU signature: it sits in the second slot, the first stays empty.
      out->aeSignature = *second;
      out->asuSignatureCount = 1;
      return Consumed(r, true);
    }
    // More bytes mean that both signatures read so far are the ASU's and the AE's is still to
    // come. Slot 1 must be copied to slot 0 before the second signature replaces it.
    out->asuSignature[0] = out->asuSignature[1];
    out->asuSignature[1] = *second;
    out->asuSignatureCount = 2;
  }
  // Reached without the flag bit, with the count left at 0, or after two ASU signatures.
  ok = ReadSignature(r, &out->aeSignature);
  return Consumed(r, ok);
}

uint16_t PackCertAuthRequ(const WaiCertAuthRequ* in, uint8_t* buffer, uint16_t size) {
  return WholeMessage(WAI_CERT_AUTH_REQU, 1, buffer, size, [&](Writer& w) {
    w.Bytes(in->addid, 12);
    w.Bytes(in->challenge1, 32);
    w.Bytes(in->challenge2, 32);
    WriteCertificate(w, in->certificate1);
    WriteCertificate(w, in->certificate2);
    // hasAsuList is not sent. The receiver knows the list by its type byte, so the type must be 3
    // for UnpackCertAuthRequ to find it.
    if (in->hasAsuList) WriteIdentityList(w, in->asuList);
  });
}

uint16_t UnpackCertAuthRequ(WaiCertAuthRequ* out, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  bool ok = ReadHeader(r, WAI_CERT_AUTH_REQU) && r.Bytes(out->addid, 12) && r.Bytes(out->challenge1, 32) &&
            r.Bytes(out->challenge2, 32) && UnpackCertificate(r, &out->certificate1) &&
            UnpackCertificate(r, &out->certificate2);
  // Looks at the type byte without consuming it, since ReadIdentityList reads it again. Anything
  // else that follows is left unread and shows as a result smaller than the length.
  if (ok && r.remaining() > 0 && *r.here() == 3) {
    out->hasAsuList = 1;
    ok = ReadIdentityList(r, &out->asuList);
  }
  return Consumed(r, ok);
}

uint16_t UnpackCertAuthResp(WaiCertAuthResp* out, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  bool ok = ReadHeader(r, WAI_CERT_AUTH_RESP) && r.Bytes(out->addid, 12) && ReadCertResult(r, &out->result) &&
            ReadSignature(r, &out->signature[1]);
  // The last signature ends up in slot 1. A single one stays there with slot 0 zero; if more bytes
  // follow, it moves to slot 0 before the next is read over it.
  if (ok && r.remaining() > 0) {
    out->signature[0] = out->signature[1];
    out->twoSignatures = 1;
    ok = ReadSignature(r, &out->signature[1]);
  }
  return Consumed(r, ok);
}

uint16_t PackSessNegRequ(const WaiSessNegRequ* in, uint8_t* buffer, uint16_t size) {
  return WholeMessage(WAI_SESS_NEG_REQU, 4, buffer, size, [&](Writer& w) {
    w.U8(in->flag);
    w.Bytes(in->bkid, 16);
    w.U8(in->uskid);
    w.Bytes(in->addid, 12);
    w.Bytes(in->aeChallenge, 32);
  });
}

uint16_t UnpackSessNegRequ(WaiSessNegRequ* out, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  bool ok = ReadHeader(r, WAI_SESS_NEG_REQU) && r.U8(&out->flag) && r.Bytes(out->bkid, 16) && r.U8(&out->uskid) &&
            r.Bytes(out->addid, 12) && r.Bytes(out->aeChallenge, 32);
  return Consumed(r, ok);
}

// The response body without header and MIC, for computing or checking the MIC. wieBkid must be the
// same as in PackSessNegResp, or the two bodies differ by the BKID count and list.
uint16_t PackSessNegRespMic(const WaiSessNegResp* in, bool wieBkid, uint8_t* buffer, uint16_t size) {
  Writer w(buffer, 0, size);
  SessNegRespBody(w, *in, wieBkid);
  return Finish(w);
}

uint16_t PackSessNegResp(const WaiSessNegResp* in, bool wieBkid, uint8_t* buffer, uint16_t size) {
  return WholeMessage(WAI_SESS_NEG_RESP, 2, buffer, size, [&](Writer& w) {
    SessNegRespBody(w, *in, wieBkid);
    w.Bytes(in->mic, 20);
  });
}

uint16_t UnpackSessNegResp(WaiSessNegResp* out, bool wieBkid, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  // The MIC has no fixed place: it starts where the element ends. If wieBkid is false for an
  // element that does have BKIDs, the 20 bytes are taken from the BKID count onwards.
  bool ok = ReadHeader(r, WAI_SESS_NEG_RESP) && r.U8(&out->flag) && r.Bytes(out->bkid, 16) && r.U8(&out->uskid) &&
            r.Bytes(out->addid, 12) && r.Bytes(out->asueChallenge, 32) && r.Bytes(out->aeChallenge, 32) &&
            ReadWie(r, &out->wie, wieBkid) && r.Bytes(out->mic, 20);
  return Consumed(r, ok);
}

uint16_t PackSessNegAckMic(const WaiSessNegAck* in, bool wieBkid, uint8_t* buffer, uint16_t size) {
  Writer w(buffer, 0, size);
  SessNegAckBody(w, *in, wieBkid);
  return Finish(w);
}

// The caller fills in the MIC beforehand; it is copied as it stands behind the body.
uint16_t PackSessNegAck(const WaiSessNegAck* in, bool wieBkid, uint8_t* buffer, uint16_t size) {
  return WholeMessage(WAI_SESS_NEG_ACK, 5, buffer, size, [&](Writer& w) {
    SessNegAckBody(w, *in, wieBkid);
    w.Bytes(in->mic, 20);
  });
}

uint16_t UnpackSessNegAck(WaiSessNegAck* out, bool wieBkid, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  bool ok = ReadHeader(r, WAI_SESS_NEG_ACK) && r.U8(&out->flag) && r.Bytes(out->bkid, 16) && r.U8(&out->uskid) &&
            r.Bytes(out->addid, 12) && r.Bytes(out->asueChallenge, 32) && ReadWie(r, &out->wie, wieBkid) &&
            r.Bytes(out->mic, 20);
  return Consumed(r, ok);
}

uint16_t PackGroupKeyNotifyMic(const WaiGroupKeyNotify* in, uint8_t* buffer, uint16_t size) {
  Writer w(buffer, 0, size);
  GroupKeyNotifyBody(w, *in);
  return Finish(w);
}

uint16_t PackGroupKeyNotify(const WaiGroupKeyNotify* in, uint8_t* buffer, uint16_t size) {
  return WholeMessage(WAI_GROUP_KEY_NOTIFY, 6, buffer, size, [&](Writer& w) {
    GroupKeyNotifyBody(w, *in);
    w.Bytes(in->mic, 20);
  });
}

uint16_t UnpackGroupKeyNotify(WaiGroupKeyNotify* out, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  // The key data's length byte decides where the MIC begins. With 16 bytes of key data the message
  // has 12 + 47 + 1 + 16 + 20 = 96 bytes.
  bool ok = ReadHeader(r, WAI_GROUP_KEY_NOTIFY) && r.U8(&out->flag) && r.U8(&out->mskid) && r.U8(&out->uskid) &&
            r.Bytes(out->addid, 12) && r.Bytes(out->dataSerial, 16) && r.Bytes(out->keyNotifyId, 16) &&
            ReadShortValue(r, &out->keyData) && r.Bytes(out->mic, 20);
  return Consumed(r, ok);
}

uint16_t PackGroupKeyRespMic(const WaiGroupKeyResp* in, uint8_t* buffer, uint16_t size) {
  Writer w(buffer, 0, size);
  GroupKeyRespBody(w, *in);
  return Finish(w);
}

uint16_t PackGroupKeyResp(const WaiGroupKeyResp* in, uint8_t* buffer, uint16_t size) {
  // No part of this message varies in size: 12 header bytes, 31 of body and 20 of MIC make 63.
  return WholeMessage(WAI_GROUP_KEY_RESP, 3, buffer, size, [&](Writer& w) {
    GroupKeyRespBody(w, *in);
    w.Bytes(in->mic, 20);
  });
}

uint16_t UnpackGroupKeyResp(WaiGroupKeyResp* out, const uint8_t* message, uint16_t length) {
  std::memset(out, 0, sizeof(*out));
  Reader r(message, length);
  bool ok = ReadHeader(r, WAI_GROUP_KEY_RESP) && r.U8(&out->flag) && r.U8(&out->mskid) && r.U8(&out->uskid) &&
            r.Bytes(out->addid, 12) && r.Bytes(out->keyNotifyId, 16) && r.Bytes(out->mic, 20);
  return Consumed(r, ok);
}

}  // namespace pellam
