/*
 * Plays the other end of the WAI exchange for the station under test, as an access point or as an
 * ad hoc partner, with its key derivations, MICs and signatures computed separately from the
 * library under test. The driver hands each frame of the station to OnFrame, which records it and
 * passes it by subtype to a handler; the handler checks it, derives keys and answers through
 * Deliver. Keys, challenges and the next authentication identifier carry over from one message to
 * the next, so a key or certificates must be set before an exchange starts. The switches in
 * `faults` spoil chosen answers, and the first mismatch is kept for lastError.
 */
#include "tests/wapi/WaiTestPeer.h"

#include <openssl/rand.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

#include "platform/Win32.h"
#include "platform/sim/WapiProtocolDriver.h"

namespace wapitest {

namespace {

// These texts end the input of a derivation and keep the results for different purposes apart.
// Text takes them without the terminating zero; one changed letter gives other keys than the
// station's.
const char kPsk[] = "preshared key expansion for authentication and key negotiation";
const char kUsk[] = "pairwise key expansion for unicast and additional keys and nonce";
const char kMsk[] = "multicast or station key expansion for station unicast and multicast and broadcast";
const char kBase[] = "base key expansion for key and additional nonce";
const Bytes kCurveOid = {0x06, 0x09, 0x2A, 0x81, 0x1C, 0xD7, 0x63, 0x01, 0x01, 0x02, 0x01};

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes Random(size_t n) {
  Bytes b(n);
  RAND_bytes(b.data(), int(n));
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The range must lie inside `b`; nothing is checked here, so callers test the size first.
Bytes Slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + long(from), b.begin() + long(from + n)); }

// The MIC is the first 20 of the 32 HMAC-SHA256 bytes.
Bytes Mic(const Bytes& mak, const Bytes& body) { return Slice(PeerHmac(mak, body), 0, 20); }

Bytes IdentityAttribute(const Bytes& certificate, uint16_t kind) {
  Bytes id = PeerIdentity(certificate, kind);
  return Out().u16(kind).u16(uint16_t(id.size())).raw(id).b;
}
Bytes IdentityAttribute(const PeerCertificate& c) { return IdentityAttribute(c.der, c.kind); }

Bytes CertificateAttribute(const Bytes& certificate, uint16_t kind) {
  return Out().u16(kind).u16(uint16_t(certificate.size())).raw(certificate).b;
}

// A signature attribute: the signer's identity, the algorithm, r || s.
Bytes SignatureAttribute(const PeerCertificate& signer, const Bytes& signature) {
  // The algorithm part has its own length: three single bytes, the two-byte parameter length and
  // the 11-byte curve identifier, 5 + 11 = 16.
  Bytes inner = Concat({IdentityAttribute(signer),
                        Out().u16(uint16_t(5 + kCurveOid.size())).u8(1).u8(1).u8(1).u16(uint16_t(kCurveOid.size())).raw(kCurveOid).b,
                        Out().u16(uint16_t(signature.size())).raw(signature).b});
  return Out().u8(1).u16(uint16_t(inner.size())).raw(inner).b;
}

// Skips an identity attribute; its bytes.
Bytes ReadIdentity(In& in) {
  in.u16();
  uint16_t n = in.u16();
  return in.raw(n);
}

// Reads a signature attribute and gives r || s.
Bytes ReadSignature(In& in) {
  // A wrong type only clears in.ok and reading goes on; the caller tests the flag once, after the
  // last field.
  if (in.u8() != 1) in.ok = false;
  in.u16();
  ReadIdentity(in);
  in.u16();
  in.u8();
  in.u8();
  in.u8();
  in.raw(in.u16());
  return in.raw(in.u16());
}

// The x-coordinate as the key of the base-key derivation: 24 bytes less the
// leading zero bytes of its top 32-bit word.
Bytes SharedKeyBytes(const Bytes& xy) {
  Bytes x = Slice(xy, 0, 24);
  // At most three bytes are dropped, so the fourth stays even when it is zero. An x starting 00 00
  // 7F gives a 22-byte key.
  size_t skip = 0;
  while (skip < 3 && x[skip] == 0) ++skip;
  return Slice(x, skip, 24 - skip);
}

}  // namespace

