/*
 * Builds, copies and frees connect records together with the blocks they own. Records and key
 * blocks come from global memory and are handled by locked pointer, while the EAP blob comes from
 * new[], so each kind has its own free function and the two must not be mixed. Key texts are
 * turned into raw bytes, wrapped by AllocKeyBlock and stored in a slot along with their size,
 * after the slot's old block has been freed. The plain field setters clear their whole field
 * before copying, so no part of an earlier, longer value survives.
 */
#include "station/device/StationProfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "station/device/OsHelpers.h"
#include "station/device/Sha1.h"

namespace corvina {

namespace {

// Hands out the pointer and drops the handle, which FreeGlobalBlock later recovers from the
// pointer. The block stays locked for its whole life, so the pointer remains valid although the
// memory is moveable.
void* AllocLockedBlock(size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (h == nullptr) return nullptr;
  void* p = GlobalLock(h);
  if (p == nullptr) GlobalFree(h);
  return p;
}

// A copy of a key block, sized from the block itself: KeyLength + 39, but
// never more than the block really holds.
NDIS_802_11_KEY* CopyKeyBlock(const NDIS_802_11_KEY* source, int* size) {
  *size = 0;
  HGLOBAL h = GlobalHandle(source);
  if (h == nullptr) return nullptr;
  // Bounds the read below: KeyLength is data inside the block and could claim more than was
  // allocated.
  const size_t held = GlobalSize(h);
  size_t bytes = size_t(source->KeyLength) + kKeyBlockOverhead;
  if (bytes > held) bytes = held;
  // Never smaller than the struct, so every header field can be accessed even when few bytes were
  // copied.
  auto* copy = static_cast<NDIS_802_11_KEY*>(AllocLockedBlock(std::max<size_t>(bytes, sizeof(NDIS_802_11_KEY))));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, source, bytes);
  *size = int(size_t(source->KeyLength) + kKeyBlockOverhead);
  return copy;
}

// Clears each pointer and size after freeing, so a second call on the same record frees nothing
// twice.
void ReleaseBlocks(_STATION_PROFILE* r) {
  if (r->EapConfigBlob != nullptr) FreeEapBlob(r->EapConfigBlob);
  r->EapConfigBlob = nullptr;
  r->EapConfigBlobLen = 0;
  if (r->WpaNoneKey != nullptr) FreeGlobalBlock(r->WpaNoneKey);
  r->WpaNoneKey = nullptr;
  r->WpaNoneKeySize = 0;
  for (int slot = 0; slot < kWepKeySlots; ++slot) {
    if (WepKeyBlock(*r, slot) != nullptr) FreeGlobalBlock(WepKeyBlock(*r, slot));
    WepKeyBlock(*r, slot) = nullptr;
    WepKeyBlockSize(*r, slot) = 0;
  }
}

}  // namespace

// Returns a reference so that callers can store a new block through it. Any slot outside 0 to 2
// lands on the fourth key.
NDIS_802_11_KEY*& WepKeyBlock(_STATION_PROFILE& r, int slot) {
  switch (slot) {
    case 0: return r.WEPKey1;
    case 1: return r.WEPKey2;
    case 2: return r.WEPKey3;
    default: return r.WEPKey4;
  }
}

int& WepKeyBlockSize(_STATION_PROFILE& r, int slot) {
  switch (slot) {
    case 0: return r.WEPKey1Size;
    case 1: return r.WEPKey2Size;
    case 2: return r.WEPKey3Size;
    default: return r.WEPKey4Size;
  }
}

NDIS_802_11_KEY* WepKeyBlock(const _STATION_PROFILE& r, int slot) {
  // The cast selects the non-const overload; without it this function would call itself without
  // end.
  return WepKeyBlock(const_cast<_STATION_PROFILE&>(r), slot);
}

int WepKeyBlockSize(const _STATION_PROFILE& r, int slot) {
  return WepKeyBlockSize(const_cast<_STATION_PROFILE&>(r), slot);
}

_STATION_PROFILE* AllocConnectRecord() {
  return static_cast<_STATION_PROFILE*>(AllocLockedBlock(sizeof(_STATION_PROFILE)));
}

void FreeGlobalBlock(const void* lockedPointer) {
  if (lockedPointer == nullptr) return;
  HGLOBAL h = GlobalHandle(lockedPointer);
  if (h == nullptr) return;
  // Matches the single GlobalLock made in AllocLockedBlock.
  GlobalUnlock(h);
  GlobalFree(h);
}

// A size of 0 still allocates one byte, so nullptr means only that memory ran out. The trailing
// parentheses zero the array.
BYTE* AllocEapBlob(size_t size) { return new (std::nothrow) BYTE[size == 0 ? 1 : size](); }

void FreeEapBlob(BYTE* blob) { delete[] blob; }

