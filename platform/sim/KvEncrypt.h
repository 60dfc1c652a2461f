// The outside secret transform library KvEncrypt.dll, installed beside the
// station and soft-AP programs (C:\Program Files\Korvel\ unless
// [kvencrypt] folder= says otherwise; [kvencrypt] installed=0 leaves it out;
// key= changes its key).
//
// KV_Encrypt (in, out, length) writes into the 256-byte out buffer a text that
// starts with two control characters no one types and carries the input
// shifted, position by position, within the printable characters other than
// blanks and quotes (so an INI file or the registry keeps it byte for byte);
// every other byte stays as it is, so the result has no zero and is one
// character longer at most two. An input of more than 253 characters would
// not fit the 255 the callers allow and is given back unchanged.
// KV_Decrypt undoes it and gives back unchanged any text that is not one of
// KV_Encrypt's results, so values stored while encryption was off read back
// intact.
#pragma once

#include <string>

#include "platform/sim/Machine.h"

namespace sim {

class KvEncrypt : public Component {
 public:
  explicit KvEncrypt(Machine& m) : machine_(m) {}
  void Configure(const Description& d) override;

  const std::string& path() const { return path_; }
  // The transform itself, for tests that build expected bytes.
  std::string Encrypt(const std::string& text) const;
  std::string Decrypt(const std::string& text) const;

  // The exports, typed exactly as their callers call them: (zeroed 256-byte
  // input holding the text, zeroed 256-byte output, text length).
  static int EncryptExport(char* in, char* out, int length);
  static int DecryptExport(char* in, char* out, int length);

 private:

  Machine& machine_;
  std::string path_;
  std::string key_ = "Korvel-KV1";
};

}  // namespace sim