// `first` is the challenge of the side that opened the negotiation and `second` that of the side
// that answered; swapped, they give entirely different keys.
WaiTestPeer::Keys WaiTestPeer::UnicastKeys(const Bytes& bk, const Bytes& addid, const Bytes& first,
                                           const Bytes& second, uint8_t uskid) {
  // The 96 bytes are four keys of 16 bytes and a tail of 32.
  Bytes usk = PeerKd(bk, Concat({addid, first, second, Text(kUsk)}), 96);
  Keys k;
  k.uek = Slice(usk, 0, 16);
  k.uck = Slice(usk, 16, 16);
  k.mak = Slice(usk, 32, 16);
  k.kek = Slice(usk, 48, 16);
  k.uskid = uskid;
  uint8_t digest[32];
  // The tail is hashed rather than used as it is, and the digest becomes the challenge of the next
  // rekeying, which SendRekey reads from here.
  SHA256(usk.data() + 64, 32, digest);
  k.nextChallenge.assign(digest, digest + 32);
  return k;
}

Bytes PeerHmac(const Bytes& key, const Bytes& text) {
  uint8_t out[32];
  unsigned n = 0;
  HMAC(EVP_sha256(), key.data(), int(key.size()), text.data(), text.size(), out, &n);
  return Bytes(out, out + n);
}

// Stretches a key to any length: the first block is the HMAC of the text, each further one the
// HMAC of the block before it. 48 bytes take two rounds of 32, and the surplus 16 are cut off.
Bytes PeerKd(const Bytes& key, const Bytes& text, size_t length) {
  Bytes out, z = text;
  while (out.size() < length) {
    z = PeerHmac(key, z);
    out.insert(out.end(), z.begin(), z.end());
  }
  out.resize(length);
  return out;
}

// OFB combines the data with a key stream, so the same call encrypts and decrypts:
// SendGroupKeyNotify uses it one way and OnGroupKeyNotifyAdhoc the other. The result is as long as
// the input.
Bytes PeerSm4Ofb(const Bytes& key, const Bytes& iv, const Bytes& data) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  Bytes out(data.size() + 16);
  int n = 0, m = 0;
  EVP_EncryptInit_ex(ctx, EVP_sm4_ofb(), nullptr, key.data(), iv.data());
  EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), int(data.size()));
  EVP_EncryptFinal_ex(ctx, out.data() + n, &m);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(size_t(n + m));
  return out;
}

namespace {

// The fields of a GBW certificate body the peer needs.
struct GbwView {
  Bytes serial, issuer, subject, key;  // key: x || y
  bool ok = false;
};

GbwView ReadGbw(const Bytes& body) {
  GbwView v;
  In in(body);
  in.u16();
  v.serial = in.raw(4);
  v.issuer = in.raw(in.u8());
  in.raw(8);
  v.subject = in.raw(in.u8());
  uint16_t keyLength = in.u16();
  uint8_t algorithm = in.u8();
  in.u8();
  uint16_t parameterLength = in.u16();
  in.raw(parameterLength);
  // keyLength includes its own two bytes, hence 6 and not 4 next to the parameters: with 11
  // parameter bytes a 49-byte value makes it 66. The comparison prevents a negative size from
  // turning into a huge one.
  Bytes value = keyLength >= 6 + parameterLength ? in.raw(size_t(keyLength - 6 - parameterLength)) : Bytes();
  // The key must be an uncompressed point: the byte 0x04, then 24 bytes each of x and y.
  v.ok = in.ok && algorithm == 1 && value.size() == 49 && value[0] == 0x04;
  if (v.ok) v.key = Slice(value, 1, 48);
  return v;
}

}  // namespace

