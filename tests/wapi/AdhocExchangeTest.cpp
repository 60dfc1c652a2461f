#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/wapi/TestCertificates.h"
#include "tests/wapi/WaiStation.h"

using namespace pellam;
using namespace wapitest;

namespace {

const char kKey[] = "shared-among-peers";

class Adhoc : public WaiStation {
 protected:
  // Joins the ad hoc network, with a fresh peer on the air.
  void Start(const Bytes& peerMac, const char* key = kKey, uint32_t keyKind = 0) {
    peer_.reset();  // the old peer's listener goes before the new one's comes
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AdhocStation, peerMac, kStationMac);
    peer_->SetPsk(kKey);
    _WAPIPROTOCOL_ADHOC_CONFIG c{};
    c.securityMode = 1;
    c.ssidLength = 5;
    std::memcpy(c.ssid, "Raft7", 5);
    c.channel = 6;
    c.keyKind = keyKind;
    std::strncpy(c.key, key, sizeof(c.key) - 1);
    result_ = WAPIAPIAcquireCreateAdhocConfigParam(&c);
    host_->PumpFor(10);
  }
  // The keys the driver got from the `from`th on, after a negotiation in
  // both roles with a peer whose address is above the station's: the
  // unicast key of the peer's negotiation (twice), the peer's group key,
  // then the station's own, each equal to the peer's.
  void ExpectKeysOfBothRoles(size_t from = 0) {
    EXPECT_EQ(peer_->lastError(), "");
    EXPECT_TRUE(peer_->completed());           // the station acknowledged the peer's group key
    EXPECT_TRUE(peer_->responderCompleted());  // the peer took the station's group key
    const WaiTestPeer::Keys asInitiator = peer_->aeKeys(), asResponder = peer_->responderKeys();
    auto all = Keys();
    ASSERT_GE(all.size(), from);
    std::vector<_WAPIPROTOCOL_KEY_INFO> keys(all.begin() + long(from), all.end());
    ASSERT_EQ(keys.size(), 4u);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(keys[i].KeyKind, 0u);
      EXPECT_EQ(keys[i].InstallStep, uint32_t(i + 1));
      EXPECT_EQ(KeyHex(keys[i].EncryptionKey), ToHex(asInitiator.uek));
      EXPECT_EQ(KeyHex(keys[i].IntegrityKey), ToHex(asInitiator.uck));
    }
    EXPECT_EQ(keys[2].KeyKind, 1u);
    EXPECT_EQ(keys[2].InstallStep, 1u);
    EXPECT_EQ(KeyHex(keys[2].EncryptionKey), ToHex(asInitiator.mek));
    EXPECT_EQ(KeyHex(keys[2].IntegrityKey), ToHex(asInitiator.mck));
    EXPECT_EQ(keys[3].KeyKind, 1u);
    EXPECT_EQ(keys[3].InstallStep, 2u);
    EXPECT_EQ(KeyHex(keys[3].EncryptionKey), ToHex(asResponder.mek));
    EXPECT_EQ(KeyHex(keys[3].IntegrityKey), ToHex(asResponder.mck));
  }
  uint32_t result_ = 0;
};

const Bytes kHigherPeer = Hex("02AA00000001");  // above the station's address

// The peer starts; the station answers as responder, then negotiates its
// own multicast key toward the peer as initiator.
TEST_F(Adhoc, BothRolesAgainstAPeerWithTheHigherAddress) {
  const Bytes peerMac = Hex("02AA00000001");  // above the station's
  Start(peerMac);
  ASSERT_EQ(result_, 0u);
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  // The station's address is lower: it installs the unicast key of the
  // negotiation the peer started (twice), the peer's group key, and its own.
  ExpectKeysOfBothRoles();
  EXPECT_EQ(Reports::Get().Count(notifyEncryptFinished), 2);
}

