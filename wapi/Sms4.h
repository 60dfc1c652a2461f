// The SMS4 block cipher (encryption direction only), its output-feedback
// mode for key data and its chaining MIC mode.
#pragma once

#include <cstdint>

namespace pellam {

void Sms4KeySchedule(const uint8_t key[16], uint32_t roundKeys[32], int direction = 0);
// Input and output may be the same buffer.
void Sms4EncryptBlock(const uint8_t in[16], uint8_t out[16], const uint32_t roundKeys[32]);
// 0 done; 1 when the length is 0 (nothing written). Encrypts and decrypts.
int Sms4Ofb(const uint8_t iv[16], const uint8_t* in, uint32_t length, const uint8_t key[16], uint8_t* out);
// 0 done; 1 when the block count is not between 1 and 4096.
int Sms4CbcMac(const uint8_t iv[16], const uint8_t* in, int32_t blockCount, const uint8_t key[16],
               uint8_t mic[16]);

// How the cipher computes its S-box, from the slowest to the fastest: tables
// indexed by key- and data-dependent bytes (not free of cache-timing
// effects), or computed by the processor's AES instructions or its
// Galois-field instructions, where no memory access depends on a secret.
enum class Sms4Form { Tables, AesInstructions, GaloisFieldInstructions };

// The cipher uses the fastest form the processor has, but none above
// `limit` (by default no limit). Returns the previous limit. Lets tests and
// the benchmark check every form on one machine.
Sms4Form Sms4LimitForm(Sms4Form limit);
// The form in use now.
Sms4Form Sms4CurrentForm();

}  // namespace pellam
