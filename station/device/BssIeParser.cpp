#include "station/device/BssIeParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace corvina {

namespace {

constexpr size_t kLengthOffset = offsetof(NDIS_WLAN_BSSID_EX, Length);
constexpr size_t kMacOffset = offsetof(NDIS_WLAN_BSSID_EX, MacAddress);
constexpr size_t kSsidOffset = offsetof(NDIS_WLAN_BSSID_EX, Ssid);
constexpr size_t kDsConfigOffset =
    offsetof(NDIS_WLAN_BSSID_EX, Configuration) + offsetof(NDIS_802_11_CONFIGURATION, DSConfig);
constexpr size_t kInfrastructureOffset = offsetof(NDIS_WLAN_BSSID_EX, InfrastructureMode);
constexpr size_t kIeLengthOffset = offsetof(NDIS_WLAN_BSSID_EX, IELength);
constexpr DWORD kChannel14Frequency = 2484000;
constexpr DWORD kDefaultChannelFrequency = 2412000;

DWORD Le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Le16(const BYTE* p) { return WORD(p[0] | p[1] << 8); }
WORD Be16(const BYTE* p) { return WORD(p[0] << 8 | p[1]); }

bool Oui(const BYTE* p, BYTE a, BYTE b, BYTE c) { return p[0] == a && p[1] == b && p[2] == c; }

const char* Tf(bool b) { return b ? "TRUE" : "FALSE"; }

std::string Hex16Upper(const BYTE* p) {
  std::string s;
  char buf[3];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", p[i]);
    s += buf;
  }
  return s;
}

std::string Format04X(WORD v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", unsigned(v));
  return buf;
}

// Cipher suite types shared by the RSN and WPA elements.
void NoteCipher(BssIeFacts& f, BYTE type) {
  if (type == 2) f.Tkip = true;
  if (type == 3 || type == 4) f.Aes = true;
}

// `e` points at the element id; `end` is 2 + its length. Suite lists follow
// the standard layout: a count, then that many 4-byte suites. A list that
// ends exactly at the element's end is allowed (the rest is optional); one
// that claims more than the element holds makes the element malformed.
bool SuiteListFits(size_t pos, size_t count, size_t end) { return pos + 4 * count <= end; }

// The pairwise cipher list at `at` (its count, then the suites) and the
// authentication (AKM) list after it, which is absent when the pairwise list
// ends the element. Pairwise suites are noted up to the first one `accept`
// refuses; false when a list claims more than the element holds.
template <class Accept, class Pairwise, class Akm>
bool WalkSuites(const BYTE* e, size_t at, size_t end, Accept accept, Pairwise pairwise, Akm akm) {
  const size_t ciphers = Le16(e + at);
  size_t pos = at + 2;
  if (!SuiteListFits(pos, ciphers, end)) return false;
  for (size_t i = 0; i < ciphers; ++i) {
    const BYTE* s = e + pos + 4 * i;
    if (!accept(s)) break;
    pairwise(s);
  }
  pos += 4 * ciphers;
  if (pos >= end) return true;
  if (pos + 2 > end) return false;
  const size_t akms = Le16(e + pos);
  pos += 2;
  if (!SuiteListFits(pos, akms, end)) return false;
  for (size_t i = 0; i < akms; ++i) akm(e + pos + 4 * i);
  return true;
}

// RSN element (id 48).
void ParseRsn(BssIeFacts& out, const BYTE* e, size_t len) {
  if (len < 12 || !Oui(e + 4, 0x00, 0x0F, 0xAC)) return;
  const size_t end = 2 + len;
  BssIeFacts f = out;
  NoteCipher(f, e[7]);
  const bool fits = WalkSuites(
      e, 8, end, [](const BYTE* s) { return Oui(s, 0x00, 0x0F, 0xAC); }, [&](const BYTE* s) { NoteCipher(f, s[3]); },
      [&](const BYTE* s) {
        if (Oui(s, 0x00, 0x40, 0x96)) {
          f.Cckm = true;
          f.Wpa2 = true;
        } else if (Oui(s, 0x00, 0x0F, 0xAC)) {
          if (s[3] == 1) f.Wpa2 = true;
          if (s[3] == 0 || s[3] == 2) f.Wpa2Psk = true;
        }
      });
  if (fits) out = f;
}