TEST_F(Adhoc, TheStationWithTheHigherAddressInstallsItsOwnUnicastKey) {
  const Bytes peerMac = Hex("000000000001");  // below the station's
  Start(peerMac);
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  EXPECT_EQ(peer_->lastError(), "");
  auto keys = Keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].KeyKind, 1u);  // the peer's group key first
  EXPECT_EQ(keys[1].KeyKind, 0u);
  EXPECT_EQ(keys[1].InstallStep, 3u);
  EXPECT_EQ(KeyHex(keys[1].EncryptionKey), ToHex(peer_->responderKeys().uek));
  EXPECT_EQ(ToHex(keys[1].first, 6), ToHex(kStationMac));
  EXPECT_EQ(keys[2].InstallStep, 2u);
  EXPECT_EQ(KeyHex(keys[2].EncryptionKey), ToHex(peer_->responderKeys().mek));
}

TEST_F(Adhoc, TheGroupKeyResponseGoesOutFourTimes) {
  Start(Hex("02AA00000001"));
  peer_->InitiateAdhoc();
  host_->PumpFor(5000);
  int responses = 0;
  for (auto subtype : peer_->received()) responses += subtype == 12;
  EXPECT_EQ(responses, 4);
}

TEST_F(Adhoc, AWrongKeyIsRefusedWithoutKeys) {
  Start(Hex("02AA00000001"), "another key");
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  EXPECT_TRUE(Reports::Get().Has(errorBKIDMisMatch));
  EXPECT_TRUE(Keys().empty());
}

// A key of a kind that gives no base key: the negotiation of an earlier
// network's key must not run in its place, in either role.
TEST_F(Adhoc, AKeyKindWithoutABaseKeyIsReportedAndNegotiatesNothing) {
  Start(kHigherPeer);
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  ASSERT_EQ(Reports::Get().Count(notifyEncryptFinished), 2);
  const size_t keys = Keys().size();
  Start(kHigherPeer, kKey, 2);
  ASSERT_EQ(result_, 0u);
  Reports::Get().Clear();
  peer_->InitiateAdhoc();
  host_->PumpFor(3000);
  std::vector<std::string> texts;
  for (const auto& r : Reports::Get().All())
    if (r.code == errorDeriveBKFailure) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"ProcessWAPIProtocolSessNegRequAdhoc(): errorDeriveBKFailure!"}));
  EXPECT_FALSE(Reports::Get().Has(notifyEncryptFinished));
  EXPECT_EQ(Keys().size(), keys);
  EXPECT_TRUE(peer_->received().empty());
}

TEST_F(Adhoc, AnEmptyKeyIsRefusedAfterTheNetworkIsSetUp) {
  Start(Hex("02AA00000001"), "");
  EXPECT_EQ(result_, 219u);
  EXPECT_EQ(driver_->SetsOf(OID_KX_WLAN_CONFIG).size(), 1u);
}

TEST_F(Adhoc, DestroyLeavesTheNetwork) {
  Start(Hex("02AA00000001"));
  EXPECT_EQ(WAPIAPIDestroyAdhoc(), 0u);
  auto configs = driver_->SetsOf(OID_KX_WLAN_CONFIG);
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_EQ(configs[1][80], 1);  // infrastructure
  // No responder is left to answer.
  peer_->InitiateAdhoc();
  host_->PumpFor(100);
  EXPECT_TRUE(peer_->received().empty());
}

// The peer renews the unicast key: the station answers and installs the new
// key. Ad hoc, the key id never alternates: a renewal must carry key id 0,
// and one with key id 1 is refused.
TEST_F(Adhoc, APeersRekeyingReplacesTheUnicastKey) {
  Start(Hex("02AA00000001"));
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  ASSERT_TRUE(peer_->completed());
  const std::string before = ToHex(peer_->aeKeys().uek);
  const size_t installed = Keys().size();

  // The station's own negotiation came last: its next challenge is the one.
  peer_->SendRekey(0, peer_->responderKeys().nextChallenge);
  host_->PumpFor(200);
  EXPECT_EQ(peer_->lastError(), "");
  const WaiTestPeer::Keys renewed = peer_->aeKeys();
  EXPECT_NE(ToHex(renewed.uek), before);
  auto keys = Keys();
  ASSERT_GT(keys.size(), installed);
  EXPECT_EQ(keys.back().KeyKind, 0u);
  EXPECT_EQ(KeyHex(keys.back().EncryptionKey), ToHex(renewed.uek));
  EXPECT_EQ(KeyHex(keys.back().IntegrityKey), ToHex(renewed.uck));
  EXPECT_FALSE(Reports::Get().Has(errorUSKSAInvalidate));

}