// Builds the identity that names a certificate's holder. Kind 2 gives subject and issuer, each
// behind a length byte, then the serial number; other kinds are read as X.509 and give the DER
// encodings of the same three. A certificate that cannot be read gives an empty result.
Bytes PeerIdentity(const Bytes& der, uint16_t kind) {
  if (kind == 2) {
    GbwView v = ReadGbw(der);
    if (!v.ok) return {};
    // The inner braces make a one-byte array holding the size, not an array of that size.
    return Concat({{uint8_t(v.subject.size())}, v.subject, {uint8_t(v.issuer.size())}, v.issuer, v.serial});
  }
  // d2i_X509 moves the pointer it is given, so it gets a copy.
  const unsigned char* p = der.data();
  X509* x = d2i_X509(nullptr, &p, long(der.size()));
  if (!x) return {};
  auto name = [](const X509_NAME* n) {
    unsigned char* out = nullptr;
    int len = i2d_X509_NAME(n, &out);
    Bytes b(out, out + (len > 0 ? len : 0));
    OPENSSL_free(out);
    return b;
  };
  // The serial number still belongs to `x`, which is therefore freed only after the encoding. The
  // encoded buffer is allocated by OpenSSL and has to be released separately.
  unsigned char* serial = nullptr;
  int sl = i2d_ASN1_INTEGER(X509_get0_serialNumber(x), &serial);
  Bytes id = Concat({name(X509_get_subject_name(x)), name(X509_get_issuer_name(x)), Bytes(serial, serial + sl)});
  OPENSSL_free(serial);
  X509_free(x);
  return id;
}

// Gives x || y, 48 bytes without the leading 0x04, or an empty result when the certificate holds
// no such point.
Bytes PeerPublicKey(const Bytes& der, uint16_t kind) {
  if (kind == 2) return ReadGbw(der).key;
  const unsigned char* p = der.data();
  X509* x = d2i_X509(nullptr, &p, long(der.size()));
  if (!x) return {};
  const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(x);
  Bytes key;
  if (bits && bits->length == 49 && bits->data[0] == 0x04) key.assign(bits->data + 1, bits->data + 49);
  X509_free(x);
  return key;
}

WaiTestPeer::WaiTestPeer(sim::WapiProtocolDriver& driver, Role role, const Bytes& ownMac, const Bytes& stationMac)
    : driver_(driver), role_(role), mac_(ownMac), station_(stationMac) {
  driver_.AddFrameListener([this](const std::vector<uint8_t>& frame) { OnFrame(frame); });
}

// The listener captures `this`, so it has to be gone before the object is.
WaiTestPeer::~WaiTestPeer() { driver_.ClearFrameListeners(); }

void WaiTestPeer::SetPsk(const std::string& key, bool hex) {
  // A hexadecimal key is converted to its bytes; a passphrase is used character by character. The
  // same digits therefore give different base keys in the two forms.
  Bytes k = hex ? Hex(key) : Bytes(key.begin(), key.end());
  bk_ = PeerKd(k, Text(kPsk), 16);
}

void WaiTestPeer::SetCertificates(const PeerCertificate& ae, const PeerCertificate& asu) {
  ae_ = ae;
  asu_ = asu;
}

Bytes WaiTestPeer::Bk() const { return bk_; }
Bytes WaiTestPeer::Addid() const { return Concat({mac_, station_}); }

void WaiTestPeer::Error(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Later mismatches are often consequences of the first, so that one is kept.
  if (error_.empty()) error_ = text;
}

void WaiTestPeer::DeliverRaw(const Bytes& frame) { driver_.Deliver(frame); }

void WaiTestPeer::Deliver(uint8_t subtype, uint16_t sequence, const Bytes& body) {
  Bytes f = Concat({station_, mac_, {0x88, 0xB4}});
  Out h;
  // Same 12-byte header as the station's: version 1, type 1, subtype, reserved, length, sequence,
  // fragment 0 and no further fragment.
  h.u16(1).u8(1).u8(subtype).u16(0).u16(uint16_t(12 + body.size())).u16(sequence).u8(0).u8(0);
  f = Concat({f, h.b, body});
  // The cut comes after the length field was written, so the header announces 7 bytes more than
  // arrive. The switch resets itself and spoils one frame.
  if (faults.truncateNext) {
    faults.truncateNext = false;
    f.resize(f.size() - 7);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The frame is kept as sent, with its faults. The lock ends before driver_.Deliver, because
    // OnFrame takes it too and would block if the station's answer came back on the same thread.
    delivered_[subtype] = f;
  }
  driver_.Deliver(f);
}

