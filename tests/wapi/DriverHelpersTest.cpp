// The driver helpers no export of the library calls (they are kept for a
// caller that wants them), the association watcher and the ad hoc
// SessNegRequ resend timer: each against the simulated protocol driver and
// the test peer, time on the machine's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/sim/Adapter.h"
#include "tests/wapi/WaiStation.h"
#include "wapi/Library.h"
#include "wapi/WorkerThreads.h"

using namespace pellam;
using namespace wapitest;

namespace {

// The tests call the library's driver helpers and then decode the raw request bytes that the
// simulated driver recorded, looked up by OID. A typical test clears the record, makes the call
// and compares values at fixed offsets, then has the driver refuse one OID to see the helper
// return 0 and send nothing further. The fixtures build on one another: the station's set-up
// first, then an infrastructure configuration, then an ad hoc one. The watcher and timer tests
// queue association records, signal the driver's shared event and move the machine's clock with
// PumpFor. Lib() is state shared by the whole program, so tests that force another adapter type
// put it back to 1.
uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, d.data() + at, 4);
  return v;
}

// Builds the 272-byte record the driver hands out: kind at offset 8, status at 12, value from 16,
// which leaves room for 256 value bytes. The tests use kind 0 with a six-byte address and kind 1
// with a one-byte status value. A record with status 0 and no value ends a run of them.
std::vector<uint8_t> AssociateRecord(uint32_t kind, uint32_t status, const Bytes& value) {
  std::vector<uint8_t> r(272, 0);
  std::memcpy(r.data() + 8, &kind, 4);
  std::memcpy(r.data() + 12, &status, 4);
  std::copy(value.begin(), value.end(), r.begin() + 16);
  return r;
}

using DriverHelpers = WaiStation;

TEST_F(DriverHelpers, WirelessModeAndUsbResetSendTheirRequests) {
  struct Row {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each fixes its own
    // argument, so both helpers fit one signature.
    int (*send)();
    uint32_t oid;
    uint32_t value;
  };
  const Row rows[] = {
      {"wireless mode", [] { return DriverAPIWirelessModeSet(4); }, OID_802_11_NETWORK_TYPE_IN_USE, 4},
      {"USB soft reset", [] { return DriverAPIUsbSoftReset(); }, OID_KX_USB_SOFT_RESET, 2318},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    driver_->ClearSets();
    EXPECT_EQ(row.send(), 1);
    auto sets = driver_->SetsOf(row.oid);
    ASSERT_EQ(sets.size(), 1u);
    ASSERT_EQ(sets[0].size(), 4u);
    EXPECT_EQ(U32(sets[0], 0), row.value);
    // The refusal names this row's OID alone, so the next row still starts with a driver that
    // accepts.
    driver_->Refuse(row.oid, 1);
    EXPECT_EQ(row.send(), 0);
  }
}

class InfrastructureSetUp : public WaiStation {
 protected:
  _WAPIPROTOCOL_ACCESSAP_CONFIG config_{};
  void SetUp() override {
    WaiStation::SetUp();
    config_.securityMode = 1;
    config_.ssidLength = 6;
    std::memcpy(config_.ssid, "Harbor", 6);
    std::memcpy(config_.bssid, Hex("002133445566").data(), 6);
    config_.wie = TestWie(kSuitePsk);
    // Cleared last, so that requests sent while the station was set up don't show in the lists the
    // tests compare.
    driver_->ClearSets();
  }
  // Gives the OIDs of all recorded requests in sending order, so comparing with a full list
  // catches an extra or misplaced request as well as a lacking one.
  std::vector<uint32_t> Oids() {
    std::vector<uint32_t> out;
    for (auto& s : driver_->Sets()) out.push_back(s.oid);
    return out;
  }
};

