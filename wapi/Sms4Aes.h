// SMS4 with its S-box computed by the processor's AES or Galois-field
// instructions, not read from a table, so neither the key nor the data steers
// a memory access. Callers check Sms4ComputedAvailable() first; the functions
// must not run on a processor without the form's instructions.
#pragma once

#include <cstdint>

#include "wapi/Sms4.h"

namespace pellam {

// AesInstructions: AES and AVX2. GaloisFieldInstructions: GFNI and AVX-512VL
// besides. Tables is never available here.
bool Sms4ComputedAvailable(Sms4Form form);

// The same results as the portable key schedule and block encryption.
void Sms4ComputedKeySchedule(Sms4Form form, const uint8_t key[16], uint32_t roundKeys[32]);

// Round keys moved once into the form the rounds use (the same for both
// instruction sets), for the modes that encrypt block after block under one key.
struct Sms4PreparedKeys {
  alignas(16) uint32_t w[32];
};
void Sms4PrepareKeys(const uint32_t roundKeys[32], Sms4PreparedKeys* keys);
void Sms4ComputedEncrypt(Sms4Form form, const uint8_t in[16], uint8_t out[16], const Sms4PreparedKeys& keys);

}  // namespace pellam