Bytes WaiTestPeer::delivered(uint8_t subtype) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = delivered_.find(subtype);
  return it == delivered_.end() ? Bytes() : it->second;
}

// ------------------------------------------------------------ infrastructure

void WaiTestPeer::SendAuthActive(bool rekeyBk) {
  // A base-key rekeying uses the identifier that the last OnAccessAuthRequ derived, so it needs an
  // exchange before it.
  authId_ = rekeyBk ? nextAuthId_ : Random(32);
  Bytes body = Out()
                   .u8(rekeyBk ? 0x01 : 0x00)
                   .raw(authId_)
                   .raw(IdentityAttribute(asu_))
                   .raw(CertificateAttribute(ae_.der, ae_.kind))
                   .u8(1)
                   .u16(uint16_t(kCurveOid.size()))
                   .raw(kCurveOid)
                   .b;
  Deliver(3, 1, body);
}

void WaiTestPeer::SendSessNegRequ() {
  // The challenge is remembered because OnSessNegResp compares the station's echo with it.
  nAe_ = Random(32);
  Bytes bkid = PeerKd(Bk(), Addid(), 16);
  if (faults.badBkid) bkid[0] ^= 1;
  Deliver(8, 4, Out().u8(0).raw(bkid).u8(0).raw(Addid()).raw(nAe_).b);
}

void WaiTestPeer::SendRekey(uint8_t uskid) { SendRekey(uskid, aeKeys().nextChallenge); }

// FLAG 0x10 marks a rekeying. The other overload passes the challenge derived with the current
// keys; this one also lets a caller send a different one.
void WaiTestPeer::SendRekey(uint8_t uskid, const Bytes& challenge) {
  nAe_ = challenge;
  Bytes bkid = PeerKd(Bk(), Addid(), 16);
  Deliver(8, 4, Out().u8(0x10).raw(bkid).u8(uskid).raw(Addid()).raw(nAe_).b);
}

void WaiTestPeer::OnFrame(const Bytes& frame) {
  // 26 bytes are the Ethernet head and the WAI header, so the subtype at byte 17 and the body from
  // byte 26 can be read below.
  if (frame.size() < 26 || frame[12] != 0x88 || frame[13] != 0xB4) return;
  if (!std::equal(mac_.begin(), mac_.end(), frame.begin())) return;
  uint8_t subtype = frame[17];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the faults apply, so frames that get no answer still show in received(),
    // frames() and times(), for instance when repeats are counted.
    received_.push_back(subtype);
    frames_.push_back(frame);
    times_.push_back(GetTickCount64());
  }
  if (faults.silentFor > 0) {
    // Counts down frame by frame: with 2, two frames go unanswered and the third is handled.
    --faults.silentFor;
    return;
  }
  if (std::find(faults.ignoredSubtypes.begin(), faults.ignoredSubtypes.end(), subtype) !=
      faults.ignoredSubtypes.end())
    return;
  Bytes body(frame.begin() + 26, frame.end());
  // An access point only opens negotiations. In ad hoc mode the peer does both: 8, 10 and 11 reach
  // it as the responder, 9 and 12 as the initiator.
  if (role_ == Role::AccessPoint) {
    if (subtype == 4) OnAccessAuthRequ(body);
    if (subtype == 9) OnSessNegResp(body);
    if (subtype == 12) OnGroupKeyResp(body);
  } else {
    if (subtype == 8) OnSessNegRequAdhoc(body);
    if (subtype == 9) OnSessNegResp(body);
    if (subtype == 10) OnSessNegAckAdhoc(body);
    if (subtype == 11) OnGroupKeyNotifyAdhoc(body);
    if (subtype == 12) OnGroupKeyResp(body);
  }
}