// WPA-style vendor element (00 50 F2 type 1 or 2, or 00 40 96).
void ParseWpaVendor(BssIeFacts& out, const BYTE* e, size_t len, bool adhoc) {
  if (len < 16) return;
  const size_t end = 2 + len;
  BssIeFacts f = out;
  const BYTE* group = e + 8;
  if (Oui(group, 0x00, 0x50, 0xF2)) {
    NoteCipher(f, group[3]);
  } else if (Oui(group, 0x00, 0x40, 0x96)) {
    if (group[3] == 0 || group[3] == 1) f.Ckip = true;
    if (group[3] == 1 || group[3] == 2) f.Cmic = true;
  } else {
    return;
  }
  const bool fits = WalkSuites(
      e, 12, end, [](const BYTE* s) { return Oui(s, 0x00, 0x50, 0xF2) || (s[1] == 0x00 && s[2] == 0x03); },
      [&](const BYTE* s) { NoteCipher(f, s[3]); },
      [&](const BYTE* s) {
        if (Oui(s, 0x00, 0x40, 0x96)) {
          f.Cckm = true;
          f.Wpa = true;
        } else if (Oui(s, 0x00, 0x50, 0xF2) || Oui(s, 0x00, 0x00, 0x42)) {
          if (s[3] == 1) f.Wpa = true;
          if (s[3] == 0 || s[3] == 2) (adhoc ? f.WpaNone : f.WpaPsk) = true;
        }
      });
  if (fits) out = f;
}

// WPS vendor element (00 50 F2 04): big-endian type/length/value attributes
// from byte 6 to the element's end. An attribute cut short by the element's
// end stops the walk; every whole attribute before it still counts, so an
// access point that trims its last attribute keeps its version and state.
void ParseWps(BssIeFacts& f, const BYTE* e, size_t len) {
  f.WpsPresent = true;
  if (len <= 4) return;
  const BYTE* attrs = e + 6;
  const size_t span = len - 4;  // attribute bytes
  size_t a = 0;
  while (a + 4 <= span) {
    const WORD type = Be16(attrs + a);
    const size_t alen = Be16(attrs + a + 2);
    if (a + 4 + alen > span) break;
    const BYTE* v = attrs + a + 4;
    switch (type) {
      case 0x1008:  // config methods
      case 0x1053:  // selected registrar config methods
        if (alen >= 2) f.WpsConfigMethods = Format04X(Be16(v));
        break;
      case 0x1012:  // device password id
        if (alen >= 2) f.WpsDevicePasswordId = Format04X(Be16(v));
        break;
      case 0x1041:  // selected registrar
        if (alen >= 1) f.WpsSelectedRegistrar = v[0] ? "TRUE" : "FALSE";
        break;
      case 0x101A:
        if (alen >= 16) f.WpsSelectedRegistrar += Hex16Upper(v);
        break;
      case 0x1044:  // WPS state
        if (alen >= 1) f.WpsState = v[0] == 1 ? "Unconfigured" : v[0] == 2 ? "Configured" : "";
        break;
      case 0x104A: {  // version
        if (alen >= 1) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%u.%u", unsigned(v[0] >> 4), unsigned(v[0] & 0x0F));
          f.WpsVersion = buf;
        }
        break;
      }
      case 0x1057:  // AP setup locked
        if (alen >= 1) f.WpsApSetupLocked = v[0] ? "TRUE" : "FALSE";
        break;
      case 0x1047:  // UUID-E
        if (alen >= 16) f.WpsUuidE = Hex16Upper(v);
        break;
      case 0x103C:  // RF bands
        if (alen >= 1) f.WpsRfBands = v[0] == 1 ? "0x01 (2.4GHz)" : v[0] == 2 ? "0x02 (5GHz)" : v[0] == 3 ? "0x03" : "";
        break;
      default:
        break;
    }
    a += 4 + alen;
  }
}

// WAPI element (id 68): the first AKM suite and the first unicast suite at
// their usual places.
void ParseWapi(BssIeFacts& f, const BYTE* e, size_t len) {
  if (len < 14) return;
  if (Oui(e + 6, 0x00, 0x14, 0x72)) {
    if (e[9] == 2) f.WapiPsk = true;
    if (e[9] == 1) f.WapiCa = true;
  }
  if (Oui(e + 12, 0x00, 0x14, 0x72) && e[15] == 1) f.Sms4 = true;
}

