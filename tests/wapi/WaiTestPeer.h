// An independent WAI peer for the library's tests, written from the
// standard's description with OpenSSL for its cryptography (SM4-OFB,
// HMAC-SHA256, ECDH and ECDSA on the curve). It shares no code with the
// library: its own message builder and reader, its own key derivations.
//
// It plays the access point with its authentication service unit (the
// infrastructure exchange, with a pre-shared key or certificates) or a
// second station of an ad hoc network (responder and initiator). It hears
// the frames the library writes through the protocol driver and answers on
// the simulated air; knobs make it misbehave so refusals can be tested.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/wapi/TestUtil.h"

namespace sim {
class WapiProtocolDriver;
}

namespace wapitest {

// KD-HMAC-SHA256 as the standard gives it.
Bytes PeerKd(const Bytes& key, const Bytes& text, size_t length);
Bytes PeerHmac(const Bytes& key, const Bytes& text);
Bytes PeerSm4Ofb(const Bytes& key, const Bytes& iv, const Bytes& data);

// Big-endian message builder.
struct Out {
  Bytes b;
  Out& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Out& u16(uint16_t v) { return u8(uint8_t(v >> 8)).u8(uint8_t(v)); }
  Out& u32(uint32_t v) { return u16(uint16_t(v >> 16)).u16(uint16_t(v)); }
  Out& raw(const Bytes& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
};

// Big-endian reader; `ok` turns false once a field runs past the end.
struct In {
  const Bytes& b;
  size_t at = 0;
  bool ok = true;
  explicit In(const Bytes& bytes, size_t from = 0) : b(bytes), at(from) {}
  bool need(size_t n) {
    if (!ok || at + n > b.size()) ok = false;
    return ok;
  }
  uint8_t u8() { return need(1) ? b[at++] : 0; }
  uint16_t u16() {
    uint16_t hi = u8();
    return uint16_t(hi << 8 | u8());
  }
  Bytes raw(size_t n) {
    if (!need(n)) return {};
    Bytes v(b.begin() + long(at), b.begin() + long(at + n));
    at += n;
    return v;
  }
};

struct PeerCertificate {
  Bytes der;         // X.509 DER, or the certificate body when kind is 2
  Bytes privateKey;  // 24 bytes
  uint16_t kind = 1;  // 1 X.509, 2 GBW
};

class WaiTestPeer {
 public:
  enum class Role { AccessPoint, AdhocStation };

  WaiTestPeer(sim::WapiProtocolDriver& driver, Role role, const Bytes& ownMac, const Bytes& stationMac);
  ~WaiTestPeer();

  // ---- Set-up.
  void SetPsk(const std::string& key, bool hex = false);
  // The AE's certificate and key, and the ASU's that vouches for both.
  void SetCertificates(const PeerCertificate& ae, const PeerCertificate& asu);
  // The WIE the AP advertises (SessNegAck carries it), without BKIDs.
  void SetWie(const Bytes& wieNoBkid) { wie_ = wieNoBkid; }
  // The user certificate as its issuer made it: the ASU then names this one
  // in its verdict and in the STA_ASUE identity, whatever the station sent,
  // and rejects a certificate that differs from it. Without it the peer
  // names the certificate it received.
  void SetIssuedUserCertificate(const PeerCertificate& user) { issued_ = user; }

  // ---- Misbehaviour.
  struct Faults {
    bool badAckMic = false;
    bool badNotifyMic = false;
    bool badBkid = false;
    bool wrongAckChallenge = false;
    bool badAeSignature = false;
    bool badAsuSignature = false;
    bool omitCertResult = false;
    bool wrongCertResultChallenge = false;    // the ASUE's challenge in the verdict
    bool wrongCertResultAeChallenge = false;  // the AE's challenge in the verdict
    int aeSignatureLengthField = -1;          // 0..0xFFFF: written in place of the true length
    bool aeKeyOffCurve = false;               // the AE key data names no point of the curve
    uint8_t accessResult = 0;
    uint8_t aeCertResult = 0;
    uint8_t asueCertResult = 0;
    int silentFor = 0;  // frames from the station to ignore
    std::vector<uint8_t> ignoredSubtypes;  // messages from the station never answered
    bool withholdGroupKeyNotify = false;   // as initiator: the ack goes out, the group key does not
    bool longKeyData = false;
    bool truncateNext = false;
  };
  Faults faults;

