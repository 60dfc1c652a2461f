#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/WaiStation.h"

using namespace pellam;
using namespace wapitest;

namespace {

const Bytes kApMac = Hex("002133445566");
const Bytes kSecondApMac = Hex("00213344AA77");
const Bytes kStrangerMac = Hex("0A0B0C0D0E0F");
const char kKey[] = "swordfish-at-noon";

// An ASU that issued the access point's certificate and the station's.
struct CertificateSet {
  Bytes asuKey = PrivateKeyFor(11), aeKey = PrivateKeyFor(12), userKey = PrivateKeyFor(13);
  Bytes asuDer, aeDer, userDer;
};

CertificateSet MakeCertificates() {
  CertificateSet c;
  X509Draft asu;
  asu.issuer = Cn("Harbor ASU");
  asu.subject = Cn("Harbor ASU");
  asu.serial = {0x01};
  asu.privateKey = c.asuKey;
  X509Draft ae = asu;
  ae.subject = Cn("Harbor AP");
  ae.serial = {0x02};
  ae.privateKey = c.aeKey;
  ae.signingKey = c.asuKey;
  X509Draft user = ae;
  user.subject = Cn("Deck Station");
  user.serial = {0x03};
  user.privateKey = c.userKey;
  c.asuDer = MakeX509(asu);
  c.aeDer = MakeX509(ae);
  c.userDer = MakeX509(user);
  return c;
}

// Whether every key the driver was given names `ap` as the access point.
bool AllKeysName(const std::vector<_WAPIPROTOCOL_KEY_INFO>& keys, const Bytes& ap) {
  for (const auto& k : keys)
    if (ToHex(k.first, 6) != ToHex(ap)) return false;
  return true;
}


Bytes WieBytes(uint32_t akm) {
  return {0x44, 0x14, 0x01, 0x00, 0x01, 0x00, 0x00, 0x14, 0x72, uint8_t(akm), 0x01,
          0x00, 0x00, 0x14, 0x72, 0x01, 0x00, 0x14, 0x72, 0x01, 0x00, 0x00};
}

std::unique_ptr<_WAPIPROTOCOL_ACCESSAP_CONFIG> PskConfig(const char* key, uint32_t keyKind = 0) {
  auto c = std::make_unique<_WAPIPROTOCOL_ACCESSAP_CONFIG>();
  std::memset(c.get(), 0, sizeof(*c));
  c->securityMode = 1;
  c->ssidLength = 6;
  std::memcpy(c->ssid, "Harbor", 6);
  std::memcpy(c->bssid, kApMac.data(), 6);
  c->wie = TestWie(kSuitePsk);
  c->infrastructure = 1;
  c->psk.keyKind = keyKind;
  std::strncpy(c->psk.key, key, sizeof(c->psk.key) - 1);
  return c;
}

class InfrastructurePsk : public WaiStation {
 protected:
  void Start(const char* key = kKey) {
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
    peer_->SetPsk(kKey);
    peer_->SetWie(WieBytes(2));
    Configure(key);
  }
  // The station (again) on the access point's network with this key.
  void Configure(const char* key, uint32_t keyKind = 0) {
    auto config = PskConfig(key, keyKind);
    ASSERT_EQ(WAPIAPIAcquireAccessAPConfigParam(config.get()), 0u);
    host_->PumpFor(10);
  }
};

TEST_F(InfrastructurePsk, InstallsTheAccessPointsUnicastAndMulticastKeys) {
  Start();
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  ASSERT_TRUE(peer_->completed());
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 3u);
  WaiTestPeer::Keys ap = peer_->aeKeys();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(keys[i].KeyKind, 0u);
    EXPECT_EQ(keys[i].InstallStep, uint32_t(i + 1));
    EXPECT_EQ(KeyHex(keys[i].EncryptionKey), ToHex(ap.uek));
    EXPECT_EQ(KeyHex(keys[i].IntegrityKey), ToHex(ap.uck));
    EXPECT_EQ(ToHex(keys[i].first, 6), ToHex(kApMac));
    EXPECT_EQ(ToHex(keys[i].second, 6), ToHex(kStationMac));
  }
  EXPECT_EQ(keys[2].KeyKind, 1u);
  EXPECT_EQ(KeyHex(keys[2].EncryptionKey), ToHex(ap.mek));
  EXPECT_EQ(KeyHex(keys[2].IntegrityKey), ToHex(ap.mck));
  EXPECT_EQ(KeyHex(keys[2].DataSerialNumber), ToHex(ap.dataSerial));
  EXPECT_EQ(PortStates(), (std::vector<uint32_t>{1, 0}));
  auto codes = Reports::Get().Codes();
  EXPECT_EQ(codes, (std::vector<uint32_t>{7, 8, 9, 11, 12, 13, 14, 15, 38}));
}