TEST_F(Adhoc, ARekeyingWithKeyIdOneIsRefused) {
  Start(Hex("02AA00000001"));
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  ASSERT_TRUE(peer_->completed());
  const size_t installed = Keys().size();
  peer_->SendRekey(1, peer_->responderKeys().nextChallenge);
  host_->PumpFor(200);
  EXPECT_TRUE(Reports::Get().Has(errorUSKSAInvalidate));
  EXPECT_EQ(Keys().size(), installed);
}

// The driver reports a station that joined the ad hoc network: the station
// starts the negotiation toward it on its own.
TEST_F(Adhoc, APeerTheDriverReportsIsNegotiatedWith) {
  const Bytes peerMac = Hex("02AA00000001");
  Start(peerMac);
  auto record = [](uint32_t kind, uint32_t status, const Bytes& mac) {
    std::vector<uint8_t> r(272, 0);
    for (int i = 0; i < 4; ++i) {
      r[8 + i] = uint8_t(kind >> (8 * i));
      r[12 + i] = uint8_t(status >> (8 * i));
    }
    std::copy(mac.begin(), mac.end(), r.begin() + 16);
    return r;
  };
  // A later record of another kind (a departure) does not replace the peer.
  driver_->QueueAssociateRecord(record(0, 1, peerMac));
  driver_->QueueAssociateRecord(record(1, 1, Hex("02BB00000002")));
  driver_->QueueAssociateRecord(record(0, 0, Bytes(6, 0)));
  driver_->SignalSharedEvent();
  host_->PumpFor(200);
  EXPECT_EQ(peer_->lastError(), "");
  auto heard = peer_->received();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard[0], WAI_SESS_NEG_REQU);
  EXPECT_TRUE(peer_->responderCompleted());
  auto keys = Keys();
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(KeyHex(keys.back().EncryptionKey), ToHex(peer_->responderKeys().mek));
  for (const auto& frame : peer_->frames()) EXPECT_EQ(ToHex(frame.data(), 6), ToHex(peerMac));
}

// The machine times (ms) of the station's frames of one subtype.
std::vector<uint64_t> TimesOf(WaiTestPeer& peer, uint8_t subtype) {
  std::vector<uint64_t> out;
  auto heard = peer.received();
  auto times = peer.times();
  for (size_t i = 0; i < heard.size() && i < times.size(); ++i)
    if (heard[i] == subtype) out.push_back(times[i]);
  return out;
}

uint64_t FirstReportTime(uint32_t code) {
  for (auto& r : Reports::Get().All())
    if (r.code == code) return r.timeMs;
  return 0;
}

// As responder the station resends its SessNegResp three times, 1.2 s
// apart, and reports the time-out 100 ms after the last.
void ExpectResponseResentThreeTimesThenTimeOut(WaiTestPeer& peer) {
  auto times = TimesOf(peer, WAI_SESS_NEG_RESP);
  ASSERT_EQ(times.size(), 4u);  // the response and three resends
  for (int i = 1; i < 4; ++i) EXPECT_EQ(times[i] - times[i - 1], 1200u) << i;
  uint64_t timeout = FirstReportTime(errorTimeOutWaitSessNegAck);
  ASSERT_NE(timeout, 0u);
  EXPECT_EQ(timeout - times[3], 100u);
  EXPECT_EQ(Reports::Get().Count(errorTimeOutWaitSessNegAck), 1);
  EXPECT_EQ(Reports::Get().Count(notifyReSendSessNegResp), 3);
}