  // ---- Infrastructure (the peer is the AE).
  // `rekeyBk`: a base-key rekeying (FLAG bit 0) carrying the next
  // authentication identifier of the last certificate phase (zeros before
  // any); the peer then answers without asking its ASU, as the station asks
  // for no certificate authentication.
  void SendAuthActive(bool rekeyBk = false);
  void SendSessNegRequ();
  // A USK rekeying request (FLAG bit 4) after a completed negotiation: it
  // carries the next AE challenge of the last one.
  void SendRekey(uint8_t uskid);
  // The same with the AE challenge given (an ad hoc station holds one next
  // challenge for both of its roles: that of its latest negotiation).
  void SendRekey(uint8_t uskid, const Bytes& challenge);
  // ---- Ad hoc: start a negotiation toward the station.
  void InitiateAdhoc();

  // The WIE of an ad hoc station, as sent (no BKID count).
  static Bytes AdhocWie();

  // Hands a frame to the station (addressed, 0x88B4).
  void Deliver(uint8_t subtype, uint16_t sequence, const Bytes& body);
  void DeliverRaw(const Bytes& frame);
  // The last whole frame of a subtype this peer handed to the station.
  Bytes delivered(uint8_t subtype) const;
  // Takes a frame of the station's as if it came over the air again (a
  // late answer to one the peer had ignored).
  void Hear(const Bytes& frame) { OnFrame(frame); }

  // ---- What the peer saw and derived.
  struct Keys {
    Bytes uek, uck, mak, kek;
    Bytes nmk, mek, mck;
    uint8_t uskid = 0, mskid = 0;
    Bytes nextChallenge;  // SHA-256 of bytes 64-95 of the USK expansion
    Bytes dataSerial;
  };
  // Keys of the unicast negotiation the AE (or the ad hoc initiator) ran,
  // and the multicast key the AE announced.
  Keys aeKeys() const;
  // Ad hoc: the keys of the negotiation the station initiated.
  Keys responderKeys() const;
  bool completed() const;             // GroupKeyResp verified (AE side)
  bool responderCompleted() const;    // the station's own group key acknowledged
  std::vector<uint8_t> received();    // subtypes heard from the station, in order
  std::vector<Bytes> frames();        // whole frames heard
  std::vector<uint64_t> times();      // machine time (ms) of each
  std::string lastError() const;

 private:
  void OnFrame(const Bytes& frame);
  void OnAccessAuthRequ(const Bytes& m);
  void OnSessNegResp(const Bytes& m);
  void OnGroupKeyResp(const Bytes& m);
  void OnSessNegRequAdhoc(const Bytes& m);
  void OnSessNegAckAdhoc(const Bytes& m);
  void OnGroupKeyNotifyAdhoc(const Bytes& m);
  void SendGroupKeyNotify(Keys& k, const Bytes& addid);
  Bytes Bk() const;
  Bytes Addid() const;
  static Bytes PrivateKeyForPeer();
  static Keys UnicastKeys(const Bytes& bk, const Bytes& addid, const Bytes& first, const Bytes& second,
                          uint8_t uskid);
  void Error(const std::string& text);

  sim::WapiProtocolDriver& driver_;
  Role role_;
  Bytes mac_, station_;
  Bytes bk_;
  Bytes wie_;
  PeerCertificate ae_, asu_;
  mutable std::mutex mutex_;
  std::vector<uint8_t> received_;
  std::vector<Bytes> frames_;
  std::vector<uint64_t> times_;
  std::map<uint8_t, Bytes> delivered_;
  std::string error_;
  // Infrastructure exchange.
  std::optional<PeerCertificate> issued_;
  Bytes authId_, aeTempKey_, lastRequestBody_;
  Bytes nextAuthId_ = Bytes(32, 0);
  Bytes nAe_, nAsue_;
  Keys keys_;
  bool completed_ = false;
  uint8_t keyNotifyCounter_ = 1;
  // Ad hoc responder side (the station initiated).
  Keys responder_;
  Bytes responderChallenge_, stationChallenge_, stationAddid_;
  bool responderCompleted_ = false;
};

// The identity of a certificate as it goes on the wire: for X.509 the DER
// subject || issuer || serial, for a GBW body the subject and the issuer,
// each after its length byte, then the 4-byte serial.
Bytes PeerIdentity(const Bytes& certificate, uint16_t kind = 1);
// The x || y public key of a certificate on the curve.
Bytes PeerPublicKey(const Bytes& certificate, uint16_t kind = 1);

}  // namespace wapitest
