/*
 * Keeps named certificate lists and a random secret in memory and mirrors them in a text file in
 * the machine's folder. Configure reloads that file and takes certificates from the description if
 * it yielded nothing. Add and ProtectionSecret lock the mutex and save by themselves. Code that
 * uses Open, Exists or Save holds mutex() around those calls and must not call the self-locking
 * methods meanwhile, because the mutex is not recursive.
 */
#include "platform/sim/CertStore.h"

#include <sys/random.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/sim/Os.h"

namespace sim {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Skips characters that are not hex digits, so "30 82" and "3082" both give two bytes. A last
// digit without a partner is dropped.
std::vector<uint8_t> FromHex(const std::string& text) {
  std::vector<uint8_t> out;
  int high = -1;
  for (char c : text) {
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
            : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
            : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                        : -1;
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(uint8_t(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

}  // namespace

CertStore::CertStore(Machine& m) : path_(m.folder() + "/certstores.txt") {}

std::string CertStore::UserStoreKey(const std::string& user, const std::string& name) {
  return "user:" + Upper(user) + "\\" + Upper(name);
}

std::string CertStore::MachineStoreKey(const std::string& name) { return "machine\\" + Upper(name); }

std::string CertStore::CurrentUser() const { return TheMachine().Get<Os>().Current().user; }

std::string CertStore::CurrentUserStoreKey(const std::string& name) const {
  return UserStoreKey(CurrentUser(), name);
}

void CertStore::Configure(const Description& d) {
  Load();
  if (!stores_.empty() || !secret_.empty()) return;  // seeded on the first boot of a folder only
  for (const Section* s : d.All("certificate")) {
    std::string name = s->Get("store", "WAPICertificateStore");
    std::string key = s->GetBool("machine") ? MachineStoreKey(name)
                                            : UserStoreKey(s->Get("user", TheMachine().Get<Os>().LoggedOnUser().name),
                                                           name);
    std::vector<uint8_t> der = FromHex(s->Get("der"));
    auto cert = std::make_shared<StoredCertificate>();
    cert->der = der;
    // Nothing is saved here: a seeded certificate reaches the file with the next Save.
    stores_[key].push_back(cert);
  }
}

// Depends on the line order that Save writes: a cert line belongs to the last store line, and a
// prop line to the last cert of that store.
void CertStore::Load() {
  std::ifstream in(path_);
  if (!in) return;
  std::string line;
  std::vector<std::shared_ptr<StoredCertificate>>* current = nullptr;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag == "secret") {
      std::string hex;
      words >> hex;
      secret_ = FromHex(hex);
    } else if (tag == "store") {
      std::string key;
      // Takes the rest of the line, since a store name may contain spaces.
      std::getline(words >> std::ws, key);
      // The pointer stays valid while more stores are added, as std::map does not move its
      // elements.
      current = &stores_[key];
    } else if (tag == "cert" && current) {
      std::string hex;
      words >> hex;
      auto cert = std::make_shared<StoredCertificate>();
      cert->der = FromHex(hex);
      current->push_back(cert);
    } else if (tag == "prop" && current && !current->empty()) {
      DWORD id = 0;
      std::string hex;
      words >> id >> hex;
      current->back()->properties[id] = FromHex(hex);
    }
  }
}

void CertStore::Save() {
  std::ofstream out(path_, std::ios::trunc);
  if (!secret_.empty()) out << "secret " << ToHex(secret_) << "\n";
  for (auto& [key, certs] : stores_) {
    out << "store " << key << "\n";
    for (auto& c : certs) {
      out << "cert " << ToHex(c->der) << "\n";
      for (auto& [id, bytes] : c->properties) out << "prop " << id << " " << ToHex(bytes) << "\n";
    }
  }
}

bool CertStore::Exists(const std::string& key) const { return stores_.count(key) != 0; }

// An unknown key gets an empty list, which Save then writes out as a store; ask Exists first where
// that is unwanted.
std::vector<std::shared_ptr<StoredCertificate>>& CertStore::Open(const std::string& key) { return stores_[key]; }

void CertStore::Add(const std::string& key, const std::vector<uint8_t>& der) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto cert = std::make_shared<StoredCertificate>();
  cert->der = der;
  stores_[key].push_back(cert);
  Save();
}

size_t CertStore::Count(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = stores_.find(key);
  return it == stores_.end() ? 0 : it->second.size();
}

std::vector<uint8_t> CertStore::ProtectionSecret() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (secret_.empty()) {
    secret_.resize(32);
    size_t got = 0;
    while (got < secret_.size()) {
      // A short or interrupted read leaves got below 32, and the next pass asks for the remaining
      // bytes.
      ssize_t n = getrandom(secret_.data() + got, secret_.size() - got, 0);
      if (n > 0) got += size_t(n);
    }
    // Written before it is returned, so the same secret comes back when the machine is built
    // again.
    Save();
  }
  return secret_;
}

}  // namespace sim