TEST_F(Adhoc, TheResponderResendsItsResponseEvery1200msThenTimesOut) {
  Start(Hex("02AA00000001"));
  peer_->faults.silentFor = 100;
  peer_->InitiateAdhoc();
  host_->PumpFor(6000);
  ExpectResponseResentThreeTimesThenTimeOut(*peer_);
}

// A forged ack stops the resends of the response it fails to answer; once
// the station has joined again, its next response is resent three times in
// full, whatever count the stopped one had reached.
TEST_F(Adhoc, AfterARejoinTheResponseIsResentThreeTimesAgain) {
  Start(Hex("02AA00000001"));
  peer_->faults.silentFor = 100;
  peer_->InitiateAdhoc();
  host_->PumpFor(2500);  // two resends so far
  ASSERT_EQ(Reports::Get().Count(notifyReSendSessNegResp), 2);
  peer_->Deliver(WAI_SESS_NEG_ACK, 5, Cat({Bytes(62, 0x21), WaiTestPeer::AdhocWie(), Bytes(20, 0x43)}));
  host_->PumpFor(50);
  ASSERT_TRUE(Reports::Get().Has(errorASUEChallengeMisMatch));

  Start(Hex("02AA00000001"));
  peer_->faults.silentFor = 100;
  Reports::Get().Clear();
  peer_->InitiateAdhoc();
  host_->PumpFor(6000);
  ExpectResponseResentThreeTimesThenTimeOut(*peer_);
}

// As initiator, while the peer leaves its group key unanswered, the station
// resends its SessNegAck and GroupKeyNotify three times each, 1.2 s apart,
// and reports the time-out once.
TEST_F(Adhoc, TheInitiatorResendsAckAndNotifyEvery1200msThenTimesOut) {
  Start(Hex("02AA00000001"));
  peer_->faults.ignoredSubtypes = {WAI_GROUP_KEY_NOTIFY};
  peer_->InitiateAdhoc();
  host_->PumpFor(8000);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->completed());  // the peer's own group key went through
  auto acks = TimesOf(*peer_, WAI_SESS_NEG_ACK);
  auto notifies = TimesOf(*peer_, WAI_GROUP_KEY_NOTIFY);
  ASSERT_EQ(acks.size(), 4u);
  ASSERT_EQ(notifies.size(), 4u);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(acks[i] - acks[i - 1], 1200u) << i;
    EXPECT_EQ(notifies[i] - notifies[i - 1], 1200u) << i;
  }
  uint64_t timeout = FirstReportTime(errorTimeOutGroupKeyResp);
  ASSERT_NE(timeout, 0u);
  EXPECT_EQ(timeout - acks[3], 100u);
  EXPECT_EQ(Reports::Get().Count(errorTimeOutGroupKeyResp), 1);
  EXPECT_EQ(Reports::Get().Count(notifyReSendSessNegAck), 3);
  EXPECT_EQ(Reports::Get().Count(notifyReSendGroupKeyNotify), 3);
}