void ParseElement(BssIeFacts& f, const BYTE* e, size_t len, bool adhoc) {
  switch (e[0]) {
    case 48:
      ParseRsn(f, e, len);
      break;
    case 221: {
      if (len < 4) break;
      const BYTE* v = e + 2;
      const bool msft = Oui(v, 0x00, 0x50, 0xF2);
      if ((msft && (v[3] == 1 || v[3] == 2)) || Oui(v, 0x00, 0x40, 0x96)) {
        ParseWpaVendor(f, e, len, adhoc);
      } else if (msft && v[3] == 4) {
        ParseWps(f, e, len);
      } else if (Oui(v, 0x00, 0x90, 0x4C) && v[3] == 0x33 && len == 30) {
        f.HtCapPresent = true;
      } else if (Oui(v, 0x00, 0x90, 0x4C) && v[3] == 0x34 && len >= 26) {
        f.HtOpPresent = true;
      }
      break;
    }
    case 68:
      ParseWapi(f, e, len);
      break;
    case 45:
      if (len == 26) {
        f.HtCapPresent = true;
        f.HtCapInfo = Le16(e + 2);
        f.AmpduParams = e[4];
        f.HtCapByte17 = e[17];
        std::memcpy(f.McsSet, e + 5, 16);
        f.McsSetFound = true;
      }
      break;
    case 61:
      if (len >= 22) {
        f.HtOpPresent = true;
        f.PrimaryChannel = e[2];
        f.HtOpByte3 = e[3];
        f.HtOpWord4 = Le16(e + 4);
        f.HtOpWord6 = Le16(e + 6);
        for (int i = 0; i < 4; ++i) f.BasicMcs[i] = LONG(Le32(e + 8 + 4 * i));
      }
      break;
    case 62:
      if (len == 3) f.Element62Byte = e[2];
      break;
    case 127:
      if (len >= 1) f.ExtendedCapBit0 = (e[2] & 1) != 0;
      break;
    case 52:
      if (len >= 13) {
        const WORD w = Le16(e + 8);
        f.NeighborBit11 = (w >> 11) & 1;
        f.NeighborBit12 = (w >> 12) & 1;
      }
      break;
    default:
      break;
  }
}

// Bytes of element data the entry really holds: IELength, cut to the entry's
// Length and to what the caller can read.
size_t ReadableIeBytes(const BYTE* entry, size_t entryBytes) {
  const size_t limit = std::min<size_t>(Le32(entry + kLengthOffset), entryBytes);
  if (limit <= kBssidExHeaderSize) return 0;
  return std::min<size_t>(Le32(entry + kIeLengthOffset), limit - kBssidExHeaderSize);
}

std::string JoinFlags(const std::initializer_list<std::pair<bool, const char*>>& parts, const char* none) {
  std::string s;
  for (const auto& [on, text] : parts) {
    if (!on) continue;
    if (!s.empty()) s += '+';
    s += text;
  }
  return s.empty() ? none : s;
}

}  // namespace

BssIeFacts WalkBssIEs(const BYTE* entry, size_t entryBytes) {
  BssIeFacts f;
  if (entry == nullptr || entryBytes < kBssidExHeaderSize) return f;
  if (Le32(entry + kLengthOffset) <= 104 || Le32(entry + kIeLengthOffset) <= 3) return f;
  const bool adhoc = Le32(entry + kInfrastructureOffset) == Ndis802_11IBSS;
  const BYTE* ie = entry + kBssidExHeaderSize;
  const size_t ieBytes = ReadableIeBytes(entry, entryBytes);
  size_t offset = 0;
  // The first element is taken whatever its length; after it, an element of
  // length 0 ends the walk.
  while (offset + 2 <= ieBytes) {
    const size_t len = ie[offset + 1];
    if (offset + 2 + len <= ieBytes) ParseElement(f, ie + offset, len, adhoc);
    offset += len + 2;
    if (!(offset + 3 < ieBytes && ie[offset + 1] != 0)) break;
  }
  return f;
}

std::string FormatSecurityText(const BssIeFacts& f) {
  return JoinFlags({{f.Wpa, "WPA"},
                    {f.WpaPsk, "WPA-PSK"},
                    {f.WpaNone, "WPA-NONE"},
                    {f.Wpa2, "WPA2"},
                    {f.Wpa2Psk, "WPA2-PSK"},
                    {f.WapiPsk, "WAPI-PSK"},
                    {f.WapiCa, "WAPI-CA"}},
                   "Unknown") +
         ";" + JoinFlags({{f.Tkip, "TKIP"}, {f.Aes, "AES"}, {f.Sms4, "SMS4"}}, "None");
}

std::string FormatCcxText(const BssIeFacts& f) {
  return std::string(Tf(f.Cckm)) + ";" + Tf(f.Cmic) + ";" + Tf(f.Ckip);
}