// Checks the station's certificate request, derives the base key and answers with subtype 5, with
// the ASU's signed verdict inside when the station asked for it. A failed check records an error
// and sends nothing, so the station is left waiting.
void WaiTestPeer::OnAccessAuthRequ(const Bytes& m) {
  In in(m);
  uint8_t flag = in.u8();
  Bytes authId = in.raw(32);
  nAsue_ = in.raw(32);
  uint8_t keyLength = in.u8();
  Bytes keyData = in.raw(keyLength);
  Bytes aeIdentity = ReadIdentity(in);
  const uint16_t receivedKind = in.u16();
  const Bytes received = in.raw(in.u16());
  in.u8();
  in.raw(in.u16());
  // The ASU list is there only with FLAG bit 3; it is read past so that the signature is found
  // behind it.
  if (flag & 0x08) {
    in.u8();
    in.u16();
    in.u8();
    uint16_t count = in.u16();
    for (int i = 0; i < count; ++i) ReadIdentity(in);
  }
  // The signature covers the body from FLAG up to this point, without the WAI header.
  size_t signedEnd = in.at;
  Bytes signature = ReadSignature(in);
  // The order matters: keyData[0] is looked at only once the parse and the length 49 are settled.
  if (!in.ok || keyLength != 49 || keyData[0] != 0x04) return Error("AccessAuthRequ does not parse");
  if (authId != authId_) return Error("AccessAuthRequ carries another authentication identifier");
  if (aeIdentity != PeerIdentity(ae_.der, ae_.kind)) return Error("AccessAuthRequ names another AE");
  // The certificate the ASU vouches for: as issued when the peer knows it,
  // else as received. One that differs from its issue carries an issuer
  // signature that no longer verifies.
  const PeerCertificate asue = issued_ ? *issued_ : PeerCertificate{received, Bytes(), receivedKind};
  uint8_t asueCertResult = faults.asueCertResult;
  if (issued_ && (received != issued_->der || receivedKind != issued_->kind)) {
    Error("the station sent a user certificate other than the one issued");
    asueCertResult = 4;
  }
  OsslCurve curve;
  if (!curve.Verify(Slice(m, 0, signedEnd), signature, PeerPublicKey(asue.der, asue.kind)))
    return Error("ASUE signature does not verify");

  // The AE's temporary key and the base key.
  aeTempKey_ = PrivateKeyForPeer();
  Bytes aePublic = curve.Multiply(aeTempKey_);
  // Both sides reach the same point from their own private and the other's public key; only its
  // x-coordinate enters the derivation.
  Bytes shared = curve.Multiply(aeTempKey_, Slice(keyData, 1, 48));
  Bytes nAe = Random(32);
  // 48 bytes: the first 16 are the base key, the other 32 are hashed into the identifier for the
  // next base-key rekeying.
  Bytes out = PeerKd(SharedKeyBytes(shared), Concat({nAe, nAsue_, Text(kBase)}), 48);
  bk_ = Slice(out, 0, 16);
  uint8_t next[32];
  SHA256(out.data() + 16, 32, next);
  nextAuthId_.assign(next, next + 32);

  // The verdict carries the AE's challenge first, then the ASUE's: the two
  // of this exchange, as the AE put them to the ASU.
  Out result;
  Bytes challenge1 = faults.wrongCertResultAeChallenge ? Random(32) : nAe;
  Bytes challenge2 = faults.wrongCertResultChallenge ? Random(32) : nAsue_;
  Bytes inner = Concat({challenge1, challenge2, {asueCertResult}, CertificateAttribute(asue.der, asue.kind),
                        {faults.aeCertResult}, CertificateAttribute(ae_.der, ae_.kind)});
  result.u8(2).u16(uint16_t(inner.size())).raw(inner);
  // The ASU signs the verdict alone, with its type and length. The fault flips a bit after
  // signing, so the content stays right and just the verification fails.
  Bytes asuSignature = curve.Sign(result.b, asu_.privateKey);
  if (faults.badAsuSignature) asuSignature[5] ^= 1;

  // The ASU is asked only when the station asked for certificate
  // authentication (FLAG bit 2), which a base-key rekeying does not.
  const bool withResult = (flag & 0x04) && !faults.omitCertResult;
  // Bit 3 announces the verdict in the answer: a request FLAG of 0x04 is answered with 0x0C.
  uint8_t responseFlag = withResult ? uint8_t(flag | 0x08) : flag;
  Out body;
  body.u8(responseFlag).raw(nAsue_).raw(nAe).u8(faults.accessResult).u8(49).raw(keyData);
  // Changes the last byte of y after the keys were derived but before the AE signs, so the AE
  // signature is valid and the bad point itself has to be noticed.
  if (faults.aeKeyOffCurve) aePublic[47] ^= 1;
  body.u8(49).u8(0x04).raw(aePublic);
  body.raw(IdentityAttribute(ae_)).raw(IdentityAttribute(asue));
  if (withResult) body.raw(result.b).raw(SignatureAttribute(asu_, asuSignature));
  // The AE signs everything before its own signature, the ASU's part included, so this has to come
  // last.
  Bytes aeSignature = curve.Sign(body.b, ae_.privateKey);
  if (faults.badAeSignature) aeSignature[7] ^= 1;
  Bytes aeAttribute = SignatureAttribute(ae_, aeSignature);
  // A negative setting leaves the true length. Another value replaces it after signing, so the
  // field alone is wrong.
  if (faults.aeSignatureLengthField >= 0) {
    aeAttribute[1] = uint8_t(faults.aeSignatureLengthField >> 8);
    aeAttribute[2] = uint8_t(faults.aeSignatureLengthField);
  }
  body.raw(aeAttribute);
  Deliver(5, 1, body.b);
}