// A negotiation as initiator that timed out leaves the next one of the same
// network its three resends of each message.
TEST_F(Adhoc, AfterATimeOutTheNextNegotiationResendsInFull) {
  Start(kHigherPeer);
  peer_->faults.ignoredSubtypes = {WAI_GROUP_KEY_NOTIFY};
  peer_->InitiateAdhoc();
  host_->PumpFor(8000);
  ASSERT_EQ(Reports::Get().Count(errorTimeOutGroupKeyResp), 1);
  // The peer answers the station's last GroupKeyNotify after all; the
  // station's negotiation ends, and it waits for the next.
  peer_->faults.ignoredSubtypes.clear();
  Bytes notify;
  for (const Bytes& f : peer_->frames())
    if (f.size() > 17 && f[17] == WAI_GROUP_KEY_NOTIFY) notify = f;
  ASSERT_FALSE(notify.empty());
  peer_->Hear(notify);
  host_->PumpFor(100);
  ASSERT_TRUE(Reports::Get().Has(notifyEncryptFinished));
  ASSERT_EQ(peer_->lastError(), "");

  // The peer negotiates again; so does the station, whose group key the
  // peer again leaves unanswered.
  peer_->faults.ignoredSubtypes = {WAI_GROUP_KEY_NOTIFY};
  Reports::Get().Clear();
  const uint64_t from = host_->Now();
  peer_->InitiateAdhoc();
  host_->PumpFor(8000);
  EXPECT_EQ(peer_->lastError(), "");
  std::vector<uint64_t> acks, notifies;
  for (uint64_t t : TimesOf(*peer_, WAI_SESS_NEG_ACK))
    if (t >= from) acks.push_back(t);
  for (uint64_t t : TimesOf(*peer_, WAI_GROUP_KEY_NOTIFY))
    if (t >= from) notifies.push_back(t);
  ASSERT_EQ(acks.size(), 4u);
  ASSERT_EQ(notifies.size(), 4u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(notifies[i] - notifies[i - 1], 1200u) << i;
  EXPECT_EQ(Reports::Get().Count(notifyReSendGroupKeyNotify), 3);
  EXPECT_EQ(Reports::Get().Count(errorTimeOutGroupKeyResp), 1);
}

TEST_F(Adhoc, DestroyRefusedByTheDriverKeepsTheNetworkAndItsThreads) {
  Start(Hex("02AA00000001"));
  driver_->Refuse(OID_KX_WLAN_CONFIG, 1);
  EXPECT_EQ(WAPIAPIDestroyAdhoc(), 0u);
  EXPECT_EQ(driver_->SetsOf(OID_KX_WLAN_CONFIG).size(), 1u);  // only the ad hoc set-up
  // The station still answers a peer in both roles.
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->completed());
  EXPECT_TRUE(peer_->responderCompleted());
}

// ------------------------------------------------------------------ noise

// A frame of noise toward the station from `from`: a WAI header of one of
// `subtypes` (now and then of another version or a later fragment) and a
// body of random bytes. Half of the bodies have the layout of their message
// (its length, the ad hoc WIE where it has one, a 16-byte key field), so
// that they unpack and meet the checks behind the unpacking.
Bytes NoiseFrame(std::mt19937& rng, const Bytes& from, const std::vector<uint8_t>& subtypes) {
  const uint8_t subtype = subtypes[rng() % subtypes.size()];
  Bytes body;
  if (rng() % 2) {
    body.resize(rng() % 160);
    for (auto& b : body) b = uint8_t(rng());
  } else {
    // Message lengths, and where the WIE or the key field sits.
    size_t length = 40, wieAt = 0, keyAt = 0;
    switch (subtype) {
      case WAI_SESS_NEG_REQU: length = 62; break;
      case WAI_SESS_NEG_RESP: length = 136, wieAt = 94; break;
      case WAI_SESS_NEG_ACK: length = 104, wieAt = 62; break;
      case WAI_GROUP_KEY_NOTIFY: length = 84, keyAt = 47; break;
      case WAI_GROUP_KEY_RESP: length = 51; break;
    }
    body.resize(length);
    for (auto& b : body) b = uint8_t(rng());
    const Bytes wie = WaiTestPeer::AdhocWie();
    if (wieAt) std::copy(wie.begin(), wie.end(), body.begin() + long(wieAt));
    if (keyAt) body[keyAt] = 16;
  }
  const bool odd = rng() % 8 == 0;
  Out header;
  header.u16(odd ? uint16_t(rng() % 3) : 1).u8(1).u8(subtype).u16(0).u16(uint16_t(12 + body.size()));
  header.u16(uint16_t(rng() % 8)).u8(odd ? uint8_t(rng() % 3) : 0).u8(odd ? uint8_t(rng() % 2) : 0);
  return Cat({kStationMac, from, {0x88, 0xB4}, header.b, body});
}

