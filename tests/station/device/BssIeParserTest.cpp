/*
 * Builds scan entries byte by byte and compares the text ParseBssIE returns for each kind of
 * question: security, CCX, WPS, HT and the beacon word. The builders stack up: elements are
 * joined, wrapped in an entry with the fixed header, and entries are strung behind a count to form
 * a site list for the frequency, ad hoc and open network searches. Lengths are computed from the
 * data, so a test that needs a broken one patches the field afterwards or spells out the bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "station/device/BssIeParser.h"

using namespace corvina;

namespace {

using Bytes = std::vector<BYTE>;

// An element is its id, one length byte and the body, so a body must stay within 255 bytes.
// Elem(0, {'n', 'e', 't'}) gives 0, 3, 'n', 'e', 't'.
Bytes Elem(BYTE id, const Bytes& body) {
  Bytes e{id, BYTE(body.size())};
  e.insert(e.end(), body.begin(), body.end());
  return e;
}

// Elements follow each other without padding, so each one is found only through the length byte of
// the one before it.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Stores the value least significant byte first at any address: 5000, which is 0x1388, becomes 88
// 13 00 00.
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}

// One scan entry, exactly as long as it says: ASan then reports any read past
// it.
Bytes Entry(const Bytes& ies, DWORD infrastructure = 1) {
  Bytes e(kBssidExHeaderSize + ies.size(), 0);
  // Offset 0 holds the entry's Length, 92 the infrastructure mode and 112 IELength. The rest of
  // the header stays zero unless a list builder fills it in.
  Put32(&e[0], DWORD(e.size()));
  Put32(&e[92], infrastructure);
  Put32(&e[112], DWORD(ies.size()));
  // An empty vector may return a null pointer, which memcpy must not be given even for a size of
  // 0.
  if (!ies.empty()) std::memcpy(e.data() + kBssidExHeaderSize, ies.data(), ies.size());
  return e;
}

// Passes the entry's real size as the readable span, so Length and span agree unless a test
// patched the entry.
std::string Parse(const Bytes& entry, int kind, BYTE* mcs = nullptr) {
  return ParseBssIE(entry.data(), entry.size(), kind, mcs);
}

// Keeps empty fields, and text without a semicolon gives one field. For the last field p is npos,
// and substr cuts the oversized count at the end of the string.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = s.find(';', start);
    out.push_back(s.substr(start, p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

const Bytes kSsid = Elem(0, {'n', 'e', 't'});

// RSN: version 1, group, pairwise list, AKM list.
Bytes Rsn(Bytes group, std::vector<Bytes> pairwise, std::vector<Bytes> akms) {
  // With one pairwise suite and one AKM the body is 20 bytes: version 2, group 4, count 2, suite
  // 4, count 2, suite 4, capabilities 2.
  Bytes b{1, 0};
  b.insert(b.end(), group.begin(), group.end());
  // Counts are two bytes, low byte first. Only the low one is filled, which is enough for these
  // short lists.
  b.push_back(BYTE(pairwise.size()));
  b.push_back(0);
  for (auto& s : pairwise) b.insert(b.end(), s.begin(), s.end());
  b.push_back(BYTE(akms.size()));
  b.push_back(0);
  for (auto& s : akms) b.insert(b.end(), s.begin(), s.end());
  b.insert(b.end(), {0, 0});  // capabilities
  return Elem(48, b);
}

// Has the layout of the RSN body, but with a four-byte vendor header in front and no capabilities
// at the end. The header is a parameter so that the CCX cases can put another vendor's in its
// place.
Bytes Wpa(Bytes group, std::vector<Bytes> pairwise, std::vector<Bytes> akms, Bytes head = {0x00, 0x50, 0xF2, 1}) {
  Bytes b = head;
  b.insert(b.end(), {1, 0});
  b.insert(b.end(), group.begin(), group.end());
  b.push_back(BYTE(pairwise.size()));
  b.push_back(0);
  for (auto& s : pairwise) b.insert(b.end(), s.begin(), s.end());
  b.push_back(BYTE(akms.size()));
  b.push_back(0);
  for (auto& s : akms) b.insert(b.end(), s.begin(), s.end());
  return Elem(221, b);
}

// kRsnTkip and kRsnPsk are the same four bytes: type 2 means TKIP in a cipher list and PSK in an
// AKM list. Only the position in the element tells them apart.
const Bytes kRsnTkip{0x00, 0x0F, 0xAC, 2}, kRsnCcmp{0x00, 0x0F, 0xAC, 4}, kRsnPsk{0x00, 0x0F, 0xAC, 2},
    kRsn1x{0x00, 0x0F, 0xAC, 1}, kCcxAkm{0x00, 0x40, 0x96, 0};
const Bytes kWpaTkip{0x00, 0x50, 0xF2, 2}, kWpaCcmp{0x00, 0x50, 0xF2, 4}, kWpaPsk{0x00, 0x50, 0xF2, 2},
    kWpa1x{0x00, 0x50, 0xF2, 1};

// The body is 20 bytes: version, one AKM suite with its count, one unicast suite with its count,
// the multicast suite and two capability bytes.
Bytes Wapi(BYTE akmType, BYTE unicastType) {
  return Elem(68, {1, 0, 1, 0, 0x00, 0x14, 0x72, akmType, 1, 0, 0x00, 0x14, 0x72, unicastType, 0x00, 0x14, 0x72,
                   1, 0, 0});
}

// security is the authentication text and the cipher text joined by a semicolon; ccx is three
// flags joined the same way.
struct SecurityCase {
  const char* name;
  Bytes ies;
  DWORD infrastructure;
  const char* security;
  const char* ccx;
};

class SecurityText : public testing::TestWithParam<SecurityCase> {};

TEST_P(SecurityText, GivesTheAuthenticationAndCipherTexts) {
  const auto& c = GetParam();
  const Bytes entry = Entry(c.ies, c.infrastructure);
  EXPECT_EQ(Parse(entry, kBssIeSecurity), c.security);
  EXPECT_EQ(Parse(entry, kBssIeCcx), c.ccx);
}

// Group and pairwise ciphers are merged, so a TKIP group with a CCMP pairwise suite reads
// TKIP+AES. Infrastructure 0 turns a WPA pre-shared key into WPA-NONE but leaves WPA2-PSK as it
// is, and 2 is treated like 1. An entry with no usable security element reads Unknown;None.
const SecurityCase kSecurityCases[] = {
    {"Rsn_Ccmp_Psk", Cat({kSsid, Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk})}), 1, "WPA2-PSK;AES", "FALSE;FALSE;FALSE"},
    {"WpaAndRsn", Cat({kSsid, Wpa(kWpaTkip, {kWpaTkip}, {kWpaPsk}), Rsn(kRsnTkip, {kRsnTkip, kRsnCcmp}, {kRsnPsk})}),
     1, "WPA-PSK+WPA2-PSK;TKIP+AES", "FALSE;FALSE;FALSE"},
    {"Rsn_AdHoc", Cat({kSsid, Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk})}), 0, "WPA2-PSK;AES", "FALSE;FALSE;FALSE"},
    {"Wpa_AdHoc_IsWpaNone", Cat({kSsid, Wpa(kWpaTkip, {kWpaTkip}, {kWpaPsk})}), 0, "WPA-NONE;TKIP",
     "FALSE;FALSE;FALSE"},
    {"Wpa_AutoUnknown_IsPsk", Cat({kSsid, Wpa(kWpaTkip, {kWpaTkip}, {kWpaPsk})}), 2, "WPA-PSK;TKIP",
     "FALSE;FALSE;FALSE"},
    {"Open", Cat({kSsid, Elem(1, {0x82, 0x84})}), 1, "Unknown;None", "FALSE;FALSE;FALSE"},
    {"WapiPsk", Cat({kSsid, Wapi(2, 1)}), 1, "WAPI-PSK;SMS4", "FALSE;FALSE;FALSE"},
    {"WapiCert", Cat({kSsid, Wapi(1, 1)}), 1, "WAPI-CA;SMS4", "FALSE;FALSE;FALSE"},
    {"Rsn_Enterprise", Cat({kSsid, Rsn(kRsnTkip, {kRsnCcmp}, {kRsn1x})}), 1, "WPA2;TKIP+AES", "FALSE;FALSE;FALSE"},
    {"Rsn_Cckm", Cat({kSsid, Rsn(kRsnCcmp, {kRsnCcmp}, {kCcxAkm})}), 1, "WPA2;AES", "TRUE;FALSE;FALSE"},
    {"Wpa_Enterprise_AllAkms", Cat({kSsid, Wpa(kWpaCcmp, {kWpaCcmp}, {kWpa1x, kWpaPsk})}), 1, "WPA+WPA-PSK;AES",
     "FALSE;FALSE;FALSE"},
    {"CcxVendor_CkipCmic", Cat({kSsid, Wpa({0x00, 0x40, 0x96, 1}, {kWpaTkip}, {kCcxAkm}, {0x00, 0x40, 0x96, 0})}), 1,
     "WPA;TKIP", "TRUE;TRUE;TRUE"},
    {"CcxVendor_CmicOnly", Cat({kSsid, Wpa({0x00, 0x40, 0x96, 2}, {{0x00, 0x11, 0x22, 2}}, {}, {0x00, 0x40, 0x96, 9})}), 1, "Unknown;None",
     "FALSE;TRUE;FALSE"},
    {"Wpa_ForeignGroupEndsElement", Cat({kSsid, Wpa({0x00, 0x11, 0x22, 2}, {kWpaTkip}, {kWpaPsk})}), 1,
     "Unknown;None", "FALSE;FALSE;FALSE"},
    {"Wpa_PairwiseWithOui00_03", Cat({kSsid, Wpa(kWpaTkip, {{0x77, 0x00, 0x03, 4}}, {{0x00, 0x00, 0x42, 1}})}), 1,
     "WPA;TKIP+AES", "FALSE;FALSE;FALSE"},
    {"Rsn_ForeignGroupIgnored", Cat({kSsid, Rsn({0x00, 0x11, 0x22, 4}, {kRsnCcmp}, {kRsnPsk})}), 1, "Unknown;None",
     "FALSE;FALSE;FALSE"},
    // A foreign pairwise suite ends that list, but the AKM list is still read.
    {"Rsn_ForeignPairwiseEndsList", Cat({kSsid, Rsn(kRsnCcmp, {{0x00, 0x11, 0x22, 2}, kRsnTkip}, {kRsnPsk})}), 1,
     "WPA2-PSK;AES", "FALSE;FALSE;FALSE"},
    // The optional AKM list may be left out altogether.
    {"Rsn_WithoutAkmList", Cat({kSsid, Elem(48, {1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 2})}), 1,
     "Unknown;TKIP+AES", "FALSE;FALSE;FALSE"},
    // After the first element, one of length 0 ends the walk.
    {"ZeroLengthElementEndsWalk", Cat({kSsid, Elem(221, {}), Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk})}), 1,
     "Unknown;None", "FALSE;FALSE;FALSE"},
    {"FirstElementMayBeEmpty", Cat({Elem(0, {}), Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk})}), 1, "WPA2-PSK;AES",
     "FALSE;FALSE;FALSE"},
};

// The case name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Crafted, SecurityText, testing::ValuesIn(kSecurityCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Elements whose declared contents do not fit: none may be read past its end,
// and none adds anything. Each case puts the bad element last, so that a read
// past it leaves the entry (and ASan reports it).
struct MalformedCase {
  const char* name;
  Bytes ies;
  const char* security;
};

class MalformedElement : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedElement, AddsNothingAndStaysInsideTheEntry) {
  const auto& c = GetParam();
  const Bytes entry = Entry(c.ies);
  EXPECT_EQ(Parse(entry, kBssIeSecurity), c.security);
  for (int kind = 0; kind <= 4; ++kind) Parse(entry, kind);  // no read past the entry
}

// A bad element is dropped whole. In the first case 4 bytes are left after the pairwise count,
// room for one suite, but the count says 200; the valid CCMP group before it is not reported
// either. Half an AKM count is bad in the same way, whereas an element that ends right after its
// pairwise list is accepted, as Rsn_WithoutAkmList shows.
const MalformedCase kMalformedCases[] = {
    {"RsnPairwiseCountTooLarge", Cat({kSsid, Elem(48, {1, 0, 0x00, 0x0F, 0xAC, 4, 200, 0, 0x00, 0x0F, 0xAC, 4})}),
     "Unknown;None"},
    {"RsnAkmCountTooLarge",
     Cat({kSsid, Elem(48, {1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 4, 3, 0, 0x00, 0x0F, 0xAC, 2})}),
     "Unknown;None"},
    {"RsnHalfAkmCount", Cat({kSsid, Elem(48, {1, 0, 0x00, 0x0F, 0xAC, 4, 1, 0, 0x00, 0x0F, 0xAC, 4, 1})}),
     "Unknown;None"},
    {"WpaPairwiseCountTooLarge",
     Cat({kSsid, Elem(221, {0x00, 0x50, 0xF2, 1, 1, 0, 0x00, 0x50, 0xF2, 2, 0xFF, 0xFF, 0x00, 0x50, 0xF2, 2})}),
     "Unknown;None"},
    {"WpaAkmCountTooLarge",
     Cat({kSsid, Elem(221, {0x00, 0x50, 0xF2, 1, 1, 0, 0x00, 0x50, 0xF2, 2, 1, 0, 0x00, 0x50, 0xF2, 2, 9, 0,
                            0x00, 0x50, 0xF2, 2})}),
     "Unknown;None"},
    {"ShortWapi", Cat({kSsid, Elem(68, {1, 0, 1, 0, 0x00, 0x14, 0x72, 2})}), "Unknown;None"},
    {"ShortVendor", Cat({kSsid, Elem(221, {0x00, 0x50})}), "Unknown;None"},
    {"EmptyExtendedCapabilities", Cat({kSsid, Elem(127, {})}), "Unknown;None"},
    // The last element claims more bytes than the entry holds.
    {"ElementPastEntry", Cat({kSsid, Bytes{48, 20, 1, 0, 0x00, 0x0F, 0xAC, 4}}), "Unknown;None"},
    {"LengthBytePastEntry", Cat({Elem(0, {'a', 'b'}), Bytes{48}}), "Unknown;None"},
    // A good element before a bad one still counts.
    {"GoodThenBad", Cat({Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk}), Elem(48, {1, 0, 0x00, 0x0F, 0xAC, 2, 9, 0, 0x00,
                                                                        0x0F, 0xAC, 2})}),
     "WPA2-PSK;AES"},
};

INSTANTIATE_TEST_SUITE_P(Crafted, MalformedElement, testing::ValuesIn(kMalformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BssIeWalk, ShortEntriesCarryNoFacts) {
  // The elements are good and would give WPA2-PSK and HT fields, so blank answers below can only
  // come from the entry's Length.
  const Bytes ies = Cat({kSsid, Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk}), Elem(45, Bytes(26, 0xFF))});
  Bytes entry = Entry(ies);
  const std::string defaultHt = Parse(Entry({}), kBssIeHt);

  Put32(&entry[0], 104);  // Length 104 or less: nothing is walked
  EXPECT_EQ(ParseBssIE(entry.data(), entry.size(), kBssIeSecurity), "Unknown;None");
  EXPECT_EQ(ParseBssIE(entry.data(), entry.size(), kBssIeCcx), "FALSE;FALSE;FALSE");
  EXPECT_EQ(ParseBssIE(entry.data(), entry.size(), kBssIeHt), defaultHt);
  // The last WPS field tells whether a WPS element was found.
  EXPECT_EQ(Split(ParseBssIE(entry.data(), entry.size(), kBssIeWps)).back(), "FALSE");

  Bytes tiny = Entry(Bytes{0, 1, 'x'});  // IELength 3
  EXPECT_EQ(Parse(tiny, kBssIeSecurity), "Unknown;None");
}

TEST(BssIeWalk, ElementsAreBoundedByTheEntryAndTheCallersSpan) {
  const Bytes rsn = Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk});
  // The RSN element comes last, so taking one byte off the span is enough to cut it.
  Bytes entry = Entry(Cat({kSsid, rsn}));

  // IELength claims more than the entry holds: only what the entry holds is read.
  Put32(&entry[112], 5000);
  EXPECT_EQ(Parse(entry, kBssIeSecurity), "WPA2-PSK;AES");

  // The caller can read less than the entry's Length: the RSN element no longer fits.
  EXPECT_EQ(ParseBssIE(entry.data(), entry.size() - 1, kBssIeSecurity), "Unknown;None");

  // Through the record form the entry's own Length is the bound.
  Bytes longer = Entry(Cat({kSsid, rsn}));
  longer.resize(longer.size() + 64, 0);
  // Length now ends after the SSID element, although the RSN element still follows in the buffer.
  // Walking on to it would give WPA2-PSK;AES.
  Put32(&longer[0], DWORD(kBssidExHeaderSize + kSsid.size()));
  EXPECT_EQ(ParseBssIE(reinterpret_cast<const NDIS_WLAN_BSSID_EX*>(longer.data()), kBssIeSecurity),
            "Unknown;None");
  // A null record gives the same text as an entry without security elements.
  EXPECT_EQ(ParseBssIE(static_cast<const NDIS_WLAN_BSSID_EX*>(nullptr), kBssIeSecurity), "Unknown;None");
}

// WPS attribute: big-endian type and length.
Bytes Attr(WORD type, const Bytes& v) {
  // The high byte comes first here, unlike the little-endian counts and lengths of the other
  // builders: Attr(0x1044, {2}) gives 10 44 00 01 02.
  Bytes a{BYTE(type >> 8), BYTE(type), BYTE(v.size() >> 8), BYTE(v.size())};
  a.insert(a.end(), v.begin(), v.end());
  return a;
}

// The vendor header differs from the WPA one only in its last byte, 4 instead of 1, so the parser
// has to look at all four bytes to tell the two apart.
Bytes Wps(std::initializer_list<Bytes> attrs) {
  Bytes body{0x00, 0x50, 0xF2, 4};
  for (const auto& a : attrs) body.insert(body.end(), a.begin(), a.end());
  return Elem(221, body);
}

// All sixteen bytes differ, so a changed order or a cut shows in the printed text.
const Bytes kUuid{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

struct WpsCase {
  const char* name;
  Bytes ies;
  const char* text;
};

class WpsText : public testing::TestWithParam<WpsCase> {};

TEST_P(WpsText, GivesTheNineFields) { EXPECT_EQ(Parse(Entry(GetParam().ies), kBssIeWps), GetParam().text); }

// The fields come, in order, from attributes 0x1008, 0x1012, 0x1041, 0x1044, 0x104A, 0x1057,
// 0x1047 and 0x103C, and the ninth says whether a WPS element is there. The version byte is split
// into its two hex digits, so 0x20 reads 2.0. Attribute 0x101A has no field of its own: its hex
// digits are appended to the third without a separator, so the count stays at nine.
const WpsCase kWpsCases[] = {
    {"VersionStateMethods", Cat({kSsid, Wps({Attr(0x104A, {0x10}), Attr(0x1044, {2}), Attr(0x1008, {0x01, 0x88})})}),
     "0x0188;Unknown;Unknown;Configured;1.0;Unknown;Unknown;Unknown;TRUE"},
    {"AllFields",
     Cat({kSsid, Wps({Attr(0x104A, {0x20}), Attr(0x1044, {1}), Attr(0x1057, {1}), Attr(0x1041, {1}),
                      Attr(0x1012, {0x00, 0x04}), Attr(0x1053, {0x02, 0x80}), Attr(0x1047, kUuid),
                      Attr(0x103C, {1}), Attr(0x1008, {0x00, 0x84})})}),
     "0x0084;0x0004;TRUE;Unconfigured;2.0;TRUE;00112233445566778899AABBCCDDEEFF;0x01 (2.4GHz);TRUE"},
    {"RegistrarHexAppended", Cat({kSsid, Wps({Attr(0x1041, {0}), Attr(0x101A, kUuid), Attr(0x103C, {2})})}),
     "Unknown;Unknown;FALSE00112233445566778899AABBCCDDEEFF;Unknown;Unknown;Unknown;Unknown;0x02 (5GHz);TRUE"},
    {"UnknownStateAndBand", Cat({kSsid, Wps({Attr(0x1044, {3}), Attr(0x103C, {3}), Attr(0x1057, {0})})}),
     "Unknown;Unknown;Unknown;Unknown;Unknown;FALSE;Unknown;0x03;TRUE"},
    {"NoWpsElement", Cat({kSsid}), "Unknown;Unknown;Unknown;Unknown;Unknown;Unknown;Unknown;Unknown;FALSE"},
    {"HeaderOnly", Cat({kSsid, Wps({})}), "Unknown;Unknown;Unknown;Unknown;Unknown;Unknown;Unknown;Unknown;TRUE"},
    // A UUID-E shorter than 16 bytes is not taken as 16; the attributes around it are.
    {"ShortUuid", Cat({kSsid, Wps({Attr(0x1047, {1, 2, 3, 4}), Attr(0x1044, {2})})}),
     "Unknown;Unknown;Unknown;Configured;Unknown;Unknown;Unknown;Unknown;TRUE"},
    {"ShortTwoByteValue", Cat({kSsid, Wps({Attr(0x1008, {0x01}), Attr(0x104A, {0x10})})}),
     "Unknown;Unknown;Unknown;Unknown;1.0;Unknown;Unknown;Unknown;TRUE"},
    // An attribute that runs past the element is dropped; the whole ones before it stay.
    {"AttributePastElement",
     Cat({kSsid, Elem(221, Cat({{0x00, 0x50, 0xF2, 4}, Attr(0x1044, {2}), {0x10, 0x47, 0x00, 0x10, 1, 2}}))}),
     "Unknown;Unknown;Unknown;Configured;Unknown;Unknown;Unknown;Unknown;TRUE"},
    {"TruncatedAttributeHeader", Cat({kSsid, Elem(221, Cat({{0x00, 0x50, 0xF2, 4}, Attr(0x1044, {2}), {0x10}}))}),
     "Unknown;Unknown;Unknown;Configured;Unknown;Unknown;Unknown;Unknown;TRUE"},
    {"UuidCutShortAtTheEnd",
     Cat({kSsid, Elem(221, Cat({{0x00, 0x50, 0xF2, 4}, Attr(0x104A, {0x10}), Attr(0x1044, {1}),
                                Attr(0x1008, {0x01, 0x88}), {0x10, 0x47, 0x00, 0x10, 0x00, 0x11, 0x22}}))}),
     "0x0188;Unknown;Unknown;Unconfigured;1.0;Unknown;Unknown;Unknown;TRUE"},
};

INSTANTIATE_TEST_SUITE_P(Crafted, WpsText, testing::ValuesIn(kWpsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The capability word takes body bytes 0 and 1, low byte first, the A-MPDU byte is 2 and the MCS
// set runs from 3 to 18. Zeros fill the body up to the 26 bytes an element 45 must have.
Bytes HtCap(WORD info, BYTE ampdu, const Bytes& mcs16) {
  Bytes b{BYTE(info), BYTE(info >> 8), ampdu};
  b.insert(b.end(), mcs16.begin(), mcs16.end());
  b.resize(26, 0);
  return Elem(45, b);
}

TEST(BssIeHtText, WithoutHtElementsEveryFieldIsItsDefault) {
  const auto f = Split(Parse(Entry(kSsid), kBssIeHt));
  ASSERT_EQ(f.size(), 55u);
  // These are field numbers counted from 1, as in the comments of the tests below, while the
  // vector counts from 0. Field 55 is therefore f[54].
  const char* numeric[] = {"1", "7", "8", "13", "15", "22", "23", "26", "30", "31", "34", "35", "36",
                           "39", "40", "51", "52", "53", "54"};
  for (size_t i = 0; i < f.size(); ++i) {
    bool isNumber = false;
    for (const char* n : numeric) isNumber |= std::to_string(i + 1) == n;
    EXPECT_EQ(f[i], isNumber ? "0" : "FALSE") << "field " << i + 1;
  }
}

TEST(BssIeHtText, HtCapabilitiesFillTheirFieldsAndTheMcsBuffer) {
  Bytes mcs(16);
  // Different values in every position, so a buffer copied from a wrong offset would not compare
  // equal.
  for (int i = 0; i < 16; ++i) mcs[i] = BYTE(0xA0 + i);
  // The MCS set starts at body byte 3, so its byte 12 is body byte 15, or 17 counted from the
  // element's id. This is the byte field 24 is compared with.
  mcs[12] = 1;  // element byte 17
  // Capability bits 0, 1, 3, 5, 6, 9, 11, 14 set: 0b0100'1010'0110'1011.
  const Bytes entry = Entry(Cat({kSsid, HtCap(0x4A6B, 0x1F, mcs)}));
  BYTE out[16] = {};
  const auto f = Split(Parse(entry, kBssIeHt, out));
  ASSERT_EQ(f.size(), 55u);
  EXPECT_EQ(std::memcmp(out, mcs.data(), 16), 0);
  EXPECT_EQ(f[4], "TRUE");    // 5 present
  EXPECT_EQ(f[5], "TRUE");    // 6 bit 0
  EXPECT_EQ(f[6], "1");       // 7 bit 1
  // The low byte 0x6B is 0110 1011: bit 3 is set and bit 2 is clear, so the two together read 2.
  EXPECT_EQ(f[7], "2");       // 8 bits 2-3
  EXPECT_EQ(f[8], "FALSE");   // 9 bit 4
  EXPECT_EQ(f[9], "TRUE");    // 10 bit 5
  EXPECT_EQ(f[10], "TRUE");   // 11 bit 6
  EXPECT_EQ(f[11], "FALSE");  // 12 bit 7
  // The high byte 0x4A is 0100 1010: bit 9 is set and bit 8 is clear, which again reads 2.
  EXPECT_EQ(f[12], "2");      // 13 bits 8-9
  EXPECT_EQ(f[13], "FALSE");  // 14 bit 10
  EXPECT_EQ(f[14], "1");      // 15 bit 11
  EXPECT_EQ(f[15], "FALSE");  // 16 bit 12
  EXPECT_EQ(f[19], "TRUE");   // 20 bit 14
  EXPECT_EQ(f[20], "FALSE");  // 21 bit 15
  EXPECT_EQ(f[21], "3");      // 22 A-MPDU bits 0-1
  // 0x1F & 0x0C is 12; shifted down it would have been 3.
  EXPECT_EQ(f[22], "12");     // 23 A-MPDU & 0x0C, not shifted
  EXPECT_EQ(f[23], "TRUE");   // 24 byte 17 equals 1
  EXPECT_EQ(f[54], "FALSE");  // 55 no HT operation
}

TEST(BssIeHtText, HtOperationAndTheSmallElements) {
  Bytes op{36, 0xFD, 0x1C, 0x00, 0xA0, 0x0F};  // primary 36; byte 3 0b111'1'1'1'01; word4 0x001C; word6 0x0FA0
  // Four little-endian words after the first six bytes bring the body to 22, the length element 61
  // needs to be read.
  for (DWORD v : {0x000000FFu, 0xFFFFFFFFu, 0x80000000u, 7u})
    for (int i = 0; i < 4; ++i) op.push_back(BYTE(v >> (8 * i)));
  const Bytes entry = Entry(Cat({kSsid, Elem(61, op), Elem(62, {3, 0, 0}), Elem(127, {0x05}),
                                 Elem(52, {0, 0, 0, 0, 0, 0, 0x00, 0x18, 0, 0, 0, 0, 0})}));
  const auto f = Split(Parse(entry, kBssIeHt));
  ASSERT_EQ(f.size(), 55u);
  EXPECT_EQ(f[0], "3");       // element 62
  EXPECT_EQ(f[1], "TRUE");    // extended capabilities bit 0
  // Body bytes 6 and 7 of element 52 are 00 18, read low byte first as 0x1800, which has just bits
  // 11 and 12 set.
  EXPECT_EQ(f[2], "TRUE");    // neighbor report bit 11
  EXPECT_EQ(f[3], "TRUE");    // bit 12
  EXPECT_EQ(f[33], "36");     // 34 primary channel
  // Byte 3 is 0xFD, or 1111 1101: its lowest two bits read 1 and its top three read 7.
  EXPECT_EQ(f[34], "1");      // 35 byte 3 bits 0-1
  EXPECT_EQ(f[35], "1");      // 36 bit 2
  EXPECT_EQ(f[36], "TRUE");   // 37 bit 3
  EXPECT_EQ(f[37], "TRUE");   // 38 bit 4
  EXPECT_EQ(f[38], "7");      // 39 bits 5-7
  // The word at byte 4 is 0x001C, so bits 0 and 1 are clear and bits 2 to 4 are set.
  EXPECT_EQ(f[39], "0");      // 40 byte 4 bits 0-1
  EXPECT_EQ(f[40], "TRUE");   // 41 bit 2
  EXPECT_EQ(f[41], "TRUE");   // 42 bit 3
  EXPECT_EQ(f[42], "TRUE");   // 43 bit 4
  // 0x0FA0 has bits 5 and 7 to 11 set, so bit 6 is the one that reads FALSE.
  EXPECT_EQ(f[43], "TRUE");   // 44 bit 5 of 0x0FA0
  EXPECT_EQ(f[44], "FALSE");  // 45 bit 6
  EXPECT_EQ(f[45], "TRUE");   // 46 bit 7
  EXPECT_EQ(f[46], "TRUE");   // 47 bit 8
  EXPECT_EQ(f[49], "TRUE");   // 50 bit 11
  EXPECT_EQ(f[50], "255");
  // The four words are printed as signed numbers: 0xFFFFFFFF reads -1 and 0x80000000 reads
  // -2147483648.
  EXPECT_EQ(f[51], "-1");
  EXPECT_EQ(f[52], "-2147483648");
  EXPECT_EQ(f[53], "7");
  EXPECT_EQ(f[54], "TRUE");
  EXPECT_EQ(f[4], "FALSE");
}

TEST(BssIeHtText, VendorHtElementsSetOnlyThePresenceFlags) {
  Bytes cap{0x00, 0x90, 0x4C, 0x33};
  // The body is filled with 0xFF so that decoding it would show. Field 6 would turn TRUE and field
  // 34 would no longer be 0, but both keep their defaults.
  cap.resize(30, 0xFF);
  Bytes opv{0x00, 0x90, 0x4C, 0x34};
  opv.resize(26, 0xFF);
  auto f = Split(Parse(Entry(Cat({kSsid, Elem(221, cap), Elem(221, opv)})), kBssIeHt));
  ASSERT_EQ(f.size(), 55u);
  EXPECT_EQ(f[4], "TRUE");
  EXPECT_EQ(f[54], "TRUE");
  EXPECT_EQ(f[5], "FALSE");
  EXPECT_EQ(f[33], "0");

  cap.resize(29);  // the capabilities form must be exactly 30 bytes
  opv.resize(25);  // the operation form at least 26
  f = Split(Parse(Entry(Cat({kSsid, Elem(221, cap), Elem(221, opv)})), kBssIeHt));
  EXPECT_EQ(f[4], "FALSE");
  EXPECT_EQ(f[54], "FALSE");
}

TEST(BssIeHtText, WrongLengthsAreIgnoredAndTheBufferIsLeftAlone) {
  // One byte short of the 26 that element 45 needs. Element 61 is likewise one short of 22, and
  // element 62 has two bytes instead of three.
  Bytes shortCap(25, 0xFF);
  const Bytes entry = Entry(Cat({kSsid, Elem(45, shortCap), Elem(61, Bytes(21, 0xFF)), Elem(62, {1, 2})}));
  BYTE out[16];
  // A recognisable fill, so that any write to the buffer would show, even one of zeros.
  std::memset(out, 0x5A, sizeof out);
  const auto f = Split(Parse(entry, kBssIeHt, out));
  EXPECT_EQ(f[4], "FALSE");
  EXPECT_EQ(f[54], "FALSE");
  EXPECT_EQ(f[0], "0");
  for (BYTE b : out) EXPECT_EQ(b, 0x5A);
  // Other kinds never touch the buffer.
  Parse(Entry(Cat({kSsid, HtCap(0xFFFF, 0, Bytes(16, 1))})), kBssIeSecurity, out);
  for (BYTE b : out) EXPECT_EQ(b, 0x5A);
}

TEST(BssIeOtherKinds, BeaconWordAndUnknownKinds) {
  // The word sits at offsets 8 and 9 of the element area, inside the 8-byte body of the first
  // element. Bytes 34 12 are read low byte first as 0x1234, so the text is 4660.
  const Bytes entry = Entry(Bytes{0, 8, 1, 2, 3, 4, 5, 6, 0x34, 0x12, 9, 9});
  EXPECT_EQ(Parse(entry, kBssIeBeaconWord), std::to_string(0x1234));
  EXPECT_EQ(Parse(Entry(Bytes{0, 7, 1, 2, 3, 4, 5, 6, 7}), kBssIeBeaconWord), "");  // too short to hold it
  // A kind outside 0 to 4 gives an empty string, not the "Unknown" texts.
  EXPECT_EQ(Parse(entry, 5), "");
  EXPECT_EQ(Parse(entry, -1), "");
}

// A site list in the NDIS_802_11_BSSID_LIST_EX layout.
struct SiteEntry {
  Bytes mac;
  DWORD frequency;
  DWORD infrastructure;
  std::string ssid;
};

// A four-byte count followed by the entries back to back, each found by adding the Length of the
// one before. Within an entry the MAC is at offset 4, the SSID length at 12, the SSID at 16 and
// the frequency in kHz at 72.
Bytes SiteList(const std::vector<SiteEntry>& entries) {
  Bytes list(4, 0);
  Put32(&list[0], DWORD(entries.size()));
  for (const auto& s : entries) {
    // The SSID element says "net" in every entry, whatever s.ssid is, so a search by name can only
    // succeed through the fixed SSID field.
    Bytes e = Entry(kSsid, s.infrastructure);
    std::memcpy(&e[4], s.mac.data(), 6);
    Put32(&e[12], DWORD(s.ssid.size()));
    // The field holds 32 bytes. A longer name is cut here, while the length written above keeps
    // the full size.
    std::memcpy(&e[16], s.ssid.data(), std::min<size_t>(s.ssid.size(), 32));
    Put32(&e[72], s.frequency);
    list.insert(list.end(), e.begin(), e.end());
  }
  return list;
}

const Bytes kMacA{1, 2, 3, 4, 5, 6}, kMacB{9, 9, 9, 9, 9, 9};

TEST(GetBssFrequency, PicksTheEntryInTheChannelsBand) {
  // The 5 GHz entry of kMacA comes before its 2.4 GHz one, so taking the first entry with the
  // right MAC would fail the first check.
  const Bytes list = SiteList({{kMacB, 2412000, 1, "b"}, {kMacA, 5180000, 1, "a"}, {kMacA, 2437000, 1, "a"}});
  EXPECT_EQ(GetBssFrequency(list.data(), list.size(), kMacA.data(), 2462000), 2437000u);
  EXPECT_EQ(GetBssFrequency(list.data(), list.size(), kMacA.data(), 5745000), 5180000u);
  EXPECT_EQ(GetBssFrequency(list.data(), list.size(), kMacA.data(), 2484000), 2437000u);  // channel 14 is low band
  // kMacB is only present at 2.4 GHz, so the frequency asked for comes back unchanged.
  EXPECT_EQ(GetBssFrequency(list.data(), list.size(), kMacB.data(), 5200000), 5200000u);  // none in band
  const Bytes absent{7, 7, 7, 7, 7, 7};
  EXPECT_EQ(GetBssFrequency(list.data(), list.size(), absent.data(), 0), 2412000u);  // channel not in table
}

TEST(GetBssFrequency, StopsAtABrokenEntry) {
  // The wanted entry is the second, so the search must get past the first one, whose Length at
  // list offset 4 is broken below. When it can't, the frequency asked for comes back.
  Bytes list = SiteList({{kMacB, 2412000, 1, "b"}, {kMacA, 2437000, 1, "a"}});
  Put32(&list[4], 0);  // a zero Length would never advance
  EXPECT_EQ(GetBssFrequency(list.data(), list.size(), kMacA.data(), 2462000), 2462000u);
  Put32(&list[4], 0x7FFFFFFF);
  EXPECT_EQ(GetBssFrequency(list.data(), list.size(), kMacA.data(), 2462000), 2462000u);
  Put32(&list[0], 1000);  // more entries claimed than present
  // Puts back the Length that Entry had written, so the second entry can be reached again although
  // the count is still wrong.
  Put32(&list[4], DWORD(kBssidExHeaderSize + kSsid.size()));
  EXPECT_EQ(GetBssFrequency(list.data(), list.size(), kMacA.data(), 2462000), 2437000u);
}

// The rest of the field stays zero. SsidLength keeps the full size of the text even when the copy
// is cut to 32 bytes.
NDIS_802_11_SSID Ssid(const std::string& s) {
  NDIS_802_11_SSID r{};
  r.SsidLength = ULONG(s.size());
  std::memcpy(r.Ssid, s.data(), std::min<size_t>(s.size(), 32));
  return r;
}

TEST(IsAdhocSsidInScan, MatchesOnlyAnAdHocEntryWithExactlyThatSsid) {
  const Bytes list = SiteList({{kMacA, 2412000, 1, "office"}, {kMacB, 2412000, 0, "party-net"}});
  EXPECT_TRUE(IsAdhocSsidInScan(list.data(), list.size(), Ssid("party-net")));
  EXPECT_FALSE(IsAdhocSsidInScan(list.data(), list.size(), Ssid("office")));  // infrastructure
  EXPECT_FALSE(IsAdhocSsidInScan(list.data(), list.size(), Ssid("party")));   // a prefix is another network
  EXPECT_FALSE(IsAdhocSsidInScan(list.data(), list.size(), Ssid("party-net2")));
  NDIS_802_11_SSID bad = Ssid("party-net");
  // Longer than the 32-byte field, so comparing that many bytes would read past it; such a name
  // matches nothing.
  bad.SsidLength = 40;
  EXPECT_FALSE(IsAdhocSsidInScan(list.data(), list.size(), bad));
  EXPECT_FALSE(IsAdhocSsidInScan(nullptr, 0, Ssid("party-net")));
}

struct OpenCase {
  std::string ssid;
  LONG rssi;
  DWORD privacy;
  DWORD infrastructure;
  Bytes ies;
};

// Like SiteList, but it fills the privacy word at offset 48 and the signal strength at 52, and the
// elements come from each case, because openness is judged from them too.
Bytes RankedList(const std::vector<OpenCase>& entries) {
  Bytes list(4, 0);
  Put32(&list[0], DWORD(entries.size()));
  for (const auto& c : entries) {
    Bytes e = Entry(c.ies, c.infrastructure);
    Put32(&e[12], DWORD(c.ssid.size()));
    std::memcpy(&e[16], c.ssid.data(), std::min<size_t>(c.ssid.size(), 32));
    Put32(&e[48], c.privacy);
    // The cast keeps the bits of a negative value: -70 is stored as 0xFFFFFFBA.
    Put32(&e[52], DWORD(c.rssi));
    list.insert(list.end(), e.begin(), e.end());
  }
  return list;
}

TEST(FindStrongestOpenNetwork, TakesTheStrongestInfrastructureEntryWithoutSecurity) {
  const Bytes wpa2 = Cat({kSsid, Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk})});
  const Bytes wpa = Cat({kSsid, Wpa(kWpaTkip, {kWpaTkip}, {kWpaPsk})});
  // Each entry stronger than "library" is ruled out for its own reason: an RSN element, a WPA
  // element, the privacy word, or ad hoc mode. Of the three open ones, -55 beats -60 and -70, and
  // it is neither the first nor the last of them.
  const Bytes list = RankedList({{"cafe", -70, 0, 1, kSsid},
                                 {"secured", -30, 0, 1, wpa2},
                                 {"legacy", -35, 0, 1, wpa},
                                 {"wep", -40, 1, 1, kSsid},
                                 {"party", -20, 0, 0, kSsid},
                                 {"library", -55, 0, 1, kSsid},
                                 {"hall", -60, 0, 1, kSsid}});
  NDIS_802_11_SSID found = Ssid("untouched");
  ASSERT_TRUE(FindStrongestOpenNetwork(list.data(), list.size(), &found));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found.Ssid), found.SsidLength), "library");
}

TEST(FindStrongestOpenNetwork, ANetworkWithoutAnOpenEntryLeavesTheSsid) {
  const Bytes wpa2 = Cat({kSsid, Rsn(kRsnCcmp, {kRsnCcmp}, {kRsnPsk})});
  const Bytes list = RankedList({{"secured", -30, 0, 1, wpa2}, {"party", -20, 0, 0, kSsid}, {"wep", -40, 1, 1, kSsid}});
  // Filled beforehand so that a failed search can be seen to leave the caller's SSID as it was.
  NDIS_802_11_SSID found = Ssid("untouched");
  EXPECT_FALSE(FindStrongestOpenNetwork(list.data(), list.size(), &found));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found.Ssid), found.SsidLength), "untouched");
  EXPECT_FALSE(FindStrongestOpenNetwork(nullptr, 0, &found));
  // An SSID length past the field is cut to the field.
  Bytes bad = RankedList({{"cafe", -50, 0, 1, kSsid}});
  // Skips the 4-byte count to reach the SSID length at offset 12 of the first entry. The search
  // shortens such a length to 32 and still reports the network, whereas IsAdhocSsidInScan turns
  // down a requested SSID that is too long.
  Put32(&bad[4 + 12], 200);
  ASSERT_TRUE(FindStrongestOpenNetwork(bad.data(), bad.size(), &found));
  EXPECT_EQ(found.SsidLength, 32u);
}

}  // namespace