TEST_F(InfrastructurePsk, ResendsTheResponseEvery1200msThenTimesOut) {
  Start();
  peer_->faults.silentFor = 100;
  peer_->SendSessNegRequ();
  host_->PumpFor(6000);
  auto times = peer_->times();
  ASSERT_EQ(times.size(), 4u);  // the response and three resends
  for (int i = 1; i < 4; ++i) EXPECT_EQ(times[i] - times[i - 1], 1200u) << i;
  uint64_t timeout = 0;
  for (auto& r : Reports::Get().All())
    if (r.code == errorTimeOutWaitSessNegAck) timeout = r.timeMs;
  ASSERT_NE(timeout, 0u);
  EXPECT_EQ(timeout - times[3], 100u);
  EXPECT_EQ(Reports::Get().Count(notifyReSendSessNegResp), 3);
}

TEST_F(InfrastructurePsk, UserCancelStopsTheResendTimer) {
  Start();
  peer_->faults.silentFor = 100;
  peer_->SendSessNegRequ();
  host_->PumpFor(50);
  EXPECT_EQ(WAPIAPIAccessUserCancle(), 0u);
  host_->PumpFor(6000);
  EXPECT_EQ(peer_->times().size(), 1u);
  EXPECT_FALSE(Reports::Get().Has(errorTimeOutWaitSessNegAck));
}

TEST_F(InfrastructurePsk, AnEmptyKeyIsRefused) {
  peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
  auto config = PskConfig("");
  EXPECT_EQ(WAPIAPIAcquireAccessAPConfigParam(config.get()), 219u);
  EXPECT_TRUE(Reports::Get().Has(219));
}

// A peer that misbehaves is refused; nothing crashes and no key of the
// exchange reaches the driver as finished.
struct Misbehaviour {
  const char* name;
  void (*arrange)(WaiTestPeer::Faults&);
  uint32_t code;
};

TEST_F(InfrastructurePsk, MisbehavingPeersAreRefused) {
  const Misbehaviour rows[] = {
      {"wrong BKID", [](WaiTestPeer::Faults& f) { f.badBkid = true; }, errorBKIDMisMatch},
      {"bad ack MIC", [](WaiTestPeer::Faults& f) { f.badAckMic = true; }, errorVerifyHMACFailure},
      {"ack with another challenge", [](WaiTestPeer::Faults& f) { f.wrongAckChallenge = true; },
       errorASUEChallengeMisMatch},
      {"bad notify MIC", [](WaiTestPeer::Faults& f) { f.badNotifyMic = true; }, errorVerifyHMACFailure},
      {"key data longer than the NMK", [](WaiTestPeer::Faults& f) { f.longKeyData = true; }, errorDecryptNMKFailure},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Start();
    row.arrange(peer_->faults);
    peer_->SendSessNegRequ();
    host_->PumpFor(100);
    EXPECT_TRUE(Reports::Get().Has(row.code));
    EXPECT_FALSE(Reports::Get().Has(notifyEncryptFinished));
    EXPECT_FALSE(peer_->completed());
  }
}

// A message of the access point's own that does not unpack is refused like
// any other of its refusals: reported, and the receive thread ends until the
// station is configured again.
TEST_F(InfrastructurePsk, AnAccessPointsMessageThatDoesNotUnpackEndsTheExchange) {
  Start();
  peer_->faults.truncateNext = true;
  peer_->SendSessNegRequ();
  host_->PumpFor(50);
  EXPECT_EQ(Reports::Get().Codes(), (std::vector<uint32_t>{notifyWaitingSessNegRequ, errorUnPackSessNegRequ}));
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(peer_->received().empty());
  Configure(kKey);
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(peer_->completed());
  EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 1);
}

TEST_F(InfrastructurePsk, AReplayedAckIsDropped) {
  Start();
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  ASSERT_TRUE(peer_->completed());
  size_t keys = Keys().size();
  Reports::Get().Clear();
  // The genuine ack again, whole and with its valid MIC, now outside its state.
  const Bytes ack = peer_->delivered(10);
  ASSERT_FALSE(ack.empty());
  peer_->DeliverRaw(ack);
  host_->PumpFor(100);
  EXPECT_EQ(Keys().size(), keys);
  EXPECT_TRUE(Reports::Get().All().empty());
  // The station still answers its access point.
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 1);
  EXPECT_EQ(Keys().size(), keys + 3);
}

