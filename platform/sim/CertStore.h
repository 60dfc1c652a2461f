// The machine's certificate system stores and its data-protection secret.
//
// A store is named by its location and name: "user:<account>\<NAME>" for a
// user's store, "machine\<NAME>" for the machine's (names compare without
// case). Each holds certificates (DER bytes and properties) in the order they
// were added. Everything is kept in the machine's host folder
// (certstores.txt) and reloaded when the machine is built again.
//
// The description may seed stores:
//   [certificate]
//   store=MY                 (default WAPICertificateStore)
//   user=Alice               (default: the logged-on user; machine=1 for the machine)
//   der=30 82 ...            (hex)
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

struct StoredCertificate {
  std::vector<uint8_t> der;
  std::map<DWORD, std::vector<uint8_t>> properties;
};

class CertStore : public Component {
 public:
  explicit CertStore(Machine& m);
  void Configure(const Description& d) override;

  // Store key for a name: the calling identity's user store, or the machine's.
  static std::string UserStoreKey(const std::string& user, const std::string& name);
  static std::string MachineStoreKey(const std::string& name);
  std::string CurrentUserStoreKey(const std::string& name) const;
  std::string CurrentUser() const;

  std::mutex& mutex() { return mutex_; }
  // Callers hold mutex() while they use the returned list.
  bool Exists(const std::string& key) const;
  std::vector<std::shared_ptr<StoredCertificate>>& Open(const std::string& key);  // creates
  void Save();

  // ---- For tests and the simulation.
  void Add(const std::string& key, const std::vector<uint8_t>& der);
  size_t Count(const std::string& key);

  // Secret behind the user-scope data protection (created on first use).
  std::vector<uint8_t> ProtectionSecret();

 private:
  void Load();
  std::string path_;
  std::mutex mutex_;
  std::map<std::string, std::vector<std::shared_ptr<StoredCertificate>>> stores_;
  std::vector<uint8_t> secret_;
};

}  // namespace sim