std::string FormatWpsText(const BssIeFacts& f) {
  std::string s;
  for (const std::string* field : {&f.WpsConfigMethods, &f.WpsDevicePasswordId, &f.WpsSelectedRegistrar,
                                   &f.WpsState, &f.WpsVersion, &f.WpsApSetupLocked, &f.WpsUuidE,
                                   &f.WpsRfBands}) {
    s += field->empty() ? "Unknown" : *field;
    s += ';';
  }
  return s + Tf(f.WpsPresent);
}

std::string FormatHtText(const BssIeFacts& f) {
  std::string s;
  auto num = [&](long v) {
    if (!s.empty()) s += ';';
    s += std::to_string(v);
  };
  auto tf = [&](bool b) {
    if (!s.empty()) s += ';';
    s += Tf(b);
  };
  const unsigned cap = f.HtCapInfo;
  auto capBit = [&](int bit) { return ((cap >> bit) & 1) != 0; };
  const unsigned b3 = f.HtOpByte3;

  num(f.Element62Byte);                   // 1
  tf(f.ExtendedCapBit0);                  // 2
  tf(f.NeighborBit11);                    // 3
  tf(f.NeighborBit12);                    // 4
  tf(f.HtCapPresent);                     // 5
  tf(capBit(0));                          // 6
  num((cap >> 1) & 1);                    // 7
  num((cap >> 2) & 3);                    // 8
  for (int bit = 4; bit <= 7; ++bit) tf(capBit(bit));  // 9-12
  num((cap >> 8) & 3);                    // 13
  tf(capBit(10));                         // 14
  num((cap >> 11) & 1);                   // 15
  tf(capBit(12));                         // 16
  tf(capBit(13));                         // 17
  tf(false);                              // 18
  tf(false);                              // 19
  tf(capBit(14));                         // 20
  tf(capBit(15));                         // 21
  num(f.AmpduParams & 0x03);              // 22
  num(f.AmpduParams & 0x0C);              // 23
  tf(f.HtCapByte17 == 1);                 // 24
  tf(false);                              // 25
  num(0);                                 // 26
  tf(false);                              // 27
  tf(false);                              // 28
  tf(false);                              // 29
  num(0);                                 // 30
  num(0);                                 // 31
  tf(false);                              // 32
  tf(false);                              // 33
  num(f.PrimaryChannel);                  // 34
  num(b3 & 3);                            // 35
  num((b3 >> 2) & 1);                     // 36
  tf((b3 >> 3) & 1);                      // 37
  tf((b3 >> 4) & 1);                      // 38
  num((b3 >> 5) & 7);                     // 39
  num(f.HtOpWord4 & 3);                   // 40
  for (int bit = 2; bit <= 4; ++bit) tf((f.HtOpWord4 >> bit) & 1);   // 41-43
  for (int bit = 5; bit <= 11; ++bit) tf((f.HtOpWord6 >> bit) & 1);  // 44-50
  for (LONG v : f.BasicMcs) num(v);       // 51-54
  tf(f.HtOpPresent);                      // 55
  return s;
}

std::string ParseBssIE(const BYTE* entry, size_t entryBytes, int kind, BYTE* mcsSet) {
  switch (kind) {
    case kBssIeSecurity:
      return FormatSecurityText(WalkBssIEs(entry, entryBytes));
    case kBssIeCcx:
      return FormatCcxText(WalkBssIEs(entry, entryBytes));
    case kBssIeWps:
      return FormatWpsText(WalkBssIEs(entry, entryBytes));
    case kBssIeHt: {
      const BssIeFacts f = WalkBssIEs(entry, entryBytes);
      if (mcsSet != nullptr && f.McsSetFound) std::memcpy(mcsSet, f.McsSet, sizeof f.McsSet);
      return FormatHtText(f);
    }
    case kBssIeBeaconWord: {
      // Nothing to show when the element bytes are too short to hold it.
      if (entry == nullptr || entryBytes < kBssidExHeaderSize) return {};
      if (ReadableIeBytes(entry, entryBytes) < 10) return {};
      return std::to_string(int(Le16(entry + kBssidExHeaderSize + 8)));
    }
    default:
      return {};
  }
}

namespace {

// The bytes of a scan-buffer entry the elements may use. The header is
// always there in a scan buffer; the entry's own Length then bounds the
// elements. Entries are packed without padding, so one behind an element
// list of odd size is not aligned: its Length is read bytewise.
size_t ScanEntryBytes(const NDIS_WLAN_BSSID_EX* entry) {
  if (entry == nullptr) return 0;
  ULONG length = 0;
  std::memcpy(&length, reinterpret_cast<const BYTE*>(entry) + kLengthOffset, sizeof length);
  return std::max<size_t>(length, kBssidExHeaderSize);
}

}  // namespace