TEST_F(InfrastructurePsk, AnotherStationCannotRepointTheAccessPointDuringTheExchange) {
  Start();
  peer_->faults.silentFor = 1;  // hold the exchange at the ack
  peer_->SendSessNegRequ();
  host_->PumpFor(50);
  // A stranger's GroupKeyNotify: dropped without a new-peer report.
  Bytes frame = Cat({kStationMac, kStrangerMac, {0x88, 0xB4}, {0, 1, 1, 11, 0, 0, 0, 12, 0, 6, 0, 0}});
  frame.resize(frame.size() + 100, 0);
  peer_->DeliverRaw(frame);
  host_->PumpFor(50);
  EXPECT_FALSE(Reports::Get().Has(notifyNewPeerMac));
  EXPECT_FALSE(Reports::Get().Has(errorUnPackGroupKeyNotice));
  // The response is resent to the access point, which completes the exchange.
  host_->PumpFor(1300);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->completed());
  EXPECT_EQ(Keys().size(), 3u);
  EXPECT_TRUE(AllKeysName(Keys(), kApMac));
  host_->PumpFor(200000);  // every resend timer has ended
  for (const auto& r : Reports::Get().All()) EXPECT_NE(r.kind, INDICATE_ERROR) << r.code;
}

// A stranger in range (another address, without the network's key) sends
// the messages that open an exchange. Before, during and after an exchange
// the station drops them without a word and goes on answering its own
// access point.
TEST_F(InfrastructurePsk, AStrangersOpeningMessagesNeverStopTheStation) {
  enum class When { Before, During, After };
  struct Row {
    const char* name;
    When when;
    uint8_t subtype;
  };
  const Row rows[] = {
      {"AuthActive before the exchange", When::Before, 3},  {"SessNegRequ before the exchange", When::Before, 8},
      {"AuthActive during the exchange", When::During, 3},  {"SessNegRequ during the exchange", When::During, 8},
      {"AuthActive after the exchange", When::After, 3},    {"SessNegRequ after the exchange", When::After, 8},
  };
  const CertificateSet certs = MakeCertificates();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Start();
    WaiTestPeer stranger(*driver_, WaiTestPeer::Role::AccessPoint, kStrangerMac, kStationMac);
    stranger.SetPsk("not-the-harbor-key");
    stranger.SetCertificates({certs.aeDer, certs.aeKey}, {certs.asuDer, certs.asuKey});
    auto strangerSpeaks = [&] {
      Reports::Get().Clear();
      if (row.subtype == 3)
        stranger.SendAuthActive();
      else
        stranger.SendSessNegRequ();
      host_->PumpFor(50);
    };
    int exchanges = 1;
    if (row.when == When::After) {
      peer_->SendSessNegRequ();
      host_->PumpFor(100);
      ASSERT_TRUE(peer_->completed());
      exchanges = 2;
    }
    if (row.when == When::During) {
      peer_->faults.silentFor = 1;  // the first response goes unanswered
      peer_->SendSessNegRequ();
      host_->PumpFor(50);
      strangerSpeaks();
      host_->PumpFor(1300);  // the response is resent and answered
    } else {
      strangerSpeaks();
      EXPECT_TRUE(Reports::Get().All().empty());
      peer_->SendSessNegRequ();
      host_->PumpFor(100);
    }
    EXPECT_EQ(peer_->lastError(), "");
    EXPECT_TRUE(peer_->completed());
    EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 1);
    EXPECT_FALSE(Reports::Get().Has(notifyNewPeerMac));
    EXPECT_FALSE(Reports::Get().Has(notifyRoamingSuccess));
    for (const auto& r : Reports::Get().All()) EXPECT_NE(r.kind, INDICATE_ERROR) << r.code;
    EXPECT_TRUE(stranger.received().empty());
    EXPECT_EQ(Keys().size(), 3u * exchanges);
    EXPECT_TRUE(AllKeysName(Keys(), kApMac));
    // Every resend timer has ended: nothing of the stranger's comes late.
    host_->PumpFor(200000);
    for (const auto& r : Reports::Get().All()) EXPECT_NE(r.kind, INDICATE_ERROR) << r.code;
  }
}

// A hexadecimal key is read as the access point reads it: a character that
// is no digit counts 0.
TEST_F(InfrastructurePsk, AHexadecimalKeyWithOtherCharactersCountsThemZero) {
  peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
  peer_->SetPsk("1200340056", true);
  peer_->SetWie(WieBytes(2));
  Configure("12zz34gg56", 1);
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->completed());
  EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 1);
  ASSERT_EQ(Keys().size(), 3u);
  EXPECT_EQ(KeyHex(Keys()[1].EncryptionKey), ToHex(peer_->aeKeys().uek));
}

