// HMAC-SHA256, the KD-HMAC-SHA256 key expansion with the WAI labels, and the
// small wrappers the exchange handlers call for keys, MICs and signatures.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wapi/CertificateRecords.h"

namespace pellam {

constexpr uint32_t kHashIdSha256 = 17;

// Output length, or 0 (nothing written) for an unknown hash or an output
// longer than the digest.
uint32_t HmacByHashId(uint32_t hashId, const uint8_t* text, uint32_t textLength, const uint8_t* key,
                      uint32_t keyLength, uint8_t* out, uint32_t outLength);
uint32_t WAIHmacSha256(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength,
                       uint8_t* out, uint32_t outLength);

void KdHmacSha256(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength, uint8_t* out,
                  uint32_t outLength);
void WAIKdHmacSha256(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength,
                     uint8_t* out, uint32_t outLength);

void ExpandPresharedBk(const uint8_t* key, uint32_t keyLength, uint8_t bk[16]);
void ExpandUsk(const uint8_t bk[16], const uint8_t* text, uint32_t textLength, uint8_t out[96]);
void ExpandMsk(const uint8_t nmk[16], uint8_t out[32]);
void ExpandInfrastructureUnicast(const uint8_t key[16], uint8_t out[48]);
void ExpandGroupKey(const uint8_t key[16], uint8_t out[32]);
void ExpandAdhocPreShareKey(const uint8_t key[16], uint8_t out[32]);

// Kind 0: the text's characters are the key; kind 1: hexadecimal digit
// pairs (an odd last character is ignored, a character that is no digit
// counts 0). 1 with bk written; 0 for any other kind (bk untouched).
int DerivePskBk(const char* text, uint32_t kind, uint8_t bk[16]);

// aeKeyData: u8 length (49), then 0x04 || x || y. 1 with bk and the next
// authentication identifier written, 0 when the key agreement fails.
int DeriveCertBk(const uint8_t privateKey[24], const uint8_t* aeKeyData, const uint8_t nAe[32],
                 const uint8_t nAsue[32], uint8_t bk[16], uint8_t nextAuthId[32]);

int WAISignData(const uint8_t* data, uint16_t length, const _WAPIPROTOCOL_CERT_STRING* privateKey,
                uint8_t signature[48]);
int WAIVerifySignature(const uint8_t* data, uint16_t length, const _WAPIPROTOCOL_SIGNATURE_VALUE* signature,
                       const _WAPIPROTOCOL_CERT_STRING* publicKey);

int WAIComputeMic(const uint8_t* data, uint16_t length, const uint8_t key[16], uint8_t mic[20]);
int WAIVerifyMic(const uint8_t* data, uint16_t length, const uint8_t key[16], const uint8_t mic[20]);

// The labels, without a terminating zero.
extern const char kLabelPresharedBk[];       // 62 bytes
extern const char kLabelBaseKey[];           // 47 bytes
extern const char kLabelPairwiseKey[];       // 64 bytes
extern const char kLabelMulticastKey[];      // 82 bytes
extern const char kLabelInfraUnicast[];      // 49 bytes
extern const char kLabelGroupKey[];          // 47 bytes
extern const char kLabelAdhocPreShareKey[];  // 41 bytes

}  // namespace pellam