void ReleaseConnectRecord(_STATION_PROFILE* record) {
  if (record == nullptr) return;
  // The blocks go first, because their pointers live inside the record.
  ReleaseBlocks(record);
  FreeGlobalBlock(record);
}

BOOL CopyConnectRecord(_STATION_PROFILE** dest, const _STATION_PROFILE* source) {
  if (dest == nullptr) return FALSE;
  // Without this test the release below would free the source before it is read. Two null pointers
  // count as failure.
  if (*dest == source) return source != nullptr;  // already its own copy
  ReleaseConnectRecord(*dest);
  *dest = nullptr;
  if (source == nullptr) return FALSE;

  _STATION_PROFILE* copy = AllocConnectRecord();
  if (copy == nullptr) return FALSE;
  // Brings over all plain fields, but also the source's pointers. They are cleared next because
  // the failure path releases the copy, which would otherwise free blocks the source still owns.
  std::memcpy(copy, source, sizeof *copy);
  // Until each block is copied the copy points at none of the source's.
  copy->EapConfigBlob = nullptr;
  copy->WpaNoneKey = nullptr;
  for (int slot = 0; slot < kWepKeySlots; ++slot) WepKeyBlock(*copy, slot) = nullptr;

  bool ok = true;
  if (source->EapConfigBlob != nullptr && source->EapConfigBlobLen > 0) {
    copy->EapConfigBlob = AllocEapBlob(size_t(source->EapConfigBlobLen));
    if (copy->EapConfigBlob != nullptr)
      std::memcpy(copy->EapConfigBlob, source->EapConfigBlob, size_t(source->EapConfigBlobLen));
    else
      ok = false;
  } else {
    // A blob without a positive length, or a length without a blob, is dropped, so pointer and
    // length agree in the copy.
    copy->EapConfigBlobLen = 0;
  }
  if (source->WpaNoneKey != nullptr) {
    copy->WpaNoneKey = CopyKeyBlock(source->WpaNoneKey, &copy->WpaNoneKeySize);
    ok = ok && copy->WpaNoneKey != nullptr;
  }
  for (int slot = 0; slot < kWepKeySlots; ++slot) {
    const NDIS_802_11_KEY* key = WepKeyBlock(*source, slot);
    if (key == nullptr) continue;
    WepKeyBlock(*copy, slot) = CopyKeyBlock(key, &WepKeyBlockSize(*copy, slot));
    ok = ok && WepKeyBlock(*copy, slot) != nullptr;
  }
  if (!ok) {
    // Frees whatever was copied before the failure; slots that were not filled are still null and
    // are skipped.
    ReleaseConnectRecord(copy);
    return FALSE;
  }
  *dest = copy;
  return TRUE;
}

NDIS_802_11_KEY* AllocKeyBlock(ULONG keyIndex, const BYTE* key, ULONG keyLength, int* size) {
  const size_t bytes = size_t(keyLength) + kKeyBlockOverhead;
  // For a 5-byte key, bytes is 5 + 39 = 44. The block is zero-filled, so what follows the key
  // needs no writing.
  auto* block = static_cast<NDIS_802_11_KEY*>(AllocLockedBlock(std::max(bytes, sizeof(NDIS_802_11_KEY))));
  if (block == nullptr) {
    if (size != nullptr) *size = 0;
    return nullptr;
  }
  block->Length = ULONG(bytes);
  block->KeyIndex = keyIndex;
  block->KeyLength = keyLength;
  std::memset(block->BSSID, 0xFF, sizeof block->BSSID);
  if (key != nullptr && keyLength != 0) std::memcpy(block->KeyMaterial, key, keyLength);
  if (size != nullptr) *size = int(bytes);
  return block;
}

int RecordAuthModeFromStored(int stored) {
  if (stored <= 10 || stored == 256 || stored == 512) return stored;
  return 0;
}

int WepKeyLengthForText(const char* text) {
  const size_t n = text == nullptr ? 0 : std::strlen(text);
  if (n <= 1) return 0;
  // Two hex digits make one byte, so 10 digits give 5 bytes. The eleventh character, when present,
  // is not decoded.
  if (n == 10 || n == 11) return 5;
  return 13;
}

