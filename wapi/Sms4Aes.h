// SMS4 through the processor's AES instructions: the S-box is computed, not
// read from a table, so neither the key nor the data steers a memory access.
// Callers check Sms4AesAvailable() first; the functions must not run on a
// processor without these instructions.
#pragma once

#include <cstdint>

namespace pellam {

// The processor has AES instructions and AVX2.
bool Sms4AesAvailable();

// The same results as the portable key schedule and block encryption.
void Sms4AesKeySchedule(const uint8_t key[16], uint32_t roundKeys[32]);
void Sms4AesEncryptBlock(const uint8_t in[16], uint8_t out[16], const uint32_t roundKeys[32]);

// Round keys moved once into the form the rounds use, for the modes that
// encrypt block after block under one key.
struct Sms4AesKeys {
  alignas(16) uint32_t w[32];
};
void Sms4AesPrepare(const uint32_t roundKeys[32], Sms4AesKeys* keys);
void Sms4AesEncryptPrepared(const uint8_t in[16], uint8_t out[16], const Sms4AesKeys& keys);

}  // namespace pellam