// A key that gives no base key (a kind other than text or hexadecimal) is
// reported, and the base key of the configuration before it is not used in
// its place.
TEST_F(InfrastructurePsk, AKeyKindWithoutABaseKeyIsReportedAndNegotiatesNothing) {
  Start();
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  ASSERT_TRUE(peer_->completed());
  const size_t keys = Keys().size();
  Configure(kKey, 2);
  Reports::Get().Clear();
  peer_->SendSessNegRequ();
  host_->PumpFor(2000);
  EXPECT_EQ(Reports::Get().Codes(), (std::vector<uint32_t>{notifyReceiveSessNegRequ, errorDeriveBKFailure}));
  EXPECT_EQ(Reports::Get().All().back().text, "ProcessWAPIProtocolSessNegRequ(): errorDeriveBKFailure!");
  EXPECT_EQ(Keys().size(), keys);
  EXPECT_EQ(peer_->received().size(), 2u);  // the first exchange's answers only
}

TEST_F(InfrastructurePsk, AFailedKeyInstallIsReportedNotFinished) {
  Start();
  driver_->Refuse(OID_KX_WAPI_KEY_SET, -1);
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(Reports::Get().Has(errorInstallKeyFailure));
  EXPECT_FALSE(Reports::Get().Has(notifyEncryptFinished));
}

// ---------------------------------------------------------------- certificates

class InfrastructureCertificate : public WaiStation {
 protected:
  void Start() {
    const Bytes& userDer = certs_.userDer;
    const Bytes& asuDer = certs_.asuDer;
    const Bytes& userKey = certs_.userKey;
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
    peer_->SetCertificates({certs_.aeDer, certs_.aeKey}, {asuDer, certs_.asuKey});
    // The ASU knows the station's certificate as it issued it.
    peer_->SetIssuedUserCertificate({userDer, userKey});
    peer_->SetWie(WieBytes(1));
    config_ = std::make_unique<_WAPIPROTOCOL_ACCESSAP_CONFIG>();
    std::memset(config_.get(), 0, sizeof(*config_));
    config_->securityMode = 2;
    std::memcpy(config_->bssid, kApMac.data(), 6);
    config_->wie = TestWie(kSuiteCertificate);
    config_->infrastructure = 1;
    auto set = [](_WAPIPROTOCOL_CERTIFICATE& c, const Bytes& der) {
      c.cer_identify = 1;
      c.cer_length = uint16_t(der.size());
      std::memcpy(c.data, der.data(), der.size());
    };
    set(config_->cert.user, userDer);
    set(config_->cert.as, asuDer);
    config_->cert.userKey.length = 24;
    std::memcpy(config_->cert.userKey.data, userKey.data(), 24);
    ASSERT_EQ(WAPIAPIAcquireAccessAPConfigParam(config_.get()), 0u);
    host_->PumpFor(10);
  }
  // Another access-point certificate the network's ASU issued.
  PeerCertificate AnotherAe(const std::string& subject, uint8_t serial, uint32_t seed) const {
    X509Draft draft;
    draft.issuer = Cn("Harbor ASU");
    draft.subject = Cn(subject);
    draft.serial = {serial};
    draft.privateKey = PrivateKeyFor(seed);
    draft.signingKey = certs_.asuKey;
    return {MakeX509(draft), draft.privateKey};
  }
  // An authentication and the negotiation after it; whether it completed.
  bool CompleteAnExchange() {
    peer_->SendAuthActive();
    host_->PumpFor(100);
    peer_->SendSessNegRequ();
    host_->PumpFor(100);
    return peer_->completed();
  }
  const CertificateSet certs_ = MakeCertificates();
  std::unique_ptr<_WAPIPROTOCOL_ACCESSAP_CONFIG> config_;
};

// The configuration's certificate fields share their bytes with the key
// fields of a pre-shared-key network: none of them is cut as a key text.
TEST_F(InfrastructureCertificate, TheUserCertificateGoesOutAsIssued) {
  // Byte 127 of the DER is where the key text's last byte lies.
  ASSERT_GT(certs_.userDer.size(), 128u);
  ASSERT_NE(certs_.userDer[127], 0);
  Start();
  peer_->SendAuthActive();
  host_->PumpFor(100);
  auto frames = peer_->frames();
  ASSERT_FALSE(frames.empty());
  const Bytes& request = frames[0];
  EXPECT_NE(std::search(request.begin(), request.end(), certs_.userDer.begin(), certs_.userDer.end()),
            request.end());
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->completed());
  EXPECT_TRUE(Reports::Get().Has(notifyEncryptFinished));
}

