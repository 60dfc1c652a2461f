/*
 * Derives keys, message integrity codes and signatures for the key exchange, mostly from one HMAC.
 * KdHmacSha256 chains that HMAC into outputs of a requested length, and the Expand functions feed
 * it a fixed label under their own input key. DerivePskBk and DeriveCertBk produce the 16-byte bk,
 * from text or from an elliptic-curve shared point, and ExpandUsk stretches a bk into 96 bytes.
 * Signatures go through the ecc functions instead. No state is kept between calls: results land in
 * caller buffers, which must have the sizes given in the parameters.
 */
#include "wapi/KeyDerivation.h"

#include <cstring>
#include <vector>

#include "wapi/Ecc.h"
#include "wapi/Sha256.h"

namespace pellam {

// These bytes are HMAC input, so changing one character changes the keys derived with that label.
// The extern declarations in the header give the arrays external linkage, which const objects at
// namespace scope would otherwise lack.
const char kLabelPresharedBk[] = "preshared key expansion for authentication and key negotiation";
const char kLabelBaseKey[] = "base key expansion for key and additional nonce";
const char kLabelPairwiseKey[] = "pairwise key expansion for unicast and additional keys and nonce";
const char kLabelMulticastKey[] = "multicast or station key expansion for station unicast and multicast and broadcast";
const char kLabelInfraUnicast[] = "pairwise key expansion for infrastructure unicast";
const char kLabelGroupKey[] = "group key expansion for multicast and broadcast";
const char kLabelAdhocPreShareKey[] = "pre-share key expansion for adhoc network";

// The lengths leave out the terminating zero, which must not enter the HMAC. DeriveCertBk also
// sizes its text array for a 47-byte kLabelBaseKey, so a longer label would overrun it.
static_assert(sizeof(kLabelPresharedBk) - 1 == 62);
static_assert(sizeof(kLabelBaseKey) - 1 == 47);
static_assert(sizeof(kLabelPairwiseKey) - 1 == 64);
static_assert(sizeof(kLabelMulticastKey) - 1 == 82);
static_assert(sizeof(kLabelInfraUnicast) - 1 == 49);
static_assert(sizeof(kLabelGroupKey) - 1 == 47);
static_assert(sizeof(kLabelAdhocPreShareKey) - 1 == 41);

namespace {

// HmacByHashId works in fixed arrays, so a row may have a blockSize of at most 128 and a
// digestSize of at most 64.
struct HashRow {
  const char* name;
  uint32_t id;
  uint32_t digestSize;
  uint32_t blockSize;
  void (*hash)(const HashPart*, size_t, uint8_t*);
};

const HashRow kHashTable[] = {{"MHASH_SHA256", kHashIdSha256, 32, 64, Sha256Vector}};

const HashRow* FindHash(uint32_t id) {
  for (const HashRow& row : kHashTable)
    if (row.id == id) return &row;
  return nullptr;
}

template <size_t N>
const uint8_t* Label(const char (&label)[N]) {
  return reinterpret_cast<const uint8_t*>(label);
}

// Taking the array by reference keeps N, which a pointer would lose. kLabelPresharedBk has 63
// elements, so the result is 62.
template <size_t N>
constexpr uint32_t LabelLength(const char (&)[N]) {
  return N - 1;
}

// -1 when lo <= v <= hi, else 0.
int InRangeMask(int v, int lo, int hi) { return ((lo - 1 - v) & (v - hi - 1)) >> 31; }

// The value of a character of a hexadecimal key: "A" to "F" and "a" to "f"
// are 10 to 15, every other character its decimal digit's value, and a
// character that is no digit 0 (the pre-shared key's defined reading, which
// the access point applies alike). The characters are the pre-shared key
// itself, so they are decoded with masks rather than branches that would
// time differently for each digit.
int HexValue(char ch) {
  const int c = static_cast<unsigned char>(ch);
  // The three ranges are disjoint, so at most one mask is -1 and the others blank their terms. For
  // 'b' (98) only lower is set, giving 98 - 97 + 10 = 11; for 'g' no mask is set and the result is
  // 0.
  const int digit = InRangeMask(c, '0', '9'), lower = InRangeMask(c, 'a', 'f'), upper = InRangeMask(c, 'A', 'F');
  return (digit & (c - '0')) | (lower & (c - 'a' + 10)) | (upper & (c - 'A' + 10));
}

}  // namespace

uint32_t HmacByHashId(uint32_t hashId, const uint8_t* text, uint32_t textLength, const uint8_t* key,
                      uint32_t keyLength, uint8_t* out, uint32_t outLength) {
  const HashRow* row = FindHash(hashId);
  // Rejecting outLength above the digest size keeps the final copy inside the computed digest. A
  // shorter request gets the leading bytes.
  if (!row || outLength > row->digestSize) return 0;
  uint8_t keyBlock[128] = {};
  // A key up to one block is padded with zeros, so 16 key bytes are followed by 48 zeros for
  // SHA-256. A longer key is replaced by its digest, padded the same way.
  if (keyLength <= row->blockSize) {
    // The key pointer may be null when the length is 0, as with an empty vector, and memcpy must
    // not be given a null pointer even for zero bytes.
    if (keyLength) std::memcpy(keyBlock, key, keyLength);
  } else {
    HashPart part{key, keyLength};
    row->hash(&part, 1, keyBlock);
  }
  uint8_t pad[128];
  for (uint32_t i = 0; i < row->blockSize; ++i) pad[i] = keyBlock[i] ^ 0x36;
  uint8_t inner[64];
  HashPart innerParts[2] = {{pad, row->blockSize}, {text, textLength}};
  row->hash(innerParts, 2, inner);
  for (uint32_t i = 0; i < row->blockSize; ++i) pad[i] = keyBlock[i] ^ 0x5C;
  uint8_t outer[64];
  HashPart outerParts[2] = {{pad, row->blockSize}, {inner, row->digestSize}};
  row->hash(outerParts, 2, outer);
  std::memcpy(out, outer, outLength);
  return outLength;
}

uint32_t WAIHmacSha256(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength,
                       uint8_t* out, uint32_t outLength) {
  return HmacByHashId(kHashIdSha256, text, textLength, key, keyLength, out, outLength);
}

// The first block is the HMAC of the text, and each later block is the HMAC of the block before
// it, under the same key. For 48 bytes, one full block is written and the last 16 come from the
// HMAC of that block; for 96, three full blocks leave no remainder.
void KdHmacSha256(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength, uint8_t* out,
                  uint32_t outLength) {
  const uint8_t* z = text;
  uint32_t zLength = textLength;
  uint8_t block[32];
  while (outLength >= 32) {
    WAIHmacSha256(z, zLength, key, keyLength, block, 32);
    std::memcpy(out, block, 32);
    // The next round reads its input straight from the output just written, so that block must
    // stay unchanged until the loop has moved on.
    z = out;
    zLength = 32;
    out += 32;
    outLength -= 32;
  }
  if (outLength > 0) {
    WAIHmacSha256(z, zLength, key, keyLength, block, 32);
    std::memcpy(out, block, outLength);
  }
}

void WAIKdHmacSha256(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength,
                     uint8_t* out, uint32_t outLength) {
  KdHmacSha256(text, textLength, key, keyLength, out, outLength);
}

void ExpandPresharedBk(const uint8_t* key, uint32_t keyLength, uint8_t bk[16]) {
  KdHmacSha256(Label(kLabelPresharedBk), LabelLength(kLabelPresharedBk), key, keyLength, bk, 16);
}

// The label follows the text, and the order affects the result. DeriveUsk passes 76 bytes, so the
// HMAC input is 76 + 64 = 140 bytes.
void ExpandUsk(const uint8_t bk[16], const uint8_t* text, uint32_t textLength, uint8_t out[96]) {
  std::vector<uint8_t> buffer(textLength + LabelLength(kLabelPairwiseKey));
  if (textLength) std::memcpy(buffer.data(), text, textLength);
  std::memcpy(buffer.data() + textLength, kLabelPairwiseKey, LabelLength(kLabelPairwiseKey));
  KdHmacSha256(buffer.data(), uint32_t(buffer.size()), bk, 16, out, 96);
}

void ExpandMsk(const uint8_t nmk[16], uint8_t out[32]) {
  KdHmacSha256(Label(kLabelMulticastKey), LabelLength(kLabelMulticastKey), nmk, 16, out, 32);
}

void ExpandInfrastructureUnicast(const uint8_t key[16], uint8_t out[48]) {
  KdHmacSha256(Label(kLabelInfraUnicast), LabelLength(kLabelInfraUnicast), key, 16, out, 48);
}

void ExpandGroupKey(const uint8_t key[16], uint8_t out[32]) {
  KdHmacSha256(Label(kLabelGroupKey), LabelLength(kLabelGroupKey), key, 16, out, 32);
}

void ExpandAdhocPreShareKey(const uint8_t key[16], uint8_t out[32]) {
  KdHmacSha256(Label(kLabelAdhocPreShareKey), LabelLength(kLabelAdhocPreShareKey), key, 16, out, 32);
}

int DerivePskBk(const char* text, uint32_t kind, uint8_t bk[16]) {
  if (!text) return 0;
  std::vector<uint8_t> key;
  size_t length = std::strlen(text);
  if (kind == 0) {
    key.assign(text, text + length);
  } else if (kind == 1) {
    // Testing i + 1 < length avoids length - 1, which would wrap for an empty string. "a1f" yields
    // the single byte 10 * 16 + 1 = 161.
    for (size_t i = 0; i + 1 < length; i += 2) key.push_back(uint8_t(HexValue(text[i]) * 16 + HexValue(text[i + 1])));
  } else {
    return 0;
  }
  ExpandPresharedBk(key.data(), uint32_t(key.size()), bk);
  return 1;
}

int DeriveCertBk(const uint8_t privateKey[24], const uint8_t* aeKeyData, const uint8_t nAe[32],
                 const uint8_t nAsue[32], uint8_t bk[16], uint8_t nextAuthId[32]) {
  // Only an uncompressed point (0x04 || x || y) can be decoded.
  if (aeKeyData[0] < 49 || aeKeyData[1] != 0x04) return 0;
  ecc_public_key peer, shared;
  ecc_alloc_public_key(&peer);
  ecc_alloc_public_key(&shared);
  ecc_decode_public_key(aeKeyData + 2, 48, &peer);
  uint32_t d[kEccMaxDigits] = {};
  uint32_t count = 0;
  ecc_bytes_to_digits(privateKey, 24, d, &count);
  int ok = ecc_shared_point(d, &count, &peer, &shared);
  uint8_t secret[24];
  uint32_t secretLength = 0;
  // Only the x coordinate becomes the secret, and shared is read only after the point computation
  // succeeded. Both points are freed before the failure return, so neither path leaks them.
  if (ok) ecc_digits_to_bytes(shared.x, kEccDigits, sizeof(secret), &secretLength, secret);
  ecc_free_public_key(&peer);
  ecc_free_public_key(&shared);
  if (!ok) return 0;

  uint8_t text[32 + 32 + 47];
  std::memcpy(text, nAe, 32);
  std::memcpy(text + 32, nAsue, 32);
  std::memcpy(text + 64, kLabelBaseKey, LabelLength(kLabelBaseKey));
  uint8_t out[48];
  // The 48 bytes are split: the first 16 are bk, and the other 32 are hashed into nextAuthId, so
  // the raw bytes behind the identifier are not handed out.
  KdHmacSha256(text, sizeof(text), secret, secretLength, out, sizeof(out));
  std::memcpy(bk, out, 16);
  Sha256Digest(out + 16, 32, nextAuthId);
  return 1;
}

int WAISignData(const uint8_t* data, uint16_t length, const _WAPIPROTOCOL_CERT_STRING* privateKey,
                uint8_t signature[48]) {
  // The length is checked before the conversion, which reads 24 bytes. Success also requires
  // ecc_sign to report a full 48-byte signature.
  if (!privateKey || privateKey->length != 24) return 0;
  uint32_t d[kEccMaxDigits] = {};
  uint32_t count = 0;
  ecc_bytes_to_digits(privateKey->data, 24, d, &count);
  return ecc_sign(signature, data, length, d, count) == 48 ? 1 : 0;
}

int WAIVerifySignature(const uint8_t* data, uint16_t length, const _WAPIPROTOCOL_SIGNATURE_VALUE* signature,
                       const _WAPIPROTOCOL_CERT_STRING* publicKey) {
  if (!signature || !publicKey || publicKey->length != 48) return 0;
  ecc_public_key key;
  ecc_alloc_public_key(&key);
  ecc_decode_public_key(publicKey->data, 48, &key);
  int valid = 0;
  // A signature of another length leaves valid at 0 but still reaches the call that frees the key.
  if (signature->length == 48) valid = ecc_verify(data, length, signature->value, 48, &key);
  ecc_free_public_key(&key);
  return valid;
}

// The MIC is the first 20 bytes of the 32-byte HMAC.
int WAIComputeMic(const uint8_t* data, uint16_t length, const uint8_t key[16], uint8_t mic[20]) {
  return WAIHmacSha256(data, length, key, 16, mic, 20) == 20 ? 1 : 0;
}

int WAIVerifyMic(const uint8_t* data, uint16_t length, const uint8_t key[16], const uint8_t mic[20]) {
  uint8_t expected[20];
  if (!WAIComputeMic(data, length, key, expected)) return 0;
  // Differences are gathered over all 20 bytes without an early exit, so the time taken does not
  // tell where the first mismatch lies.
  uint8_t diff = 0;
  for (int i = 0; i < 20; ++i) diff |= uint8_t(expected[i] ^ mic[i]);
  return diff == 0 ? 1 : 0;
}

}  // namespace pellam