std::vector<Report> Refusals() {
  std::vector<Report> out;
  for (auto& r : Reports::Get().All())
    if (r.kind == 1) out.push_back(r);
  return out;
}

// While the station is idle, messages it has no use for (the initiator's
// answers with no negotiation of its own under way, the responder's outside
// their step, frames of other kinds) are dropped without a word: a peer's
// negotiation that follows completes in both roles without a restart, and
// none of them comes back in it.
TEST_F(Adhoc, FramesItHasNoUseForLeaveAnIdleStationReady) {
  Start(kHigherPeer);
  std::mt19937 rng(1207);
  const std::vector<uint8_t> subtypes = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
  for (int i = 0; i < 200; ++i) {
    peer_->DeliverRaw(NoiseFrame(rng, kHigherPeer, subtypes));
    if (i % 10 == 9) host_->PumpFor(1);
  }
  host_->PumpFor(100);
  EXPECT_TRUE(Refusals().empty());
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  ExpectKeysOfBothRoles();
  for (auto& r : Refusals()) ADD_FAILURE() << r.code << " " << r.text;
}

// A request the station refuses ends its responder, which then answers no
// one until the station joins again, but neither ends nor re-points the
// negotiation the station runs as initiator: the peer's answer to a resent
// group key completes it, with the peer's address.
TEST_F(Adhoc, ARefusedRequestEndsTheResponderButNotTheStationsOwnNegotiation) {
  Start(kHigherPeer);
  peer_->faults.ignoredSubtypes = {WAI_GROUP_KEY_NOTIFY};
  peer_->InitiateAdhoc();
  host_->PumpFor(50);
  ASSERT_TRUE(Reports::Get().Has(notifyWaitingGroupNotifyResp));
  ASSERT_FALSE(peer_->responderCompleted());

  // A station with another key asks for a negotiation of its own.
  const Bytes stranger = Hex("0A0B0C0D0E0F");
  Bytes request = Cat({{0}, Bytes(16, 0x5A), {0}, stranger, kStationMac, Bytes(32, 0x33)});
  peer_->DeliverRaw(Cat({kStationMac, stranger, {0x88, 0xB4}, {0, 1, 1, WAI_SESS_NEG_REQU, 0, 0, 0, 74, 0, 4, 0, 0},
                         request}));
  host_->PumpFor(50);
  ASSERT_TRUE(Reports::Get().Has(errorBKIDMisMatch));

  // The peer answers the next resend of the station's group key.
  const size_t before = Keys().size();
  peer_->faults.ignoredSubtypes.clear();
  host_->PumpFor(1500);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->responderCompleted());
  EXPECT_FALSE(Reports::Get().Has(errorTimeOutGroupKeyResp));
  auto keys = Keys();
  ASSERT_EQ(keys.size(), before + 1);
  EXPECT_EQ(keys.back().KeyKind, 1u);
  EXPECT_EQ(keys.back().InstallStep, 2u);
  EXPECT_EQ(KeyHex(keys.back().EncryptionKey), ToHex(peer_->responderKeys().mek));
  EXPECT_EQ(ToHex(keys.back().second, 6), ToHex(kHigherPeer));
  for (const auto& frame : peer_->frames()) EXPECT_EQ(ToHex(frame.data(), 6), ToHex(kHigherPeer));

  // The responder answers no one now.
  const size_t heard = peer_->received().size();
  peer_->InitiateAdhoc();
  host_->PumpFor(100);
  EXPECT_EQ(peer_->received().size(), heard);
}