TEST_F(InfrastructureCertificate, AuthenticatesThenInstallsThePeersKeys) {
  Start();
  peer_->SendAuthActive();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  ASSERT_TRUE(Reports::Get().Has(notifyWaitingSessNegRequ));
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  ASSERT_TRUE(peer_->completed());
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 3u);
  WaiTestPeer::Keys ap = peer_->aeKeys();
  EXPECT_EQ(KeyHex(keys[1].EncryptionKey), ToHex(ap.uek));
  EXPECT_EQ(KeyHex(keys[1].IntegrityKey), ToHex(ap.uck));
  EXPECT_EQ(KeyHex(keys[2].EncryptionKey), ToHex(ap.mek));
  EXPECT_EQ(KeyHex(keys[2].IntegrityKey), ToHex(ap.mck));
  EXPECT_TRUE(Reports::Get().Has(notifyEncryptFinished));
}

// After an authentication the access point may renew the keys from the base
// key both sides kept, without a new certificate exchange.
TEST_F(InfrastructureCertificate, ANegotiationFromTheKeptBaseKeyNeedsNoNewAuthentication) {
  Start();
  ASSERT_TRUE(CompleteAnExchange());
  const std::string first = ToHex(peer_->aeKeys().uek);

  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_NE(ToHex(peer_->aeKeys().uek), first);
  EXPECT_EQ(KeyHex(keys[4].EncryptionKey), ToHex(peer_->aeKeys().uek));
  EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 2);

  // A request naming another base key is refused.
  peer_->faults.badBkid = true;
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(Reports::Get().Has(errorBKSAInvalidate));
  EXPECT_EQ(Keys().size(), 6u);
}

// A stranger in range copies the access point's certificate into an
// AuthActive: the station answers it (nothing in an AuthActive proves its
// sender), but stays with its access point unless the stranger's response
// proves it, and goes back to it as soon as that one speaks again.
TEST_F(InfrastructureCertificate, AStrangersAuthActiveLeavesTheStationWithItsAccessPoint) {
  enum class Stranger { Silent, AnswersWithoutTheKey };
  struct Row {
    const char* name;
    Stranger stranger;
    bool afterAnExchange;  // the access point then renews from the kept base key
    uint32_t quietMs;      // how long the access point says nothing after the stranger
  };
  const Row rows[] = {
      {"silent stranger at rest", Stranger::Silent, false, 100},
      {"stranger answering without the key", Stranger::AnswersWithoutTheKey, false, 100},
      {"silent stranger after an exchange", Stranger::Silent, true, 100},
      {"stranger answering after an exchange", Stranger::AnswersWithoutTheKey, true, 100},
      // Long enough for the stranger's request to be resent three times and
      // given up: that exchange is abandoned without a time-out.
      {"silent stranger, access point quiet at rest", Stranger::Silent, false, 200000},
      {"silent stranger, access point quiet after an exchange", Stranger::Silent, true, 200000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Start();
    int exchanges = 1;
    if (row.afterAnExchange) {
      ASSERT_TRUE(CompleteAnExchange());
      exchanges = 2;
    }
    WaiTestPeer stranger(*driver_, WaiTestPeer::Role::AccessPoint, kStrangerMac, kStationMac);
    stranger.SetCertificates({certs_.aeDer, PrivateKeyFor(98)}, {certs_.asuDer, PrivateKeyFor(99)});
    stranger.SetWie(WieBytes(1));
    if (row.stranger == Stranger::Silent) stranger.faults.silentFor = 100;
    stranger.SendAuthActive();
    host_->PumpFor(row.quietMs);
    ASSERT_FALSE(stranger.received().empty());  // it was answered
    const size_t keysBefore = Keys().size();

    if (row.afterAnExchange) {
      peer_->SendSessNegRequ();
    } else {
      peer_->SendAuthActive();
      host_->PumpFor(100);
      peer_->SendSessNegRequ();
    }
    host_->PumpFor(100);
    EXPECT_EQ(peer_->lastError(), "");
    EXPECT_TRUE(peer_->completed());
    EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), exchanges);
    EXPECT_FALSE(Reports::Get().Has(notifyRoamingSuccess));
    for (const auto& r : Reports::Get().All()) EXPECT_NE(r.kind, INDICATE_ERROR) << r.code;
    auto keys = Keys();
    ASSERT_EQ(keys.size(), keysBefore + 3);
    EXPECT_TRUE(AllKeysName(keys, kApMac));
    // Every resend timer has ended: nothing of the stranger's exchange comes late.
    host_->PumpFor(200000);
    for (const auto& r : Reports::Get().All()) EXPECT_NE(r.kind, INDICATE_ERROR) << r.code;
    EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), exchanges);
  }
}