TEST_F(InfrastructureSetUp, ThePciAdapterGetsTheWlanConfigurationThenSsidBssidAndWie) {
  ASSERT_EQ(ConfigureInfrastructureNetwork(&config_), 1);
  EXPECT_EQ(Oids(), (std::vector<uint32_t>{OID_KX_WLAN_CONFIG, OID_802_11_SSID, OID_802_11_BSSID,
                                           OID_KX_WAPI_PARAM_SET}));
  auto wlan = driver_->SetsOf(OID_KX_WLAN_CONFIG);
  ASSERT_EQ(wlan[0].size(), 512u);
  const std::vector<uint8_t>& c = wlan[0];
  EXPECT_EQ(U32(c, 0), 7u);
  // The configuration block carries kDummySsid at its full length of 32. The network's own name
  // comes in the SSID request that follows, as a length of 6 and then the characters.
  EXPECT_TRUE(std::equal(kDummySsid, kDummySsid + 32, c.begin() + 41));
  EXPECT_EQ(U32(c, 76), 32u);
  EXPECT_EQ(U32(c, 80), 1u);
  EXPECT_EQ(c[88], 1u);
  // The upper 16 bits are zero here. The ad hoc test below finds the channel frequency in them,
  // with the same 3 in the lower half.
  EXPECT_EQ(U32(c, 348), 3u);
  EXPECT_EQ(U32(c, 352), 13u);  // the default adapter lists the 5 GHz type: wireless mode 2
  EXPECT_EQ(ToHex(c.data() + 452, 6), "002133445566");
  EXPECT_EQ(U32(c, 496), 40u);
  auto ssid = driver_->SetsOf(OID_802_11_SSID);
  EXPECT_EQ(U32(ssid[0], 0), 6u);
  EXPECT_EQ(std::string(ssid[0].begin() + 4, ssid[0].begin() + 10), "Harbor");
}

TEST_F(InfrastructureSetUp, AnOpenNetworkWithoutSsidSendsNeitherAndTheFirstRefusalStops) {
  // Security mode 0 drops the WAPI parameter request and length 0 drops the SSID request, so two
  // of the four requests remain.
  config_.securityMode = 0;
  config_.ssidLength = 0;
  ASSERT_EQ(ConfigureInfrastructureNetwork(&config_), 1);
  EXPECT_EQ(Oids(), (std::vector<uint32_t>{OID_KX_WLAN_CONFIG, OID_802_11_BSSID}));

  // The SSID must be back in the configuration, or its request would not be sent and there would
  // be nothing to refuse.
  config_.securityMode = 1;
  config_.ssidLength = 6;
  driver_->ClearSets();
  driver_->Refuse(OID_802_11_SSID, 1);
  EXPECT_EQ(ConfigureInfrastructureNetwork(&config_), 0);
  // The BSSID request comes right after the SSID request, so its absence shows that the sequence
  // stopped at the refusal.
  for (auto& s : driver_->Sets()) EXPECT_NE(s.oid, OID_802_11_BSSID);
}

TEST_F(InfrastructureSetUp, OtherAdapterTypesGetTheNamedRequestsInTheirOrder) {
  // No enumeration gives another type; the library's state is set as one
  // that did would leave it.
  Lib().selectedType = 2;
  ASSERT_EQ(ConfigureInfrastructureNetwork(&config_), 1);
  EXPECT_EQ(Oids(), (std::vector<uint32_t>{OID_802_11_INFRASTRUCTURE_MODE, OID_KX_WAPI_PARAM_SET,
                                           OID_KX_WAPI_SECURITY_MODE, OID_802_11_BSSID, OID_802_11_SSID}));
  driver_->ClearSets();
  // The security mode is third in this order and the BSSID fourth, so a missing BSSID request
  // proves the stop.
  driver_->Refuse(OID_KX_WAPI_SECURITY_MODE, 1);
  EXPECT_EQ(ConfigureInfrastructureNetwork(&config_), 0);
  EXPECT_EQ(driver_->SetsOf(OID_802_11_BSSID).size(), 0u);
  Lib().selectedType = 1;
}

