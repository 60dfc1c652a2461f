#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/WaiStation.h"

using namespace pellam;
using namespace wapitest;

namespace {

const Bytes kApMac = Hex("002133445566");
const char kKey[] = "swordfish-at-noon";


Bytes WieBytes(uint32_t akm) {
  return {0x44, 0x14, 0x01, 0x00, 0x01, 0x00, 0x00, 0x14, 0x72, uint8_t(akm), 0x01,
          0x00, 0x00, 0x14, 0x72, 0x01, 0x00, 0x14, 0x72, 0x01, 0x00, 0x00};
}

std::unique_ptr<_WAPIPROTOCOL_ACCESSAP_CONFIG> PskConfig(const char* key) {
  auto c = std::make_unique<_WAPIPROTOCOL_ACCESSAP_CONFIG>();
  std::memset(c.get(), 0, sizeof(*c));
  c->securityMode = 1;
  c->ssidLength = 6;
  std::memcpy(c->ssid, "Harbor", 6);
  std::memcpy(c->bssid, kApMac.data(), 6);
  c->wie = TestWie(kSuitePsk);
  c->infrastructure = 1;
  c->psk.keyKind = 0;
  std::strncpy(c->psk.key, key, sizeof(c->psk.key) - 1);
  return c;
}

class InfrastructurePsk : public WaiStation {
 protected:
  void Start(const char* key = kKey) {
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
    peer_->SetPsk(kKey);
    peer_->SetWie(WieBytes(2));
    auto config = PskConfig(key);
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

TEST_F(InfrastructurePsk, ATruncatedFrameIsDroppedAndTheExchangeGoesOn) {
  Start();
  peer_->faults.truncateNext = true;
  peer_->SendSessNegRequ();
  host_->PumpFor(50);
  EXPECT_TRUE(Reports::Get().Has(errorUnPackSessNegRequ));
  // The receive thread still runs: the next request completes.
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(peer_->completed());
  EXPECT_TRUE(Reports::Get().Has(notifyEncryptFinished));
}

TEST_F(InfrastructurePsk, AReplayedAckIsDropped) {
  Start();
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  ASSERT_TRUE(peer_->completed());
  size_t keys = Keys().size();
  Reports::Get().Clear();
  // The ack again, now outside its state.
  peer_->Deliver(10, 5, Bytes(1 + 16 + 1 + 12 + 32 + 22 + 20, 0));
  host_->PumpFor(100);
  EXPECT_EQ(Keys().size(), keys);
  EXPECT_TRUE(Reports::Get().All().empty());
}

TEST_F(InfrastructurePsk, AnotherStationCannotRepointTheAccessPointDuringTheExchange) {
  Start();
  peer_->faults.silentFor = 1;  // hold the exchange at the ack
  peer_->SendSessNegRequ();
  host_->PumpFor(50);
  // A stranger's GroupKeyNotify: dropped without a new-peer report.
  Bytes frame = Cat({kStationMac, Hex("0A0B0C0D0E0F"), {0x88, 0xB4}, {0, 1, 1, 11, 0, 0, 0, 12, 0, 6, 0, 0}});
  frame.resize(frame.size() + 100, 0);
  peer_->DeliverRaw(frame);
  host_->PumpFor(50);
  EXPECT_FALSE(Reports::Get().Has(notifyNewPeerMac));
  EXPECT_FALSE(Reports::Get().Has(errorUnPackGroupKeyNotice));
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
    Bytes asuKey = PrivateKeyFor(11), aeKey = PrivateKeyFor(12), userKey = PrivateKeyFor(13);
    X509Draft asu;
    asu.issuer = Cn("Harbor ASU");
    asu.subject = Cn("Harbor ASU");
    asu.serial = {0x01};
    asu.privateKey = asuKey;
    X509Draft ae = asu;
    ae.subject = Cn("Harbor AP");
    ae.serial = {0x02};
    ae.privateKey = aeKey;
    ae.signingKey = asuKey;
    X509Draft user = ae;
    user.subject = Cn("Deck Station");
    user.serial = {0x03};
    user.privateKey = userKey;
    Bytes asuDer = MakeX509(asu), aeDer = MakeX509(ae), userDer = MakeX509(user);
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AccessPoint, kApMac, kStationMac);
    peer_->SetCertificates({aeDer, aeKey}, {asuDer, asuKey});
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
  std::unique_ptr<_WAPIPROTOCOL_ACCESSAP_CONFIG> config_;
};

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
  peer_->SendAuthActive();
  host_->PumpFor(100);
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  ASSERT_TRUE(peer_->completed());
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
      {"AE certificate rejected", [](WaiTestPeer::Faults& f) { f.aeCertResult = 1; },
       errorVerifyAECertificateAuthResult},
      {"access refused", [](WaiTestPeer::Faults& f) { f.accessResult = 1; }, errorVerifyAccessResultFailure},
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
// a crash; a new exchange then completes.
TEST_F(InfrastructurePsk, RandomFramesNeverBreakTheStation) {
  Start();
  std::mt19937 rng(23);
  const uint8_t subtypes[] = {3, 5, 8, 10, 11, 12, 1};
  for (int i = 0; i < 400; ++i) {
    Bytes body(rng() % 300);
    for (auto& b : body) b = uint8_t(rng());
    peer_->Deliver(subtypes[rng() % 7], uint16_t(rng() % 8), body);
    if (i % 40 == 0) host_->PumpFor(5);
  }
  host_->PumpFor(100);
  auto config = PskConfig(kKey);
  ASSERT_EQ(WAPIAPIAcquireAccessAPConfigParam(config.get()), 0u);
  host_->PumpFor(10);
  peer_->SendSessNegRequ();
  host_->PumpFor(100);
  EXPECT_TRUE(peer_->completed());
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
  const Bytes otherAp = Hex("00213344AA77");
  WaiTestPeer second(*driver_, WaiTestPeer::Role::AccessPoint, otherAp, kStationMac);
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
  peer_.reset();  // both peers leave the air
}

}  // namespace