// The station leaves a certificate network with its request unanswered for
// an ad hoc network: the request is neither resent nor timed out there.
TEST_F(InfrastructureCertificate, AnUnansweredRequestEndsWithItsNetwork) {
  Start();
  peer_->faults.silentFor = 100;
  peer_->SendAuthActive();
  host_->PumpFor(100);
  ASSERT_EQ(peer_->received().size(), 1u);
  _WAPIPROTOCOL_ACCESSAP_CONFIG* adhoc = config_.get();
  adhoc->securityMode = 0;
  adhoc->infrastructure = 0;
  adhoc->channel = 6;
  ASSERT_EQ(WAPIAPIAcquireAccessAPConfigParam(adhoc), 0u);
  Reports::Get().Clear();
  host_->PumpFor(200000);
  EXPECT_TRUE(Reports::Get().All().empty()) << Reports::Get().Codes().size();
  EXPECT_EQ(peer_->received().size(), 1u);
}

// A second access point of the network, with a certificate of the same ASU:
// its response proves it, and the roam completes and is reported once.
TEST_F(InfrastructureCertificate, ARoamToAnAccessPointTheAsuVouchesForCompletes) {
  Start();
  ASSERT_TRUE(CompleteAnExchange());
  WaiTestPeer second(*driver_, WaiTestPeer::Role::AccessPoint, kSecondApMac, kStationMac);
  second.SetCertificates(AnotherAe("Harbor AP 2", 0x04, 14), {certs_.asuDer, certs_.asuKey});
  second.SetIssuedUserCertificate({certs_.userDer, certs_.userKey});
  second.SetWie(WieBytes(1));
  Reports::Get().Clear();
  second.SendAuthActive();
  host_->PumpFor(100);
  second.SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(second.lastError(), "");
  EXPECT_TRUE(second.completed());
  std::vector<std::string> texts;
  for (auto& r : Reports::Get().All())
    if (r.code == notifyNewPeerMac || r.code == notifyRoamingSuccess) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Is88B4Packet(): 00213344aa77",
                                             "ProcessWAPIProtocolGroupKeyNotice(): notifyRoamingSuccess 00213344aa77"}));
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_TRUE(AllKeysName({keys.begin() + 3, keys.end()}, kSecondApMac));
  peer_.reset();  // both peers leave the air
}

// A base-key rekeying: the access point opens with the next authentication
// identifier of the last certificate phase, the station asks for no
// certificate authentication, and the response carries no ASU verdict. The
// new base key then gives a negotiation as usual.
TEST_F(InfrastructureCertificate, ABaseKeyRekeyingNeedsNoNewVerdict) {
  Start();
  ASSERT_TRUE(CompleteAnExchange());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Reports::Get().Clear();
    const size_t heard = peer_->frames().size();
    peer_->SendAuthActive(true);
    host_->PumpFor(100);
    auto frames = peer_->frames();
    ASSERT_EQ(frames.size(), heard + 1);
    EXPECT_EQ(frames.back()[26], 0x01);  // BK rekeying, no certificate authentication asked
    EXPECT_EQ(peer_->lastError(), "");
    EXPECT_EQ(Reports::Get().Codes(), (std::vector<uint32_t>{2, 3, 5, 6, 7}));
    peer_->SendSessNegRequ();
    host_->PumpFor(100);
    EXPECT_EQ(peer_->lastError(), "");
    EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 1);
    auto keys = Keys();
    ASSERT_EQ(keys.size(), 6u + 3u * round);
    EXPECT_EQ(KeyHex(keys.back().EncryptionKey), ToHex(peer_->aeKeys().mek));
    EXPECT_EQ(KeyHex(keys[keys.size() - 2].EncryptionKey), ToHex(peer_->aeKeys().uek));
  }
}

// A rekeying response without a verdict counts only for the certificate the
// ASU vouched for: not before any certificate phase (when the identifier is
// all zeros), and not for another certificate, even one of the same ASU.
TEST_F(InfrastructureCertificate, ARekeyingWithoutAVouchedCertificateIsRefused) {
  const PeerCertificate otherAe = AnotherAe("Harbor AP", 0x09, 15);
  for (bool afterAnExchange : {false, true}) {
    SCOPED_TRACE(afterAnExchange);
    TearDown();
    SetUp();
    Start();
    if (afterAnExchange) {
      ASSERT_TRUE(CompleteAnExchange());
      peer_->SetCertificates(otherAe, {certs_.asuDer, certs_.asuKey});
    }
    const size_t keys = Keys().size();
    Reports::Get().Clear();
    peer_->SendAuthActive(true);
    host_->PumpFor(100);
    EXPECT_TRUE(Reports::Get().Has(errorVerifyAECertificateAuthResult));
    EXPECT_FALSE(Reports::Get().Has(notifyWaitingSessNegRequ));
    peer_->SendSessNegRequ();
    host_->PumpFor(100);
    EXPECT_EQ(Keys().size(), keys);
  }
}