TEST_F(DriverHelpers, ScanAndChannelRequestsCarryTheirRecords) {
  driver_->ClearSets();
  ASSERT_EQ(DriverAPIBSSIDListScan(), 1);
  auto scans = driver_->SetsOf(OID_802_11_BSSID_LIST_SCAN);
  ASSERT_EQ(scans.size(), 1u);
  EXPECT_EQ(scans[0], std::vector<uint8_t>(4, 0));
  driver_->Refuse(OID_802_11_BSSID_LIST_SCAN, 1);
  EXPECT_EQ(DriverAPIBSSIDListScan(), 0);

  uint8_t configuration[32] = {};
  // The bytes run from 1 to 32, all different, so a shifted, shortened or reordered record could
  // not compare equal.
  for (int i = 0; i < 32; ++i) configuration[i] = uint8_t(i + 1);
  ASSERT_EQ(DriverAPIChannelModeSet(configuration), 1);
  auto channels = driver_->SetsOf(OID_802_11_CONFIGURATION);
  ASSERT_EQ(channels.size(), 1u);
  EXPECT_EQ(channels[0], std::vector<uint8_t>(configuration, configuration + 32));
  driver_->Refuse(OID_802_11_CONFIGURATION, 1);
  EXPECT_EQ(DriverAPIChannelModeSet(configuration), 0);
}

// Adds the ad hoc setup to the infrastructure fixture for the sake of Oids() and the cleared
// driver. Its SetUp only fills setup_ after the base has run, so no new requests are recorded
// before the test begins.
class AdhocSetUp : public InfrastructureSetUp {
 protected:
  AdhocSetup setup_{};
  void SetUp() override {
    InfrastructureSetUp::SetUp();
    setup_.securityMode = 1;
    setup_.ssidLength = 5;
    std::memcpy(setup_.ssid, "Cove1", 5);
    setup_.wie = TestWie(kSuitePsk);
  }
};

TEST_F(AdhocSetUp, ThePciAdapterGetsOneWlanConfigurationWithTheChannelFrequency) {
  struct Row {
    uint32_t channel, mhz;
  };
  // Above 14 a channel number is one of the 5 GHz band.
  for (const Row& row : {Row{1, 2412}, Row{13, 2472}, Row{14, 2484}, Row{36, 5180}, Row{165, 5825}}) {
    SCOPED_TRACE(row.channel);
    driver_->ClearSets();
    setup_.channel = row.channel;
    ASSERT_EQ(ConfigureAdhocNetwork(&setup_), 1);
    EXPECT_EQ(Oids(), std::vector<uint32_t>{OID_KX_WLAN_CONFIG});
    const std::vector<uint8_t> c = driver_->SetsOf(OID_KX_WLAN_CONFIG)[0];
    ASSERT_EQ(c.size(), 512u);
    EXPECT_EQ(U32(c, 0), 7u);
    EXPECT_EQ(std::string(c.begin() + 41, c.begin() + 46), "Cove1");
    // The byte after the name is zero, so nothing of a longer name follows the five characters
    // that the length field announces.
    EXPECT_EQ(c[46], 0);
    EXPECT_EQ(U32(c, 76), 5u);
    EXPECT_EQ(U32(c, 80), 2u);  // ad hoc
    EXPECT_EQ(c[88], 1);
    // The frequency in MHz fills the upper 16 bits and 3 the lower: channel 1 gives 2412 * 65536 +
    // 3 = 158072835.
    EXPECT_EQ(U32(c, 348), row.mhz * 65536 + 3);
    EXPECT_EQ(U32(c, 352), 12u);
    // An ad hoc setup names no access point, so the BSSID field that held one in the
    // infrastructure block stays zero.
    EXPECT_EQ(ToHex(c.data() + 452, 6), "000000000000");
    EXPECT_EQ(U32(c, 496), 40u);
  }
}

TEST_F(AdhocSetUp, OtherAdapterTypesSetTheChannelThroughTheConfigurationRequest) {
  Lib().selectedType = 2;
  setup_.channel = 6;
  ASSERT_EQ(ConfigureAdhocNetwork(&setup_), 1);
  EXPECT_EQ(Oids(), (std::vector<uint32_t>{OID_802_11_INFRASTRUCTURE_MODE, OID_KX_WAPI_SECURITY_MODE, OID_802_11_SSID,
                                           OID_802_11_CONFIGURATION, OID_KX_WAPI_PARAM_SET}));
  const std::vector<uint8_t> c = driver_->SetsOf(OID_802_11_CONFIGURATION)[0];
  ASSERT_EQ(c.size(), 32u);
  // The record opens with its own length, 32.
  EXPECT_EQ(U32(c, 0), 32u);
  EXPECT_EQ(U32(c, 4), 200u);
  EXPECT_EQ(U32(c, 8), 3u);
  // This request takes kHz, unlike the MHz in the WLAN configuration: channel 6 is 2407 + 30 =
  // 2437 MHz, hence 2437000.
  EXPECT_EQ(U32(c, 12), 2437000u);
  // A refused channel stops before the WAPI parameters.
  driver_->ClearSets();
  // On this path the WAPI parameters are sent last, after the channel, whereas the infrastructure
  // order has them second.
  driver_->Refuse(OID_802_11_CONFIGURATION, 1);
  EXPECT_EQ(ConfigureAdhocNetwork(&setup_), 0);
  EXPECT_TRUE(driver_->SetsOf(OID_KX_WAPI_PARAM_SET).empty());
  Lib().selectedType = 1;
}