// Noise at each step of both roles, from the peer and from a stranger. The
// library survives it: a frame that does not unpack is dropped, and one that
// unpacks but fails its checks (another key, a forged MIC, another
// challenge) is refused with its report, which ends that role's work until
// the station joins again, as with a peer that holds another key. The user
// then joins the network again, and a peer's new negotiation completes in
// both roles with the peer's keys.
TEST_F(Adhoc, AfterNoiseAtEveryStepARejoinedStationNegotiatesAfresh) {
  struct Step {
    const char* name;
    std::vector<uint8_t> peerIgnores;  // holds the exchange at the step
    bool withholdGroupKey;
    uint32_t reached;  // the notification of the step
  };
  const Step steps[] = {
      {"idle", {}, false, 0},
      {"responder waits for the ack", {WAI_SESS_NEG_RESP}, false, notifyWaitingSessNegAck},
      {"responder waits for the group key", {}, true, notifyWaitingGroupKeyNotify},
      {"initiator waits for the response", {WAI_SESS_NEG_REQU}, false, notifyWaitingSessNegResp},
      {"initiator waits for the group key response", {WAI_GROUP_KEY_NOTIFY}, false, notifyWaitingGroupNotifyResp},
  };
  // Refusals, malformed messages and time-outs: nothing else may be reported.
  const std::set<uint32_t> expected = {
      errorASUEChallengeMisMatch, errorBKIDMisMatch, errorUSKSAInvalidate, errorAEChallengeMisMatch,
      errorVerifyHMACFailure, errorWIEaeMisMatch, errorDecryptNMKFailure, errorVerifyHMACFailure2,
      errorGroupKeyRespMSKIDMisMatch, errorGroupKeyRespUSKIDMisMatch, errorGroupKeyRespADDIDMisMatch,
      errorGroupKeyRespKeyNotifyIDMisMatch, errorUnPackSessNegRequ, errorUnPackSessNegAck,
      errorUnPackGroupKeyNotice, errorUnPackSessNegResp, errorUnPackGroupKeyResp, errorTimeOutWaitSessNegAck,
      errorTimeOutWaitSessNegResp, errorTimeOutGroupKeyResp};
  const Bytes stranger = Hex("0A0B0C0D0E0F");
  const std::vector<uint8_t> subtypes = {0, 1, 3, 5, 7, 8, 9, 10, 11, 12};
  std::mt19937 rng(4021);
  std::set<std::string> refusing;  // the handlers that refused a frame
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Start(kHigherPeer);
    ASSERT_EQ(result_, 0u);
    Reports::Get().Clear();
    if (step.reached) {
      peer_->faults.ignoredSubtypes = step.peerIgnores;
      peer_->faults.withholdGroupKeyNotify = step.withholdGroupKey;
      peer_->InitiateAdhoc();
      host_->PumpFor(50);
      ASSERT_TRUE(Reports::Get().Has(step.reached));
    }
    for (int i = 0; i < 80; ++i) {
      peer_->DeliverRaw(NoiseFrame(rng, rng() % 4 ? kHigherPeer : stranger, subtypes));
      if (i % 10 == 9) host_->PumpFor(1);
    }
    host_->PumpFor(100);
    for (auto& r : Refusals()) {
      EXPECT_TRUE(expected.count(r.code)) << r.code << " " << r.text;
      refusing.insert(r.text.substr(0, r.text.find('(')));
    }
  }
  // The noise reached every handler of both roles.
  for (const char* handler :
       {"ProcessWAPIProtocolSessNegRequAdhoc", "ProcessWAPIProtocolSessNegAckAdhoc",
        "ProcessWAPIProtocolGroupKeyNoticeAdhoc", "ProcessWAPIProtocolSessNegRespAdhoc",
        "ProcessWAPIProtocolGroupKeyRespAdhoc"})
    EXPECT_TRUE(refusing.count(handler)) << handler;

  Start(kHigherPeer);
  ASSERT_EQ(result_, 0u);
  Reports::Get().Clear();
  const size_t before = Keys().size();
  peer_->InitiateAdhoc();
  host_->PumpFor(200);
  ExpectKeysOfBothRoles(before);
  EXPECT_TRUE(Refusals().empty());
}

}  // namespace