Bytes WaiTestPeer::PrivateKeyForPeer() {
  // Below the order: the top byte kept small.
  Bytes k = Random(24);
  k[0] &= 0x7F;
  // Setting the lowest bit makes the key odd and so never zero.
  k[23] |= 1;
  return k;
}

// Handles the station's answer to a negotiation request in both roles: checks echo, BKID and MIC,
// stores the new keys, and sends the ack and then, outside a rekeying, the multicast key.
void WaiTestPeer::OnSessNegResp(const Bytes& m) {
  In in(m);
  uint8_t flag = in.u8();
  Bytes bkid = in.raw(16);
  uint8_t uskid = in.u8();
  Bytes addid = in.raw(12);
  Bytes nAsue = in.raw(32);
  Bytes nAe = in.raw(32);
  // The station's WIE: with its BKID count in infrastructure mode.
  in.u8();
  in.u8();
  in.raw(2);
  // Counts in the WIE are little-endian, so the low byte comes first.
  uint16_t akm = uint16_t(in.u8() | in.u8() << 8);
  in.raw(size_t(akm) * 4);
  uint16_t unicast = uint16_t(in.u8() | in.u8() << 8);
  // After the unicast suites come the 4-byte multicast suite and two more bytes. The access point
  // then reads a two-byte BKID count and no BKIDs; any left over would fail the size check below.
  in.raw(size_t(unicast) * 4 + 4 + 2);
  if (role_ == Role::AccessPoint) in.raw(2);
  size_t micAt = in.at;
  Bytes mic = in.raw(20);
  if (!in.ok || in.at != m.size()) return Error("SessNegResp does not parse");
  if (nAe != nAe_) return Error("SessNegResp does not echo the AE challenge");
  if (bkid != PeerKd(Bk(), addid, 16)) return Error("SessNegResp carries another BKID");
  // The keys are needed before the MIC can be checked, because its key is one of them. The ADDID
  // is taken from the message.
  Keys k = UnicastKeys(Bk(), addid, nAe, nAsue, uskid);
  if (Mic(k.mak, Slice(m, 0, micAt)) != mic) return Error("SessNegResp MIC does not verify");
  Bytes wie = role_ == Role::AccessPoint ? wie_ : AdhocWie();
  Out ack;
  Bytes echoed = faults.wrongAckChallenge ? Random(32) : nAsue;
  ack.u8(flag).raw(bkid).u8(uskid).raw(addid).raw(echoed).raw(wie);
  Bytes ackMic = Mic(k.mak, ack.b);
  if (faults.badAckMic) ackMic[0] ^= 1;
  ack.raw(ackMic);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored before the ack goes out, so that a following message from the station finds the new
    // keys.
    keys_ = k;
  }
  Deliver(10, 5, ack.b);
  // A rekeying ends with the ack: the multicast key stays.
  if (!(flag & 0x10) && !faults.withholdGroupKeyNotify) SendGroupKeyNotify(keys_, addid);
}