TEST_F(DriverHelpers, APendingReadIsWaitedForAndTheEventQueryCountsWaitingFrames) {
  ASSERT_EQ(WAPIProtocolStartCapture(), 1);
  _WAPIPROTOCOL_PACKET* packet = WAPIProtocolAllocateSendPacket();
  ASSERT_NE(packet, nullptr);
  std::vector<uint8_t> buffer(kWaiFrameMax);
  WAPIProtocolSetPacketBuffer(packet, buffer.data(), kWaiFrameMax);
  uint32_t bytes = 99;
  // No frame has arrived, yet the call returns 1: a read that pends counts as started. The packet
  // and its buffer must stay alive until WAPIProtocolWaitPacket has seen it end.
  ASSERT_EQ(WAPIProtocolReceivePacket(Lib().device, packet, 0, &bytes), 1);
  Bytes frame = Hex("000C43123456" "002133445566" "88B4" "0101");
  ASSERT_TRUE(driver_->Deliver(frame));
  ASSERT_EQ(WAPIProtocolWaitPacket(Lib().device, packet, &bytes), 1);
  EXPECT_EQ(bytes, frame.size());
  EXPECT_EQ(ToHex(buffer.data(), bytes), ToHex(frame));

  // Two frames nobody reads yet; the record's handle and buffer stay the
  // library's own whatever the driver answers.
  ASSERT_TRUE(driver_->Deliver(frame));
  ASSERT_TRUE(driver_->Deliver(frame));
  HANDLE event = packet->overlapped.hEvent;
  ASSERT_EQ(WAPIProtocolEventQuery(packet), 1);
  // The query leaves its answer in the packet's reserved field: two delivered frames, neither
  // read.
  EXPECT_EQ(packet->reserved, 2u);
  EXPECT_EQ(packet->overlapped.hEvent, event);
  EXPECT_EQ(packet->buffer, buffer.data());

  // A read that is cancelled ends the wait with a failure.
  uint8_t none[64];
  WAPIProtocolSetPacketBuffer(packet, none, sizeof(none));
  ASSERT_EQ(WAPIProtocolReceivePacket(Lib().device, packet, 0, &bytes), 1);  // takes a waiting frame at once
  // This takes the second of the two waiting frames, so the queue is empty for the next read.
  ASSERT_EQ(WAPIProtocolReceivePacket(Lib().device, packet, 0, &bytes), 1);
  ASSERT_EQ(WAPIProtocolReceivePacket(Lib().device, packet, 0, &bytes), 1);  // pends
  // The cancel must name the same overlapped structure the read was started with. The wait then
  // returns 0 and sets the byte count to 0, and only after that may the packet be freed.
  CancelIoEx(Lib().device, &packet->overlapped);
  EXPECT_EQ(WAPIProtocolWaitPacket(Lib().device, packet, &bytes), 0);
  EXPECT_EQ(bytes, 0u);
  WAPIProtocolFreePacket(packet);
}