std::string ParseBssIE(const NDIS_WLAN_BSSID_EX* entry, int kind, BYTE* mcsSet) {
  return ParseBssIE(reinterpret_cast<const BYTE*>(entry), ScanEntryBytes(entry), kind, mcsSet);
}

BssIeFacts WalkBssIEs(const NDIS_WLAN_BSSID_EX* entry) {
  return WalkBssIEs(reinterpret_cast<const BYTE*>(entry), ScanEntryBytes(entry));
}

namespace {

// Calls `visit` for each entry of a site list whose header and declared
// length lie inside the list; stops at the first one that does not.
template <typename Visit>
void ForEachListEntry(const BYTE* list, size_t listBytes, Visit visit) {
  if (list == nullptr || listBytes < 4) return;
  const DWORD count = Le32(list);
  size_t pos = 4;
  for (DWORD i = 0; i < count; ++i) {
    if (pos + kBssidExHeaderSize > listBytes) return;
    const size_t length = Le32(list + pos);
    if (length < kBssidExHeaderSize || length > listBytes - pos) return;
    if (visit(list + pos)) return;
    pos += length;
  }
}

}  // namespace

DWORD GetBssFrequency(const BYTE* siteList, size_t listBytes, const BYTE bssid[6], DWORD channelFrequency) {
  if (channelFrequency == 0) channelFrequency = kDefaultChannelFrequency;
  const bool channelLow = channelFrequency <= kChannel14Frequency;
  DWORD found = channelFrequency;
  ForEachListEntry(siteList, listBytes, [&](const BYTE* e) {
    const DWORD ds = Le32(e + kDsConfigOffset);
    if (std::memcmp(e + kMacOffset, bssid, 6) == 0 && (ds <= kChannel14Frequency) == channelLow) {
      found = ds;
      return true;
    }
    return false;
  });
  return found;
}

BOOL IsAdhocSsidInScan(const BYTE* siteList, size_t listBytes, NDIS_802_11_SSID ssid) {
  // Lengths count too: comparing only the asked SSID's bytes would take
  // "party-net" for "party" (and an empty SSID for any network), and the
  // connect would then join an ad hoc network that is not there.
  const size_t want = ssid.SsidLength;
  BOOL found = FALSE;
  if (want > sizeof ssid.Ssid) return FALSE;
  ForEachListEntry(siteList, listBytes, [&](const BYTE* e) {
    if (Le32(e + kInfrastructureOffset) != Ndis802_11IBSS) return false;
    const size_t have = Le32(e + kSsidOffset);
    if (have == want && std::memcmp(e + kSsidOffset + 4, ssid.Ssid, want) == 0) {
      found = TRUE;
      return true;
    }
    return false;
  });
  return found;
}

}  // namespace corvina

namespace corvina {

BOOL FindStrongestOpenNetwork(const BYTE* siteList, size_t listBytes, NDIS_802_11_SSID* ssid) {
  const BYTE* best = nullptr;
  LONG bestRssi = 0;
  ForEachListEntry(siteList, listBytes, [&](const BYTE* e) {
    if (Le32(e + kInfrastructureOffset) != Ndis802_11Infrastructure) return false;
    // A network with the privacy bit wants a WEP key the fallback does not
    // have: it is not open either.
    if (Le32(e + offsetof(NDIS_WLAN_BSSID_EX, Privacy)) != 0) return false;
    const BssIeFacts facts = WalkBssIEs(e, Le32(e + kLengthOffset));
    if (facts.Wpa || facts.WpaPsk || facts.WpaNone || facts.Wpa2 || facts.Wpa2Psk) return false;
    const LONG rssi = static_cast<LONG>(Le32(e + offsetof(NDIS_WLAN_BSSID_EX, Rssi)));
    if (best == nullptr || rssi > bestRssi) {
      best = e;
      bestRssi = rssi;
    }
    return false;
  });
  if (best == nullptr || ssid == nullptr) return FALSE;
  NDIS_802_11_SSID found = {};
  found.SsidLength = std::min<ULONG>(Le32(best + kSsidOffset), sizeof found.Ssid);
  std::memcpy(found.Ssid, best + kSsidOffset + 4, found.SsidLength);
  *ssid = found;
  return TRUE;
}

}  // namespace corvina
