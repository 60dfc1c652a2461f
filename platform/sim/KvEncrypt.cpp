/*
 * Plays the secret transform DLL with a reversible, keyed shift of printable characters. The
 * exports copy the caller's text into a string, run it through the component's Encrypt or Decrypt,
 * and write the result back with a closing zero. Both directions must use the same key and count
 * positions from the first character after the marker, or the text does not come back.
 */
#include "platform/sim/KvEncrypt.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/Modules.h"

namespace sim {

namespace {

const char kMarker[] = "\x1D\x1E";
constexpr size_t kMarkerLength = 2;
constexpr size_t kOutputLimit = 255;

// Characters a stored text keeps byte for byte: no blank (INI reads strip
// them at the ends) and no quote (a quoted INI value loses its quotes).
int AlphabetIndex(unsigned char c) {
  // The two quotes leave gaps that are closed here, giving indexes 0 to 91: '!' is 0, '#' is 1,
  // '(' is 5 and '~' is 91.
  if (c < 0x21 || c > 0x7E || c == '"' || c == '\'') return -1;
  int i = c - 0x21;
  if (c > '"') --i;
  if (c > '\'') --i;
  return i;
}
constexpr int kAlphabetSize = 94 - 2;
char AlphabetChar(int i) {
  int c = 0x21 + i;
  // Inverse of AlphabetIndex. The gaps must be reopened in this order, since the second test
  // relies on the first step: index 5 goes from 0x26 to 0x27 to 0x28, '('.
  if (c >= '"') ++c;
  if (c >= '\'') ++c;
  return static_cast<char>(c);
}

int Shift(const std::string& key, size_t position) {
  return (static_cast<unsigned char>(key[position % key.size()]) + static_cast<int>(position) * 7) % kAlphabetSize;
}

KvEncrypt* Self() {
  Machine* m = Machine::Current();
  return m ? &m->Get<KvEncrypt>() : nullptr;
}

int WriteOut(const std::string& text, char* out) {
  size_t n = std::min(text.size(), kOutputLimit);
  // Needs room for 256 bytes in out: up to 255 of text and the zero.
  std::memcpy(out, text.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}

std::string Input(const char* in, int length) {
  if (!in || length <= 0) return std::string();
  size_t n = std::min(static_cast<size_t>(length), kOutputLimit);
  return std::string(in, strnlen(in, n));
}

}  // namespace

void KvEncrypt::Configure(const Description& d) {
  std::string folder = "C:\\Program Files\\Korvel";
  bool installed = true;
  if (const Section* s = d.First("kvencrypt")) {
    if (s->Has("folder")) folder = s->Get("folder");
    // An empty key is ignored because Shift takes the position modulo the key's length.
    if (s->Has("key") && !s->Get("key").empty()) key_ = s->Get("key");
    installed = s->GetInt("installed", 1) != 0;
  }
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  path_ = folder + "\\KvEncrypt.dll";
  if (installed)
    machine_.Get<Modules>().RegisterStandIn(path_, {{"KV_Encrypt", &KvEncrypt::EncryptExport},
                                                    {"KV_Decrypt", &KvEncrypt::DecryptExport}});
}

std::string KvEncrypt::Encrypt(const std::string& text) const {
  if (text.empty() || text.size() + kMarkerLength > kOutputLimit) return text;
  std::string out = kMarker;
  for (size_t i = 0; i < text.size(); ++i) {
    int index = AlphabetIndex(static_cast<unsigned char>(text[i]));
    // With a first key byte of 75, 'A' has index 30, and (30 + 75) % 92 = 13 gives '0'.
    out += index < 0 ? text[i] : AlphabetChar((index + Shift(key_, i)) % kAlphabetSize);
  }
  return out;
}

std::string KvEncrypt::Decrypt(const std::string& text) const {
  if (text.compare(0, kMarkerLength, kMarker) != 0) return text;
  std::string out;
  for (size_t i = kMarkerLength; i < text.size(); ++i) {
    size_t position = i - kMarkerLength;
    int index = AlphabetIndex(static_cast<unsigned char>(text[i]));
    // Adding the alphabet size keeps the difference from going negative: '0' gives 13 - 75 + 92 =
    // 30, 'A' again.
    out += index < 0 ? text[i] : AlphabetChar((index - Shift(key_, position) + kAlphabetSize) % kAlphabetSize);
  }
  return out;
}

int KvEncrypt::EncryptExport(char* in, char* out, int length) {
  if (!out) return 0;
  KvEncrypt* self = Self();
  std::string text = Input(in, length);
  return WriteOut(self ? self->Encrypt(text) : text, out);
}

int KvEncrypt::DecryptExport(char* in, char* out, int length) {
  if (!out) return 0;
  KvEncrypt* self = Self();
  std::string text = Input(in, length);
  return WriteOut(self ? self->Decrypt(text) : text, out);
}

}  // namespace sim
