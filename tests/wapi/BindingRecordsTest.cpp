// The station utility declares the library's records from its own side of
// the boundary; the library declares them from its side. A record the
// station fills must read field for field the same in the library, and the
// other way round, or a certificate, key or adapter silently goes astray.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "station/device/WapiBinding.h"
#include "wapi/ProtocolRecords.h"

namespace {

// Copies the raw bytes of one side's record into the other side's declaration of it, with no
// conversion by field name. A field declared at another offset or width therefore turns up as a
// wrong value in the caller's checks.
template <class To, class From>
To Across(const From& from) {
  // Stops the build when one side gains, loses or pads a field so that the sizes differ. Two
  // fields of equal size in swapped order still pass here, which is why the tests also compare
  // values field by field.
  static_assert(sizeof(To) == sizeof(From));
  // Copying an object with memcpy is defined only for trivially copyable types, so a member with
  // its own copy constructor must not enter these records.
  static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
  // Left uninitialized because the copy below overwrites every byte, the sizes being equal.
  To to;
  std::memcpy(&to, &from, sizeof(to));
  return to;
}

TEST(BindingRecords, AnAccessPointRecordTheStationFillsReadsTheSameInTheLibrary) {
  corvina::_WAPIPROTOCOL_ACCESSAP_CONFIG station{};
  station.Mode = 2;
  station.SsidLength = 7;
  // Seven characters go in without a terminator. SsidLength carries the extent, so the check
  // compares exactly seven bytes instead of a string.
  std::memcpy(station.Ssid, "HarborW", 7);
  const uint8_t bssid[6] = {0x00, 0x21, 0x33, 0x44, 0x55, 0x66};
  std::memcpy(station.Bssid, bssid, 6);
  station.Wie.ElementId = 0x44;
  station.Wie.Length = 20;
  station.Wie.Version = 1;
  station.Wie.AkmSuiteCount = 1;
  station.Wie.AkmSuites[0] = corvina::WAPI_SUITE;
  station.Wie.UnicastSuiteCount = 1;
  station.Wie.UnicastSuites[0] = corvina::WAPI_SUITE;
  station.Wie.MulticastSuite = corvina::WAPI_SUITE;
  // The two bytes differ, so the value reads back as 0x0102 only if both land in the same order.
  station.Wie.Capability = 0x0102;
  station.Wie.BkidCount = 3;
  // Slot 15 is set although BkidCount is 3: the counts do not limit what is copied, and a high
  // index exposes array dimensions that disagree.
  station.Wie.Bkids[15][15] = 0xbb;
  station.Infrastructure = 1;
  // The two sides name this field differently: what the station stores as Frequency must come out
  // of the library's channel, here 2437000.
  station.Frequency = 2437000;
  station.UserCertificate.cer_identify = 1;
  station.UserCertificate.cer_length = 812;
  station.UserCertificate.data[8191] = 0x5a;
  station.UserPrivateKey.length = 24;
  station.UserPrivateKey.data[23] = 0xc3;
  station.AsCertificate.cer_identify = 1;
  // Differs from the user certificate's 812, so two certificate slots in exchanged positions would
  // fail the length checks.
  station.AsCertificate.cer_length = 640;
  station.AsCertificate.data[0] = 0x30;

  const auto library = Across<pellam::_WAPIPROTOCOL_ACCESSAP_CONFIG>(station);
  EXPECT_EQ(library.securityMode, 2u);
  EXPECT_EQ(library.ssidLength, 7u);
  EXPECT_EQ(std::memcmp(library.ssid, "HarborW", 7), 0);
  EXPECT_EQ(std::memcmp(library.bssid, bssid, 6), 0);
  EXPECT_EQ(library.wie.elementId, 0x44);
  EXPECT_EQ(library.wie.length, 20);
  EXPECT_EQ(library.wie.version, 1);
  EXPECT_EQ(library.wie.akmCount, 1);
  // Written as a number, so a changed WAPI_SUITE on the station side fails here too.
  EXPECT_EQ(library.wie.akm[0], 0x00147201u);
  EXPECT_EQ(library.wie.unicastCount, 1);
  EXPECT_EQ(library.wie.unicast[0], 0x00147201u);
  EXPECT_EQ(library.wie.multicast, 0x00147201u);
  EXPECT_EQ(library.wie.capability, 0x0102);
  EXPECT_EQ(library.wie.bkidCount, 3);
  EXPECT_EQ(library.wie.bkid[15][15], 0xbb);
  EXPECT_EQ(library.infrastructure, 1u);
  EXPECT_EQ(library.channel, 2437000u);
  EXPECT_EQ(library.cert.user.cer_identify, 1);
  EXPECT_EQ(library.cert.user.cer_length, 812);
  EXPECT_EQ(library.cert.user.data[8191], 0x5a);
  EXPECT_EQ(library.cert.userKey.length, 24);
  EXPECT_EQ(library.cert.userKey.data[23], 0xc3);
  EXPECT_EQ(library.cert.as.cer_identify, 1);
  EXPECT_EQ(library.cert.as.cer_length, 640);
  EXPECT_EQ(library.cert.as.data[0], 0x30);

  // In pre-shared-key mode the key kind and text overlay the user certificate.
  corvina::_WAPIPROTOCOL_ACCESSAP_CONFIG psk{};
  psk.Mode = 1;
  psk.Psk.KeyKind = 1;
  // The text is 32 characters plus its terminator, so Key must hold at least 33 bytes.
  std::strcpy(psk.Psk.Key, "00112233445566778899aabbccddeeff");
  const auto pskLibrary = Across<pellam::_WAPIPROTOCOL_ACCESSAP_CONFIG>(psk);
  EXPECT_EQ(pskLibrary.securityMode, 1u);
  EXPECT_EQ(pskLibrary.psk.keyKind, 1u);
  EXPECT_STREQ(pskLibrary.psk.key, "00112233445566778899aabbccddeeff");
}

TEST(BindingRecords, WhatTheLibraryFillsReadsTheSameInTheStation) {
  pellam::_WAPIPROTOCOL_QUERY_ADAPTERINFO adapter{};
  adapter.index = 3;
  adapter.mtu = 1500;
  const uint8_t mac[6] = {0x00, 0x0c, 0x43, 0x12, 0x34, 0x56};
  std::memcpy(adapter.address, mac, 6);
  std::strcpy(adapter.name, "\\DEVICE\\{5A1C0D2E-0001}");
  std::strcpy(adapter.description, "Korvel 802.11n Wireless LAN Card");
  const auto stationAdapter = Across<corvina::_WAPIPROTOCOL_QUERY_ADAPTERINFO>(adapter);
  EXPECT_EQ(stationAdapter.AdapterIndex, 3u);
  EXPECT_EQ(stationAdapter.Mtu, 1500u);
  EXPECT_EQ(std::memcmp(stationAdapter.Address, mac, 6), 0);
  EXPECT_STREQ(stationAdapter.Name, "\\DEVICE\\{5A1C0D2E-0001}");
  EXPECT_STREQ(stationAdapter.Desc, "Korvel 802.11n Wireless LAN Card");

  pellam::_WAPIPROTOCOL_SYSTEM_CERTIFICATE entry{};
  entry.kind = 1;
  entry.isUser = 1;
  entry.certificate.cer_identify = 2;
  entry.certificate.cer_length = 321;
  entry.certificate.data[8191] = 0x77;
  entry.privateKeyLength = 24;
  // Index 23 is the last byte of a 24-byte key.
  entry.privateKey[23] = 0x99;
  const auto stationEntry = Across<corvina::_WAPIPROTOCOL_SYSTEM_CERTIFICATE>(entry);
  EXPECT_EQ(stationEntry.kind, 1u);
  EXPECT_EQ(stationEntry.isUser, 1u);
  EXPECT_EQ(stationEntry.certificate.cer_identify, 2);
  EXPECT_EQ(stationEntry.certificate.cer_length, 321);
  EXPECT_EQ(stationEntry.certificate.data[8191], 0x77);
  EXPECT_EQ(stationEntry.privateKeyLength, 24);
  EXPECT_EQ(stationEntry.privateKey[23], 0x99);

  pellam::_WAPIPROTOCOL_CERT_STRING text{};
  text.length = 5;
  std::memcpy(text.data, "Gull1", 5);
  const auto stationText = Across<corvina::_WAPIPROTOCOL_CERT_STRING>(text);
  EXPECT_EQ(stationText.length, 5);
  EXPECT_EQ(std::memcmp(stationText.data, "Gull1", 5), 0);
}

}  // namespace