void WaiTestPeer::SendGroupKeyNotify(Keys& k, const Bytes& addid) {
  Bytes nmk = Random(16);
  Bytes notifyId(16, 0);
  // The identifier is also the initial vector of the key encryption, so the counter keeps two
  // successive notifies from sharing a key stream.
  notifyId[15] = keyNotifyCounter_++;
  Bytes serial(16, 0x5C);
  Bytes keyData = PeerSm4Ofb(k.kek, notifyId, nmk);
  // Grows the 16 bytes to 40 before the length byte and the MIC are made, so both agree with the
  // long data and the length itself has to be refused.
  if (faults.longKeyData) keyData.resize(40, 0xAB);
  // The key sent is not used directly: 32 bytes are derived from it, the first half for encryption
  // and the second for the MIC.
  Bytes msk = PeerKd(nmk, Text(kMsk), 32);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    k.nmk = nmk;
    k.mek = Slice(msk, 0, 16);
    k.mck = Slice(msk, 16, 16);
    k.mskid = 0;
    k.dataSerial = serial;
  }
  Out n;
  n.u8(0).u8(0).u8(k.uskid).raw(addid).raw(serial).raw(notifyId).u8(uint8_t(keyData.size())).raw(keyData);
  Bytes mic = Mic(k.mak, n.b);
  if (faults.badNotifyMic) mic[3] ^= 1;
  n.raw(mic);
  Deliver(11, 6, n.b);
}

void WaiTestPeer::OnGroupKeyResp(const Bytes& m) {
  In in(m);
  in.u8();
  uint8_t mskid = in.u8();
  uint8_t uskid = in.u8();
  Bytes addid = in.raw(12);
  Bytes notifyId = in.raw(16);
  size_t micAt = in.at;
  Bytes mic = in.raw(20);
  // Works on a copy taken under the lock, so the checks below see one consistent set of keys.
  Keys k = aeKeys();
  if (!in.ok || Mic(k.mak, Slice(m, 0, micAt)) != mic) return Error("GroupKeyResp MIC does not verify");
  if (mskid != k.mskid || uskid != k.uskid || addid.size() != 12) return Error("GroupKeyResp fields differ");
  std::lock_guard<std::mutex> lock(mutex_);
  // The end of the whole exchange for the side that sent the key; completed() reports it.
  completed_ = true;
}

// ------------------------------------------------------------------- ad hoc

Bytes WaiTestPeer::AdhocWie() {
  // 22 bytes with no BKID count at the end, matching the shorter WIE that OnSessNegResp expects in
  // ad hoc mode.
  return {0x44, 0x14, 0x01, 0x00, 0x01, 0x00, 0x00, 0x14, 0x72, 0x02, 0x01,
          0x00, 0x00, 0x14, 0x72, 0x01, 0x00, 0x14, 0x72, 0x01, 0x00, 0x00};
}

void WaiTestPeer::InitiateAdhoc() {
  // The peer initiates toward the station: ADDID own || station.
  nAe_ = Random(32);
  Bytes bkid = PeerKd(Bk(), Addid(), 16);
  if (faults.badBkid) bkid[0] ^= 1;
  Deliver(8, 4, Out().u8(0).raw(bkid).u8(0).raw(Addid()).raw(nAe_).b);
}