// A base key derived from a pre-shared key of an earlier configuration is
// no certificate network's base key: a request naming it is refused.
TEST_F(InfrastructureCertificate, APreSharedBaseKeyOfAnEarlierNetworkIsNotReused) {
  peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
  peer_->SetPsk(kKey);
  peer_->SetWie(WieBytes(2));
  auto psk = PskConfig(kKey);
  ASSERT_EQ(WAPIAPIAcquireAccessAPConfigParam(psk.get()), 0u);
  host_->PumpFor(10);
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  ASSERT_TRUE(peer_->completed());
  peer_.reset();
  Start();
  peer_->SetPsk(kKey);
  Reports::Get().Clear();
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(Reports::Get().Has(errorBKSAInvalidate));
  EXPECT_FALSE(peer_->completed());
  EXPECT_EQ(Keys().size(), 3u);
}

TEST_F(InfrastructureCertificate, ResendsTheRequestEvery312TicksThenTimesOut) {
  Start();
  peer_->faults.silentFor = 100;
  peer_->SendAuthActive();
  host_->PumpFor(100000);
  auto times = peer_->times();
  ASSERT_EQ(times.size(), 4u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(times[i] - times[i - 1], 31200u) << i;
  uint64_t timeout = 0;
  for (auto& r : Reports::Get().All())
    if (r.code == errorTimeOutWaitAccessAuthResp) timeout = r.timeMs;
  EXPECT_EQ(timeout - times[3], 100u);
}

TEST_F(InfrastructureCertificate, MisbehavingAccessPointsAreRefused) {
  const Misbehaviour rows[] = {
      {"bad AE signature", [](WaiTestPeer::Faults& f) { f.badAeSignature = true; }, errorVerifyAESignFailure},
      {"bad ASU signature", [](WaiTestPeer::Faults& f) { f.badAsuSignature = true; }, errorVerifyASUEASUSignFailure},
      {"no verification result", [](WaiTestPeer::Faults& f) { f.omitCertResult = true; },
       errorVerifyAECertificateAuthResult},
      {"result of another exchange", [](WaiTestPeer::Faults& f) { f.wrongCertResultChallenge = true; },
       errorVerifyAECertificateAuthResult},
      {"result on another AE challenge", [](WaiTestPeer::Faults& f) { f.wrongCertResultAeChallenge = true; },
       errorVerifyAECertificateAuthResult},
      {"AE signature length 0", [](WaiTestPeer::Faults& f) { f.aeSignatureLengthField = 0; },
       errorVerifyAESignFailure},
      {"AE signature length past the frame", [](WaiTestPeer::Faults& f) { f.aeSignatureLengthField = 0xFFFF; },
       errorVerifyAESignFailure},
      {"AE certificate rejected", [](WaiTestPeer::Faults& f) { f.aeCertResult = 1; },
       errorVerifyAECertificateAuthResult},
      {"access refused", [](WaiTestPeer::Faults& f) { f.accessResult = 1; }, errorVerifyAccessResultFailure},
      {"AE key off the curve", [](WaiTestPeer::Faults& f) { f.aeKeyOffCurve = true; }, errorDeriveBKFailure},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    Start();
    row.arrange(peer_->faults);
    peer_->SendAuthActive();
    host_->PumpFor(100);
    EXPECT_TRUE(Reports::Get().Has(row.code));
    EXPECT_FALSE(Reports::Get().Has(notifyWaitingSessNegRequ));
  }
}

}  // namespace

