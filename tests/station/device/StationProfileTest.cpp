/*
 * Exercises the connection record through its life: allocation, filling from stored texts, deep
 * copy and release. The record owns separate global-memory blocks for its WEP keys, WPA-None key
 * and EAP blob, each reached through a pointer with a size beside it; a null pointer means there
 * is none. Setters replace what a slot held, and a copy gets blocks of its own, so source and copy
 * are each released once. The tests save block addresses before a release and ask afterwards
 * whether they are still live.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "station/device/StationProfile.h"

using namespace corvina;

namespace {

// A record released at the end of the test.
struct Record {
  _STATION_PROFILE* p = AllocConnectRecord();
  // The destructor releases the record, so a Record must not be copied or its pointer released by
  // hand, or the same memory would be released twice.
  ~Record() { ReleaseConnectRecord(p); }
  _STATION_PROFILE* operator->() const { return p; }
};

// Reads as many bytes as KeyLength claims, so that length must fit the block. The digits are upper
// case, unlike the usual stored key text.
std::string KeyHex(const NDIS_802_11_KEY* k) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (ULONG i = 0; i < k->KeyLength; ++i) {
    s += digits[k->KeyMaterial[i] >> 4];
    s += digits[k->KeyMaterial[i] & 15];
  }
  return s;
}

// Only looks the address up and does not read through it, so it can be asked about a block that
// has been freed. Ask right after the release, before a new allocation can take the same address.
bool IsLiveBlock(const void* p) { return GlobalHandle(p) != nullptr; }

TEST(ConnectRecord, StartsZeroFilled) {
  Record r;
  ASSERT_NE(r.p, nullptr);
  const auto* bytes = reinterpret_cast<const BYTE*>(r.p);
  for (size_t i = 0; i < sizeof(_STATION_PROFILE); ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

struct WepCase {
  const char* text;
  // 0 means that no key block is expected at all.
  int keyLength;
  const char* keyHex;
};

class WepKeyText : public testing::TestWithParam<WepCase> {};

TEST_P(WepKeyText, GivesTheKeyLengthAndBytes) {
  const auto& c = GetParam();
  Record r;
  const char* texts[4] = {c.text, nullptr, nullptr, nullptr};
  // The last argument is the key in use, counted from 1, so 1 marks the first slot.
  ASSERT_TRUE(SetWepKeysFromText(r.p, texts, 1));
  if (c.keyLength == 0) {
    EXPECT_EQ(r->WEPKey1, nullptr);
    EXPECT_EQ(r->WEPKey1Size, 0);
    return;
  }
  const NDIS_802_11_KEY* k = r->WEPKey1;
  ASSERT_NE(k, nullptr);
  // The key material starts at byte 32 of the structure and 7 bytes follow the key, hence 39: a
  // 5-byte key takes 44 bytes and a 13-byte key 52.
  EXPECT_EQ(r->WEPKey1Size, c.keyLength + 39);
  EXPECT_EQ(k->Length, ULONG(c.keyLength + 39));
  EXPECT_EQ(k->KeyLength, ULONG(c.keyLength));
  // The top bit marks the transmit key; the low bits hold the slot number, here 0.
  EXPECT_EQ(k->KeyIndex, 0x80000000u);
  // All ones is the broadcast address: the key is not tied to one access point.
  for (BYTE b : k->BSSID) EXPECT_EQ(b, 0xFF);
  EXPECT_EQ(k->KeyRSC, 0u);
  EXPECT_EQ(KeyHex(k), c.keyHex);
  // The 7 bytes behind the key belong to the block and must be zero, not leftover memory.
  const BYTE* tail = k->KeyMaterial + c.keyLength;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(tail[i], 0);
}

// An odd eleventh digit is dropped, 32 digits are cut to the first 26, and a single character
// gives no key.
INSTANTIATE_TEST_SUITE_P(
    StoredTexts, WepKeyText,
    testing::Values(WepCase{"", 0, ""}, WepCase{"A", 0, ""}, WepCase{"0123456789", 5, "0123456789"},
                    WepCase{"0123456789A", 5, "0123456789"},
                    WepCase{"00112233445566778899AABBCC", 13, "00112233445566778899AABBCC"},
                    // Neither 10, 11 nor 26 characters: 13 bytes, the missing digits read as zeros.
                    WepCase{"ABCD", 13, "ABCD0000000000000000000000"},
                    WepCase{"00112233445566778899AABBCCDDEEFF", 13, "00112233445566778899AABBCC"}));

TEST(ConnectRecord, WepKeyUseMarksOnlyItsSlot) {
  Record r;
  const char* texts[4] = {"1111111111", "2222222222", "3333333333", "4444444444"};
  // Use 3 means slot index 2, so only that key gets the top bit: 0x80000002.
  ASSERT_TRUE(SetWepKeysFromText(r.p, texts, 3));
  EXPECT_EQ(r->WEPKey1->KeyIndex, 0u);
  EXPECT_EQ(r->WEPKey2->KeyIndex, 1u);
  EXPECT_EQ(r->WEPKey3->KeyIndex, 0x80000002u);
  EXPECT_EQ(r->WEPKey4->KeyIndex, 3u);

  // Setting again over filled slots rebuilds all four keys, so the mark on the third is gone and
  // the indexes are plain 0 to 3.
  ASSERT_TRUE(SetWepKeysFromText(r.p, texts, 0));  // no WEPKeyUse stored
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(WepKeyBlock(*r.p, slot)->KeyIndex, ULONG(slot));
}

TEST(ConnectRecord, WpaNoneKeyFromHexOrPassphrase) {
  Record r;
  const char hex[] = "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e";
  // 64 hex digits are taken as the 32 key bytes themselves, so no SSID is needed yet.
  ASSERT_TRUE(SetWpaNoneKeyFromText(r.p, hex));
  ASSERT_NE(r->WpaNoneKey, nullptr);
  // 32 key bytes plus the same 39 as for a WEP block.
  EXPECT_EQ(r->WpaNoneKeySize, 71);
  EXPECT_EQ(r->WpaNoneKey->Length, 71u);
  EXPECT_EQ(r->WpaNoneKey->KeyIndex, 0x80000000u);
  EXPECT_EQ(r->WpaNoneKey->KeyLength, 32u);
  EXPECT_EQ(KeyHex(r->WpaNoneKey), "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E");

  // The published passphrase vectors: the key is derived over the record's SSID.
  SetRecordSsid(&r->SSID, reinterpret_cast<const BYTE*>("IEEE"), 4);
  // The SSID is an input of the derivation, so it has to be in the record before this call.
  // "password" over "IEEE" gives the same key as the hex text above.
  ASSERT_TRUE(SetWpaNoneKeyFromText(r.p, "password"));
  EXPECT_EQ(KeyHex(r->WpaNoneKey), "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E");
  SetRecordSsid(&r->SSID, reinterpret_cast<const BYTE*>("ThisIsASSID"), 11);
  ASSERT_TRUE(SetWpaNoneKeyFromText(r.p, "ThisIsAPassword"));
  EXPECT_EQ(KeyHex(r->WpaNoneKey), "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF");

  // 65 characters are neither a key nor a passphrase: no key rather than a made-up one.
  EXPECT_FALSE(SetWpaNoneKeyFromText(r.p, std::string(65, 'a').c_str()));
  // The failed call also removes the key set before it, and pointer and size are cleared together.
  EXPECT_EQ(r->WpaNoneKey, nullptr);
  EXPECT_EQ(r->WpaNoneKeySize, 0);
}

TEST(ConnectRecord, StoredAuthModes) {
  const struct {
    int stored, record;
  } cases[] = {{0, 0}, {1, 1}, {4, 4}, {7, 7}, {10, 10}, {11, 0}, {12, 0}, {255, 0}, {256, 256}, {512, 512}, {513, 0}};
  // Values the record does not know, such as 11, 255 or 513, become 0, while 256 and 512 pass
  // through unchanged.
  for (const auto& c : cases) EXPECT_EQ(RecordAuthModeFromStored(c.stored), c.record) << c.stored;
}

TEST(ConnectRecord, DeepCopyOwnsItsBlocksAndOutlivesTheSource) {
  _STATION_PROFILE* source = AllocConnectRecord();
  ASSERT_NE(source, nullptr);
  source->AuthMode = 1;
  source->CipherMode = 0;
  SetRecordSsid(&source->SSID, reinterpret_cast<const BYTE*>("home"), 4);
  // The second slot is left empty on purpose, to see that the copy keeps it null.
  const char* texts[4] = {"0102030405", nullptr, "0A0B0C0D0E", "00112233445566778899AABBCC"};
  ASSERT_TRUE(SetWepKeysFromText(source, texts, 1));
  source->EapConfigBlob = AllocEapBlob(5);
  std::memcpy(source->EapConfigBlob, "\x01\x02\x03\x04\x05", 5);
  // AllocEapBlob gets only a size and no record, so the length field has to be set separately.
  source->EapConfigBlobLen = 5;

  // A null destination means there is no earlier record to release.
  _STATION_PROFILE* copy = nullptr;
  ASSERT_TRUE(CopyConnectRecord(&copy, source));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->SSID.SsidLength, 4u);
  ASSERT_NE(copy->EapConfigBlob, nullptr);
  EXPECT_NE(copy->EapConfigBlob, source->EapConfigBlob);
  for (int slot : {0, 2, 3}) {
    ASSERT_NE(WepKeyBlock(*copy, slot), nullptr);
    // Different addresses with equal sizes (44, 44 and 52 bytes) show that the blocks were
    // duplicated and not shared.
    EXPECT_NE(WepKeyBlock(*copy, slot), WepKeyBlock(*source, slot));
    EXPECT_EQ(WepKeyBlockSize(*copy, slot), WepKeyBlockSize(*source, slot));
  }
  EXPECT_EQ(copy->WEPKey2, nullptr);

  // Saved now because source must not be read after its release.
  const void* sourceKey = source->WEPKey4;
  ReleaseConnectRecord(source);
  EXPECT_FALSE(IsLiveBlock(sourceKey));
  // Reading the keys after the source is gone would fail if the copy still pointed into it.
  EXPECT_EQ(KeyHex(copy->WEPKey1), "0102030405");
  EXPECT_EQ(KeyHex(copy->WEPKey3), "0A0B0C0D0E");
  EXPECT_EQ(KeyHex(copy->WEPKey4), "00112233445566778899AABBCC");
  EXPECT_EQ(std::memcmp(copy->EapConfigBlob, "\x01\x02\x03\x04\x05", 5), 0);
  ReleaseConnectRecord(copy);
}

TEST(ConnectRecord, ReleaseFreesEveryBlockWhateverTheMode) {
  // A WPA2-PSK record that still carries a WEP key and a WPA-None key: the
  // owner frees them all, not only those its mode would use.
  _STATION_PROFILE* r = AllocConnectRecord();
  r->AuthMode = 7;
  r->CipherMode = 6;
  const char* texts[4] = {nullptr, "0102030405", nullptr, nullptr};
  ASSERT_TRUE(SetWepKeysFromText(r, texts, 2));
  // 64 characters that are all hex digits are stored as a key without any derivation.
  ASSERT_TRUE(SetWpaNoneKeyFromText(r, std::string(64, '1').c_str()));
  const void* wep = r->WEPKey2;
  const void* none = r->WpaNoneKey;
  ASSERT_TRUE(IsLiveBlock(wep));
  ASSERT_TRUE(IsLiveBlock(none));
  ReleaseConnectRecord(r);
  EXPECT_FALSE(IsLiveBlock(wep));
  EXPECT_FALSE(IsLiveBlock(none));
  // The record is a global-memory block itself and goes together with the ones it owns.
  EXPECT_FALSE(IsLiveBlock(r));
}

TEST(ConnectRecord, CopyReplacesAndReleasesTheOldDestination) {
  Record a;
  a->AuthMode = 5;
  SetRecordSsid(&a->SSID, reinterpret_cast<const BYTE*>("adhoc"), 5);
  ASSERT_TRUE(SetWpaNoneKeyFromText(a.p, "passphrase1"));
  Record b;
  b->AuthMode = 0;

  _STATION_PROFILE* current = nullptr;
  // The first copy fills an empty destination; the second one below has to free this key and
  // record before or while replacing them.
  ASSERT_TRUE(CopyConnectRecord(&current, a.p));
  const void* oldKey = current->WpaNoneKey;
  const void* oldRecord = current;
  EXPECT_EQ(KeyHex(current->WpaNoneKey), KeyHex(a->WpaNoneKey));

  ASSERT_TRUE(CopyConnectRecord(&current, b.p));
  EXPECT_FALSE(IsLiveBlock(oldKey));
  // Record b has no key, so the old pointer must not survive in the destination.
  EXPECT_EQ(current->WpaNoneKey, nullptr);
  EXPECT_EQ(current->AuthMode, 0);
  (void)oldRecord;

  // Copying a record onto itself keeps it as it is.
  _STATION_PROFILE* same = current;
  // Source and destination are the same record here, so releasing the destination first would
  // destroy the source.
  ASSERT_TRUE(CopyConnectRecord(&current, same));
  EXPECT_EQ(current, same);
  EXPECT_EQ(current->AuthMode, 0);
  ReleaseConnectRecord(current);
}

TEST(ConnectRecord, CopyOfACorruptKeyBlockStaysInsideIt) {
  Record r;
  r->AuthMode = 1;
  const char* texts[4] = {"0102030405", nullptr, nullptr, nullptr};
  ASSERT_TRUE(SetWepKeysFromText(r.p, texts, 1));
  // The block is really 5 + 39 = 44 bytes, so a copy sized by this field would read far past its
  // end.
  r->WEPKey1->KeyLength = 100000;  // claims far more than the block holds
  _STATION_PROFILE* copy = nullptr;
  ASSERT_TRUE(CopyConnectRecord(&copy, r.p));
  ASSERT_NE(copy->WEPKey1, nullptr);
  // Compares five bytes directly, because KeyHex would follow whatever KeyLength the copy carries.
  EXPECT_EQ(std::memcmp(copy->WEPKey1->KeyMaterial, "\x01\x02\x03\x04\x05", 5), 0);
  // The true length is put back before the Record's destructor releases the block.
  r->WEPKey1->KeyLength = 5;
  ReleaseConnectRecord(copy);
}

TEST(ConnectRecord, LongStoredTextsAreCutToTheirFields) {
  Record r;
  const std::string longText(400, 'x');
  SetRecordText(r->ID, longText.c_str());
  // 127 characters and the terminating zero.
  EXPECT_EQ(std::strlen(r->ID), 127u);
  SetRecordText(r->ServerName, longText.c_str());
  EXPECT_EQ(std::strlen(r->ServerName), 255u);
  EXPECT_EQ(r->WPAPSK[0], 0);  // the field behind ServerName is untouched

  SetRecordSsid(&r->SSID, reinterpret_cast<const BYTE*>(longText.data()), 40);
  // 40 bytes are offered and 32 kept, the longest SSID that 802.11 allows.
  EXPECT_EQ(r->SSID.SsidLength, 32u);

  SetRecordPsk(r.p, longText.c_str());
  EXPECT_EQ(r->WPAPSKLength, 64);
  EXPECT_EQ(r->WAPIPSK_KEYTYPE, 0);
  EXPECT_EQ(FieldTextLength(r->WPAPSK, sizeof r->WPAPSK), 64u);
  // A short text over a long one must not leave the old characters counting: the length is 5, not
  // 64.
  SetRecordPsk(r.p, "short");
  EXPECT_EQ(r->WPAPSKLength, 5);
  EXPECT_EQ(FieldTextLength(r->WPAPSK, sizeof r->WPAPSK), 5u);

  BYTE cert[200];
  std::memset(cert, 0xAB, sizeof cert);
  SetRecordCertData(&r->ServerCertLen, r->ServerCertData, cert, sizeof cert);
  // 200 bytes are offered, and the recorded length is what was kept, not what was given.
  EXPECT_EQ(r->ServerCertLen, 152);
  // The client certificate's length stays 0, so the cut data did not run into it.
  EXPECT_EQ(r->ClientCertLen, 0);
}

}  // namespace