TEST_F(DriverHelpers, TheWatcherReportsAssociationAndResponseStatusThenEnds) {
  // The queue holds two runs, each closed by a record with status 0. The first query reads up to
  // the first close and yields 5; the response query that follows reads the second run and yields
  // 7.
  driver_->QueueAssociateRecord(AssociateRecord(0, 1, Hex("02AA00000001")));
  driver_->QueueAssociateRecord(AssociateRecord(1, 1, Hex("05")));
  driver_->QueueAssociateRecord(AssociateRecord(0, 0, {}));
  driver_->QueueAssociateRecord(AssociateRecord(1, 1, Hex("07")));
  driver_->QueueAssociateRecord(AssociateRecord(0, 0, {}));
  ASSERT_TRUE(StartWatcherThread());
  host_->PumpFor(10);
  EXPECT_FALSE(Reports::Get().Has(notifyAssociateStatus));  // nothing before the driver's news
  driver_->SignalSharedEvent();
  host_->PumpFor(50);
  std::vector<std::string> texts;
  for (auto& r : Reports::Get().All())
    if (r.code == notifyAssociateStatus || r.code == notifyAssociateRespStatus) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "WAPIProtocolGetAssociateProcThread:5",
                       "WAPIProtocolGetAssociateProcThread:WAPIProtocolQueryAssociateRespStatus7"}));
  EXPECT_EQ(Lib().associationCounters[0].load(), 1u);
  EXPECT_EQ(Lib().associationCounters[1].load(), 1u);
  EXPECT_EQ(Lib().associationCounters[2].load(), 1u);
  // A response for the adapter the library chose ends the watcher.
  ASSERT_NE(Lib().watcher.thread, nullptr);
  // A zero timeout only tests the handle: signalled means the thread has finished by itself. The
  // handle stays in the slot until someone closes it.
  EXPECT_EQ(WaitForSingleObject(Lib().watcher.thread, 0), WAIT_OBJECT_0);
  // A new configuration clears the counters and closes the slot.
  _WAPIPROTOCOL_ACCESSAP_CONFIG c{};
  c.securityMode = 1;
  std::strcpy(c.psk.key, "harbor lights");
  c.infrastructure = 1;
  c.wie = TestWie(kSuitePsk);
  ASSERT_EQ(WAPIAPIAcquireAccessAPConfigParam(&c), 0u);
  EXPECT_EQ(Lib().watcher.thread, nullptr);
  EXPECT_EQ(Lib().associationCounters[2].load(), 0u);
}