void WaiTestPeer::OnSessNegRequAdhoc(const Bytes& m) {
  In in(m);
  uint8_t flag = in.u8();
  Bytes bkid = in.raw(16);
  uint8_t uskid = in.u8();
  Bytes addid = in.raw(12);
  Bytes challenge = in.raw(32);
  if (!in.ok) return Error("SessNegRequ does not parse");
  if (bkid != PeerKd(Bk(), addid, 16)) return Error("SessNegRequ carries another BKID");
  responderChallenge_ = Random(32);
  stationChallenge_ = challenge;
  stationAddid_ = addid;
  // The station opened this negotiation, so its challenge goes first and the peer's own second.
  // The set is kept in responder_, apart from keys_, since both directions can run at once.
  Keys k = UnicastKeys(Bk(), addid, challenge, responderChallenge_, uskid);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = k;
  }
  Out r;
  // Own challenge first, then the echo of the station's, in the order in which OnSessNegResp reads
  // them.
  r.u8(flag).raw(bkid).u8(uskid).raw(addid).raw(responderChallenge_).raw(challenge).raw(AdhocWie());
  r.raw(Mic(k.mak, r.b));
  Deliver(9, 2, r.b);
}

void WaiTestPeer::OnSessNegAckAdhoc(const Bytes& m) {
  Keys k = responderKeys();
  // The MIC is taken from the end of the message, so the WIE need not be parsed. The size test
  // comes first because the slices need 20 bytes.
  if (m.size() < 20 || Mic(k.mak, Slice(m, 0, m.size() - 20)) != Slice(m, m.size() - 20, 20))
    return Error("SessNegAck MIC does not verify");
  In in(m);
  in.u8();
  in.raw(16);
  in.u8();
  in.raw(12);
  if (in.raw(32) != responderChallenge_) Error("SessNegAck does not echo the responder challenge");
}

void WaiTestPeer::OnGroupKeyNotifyAdhoc(const Bytes& m) {
  Keys k = responderKeys();
  In in(m);
  uint8_t flag = in.u8();
  uint8_t mskid = in.u8();
  uint8_t uskid = in.u8();
  Bytes addid = in.raw(12);
  Bytes serial = in.raw(16);
  Bytes notifyId = in.raw(16);
  Bytes keyData = in.raw(in.u8());
  size_t micAt = in.at;
  Bytes mic = in.raw(20);
  // The MIC is checked before the key data is decrypted, so a tampered notify changes no stored
  // key.
  if (!in.ok || Mic(k.mak, Slice(m, 0, micAt)) != mic) return Error("GroupKeyNotify MIC does not verify");
  Bytes nmk = PeerSm4Ofb(k.kek, notifyId, keyData);
  Bytes msk = PeerKd(nmk, Text(kMsk), 32);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_.nmk = nmk;
    responder_.mek = Slice(msk, 0, 16);
    responder_.mck = Slice(msk, 16, 16);
    responder_.mskid = mskid;
    responder_.dataSerial = serial;
    // Set together with the keys under one lock, so whoever sees the completion also sees the
    // keys.
    responderCompleted_ = true;
  }
  Out r;
  // The response repeats the identifiers of the notify but not the key, under a MIC with the same
  // key.
  r.u8(flag).u8(mskid).u8(uskid).raw(addid).raw(notifyId);
  r.raw(Mic(k.mak, r.b));
  Deliver(12, 3, r.b);
}

// ------------------------------------------------------------------ views

WaiTestPeer::Keys WaiTestPeer::aeKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return keys_;
}
WaiTestPeer::Keys WaiTestPeer::responderKeys() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return responder_;
}
bool WaiTestPeer::completed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return completed_;
}
bool WaiTestPeer::responderCompleted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return responderCompleted_;
}
std::vector<uint8_t> WaiTestPeer::received() {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}
std::vector<uint64_t> WaiTestPeer::times() {
  std::lock_guard<std::mutex> lock(mutex_);
  return times_;
}
std::vector<Bytes> WaiTestPeer::frames() {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}
std::string WaiTestPeer::lastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

}  // namespace wapitest