namespace {

// Random frames of every subtype the station takes: refused or dropped, never
// a crash. Strangers' noise leaves the station answering its access point as
// it was; a refusal of the access point's own noise ends the receive thread,
// so after that the station has to be configured again.
TEST_F(InfrastructurePsk, RandomFramesNeverBreakTheStation) {
  Start();
  std::mt19937 rng(23);
  const uint8_t subtypes[] = {3, 5, 8, 10, 11, 12, 1};
  auto noise = [&](bool fromStrangers) {
    for (int i = 0; i < 400; ++i) {
      Bytes body(rng() % 300);
      for (auto& b : body) b = uint8_t(rng());
      const uint8_t subtype = subtypes[rng() % 7];
      const uint16_t sequence = uint16_t(rng() % 8);
      if (fromStrangers) {
        Bytes source = {0x02, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(i)};
        const uint16_t total = uint16_t(12 + body.size());
        Bytes header = {0, 1, 1, subtype, 0, 0, uint8_t(total >> 8), uint8_t(total), uint8_t(sequence >> 8),
                        uint8_t(sequence), 0, 0};
        peer_->DeliverRaw(Cat({kStationMac, source, {0x88, 0xB4}, header, body}));
      } else {
        peer_->Deliver(subtype, sequence, body);
      }
      if (i % 40 == 0) host_->PumpFor(5);
    }
    host_->PumpFor(100);
  };
  noise(true);
  host_->PumpFor(200000);  // until any resend timer the noise started has ended
  EXPECT_FALSE(Reports::Get().Has(notifyNewPeerMac));
  for (const auto& r : Reports::Get().All()) EXPECT_NE(r.kind, INDICATE_ERROR) << r.code;
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(peer_->completed());
  EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 1);

  noise(false);
  // The access point's own noise was refused: its receive thread has ended.
  const size_t heard = peer_->received().size();
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->received().size(), heard);
  Configure(kKey);
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 2);
}

}  // namespace

namespace {

TEST_F(InfrastructurePsk, RekeyingReplacesTheUnicastKeyAndAlternatesItsId) {
  Start();
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  ASSERT_TRUE(peer_->completed());
  Reports::Get().Clear();
  // After a completed exchange the first rekeying carries USKID 1.
  peer_->SendRekey(1);
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[4].InstallStep, 2u);
  EXPECT_EQ(keys[4].KeyId, 1);
  EXPECT_EQ(KeyHex(keys[4].EncryptionKey), ToHex(peer_->aeKeys().uek));
  EXPECT_FALSE(Reports::Get().Has(notifyWaitingGroupKeyNotify));
  // The same id again is refused.
  peer_->SendRekey(1);
  host_->PumpFor(100);
  EXPECT_TRUE(Reports::Get().Has(errorUSKSAInvalidate));
}

TEST_F(InfrastructurePsk, ANewAccessPointIsReportedOnceItsExchangeCompletes) {
  Start();
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  ASSERT_TRUE(peer_->completed());
  WaiTestPeer second(*driver_, WaiTestPeer::Role::AccessPoint, kSecondApMac, kStationMac);
  second.SetPsk(kKey);
  second.SetWie(WieBytes(2));
  Reports::Get().Clear();
  second.SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(second.completed());
  std::vector<std::string> texts;
  for (auto& r : Reports::Get().All())
    if (r.code == notifyNewPeerMac || r.code == notifyRoamingSuccess) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Is88B4Packet(): 00213344aa77",
                                             "ProcessWAPIProtocolGroupKeyNotice(): notifyRoamingSuccess 00213344aa77"}));
  // The new access point's keys name it; it now holds the station, and its
  // next negotiation is no roam.
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_TRUE(AllKeysName({keys.begin() + 3, keys.end()}, kSecondApMac));
  second.SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(second.lastError(), "");
  keys = Keys();
  ASSERT_EQ(keys.size(), 9u);
  EXPECT_TRUE(AllKeysName({keys.begin() + 3, keys.end()}, kSecondApMac));
  EXPECT_EQ(Reports::Get().Count(notifyNewPeerMac), 1);
  EXPECT_EQ(Reports::Get().Count(notifyRoamingSuccess), 1);
  peer_.reset();  // both peers leave the air
}

// A roam that never completed belongs to its association: after the user
// associates again, a normal exchange reports no roam.
TEST_F(InfrastructurePsk, ANewAssociationReportsNoEarlierRoam) {
  Start();
  WaiTestPeer second(*driver_, WaiTestPeer::Role::AccessPoint, kSecondApMac, kStationMac);
  second.SetPsk(kKey);
  second.SetWie(WieBytes(2));
  second.faults.silentFor = 100;  // opens a negotiation, then goes quiet
  second.SendSessNegRequ();
  host_->PumpFor(100);
  ASSERT_TRUE(Reports::Get().Has(notifyNewPeerMac));
  const size_t before = Keys().size();
  Configure(kKey);
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->completed());
  auto keys = Keys();
  ASSERT_EQ(keys.size(), before + 3);
  EXPECT_TRUE(AllKeysName({keys.begin() + long(before), keys.end()}, kApMac));
  EXPECT_FALSE(Reports::Get().Has(notifyRoamingSuccess));
  peer_.reset();
}

}  // namespace