TEST_F(DriverHelpers, OnAnotherAdapterTypeTheWatcherGoesOnUntilItIsStopped) {
  // No enumeration gives another type; the library's state is set as one
  // that did would leave it.
  Lib().selectedType = 2;
  ASSERT_TRUE(StartWatcherThread());
  for (const char* value : {"03", "04"}) {
    // The single run is used up by the first query, which reports 3 and then 4, so the response
    // query has no record left to read.
    driver_->QueueAssociateRecord(AssociateRecord(1, 1, Hex(value)));
    driver_->QueueAssociateRecord(AssociateRecord(0, 0, {}));
    driver_->SignalSharedEvent();
    host_->PumpFor(50);
  }
  EXPECT_EQ(Reports::Get().Count(notifyAssociateStatus), 2);
  // Each response query finds the queue already drained: status 0.
  EXPECT_EQ(Reports::Get().Count(notifyAssociateRespStatus), 2);
  EXPECT_EQ(Lib().associationCounters[2].load(), 2u);
  // WAIT_TIMEOUT on a zero wait means the thread still runs after two responses, so it is
  // StopWatcherThread that ends it.
  EXPECT_EQ(WaitForSingleObject(Lib().watcher.thread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  StopWatcherThread();
  EXPECT_EQ(Lib().watcher.thread, nullptr);
  // Put back only once the thread is gone, since the adapter type decides whether a response ends
  // the watcher.
  Lib().selectedType = 1;
}

// The ad hoc initiator's request to a peer that stays silent, resent by the
// timer the caller starts.
class SessNegRequResend : public WaiStation {
 protected:
  const Bytes peerMac_ = Hex("02AA00000001");
  // Brings the library to the point where it has sent one SessNegRequ and waits for the answer,
  // then starts the resend timer. The association record with the peer's address and the shared
  // event set the negotiation going. ignored is how many requests the peer leaves unanswered: 100
  // is more than are ever sent here, while 2 lets the third through.
  void StartInitiator(int ignored) {
    peer_ = std::make_unique<WaiTestPeer>(*driver_, WaiTestPeer::Role::AdhocStation, peerMac_, kStationMac);
    peer_->SetPsk("shared-among-peers");
    peer_->faults.silentFor = ignored;
    _WAPIPROTOCOL_ADHOC_CONFIG c{};
    c.securityMode = 1;
    c.ssidLength = 5;
    std::memcpy(c.ssid, "Raft7", 5);
    c.channel = 6;
    std::strncpy(c.key, "shared-among-peers", sizeof(c.key) - 1);
    ASSERT_EQ(WAPIAPIAcquireCreateAdhocConfigParam(&c), 0u);
    host_->PumpFor(10);
    driver_->QueueAssociateRecord(AssociateRecord(0, 1, peerMac_));
    driver_->QueueAssociateRecord(AssociateRecord(0, 0, {}));
    driver_->SignalSharedEvent();
    host_->PumpFor(20);
    ASSERT_EQ(Requests().size(), 1u);
    ASSERT_EQ(Lib().AdhocInitiatorState.load(), ADHOC_STATE_WAIT_SESS_NEG_RESP);
    // Started last, because the timer counts its ticks only while the initiator waits for the
    // response.
    StartResendSessNegRequ();
  }
  // Machine times of the SessNegRequ frames the peer heard.
  std::vector<uint64_t> Requests() {
    std::vector<uint64_t> out;
    auto subtypes = peer_->received();
    auto times = peer_->times();
    for (size_t i = 0; i < subtypes.size(); ++i)
      if (subtypes[i] == WAI_SESS_NEG_REQU) out.push_back(times[i]);
    return out;
  }
};

TEST_F(SessNegRequResend, ThreeResendsTwelveTicksApartThenTheTimeoutIsReportedOnce) {
  StartInitiator(100);
  const uint64_t start = GetTickCount64();
  // The resends and the timeout take 3 * 1200 + 100 = 3700 ms. The remaining 2300 ms would show a
  // fifth request or a second report.
  host_->PumpFor(6000);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 4u);
  // Measured from start and not from the first request, which went out before the timer was
  // started.
  EXPECT_EQ(requests[1] - start, 1200u);
  EXPECT_EQ(requests[2] - requests[1], 1200u);
  EXPECT_EQ(requests[3] - requests[2], 1200u);
  // A resend repeats the first frame byte for byte; it is not built anew.
  for (size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(ToHex(peer_->frames()[i]), ToHex(peer_->frames()[0]));
  EXPECT_EQ(Reports::Get().Count(notifyReSendSessNegRequ), 3);
  ASSERT_EQ(Reports::Get().Count(errorTimeOutWaitSessNegResp), 1);
  for (auto& r : Reports::Get().All())
    if (r.code == errorTimeOutWaitSessNegResp) {
      // The timeout comes one 100 ms tick after the third resend, not after another twelve.
      EXPECT_EQ(r.timeMs - requests[3], 100u);
      EXPECT_EQ(r.text, "TimerProcResendSessNegRequ(): errorTimeOutWaitSessNegResp!");
    }
  // An id of 0 means that the timer has been killed.
  EXPECT_EQ(Lib().resendSessNegRequ.id.load(), 0u);
}

TEST_F(SessNegRequResend, TheAnswerToAResendStopsTheTimerAndTheNegotiationCompletes) {
  StartInitiator(2);  // the first request and the first resend go unheard
  host_->PumpFor(6000);
  // One original and two resends. The second resend is answered about 2400 ms in, and the rest of
  // the 6000 ms passes without another request.
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(peer_->lastError(), "");
  EXPECT_TRUE(peer_->responderCompleted());
  EXPECT_FALSE(Reports::Get().Has(errorTimeOutWaitSessNegResp));
  EXPECT_EQ(Lib().resendSessNegRequ.id.load(), 0u);
}

TEST_F(SessNegRequResend, ATimerStartedOutsideItsStateCountsNothing) {
  StartInitiator(100);
  KillResendTimer(Lib().resendSessNegRequ, true);
  // The negotiation ends (a new configuration), so the state test fails.
  _WAPIPROTOCOL_ADHOC_CONFIG c{};
  c.securityMode = 1;
  c.ssidLength = 5;
  std::memcpy(c.ssid, "Raft7", 5);
  c.channel = 6;
  std::strncpy(c.key, "shared-among-peers", sizeof(c.key) - 1);
  ASSERT_EQ(WAPIAPIAcquireCreateAdhocConfigParam(&c), 0u);
  ASSERT_NE(Lib().AdhocInitiatorState.load(), ADHOC_STATE_WAIT_SESS_NEG_RESP);
  StartResendSessNegRequ();
  // Enough time for four periods of 1200 ms if ticks were counted, yet the peer has still heard
  // only the request sent by StartInitiator.
  host_->PumpFor(5000);
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Lib().resendSessNegRequ.ticks.load(), 0u);
  EXPECT_NE(Lib().resendSessNegRequ.id.load(), 0u);  // still running, not counting
}

// A wired adapter bound to the protocol driver: its miniport does not list
// the supported-rates OID, so the library passes it over.
TEST(WiredBinding, IsSkippedByTheEnumerationAndByTheDeviceHelper) {
  // Two adapters of the same hardware, told apart by instance and by the last byte of the address.
  // The test builds its own host, so it also has to run the adapter check and the initialization
  // itself.
  const std::string machine =
      std::string(kAdapterInForce) +
      "[adapter]\nfamily=Elvast\nhardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\n"
      "instance={6E4F1A20-0000-4C8B-9D3E-5A7B00000001}\nmac=00:0C:43:00:00:01\ndriver_ready=1\n"
      "[adapter]\nfamily=Elvast\nhardware_id=PCI\\VEN_1A2B&DEV_0601&SUBSYS_00011A2B&REV_00\n"
      "instance={6E4F1A20-0000-4C8B-9D3E-5A7B00000002}\nmac=00:0C:43:00:00:02\ndriver_ready=1\n";
  kvtest::Host host(machine);
  host.AttachAs("Corvina");
  auto adapters = host.machine().Get<sim::Adapters>().All();
  ASSERT_EQ(adapters.size(), 2u);
  // An Ethernet miniport's list: general OIDs only.
  std::vector<uint8_t> wired;
  for (uint32_t oid : {0x00010101u, 0x00010114u, 0x01010101u})
    for (int i = 0; i < 4; ++i) wired.push_back(uint8_t(oid >> (8 * i)));
  // Set before the library starts, so that the enumeration already meets the shortened list.
  adapters[0]->SetValue(OID_GEN_SUPPORTED_LIST, wired);

  ASSERT_EQ(IsWAPIAdapterExist(), 0u);
  ASSERT_EQ(WAPIAPIInitialize(), 0u);
  _WAPIPROTOCOL_QUERY_ADAPTERINFO records[16] = {};
  _WAPIPROTOCOL_QUERY_ADAPTERINFO* pointers[16];
  for (int i = 0; i < 16; ++i) pointers[i] = &records[i];
  uint32_t count = 0, type = 0;
  ASSERT_EQ(WAPIAPIEnumValidWLANAdapterInfo(&count, pointers), 0u);
  // Both adapters are bound but only one is accepted. Selection indexes count the accepted ones,
  // so 0 means the adapter ending in 02 and 1 is past the end.
  EXPECT_EQ(Lib().bindingCount, 2u);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(ToHex(records[0].address, 6), "000c43000002");
  ASSERT_EQ(WAPIAPIGetUserSelectAdapterIndex(0, &type), 0u);
  EXPECT_EQ(ToHex(WAPIAdapterInfo.address, 6), "000c43000002");
  EXPECT_EQ(WAPIAPIGetUserSelectAdapterIndex(1, &type), errOpenAdapterFailure);

  const _WAPIPROTOCOL_QUERY_ADAPTERINFO* first = WAPIProtocolOpenProtocolDevice();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ToHex(first->address, 6), "000c43000002");
  // With both wired there is none.
  adapters[1]->SetValue(OID_GEN_SUPPORTED_LIST, wired);
  // The helper looks at the adapters anew on each call, so the changed list takes effect without
  // another initialization.
  EXPECT_EQ(WAPIProtocolOpenProtocolDevice(), nullptr);
  EXPECT_EQ(WAPIAPIUnInitialize(), 0u);
}

}  // namespace