// Slots are replaced one after another. If an allocation fails, earlier slots hold their new keys,
// this one is empty and later ones keep their old blocks, so the record can still be released as
// usual.
BOOL SetWepKeysFromText(_STATION_PROFILE* record, const char* const texts[kWepKeySlots], int keyUse) {
  if (record == nullptr) return FALSE;
  for (int slot = 0; slot < kWepKeySlots; ++slot) {
    if (WepKeyBlock(*record, slot) != nullptr) FreeGlobalBlock(WepKeyBlock(*record, slot));
    WepKeyBlock(*record, slot) = nullptr;
    WepKeyBlockSize(*record, slot) = 0;

    const char* text = texts == nullptr ? nullptr : texts[slot];
    const int keyLength = WepKeyLengthForText(text);
    if (keyLength == 0) continue;
    // Decode from a zero-padded copy, so that a stored text shorter than its
    // key is never read past its end.
    char hex[2 * 13 + 1];
    std::memset(hex, '0', sizeof hex - 1);
    hex[sizeof hex - 1] = '\0';
    // Cut at two digits per key byte, so a long text cannot overrun the buffer. A text "ABCD"
    // counts as a 13-byte key: AB, CD, then eleven zero bytes.
    std::memcpy(hex, text, std::min<size_t>(std::strlen(text), 2 * size_t(keyLength)));
    BYTE key[13] = {};
    HexToBytes(hex, key, keyLength);
    ULONG index = ULONG(slot);
    // keyUse counts from 1 and slot from 0: keyUse 2 marks slot 1, and 0 marks none.
    if (keyUse == slot + 1) index |= kNdisKeyTransmit;
    WepKeyBlock(*record, slot) = AllocKeyBlock(index, key, ULONG(keyLength), &WepKeyBlockSize(*record, slot));
    if (WepKeyBlock(*record, slot) == nullptr) return FALSE;
  }
  return TRUE;
}

// The record's SSID must be set before this call, since a passphrase is hashed together with it.
// The old key is freed first, so a failure leaves the record without one.
BOOL SetWpaNoneKeyFromText(_STATION_PROFILE* record, const char* wpapsk) {
  if (record == nullptr) return FALSE;
  if (record->WpaNoneKey != nullptr) FreeGlobalBlock(record->WpaNoneKey);
  record->WpaNoneKey = nullptr;
  record->WpaNoneKeySize = 0;
  if (wpapsk == nullptr) return FALSE;

  // Sized for the 40 bytes the passphrase derivation writes, though only the first 32 become the
  // key.
  BYTE key[40] = {};
  if (std::strlen(wpapsk) == 64) {
    HexToBytes(wpapsk, key, 32);
  } else {
    const size_t ssidLength = std::min<size_t>(record->SSID.SsidLength, sizeof record->SSID.Ssid);
    if (!WirelessWpaPskFromPassphrase(wpapsk, record->SSID.Ssid, DWORD(ssidLength), key)) return FALSE;
  }
  record->WpaNoneKey = AllocKeyBlock(kNdisKeyTransmit, key, 32, &record->WpaNoneKeySize);
  return record->WpaNoneKey != nullptr;
}

void SetRecordText(char* field, size_t fieldSize, const char* text) {
  if (field == nullptr || fieldSize == 0) return;
  std::memset(field, 0, fieldSize);
  if (text == nullptr) return;
  // Copies at most fieldSize - 1 bytes, so the last zero from the memset always remains as
  // terminator.
  std::memcpy(field, text, std::min(std::strlen(text), fieldSize - 1));
}

void SetRecordSsid(NDIS_802_11_SSID* ssid, const BYTE* bytes, size_t length) {
  if (ssid == nullptr) return;
  std::memset(ssid, 0, sizeof *ssid);
  length = std::min(length, sizeof ssid->Ssid);
  if (bytes != nullptr && length != 0) std::memcpy(ssid->Ssid, bytes, length);
  ssid->SsidLength = bytes == nullptr ? 0 : ULONG(length);
}

void SetRecordPsk(_STATION_PROFILE* record, const char* text) {
  if (record == nullptr) return;
  std::memset(record->WPAPSK, 0, sizeof record->WPAPSK);
  // Uses the full width with no room kept for a terminator, so a 64-character text fills the field
  // and readers need WPAPSKLength to find its end.
  const size_t n = text == nullptr ? 0 : std::min(std::strlen(text), sizeof record->WPAPSK);
  if (n != 0) std::memcpy(record->WPAPSK, text, n);
  record->WPAPSKLength = int(n);
}

// Taking the array by reference keeps its size, so sizeof clears all 152 bytes rather than a
// pointer's width.
void SetRecordCertData(int* length, BYTE (&data)[kCertDataMax], const BYTE* bytes, size_t count) {
  std::memset(data, 0, sizeof data);
  count = bytes == nullptr ? 0 : std::min<size_t>(count, kCertDataMax);
  if (count != 0) std::memcpy(data, bytes, count);
  if (length != nullptr) *length = int(count);
}

size_t FieldTextLength(const char* field, size_t fieldSize) {
  if (field == nullptr) return 0;
  // The search stops at fieldSize, so a completely filled field is not read past its end as strlen
  // would do.
  const void* zero = std::memchr(field, 0, fieldSize);
  return zero == nullptr ? fieldSize : size_t(static_cast<const char*>(zero) - field);
}

}  // namespace corvina
