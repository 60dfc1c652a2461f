/*
 * Plays the system's wireless LAN service. A client opens a handle, Resolve turns the handle and
 * an interface GUID into an adapter and a key, and the other calls use that key to reach the
 * interface's state. Connect reads a profile into facts, checks them against the networks on the
 * air, updates the adapter and reports the outcome as notifications. Notify only queues: one
 * service thread takes the events in order and calls the clients. That thread holds deliveryMutex_
 * while callbacks run but not mutex_, so a callback may call back into the service; code needing
 * both takes deliveryMutex_ first.
 */
#include "platform/sim/Wlan.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <random>

#include "platform/afx/StringFormat.h"
#include "platform/sim/Adapter.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/sim/Process.h"
#include "platform/sim/WlanProfileSchema.h"

namespace sim {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}


// The first element anywhere below `node` with this local name.
pugi::xml_node FindLocal(pugi::xml_node node, const char* local) {
  // Searches depth first in document order: an element is tested before its own descendants, and
  // those before its next sibling. A prefix is cut off, so "x:Type" matches "Type". A null node
  // has no children and gives a null result.
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    const char* name = child.name();
    const char* colon = std::strrchr(name, ':');
    if (std::strcmp(colon ? colon + 1 : name, local) == 0) return child;
    if (pugi::xml_node found = FindLocal(child, local)) return found;
  }
  return {};
}

// A missing element and an empty one both give an empty string.
std::string TextOf(pugi::xml_node root, const char* local) {
  pugi::xml_node n = FindLocal(root, local);
  return n ? std::string(n.text().get()) : std::string();
}

// Two digits for each byte, high half first: "Az" gives 417A.
std::string HexUpper(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// A WEP key as the network holds it: hex digits as given, or a text key as hex.
std::string WepKeyHex(const std::string& key) {
  // Only the lengths 10, 26 and 32 can be hex digits, for 5, 13 and 16 bytes. "0a1b2c3d4e" becomes
  // 0A1B2C3D4E, while the five characters "abcde" become 6162636465.
  const bool hex = (key.size() == 10 || key.size() == 26 || key.size() == 32) &&
                   std::all_of(key.begin(), key.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
  if (hex) {
    std::string up = key;
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up;
  }
  return HexUpper(key);
}

// 64 digits are the 32 bytes of a pairwise master key, which needs no derivation.
bool IsHex64(const std::string& s) {
  return s.size() == 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Takes the digits in pairs and drops an odd last one: "0A1" gives the single byte 0x0A. The input
// has to be hex digits, since std::stoi throws when it finds none.
std::vector<uint8_t> HexToVector(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}

// The numbers are the registered EAP method types. A name not listed gives -1, which is not a
// method type.
int EapTypeOf(const std::string& method) {
  static const std::map<std::string, int> types = {{"md5", 4},   {"tls", 13},  {"leap", 17}, {"sim", 18},
                                                   {"ttls", 21}, {"peap", 25}, {"fast", 43}};
  auto it = types.find(method);
  return it == types.end() ? -1 : it->second;
}

// The driver's link status after a join that failed for `reason`.
uint32_t LinkStatusOf(DWORD reason, const AirNetwork& network) {
  switch (reason) {
    case WLAN_REASON_CODE_RADIO_OFF:
      return Adapter::kLinkSoftwareRadioOff;
    case WLAN_REASON_CODE_KEY_MISMATCH:
      // Shared-key authentication tests the key itself, so a wrong key shows there as a failed
      // authentication; with open authentication the link is just down.
      return network.security == "shared" ? Adapter::kLinkSharedAuthFailed : Adapter::kLinkDown;
    case WLAN_REASON_CODE_MSMSEC_PSK_MISMATCH_SUSPECTED:
      return Adapter::kLinkFourWayTimeout;
    case WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE:
      return Adapter::kLinkDown;
    default:
      return Adapter::kLinkAssociationFailed;
  }
}

}  // namespace

// Braces are optional and the digits may be in either case. `*out` is written only on success, so
// a failed parse leaves the caller's value as it was.
bool ParseGuid(const std::string& text, GUID* out) {
  std::string t = text;
  if (!t.empty() && t.front() == '{') t = t.substr(1);
  if (!t.empty() && t.back() == '}') t.pop_back();
  // The length is tested first, which keeps the four dash positions inside the string.
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return false;
  std::string hex;
  for (char c : t)
    if (c != '-') {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      hex.push_back(c);
    }
  GUID g{};
  g.Data1 = static_cast<uint32_t>(std::stoul(hex.substr(0, 8), nullptr, 16));
  g.Data2 = static_cast<uint16_t>(std::stoul(hex.substr(8, 4), nullptr, 16));
  g.Data3 = static_cast<uint16_t>(std::stoul(hex.substr(12, 4), nullptr, 16));
  // The last eight bytes are written in the order they are read, while the three fields before
  // them are numbers.
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(std::stoul(hex.substr(16 + 2 * i, 2), nullptr, 16));
  *out = g;
  return true;
}

// One spelling for each GUID, in upper case with braces: 38 characters and a terminator. The
// service uses it as the interface key, so differently written ids of one adapter reach the same
// state.
std::string GuidText(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::string Utf8(const std::u16string& s) { return kvfmt::Narrow(s.data(), s.size()); }

std::u16string Utf16(const std::string& s) { return kvfmt::Widen(s.data(), s.size()); }

// Collects what a join needs from the profile's XML. Text that does not parse, or has another root
// element, gives facts with `valid` still unset.
WlanProfileFacts ReadProfileFacts(const std::u16string& xml) {
  WlanProfileFacts f;
  pugi::xml_document doc;
  const std::string text = Utf8(xml);
  if (!doc.load_buffer(text.data(), text.size())) return f;
  pugi::xml_node root = doc.document_element();
  if (!root || std::strcmp(root.name(), "WLANProfile") != 0) return f;
  // In pugixml a missing element gives a null node whose text is "", so these chains need no test
  // at each step.
  f.name = Utf16(root.child("name").text().get());
  // The hex form is the SSID's bytes; Windows takes it over the name.
  pugi::xml_node ssid = root.child("SSIDConfig").child("SSID");
  if (ssid.child("hex")) {
    for (uint8_t b : HexToVector(ssid.child("hex").text().get())) f.ssid.push_back(static_cast<char>(b));
  } else {
    f.ssid = ssid.child("name").text().get();
  }
  f.adhoc = std::string(root.child("connectionType").text().get()) == "IBSS";
  pugi::xml_node security = root.child("MSM").child("security");
  pugi::xml_node ae = security.child("authEncryption");
  f.authentication = ae.child("authentication").text().get();
  f.encryption = ae.child("encryption").text().get();
  f.oneX = std::string(ae.child("useOneX").text().get()) == "true";
  f.keyType = security.child("sharedKey").child("keyType").text().get();
  f.keyMaterial = security.child("sharedKey").child("keyMaterial").text().get();
  f.keyProtected = std::string(security.child("sharedKey").child("protected").text().get()) == "true";
  // Takes the first EapMethod anywhere below the security element, whatever its namespace prefix.
  if (pugi::xml_node method = FindLocal(security, "EapMethod")) f.eapType = std::atoi(TextOf(method, "Type").c_str());
  // Beside IHV security, 802.1X runs in Windows' supplicant when useMSOneX
  // is true; its EAP method is in MSM security's OneX element (above).
  if (pugi::xml_node ccx = FindLocal(root.child("IHV").child("security"), "CCX")) {
    // The first of cckm, wpa2 and openNetwork that is present decides, in that order.
    f.ccx = FindLocal(ccx, "cckm") ? "cckm" : FindLocal(ccx, "wpa2") ? "wpa2" : FindLocal(ccx, "openNetwork") ? "open" : "";
    f.ccxEncryption = TextOf(ccx, "encryption");
    // Replaces the value read from authEncryption: here both the useMSOneX flag and a OneX element
    // are required.
    f.oneX = std::string(root.child("IHV").child("useMSOneX").text().get()) == "true" && security.child("OneX");
  }
  if (pugi::xml_node ihv = FindLocal(root.child("IHV"), "IhvSecurity")) {
    f.ihvParam1 = TextOf(ihv, "IHVSecurityParam1");
    f.ihvParam5 = TextOf(ihv, "IHVSecurityParam5");
    f.ihvParam6 = TextOf(ihv, "IHVSecurityParam6");
    f.ihvParam7 = TextOf(ihv, "IHVSecurityParam7");
  }
  // A name and an SSID are enough to be valid; whether the security settings suit a network is
  // left to CheckAdmission.
  f.valid = !f.name.empty() && !f.ssid.empty();
  return f;
}

// Decides whether a profile gets into a network. Settings of the wrong kind give
// PROFILE_NOT_COMPATIBLE, and only when the kind fits are keys or credentials compared, so the
// reason tells a wrong profile from a wrong key.
DWORD CheckAdmission(const WlanProfileFacts& p, const std::u16string& eapUserData, const AirNetwork& n) {
  const std::string& sec = n.security;
  const std::string enc = p.encryption;
  // Any network cipher other than "tkip" is matched as AES.
  const std::string cipher = n.cipher == "tkip" ? "TKIP" : "AES";
  if (sec == "open") {
    return p.authentication == "open" && enc == "none" ? WLAN_REASON_CODE_SUCCESS : WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE;
  }
  if (sec == "wep" || sec == "shared") {
    // Both kinds encrypt with WEP and differ only in authentication: "open" for a wep network,
    // "shared" for a shared one.
    if (enc != "WEP" || p.authentication != (sec == "wep" ? "open" : "shared"))
      return WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE;
    std::string mine = p.keyMaterial;
    for (char& c : mine) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Both sides are upper-case hex here. A network key "abcde" admits a profile holding
    // 6162636465, not one holding the five letters.
    return mine == WepKeyHex(n.key) ? WLAN_REASON_CODE_SUCCESS : WLAN_REASON_CODE_KEY_MISMATCH;
  }
  if (sec == "wpa-psk" || sec == "wpa2-psk") {
    if (p.authentication != (sec == "wpa-psk" ? "WPAPSK" : "WPA2PSK") || enc != cipher)
      return WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE;
    std::vector<uint8_t> mine;
    // A 64-digit network key is the master key itself, while a passphrase is mixed with the SSID
    // to derive it. Any other combination leaves `mine` empty, which the test below counts as a
    // mismatch even if the network's key were empty too.
    if (p.keyType == "networkKey" && IsHex64(p.keyMaterial))
      mine = HexToVector(p.keyMaterial);
    else if (p.keyType == "passPhrase")
      mine = PmkFromPassphrase(p.keyMaterial, p.ssid);
    const std::vector<uint8_t> theirs = n.Pmk();
    return !mine.empty() && mine == theirs ? WLAN_REASON_CODE_SUCCESS : WLAN_REASON_CODE_MSMSEC_PSK_MISMATCH_SUSPECTED;
  }
  // The network's 802.1X: the EAP method must be one it offers, and the
  // credentials the ones its server takes.
  const auto eapAdmission = [&]() -> DWORD {
    const bool offered = std::any_of(n.eap.begin(), n.eap.end(), [&](const std::string& m) { return EapTypeOf(m) == p.eapType; });
    if (!offered) return WLAN_REASON_CODE_MSMSEC_AUTH_FAILURE;
    // A network that names no user takes any credentials once the method fits.
    if (n.user.empty()) return WLAN_REASON_CODE_SUCCESS;
    pugi::xml_document creds;
    const std::string text = Utf8(eapUserData);
    if (!creds.load_buffer(text.data(), text.size())) return WLAN_REASON_CODE_MSMSEC_AUTH_FAILURE;
    std::string user = TextOf(creds, "Username");
    // Both spellings of the element occur, and XML names are case-sensitive.
    if (user.empty()) user = TextOf(creds, "UserName");
    const std::string password = TextOf(creds, "Password");
    return user == n.user && password == n.password ? WLAN_REASON_CODE_SUCCESS : WLAN_REASON_CODE_MSMSEC_AUTH_FAILURE;
  };
  if (!p.ccx.empty()) {
    // CCX security over an enterprise network: CCKM on WPA or WPA2 that
    // offers it, WPA2 with management-frame protection, and CCX's open
    // network, which is WPA with TKIP; each with Windows' 802.1X (useMSOneX).
    const bool kind = p.ccx == "cckm"   ? (sec == "wpa" || sec == "wpa2") && n.cckm
                      : p.ccx == "wpa2" ? sec == "wpa2"
                                        : sec == "wpa" && n.cipher == "tkip";
    // For "open" no cipher is compared, because the test above has already required TKIP on the
    // network.
    const bool ciphers = p.ccx == "open" || p.ccxEncryption == cipher;
    if (!kind || !ciphers || !p.oneX) return WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE;
    return eapAdmission();
  }
  if (sec == "wpa" || sec == "wpa2") {
    // The enterprise kinds need 802.1X switched on in the profile as well as the right
    // authentication and cipher.
    if (p.authentication != (sec == "wpa" ? "WPA" : "WPA2") || enc != cipher || !p.oneX)
      return WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE;
    return eapAdmission();
  }
  if (sec == "wapi-psk") {
    if (p.ihvParam1 != "2") return WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE;
    return p.ihvParam5 == n.key ? WLAN_REASON_CODE_SUCCESS : WLAN_REASON_CODE_MSMSEC_PSK_MISMATCH_SUSPECTED;
  }
  if (sec == "wapi-cert") {
    if (p.ihvParam1 != "1") return WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE;
    // Letter case does not matter in the comparison with the network's asCert, but ihvParam6 must
    // be present.
    return !p.ihvParam6.empty() && Lower(p.ihvParam7) == Lower(n.asCert) ? WLAN_REASON_CODE_SUCCESS
                                                                          : WLAN_REASON_CODE_MSMSEC_AUTH_FAILURE;
  }
  // A network with a security name not handled above admits nobody.
  return WLAN_REASON_CODE_PROFILE_NOT_COMPATIBLE;
}

// A profile without the per-user flag is seen by everyone; one with it only by its owner, whose
// name is compared without regard to case.
bool ProfileVisibleToCaller(const WlanStoredProfile& profile) {
  return !(profile.flags & WLAN_PROFILE_USER) ||
         EqualNoCase(profile.owner, TheMachine().Get<Os>().Current(false).user);
}

namespace {
// Mixes the bits of a number by a fixed rule. Equal input gives equal output, which lets UnsealKey
// make the same byte stream as SealKey.
uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}
const char kSealHead[] = "4B565345";  // marks a sealed key of this service
}  // namespace

// Writes hex text made of the 8-digit head, 16 digits of nonce and two digits for each key byte,
// so an 8-character key gives 8 + 16 + 16 = 40 digits. The nonce comes from the secret and the
// key, hence one service seals equal keys to equal text.
std::string WlanService::SealKey(const std::string& key) {
  static const char* digits = "0123456789ABCDEF";
  const uint64_t nonce = SplitMix(sealSecret_ ^ std::hash<std::string>{}(key) ^ key.size());
  std::string out = kSealHead;
  // Low byte first, the order in which UnsealKey puts the nonce together again.
  for (int i = 0; i < 8; ++i) {
    const auto b = static_cast<uint8_t>(nonce >> (8 * i));
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  for (size_t i = 0; i < key.size(); ++i) {
    // Each byte is combined with its own stream value, numbered from 1; the cast keeps the low
    // eight bits.
    const auto b = static_cast<uint8_t>(static_cast<uint8_t>(key[i]) ^ SplitMix(sealSecret_ ^ nonce ^ (i + 1)));
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Undoes SealKey. The secret is drawn anew for each service object, so text sealed by another one
// passes the format test but gives different bytes.
bool WlanService::UnsealKey(const std::string& sealed, std::string* key) {
  // Without the terminator the head is 8 characters long.
  const size_t head = sizeof kSealHead - 1;
  // The checks come before HexToVector, which needs hex digits, and they guarantee the eight nonce
  // bytes read below. An empty key is accepted: it is 24 digits long.
  if (sealed.size() < head + 16 || sealed.compare(0, head, kSealHead) != 0 || sealed.size() % 2 != 0 ||
      !std::all_of(sealed.begin() + static_cast<long>(head), sealed.end(),
                   [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
    return false;
  const std::vector<uint8_t> bytes = HexToVector(sealed.substr(head));
  uint64_t nonce = 0;
  for (int i = 0; i < 8; ++i) nonce |= static_cast<uint64_t>(bytes[static_cast<size_t>(i)]) << (8 * i);
  // Connect passes one string as both `sealed` and `key`. That works because `sealed` was copied
  // into `bytes` before the clearing, so it must not be read after this.
  key->clear();
  // The key starts behind the nonce at byte 8, and i - 7 numbers it from 1 as in SealKey.
  for (size_t i = 8; i < bytes.size(); ++i)
    key->push_back(static_cast<char>(bytes[i] ^ static_cast<uint8_t>(SplitMix(sealSecret_ ^ nonce ^ (i - 7)))));
  return true;
}

// Gives a profile's XML with its key sealed, unless plain text was asked for.
std::u16string WlanService::ProfileAsGiven(const std::u16string& xml, bool plainText) {
  if (plainText) return xml;
  const std::u16string open = u"<keyMaterial>", close = u"</keyMaterial>";
  const std::u16string clear = u"<protected>false</protected>";
  const size_t p = xml.find(clear);
  const size_t a = xml.find(open);
  const size_t b = a == std::u16string::npos ? a : xml.find(close, a);
  // The XML is returned unchanged unless it has an unprotected key with the `protected` element
  // before it. A key already marked as protected is therefore not sealed twice.
  if (p == std::u16string::npos || a == std::u16string::npos || b == std::u16string::npos || p > a) return xml;
  const std::u16string key = xml.substr(a + open.size(), b - a - open.size());
  std::u16string sealed;
  for (char c : SealKey(Utf8(key))) sealed.push_back(static_cast<char16_t>(c));
  // Joins the text before the `protected` element, the new element, the text from there through
  // the opening key tag, the sealed key, and the rest from the closing tag on.
  std::u16string out = xml.substr(0, p) + u"<protected>true</protected>" +
                       xml.substr(p + clear.size(), a + open.size() - p - clear.size()) + sealed + xml.substr(b);
  return out;
}

WlanService::WlanService(Machine& m) : machine_(m) {
  sealSecret_ = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  m.Get<Kernel>();  // the kernel outlives the service (reverse order of creation)
  m.Get<Air>();
  ihv_ = [](int, const std::vector<uint8_t>&, std::vector<uint8_t>&) -> DWORD { return ERROR_SUCCESS; };
  thread_ = std::thread([this] { ThreadMain(); });
  // The adapters and the kernel keep these listeners, so they hold only a weak reference: once the
  // destructor has reset alive_, a later call finds nothing and does no harm.
  std::weak_ptr<WlanService*> alive = alive_;
  m.Get<Adapters>().AddPresenceListener([alive](Adapter& adapter, bool present) {
    if (auto self = alive.lock()) (*self)->OnPresence(adapter, present);
  });
  m.Get<Kernel>().AddProcessEndListener([alive](DWORD processId) {
    if (auto self = alive.lock()) (*self)->DropProcess(processId);
  });
}

// The listeners are cut off first, then the thread is told to stop and is waited for, because it
// uses the members that are destroyed next.
WlanService::~WlanService() {
  alive_.reset();
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stop_ = true;
  }
  queueCv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WlanService::ThreadMain() {
  for (;;) {
    Event e;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      queueCv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      // Stopping comes before the queue: events still waiting at that point are dropped.
      if (stop_) return;
      e = std::move(queue_.front());
      queue_.pop_front();
    }
    // The event's busy mark becomes this thread's own, so that while a
    // callback waits for a UI thread (a SendMessage to a thread in Sleep)
    // the clock can still move.
    Kernel::BusyScope working(Kernel::BusyScope::kThisThread);
    e.busy.reset();
    {
      // Held for the whole event, which is what lets Close wait for a running callback. It is
      // recursive so that a callback can close a handle itself.
      std::lock_guard<std::recursive_mutex> delivery(deliveryMutex_);
      std::vector<std::pair<HANDLE, Registration>> targets;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is a copy, so mutex_ is free while the callbacks run, and its process pointers
        // keep the processes alive for that time.
        for (auto& [h, r] : clients_)
          if (r.callback && (r.sources & e.source)) targets.emplace_back(h, r);
      }
      for (const auto& [handle, r] : targets) {
        {
          // A callback of a process that ended (or a handle closed) since
          // the list was taken is not called.
          std::lock_guard<std::mutex> lock(mutex_);
          auto it = clients_.find(handle);
          if (it == clients_.end() || it->second.callback != r.callback || it->second.context != r.context) continue;
        }
        WLAN_NOTIFICATION_DATA data{};
        data.NotificationSource = e.source;
        data.NotificationCode = e.code;
        data.InterfaceGuid = e.guid;
        data.dwDataSize = static_cast<DWORD>(e.data.size());
        // The data belongs to the event: a client that needs it after the callback has to copy it.
        data.pData = e.data.empty() ? nullptr : e.data.data();
        // The callback runs as the process that registered it, though the thread is the service's;
        // the mark is cleared before the next client's turn.
        SetCurrentProcess(r.process.get());
        try {
          r.callback(&data, r.context);
        } catch (...) {
          // A callback that throws must not take the service down.
        }
        SetCurrentProcess(nullptr);
      }
    }
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      // Counted after the last callback, and also when no client wanted the event, so that
      // DeliverNext can wait for it.
      ++delivered_;
    }
    queueCv_.notify_all();
  }
}

// Does not call a client itself, so it can be used from inside a callback.
void WlanService::Notify(DWORD source, DWORD code, const GUID& guid, std::vector<uint8_t> data) {
  Event e;
  e.source = source;
  e.code = code;
  e.guid = guid;
  e.data = std::move(data);
  std::lock_guard<std::mutex> lock(queueMutex_);
  // In step mode events wait without a busy mark until DeliverNext or SetStepDelivery lets them
  // go.
  if (step_) {
    held_.push_back(std::move(e));
    return;
  }
  // Taken before the event enters the queue, so that it is marked as work from the start and not
  // only once the service thread wakes.
  e.busy = std::make_unique<Kernel::BusyScope>();
  queue_.push_back(std::move(e));
  queueCv_.notify_all();
}

void WlanService::SetStepDelivery(bool on) {
  std::lock_guard<std::mutex> lock(queueMutex_);
  step_ = on;
  if (!on) {
    // Held events move in their old order and under one lock, so an event raised meanwhile cannot
    // get ahead of them.
    while (!held_.empty()) {
      held_.front().busy = std::make_unique<Kernel::BusyScope>();
      queue_.push_back(std::move(held_.front()));
      held_.pop_front();
    }
    queueCv_.notify_all();
  }
}

size_t WlanService::PendingNotifications() {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return held_.size();
}

// Hands over the oldest held event and waits for its delivery. It must not be called from a
// callback: the service thread would wait for itself.
bool WlanService::DeliverNext() {
  std::unique_lock<std::mutex> lock(queueMutex_);
  if (held_.empty()) return false;
  held_.front().busy = std::make_unique<Kernel::BusyScope>();
  queue_.push_back(std::move(held_.front()));
  held_.pop_front();
  // With the thread idle, 7 events delivered and an empty queue, the moved event makes the target
  // 8.
  const uint64_t target = delivered_ + queue_.size();
  queueCv_.notify_all();
  queueCv_.wait(lock, [&] { return stop_ || delivered_ >= target; });
  return true;
}

// The handle is remembered with the process that opened it, or 0 when there is none, so that
// DropProcess can find it.
HANDLE WlanService::Open() {
  Process* caller = CurrentProcess();
  std::lock_guard<std::mutex> lock(mutex_);
  HANDLE h = reinterpret_cast<HANDLE>(nextHandle_);
  nextHandle_ += 4;
  Registration r;
  r.owner = caller ? caller->id : 0;
  clients_[h] = r;
  return h;
}

// A handle goes when its opener ends or when the process that registered its callback does; the
// two may differ.
void WlanService::DropProcess(DWORD processId) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = clients_.begin(); it != clients_.end();) {
    const bool registeredThere = it->second.process && it->second.process->id == processId;
    if (it->second.owner == processId || registeredThere)
      it = clients_.erase(it);
    else
      ++it;
  }
}

DWORD WlanService::Close(HANDLE client) {
  // Waits for a callback in progress, so none runs after the close.
  std::lock_guard<std::recursive_mutex> delivery(deliveryMutex_);
  // Taken after deliveryMutex_, the order ThreadMain uses; the other way round the two could block
  // each other.
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_.erase(client) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

bool WlanService::IsClient(HANDLE client) {
  std::lock_guard<std::mutex> lock(mutex_);
  return clients_.count(client) != 0;
}

std::vector<WLAN_INTERFACE_INFO> WlanService::Interfaces() {
  std::vector<WLAN_INTERFACE_INFO> out;
  for (const auto& a : machine_.Get<Adapters>().Present()) {
    WLAN_INTERFACE_INFO info{};
    // An adapter whose id is not a GUID cannot be named by clients and is left out.
    if (!ParseGuid(a->config().instanceId, &info.InterfaceGuid)) continue;
    const std::string& d = a->config().description;
    // At most 255 characters, so the zeroed array keeps its terminator. The cast stops bytes above
    // 0x7F from turning into negative values.
    for (size_t i = 0; i < d.size() && i < 255; ++i) info.strInterfaceDescription[i] = static_cast<unsigned char>(d[i]);
    const std::string key = GuidText(info.InterfaceGuid);
    info.isState = With(key, [](IfaceState& s) {
      return s.connection.connected ? wlan_interface_state_connected : wlan_interface_state_disconnected;
    });
    out.push_back(info);
  }
  return out;
}

// Checks the handle first, then the GUID pointer, then whether such an adapter is present, so a
// bad handle is reported whatever the rest. Either output may be null; `key` gets GuidText's
// spelling.
DWORD WlanService::Resolve(HANDLE client, const GUID* iface, std::shared_ptr<Adapter>* adapter, std::string* key) {
  if (!IsClient(client)) return ERROR_INVALID_HANDLE;
  if (!iface) return ERROR_INVALID_PARAMETER;
  for (const auto& a : machine_.Get<Adapters>().Present()) {
    GUID g{};
    if (ParseGuid(a->config().instanceId, &g) && g == *iface) {
      if (adapter) *adapter = a;
      if (key) *key = GuidText(g);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_NDIS_INTERFACE_NOT_FOUND;
}

DWORD WlanService::Register(HANDLE client, DWORD sources, WLAN_NOTIFICATION_CALLBACK callback, PVOID context) {
  auto process = machine_.Get<Kernel>().SelfProcess();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(client);
  if (it == clients_.end()) return ERROR_INVALID_HANDLE;
  // A null callback ends the registration, and the sources are cleared with it.
  it->second.sources = callback ? sources : 0;
  it->second.callback = callback;
  it->second.context = context;
  // The registering process may be another than the one that opened the handle; callbacks run as
  // this one.
  it->second.process = process;
  return ERROR_SUCCESS;
}

// Returns success even with the radio off: the client learns of the failure from the scan_fail
// notification, whose data is the reason code. The last scan's list is then left as it was.
DWORD WlanService::Scan(const std::string& key, const GUID& guid, uint32_t wirelessMode) {
  const bool on = With(key, [&](IfaceState& s) { return s.softwareRadioOn && hardwareRadioOn_; });
  AddLog("scan");
  if (!on) {
    const DWORD reason = WLAN_REASON_CODE_RADIO_OFF;
    std::vector<uint8_t> data(sizeof reason);
    std::memcpy(data.data(), &reason, sizeof reason);
    Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_scan_fail, guid, std::move(data));
    return ERROR_SUCCESS;
  }
  auto heard = machine_.Get<Air>().Audible(wirelessMode);
  // Stored before the notification, so a client that asks for the list on scan_complete gets the
  // new one.
  With(key, [&](IfaceState& s) { s.lastScan = heard; return 0; });
  Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_scan_complete, guid, {});
  return ERROR_SUCCESS;
}

// Builds the data block that the connection notifications share. The profile name is cut to 255
// characters and the SSID to 32 bytes, the sizes the structure can hold.
std::vector<uint8_t> WlanService::ConnectionData(WLAN_CONNECTION_MODE mode, const std::u16string& profile,
                                                 const std::string& ssid, bool adhoc, bool secured, DWORD reason) {
  std::vector<uint8_t> data(sizeof(WLAN_CONNECTION_NOTIFICATION_DATA), 0);
  WLAN_CONNECTION_NOTIFICATION_DATA d{};
  d.wlanConnectionMode = mode;
  for (size_t i = 0; i < profile.size() && i < 255; ++i) d.strProfileName[i] = profile[i];
  d.dot11Ssid.uSSIDLength = static_cast<ULONG>(std::min<size_t>(ssid.size(), 32));
  std::memcpy(d.dot11Ssid.ucSSID, ssid.data(), d.dot11Ssid.uSSIDLength);
  d.dot11BssType = adhoc ? dot11_BSS_type_independent : dot11_BSS_type_infrastructure;
  d.bSecurityEnabled = secured;
  d.wlanReasonCode = reason;
  std::memcpy(data.data(), &d, sizeof d);
  return data;
}

// The return value covers bad parameters and unusable profiles only. Once the start has been
// announced the call returns success, and whether the join worked is told by the notifications.
DWORD WlanService::Connect(const std::string& key, const GUID& guid, const WLAN_CONNECTION_PARAMETERS& p) {
  std::u16string xml, eapUserData, profileName;
  if (p.wlanConnectionMode == wlan_connection_mode_profile) {
    if (!p.strProfile) return ERROR_INVALID_PARAMETER;
    profileName = p.strProfile;
    // The XML and the credentials are copied out, so the stored profile may change or go while the
    // join runs.
    const bool found = With(key, [&](IfaceState& s) {
      for (const auto& stored : s.profiles)
        if (stored.name == profileName && ProfileVisibleToCaller(stored)) {
          xml = stored.xml;
          eapUserData = stored.eapUserData;
          return true;
        }
      return false;
    });
    if (!found) return ERROR_NOT_FOUND;
  } else if (p.wlanConnectionMode == wlan_connection_mode_temporary_profile) {
    if (!p.strProfile) return ERROR_INVALID_PARAMETER;
    xml = p.strProfile;
  } else if (p.wlanConnectionMode == wlan_connection_mode_discovery_secure ||
             p.wlanConnectionMode == wlan_connection_mode_discovery_unsecure) {
    // Discovery names a network without a profile. The length is checked here because the SSID is
    // copied further down by that length.
    if (!p.pDot11Ssid || p.pDot11Ssid->uSSIDLength > 32) return ERROR_INVALID_PARAMETER;
  } else {
    return ERROR_INVALID_PARAMETER;
  }

  WlanProfileFacts facts;
  // A temporary profile is checked as a stored one is.
  if (p.wlanConnectionMode == wlan_connection_mode_temporary_profile &&
      CheckWlanProfileDocument(xml) != WLAN_REASON_CODE_SUCCESS)
    return ERROR_BAD_PROFILE;
  if (!xml.empty()) {
    facts = ReadProfileFacts(xml);
    if (!facts.valid) return ERROR_BAD_PROFILE;
    // Unsealed in place, since CheckAdmission compares the key in its plain form.
    if (facts.keyProtected && !UnsealKey(facts.keyMaterial, &facts.keyMaterial)) return ERROR_BAD_PROFILE;
  } else {
    // Without a profile the facts describe an open, unencrypted network, so CheckAdmission turns
    // them away from any secured one.
    facts.ssid.assign(reinterpret_cast<const char*>(p.pDot11Ssid->ucSSID), p.pDot11Ssid->uSSIDLength);
    facts.adhoc = p.dot11BssType == dot11_BSS_type_independent;
    facts.authentication = "open";
    facts.encryption = "none";
    facts.valid = true;
  }
  const bool adhoc = facts.adhoc || p.dot11BssType == dot11_BSS_type_independent;
  const auto mode = p.wlanConnectionMode;
  Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_connection_start, guid,
         ConnectionData(mode, profileName, facts.ssid, adhoc, false, 0));

  uint32_t wirelessMode = 5;
  std::shared_ptr<Adapter> adapter = machine_.Get<Adapters>().FindByDeviceName(key);
  if (adapter) wirelessMode = adapter->config().wirelessMode;
  // Stands unless a network with the right name and type is found.
  DWORD reason = WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE;
  AirNetwork joined;
  const bool radioOn = With(key, [&](IfaceState& s) { return s.softwareRadioOn && hardwareRadioOn_; });
  if (!radioOn) {
    reason = WLAN_REASON_CODE_RADIO_OFF;
  } else {
    for (const AirNetwork& n : machine_.Get<Air>().Audible(wirelessMode)) {
      // The first network with this SSID and type decides, and later ones of the same name are not
      // tried. It is kept in `joined` even when it refuses, so that the failure report can tell
      // whether it was secured.
      if (n.ssid != facts.ssid || n.adhoc != adhoc) continue;
      joined = n;
      reason = CheckAdmission(facts, eapUserData, n);
      break;
    }
    // Only when no such network was heard: one that refused the profile has set another reason,
    // and none is started then.
    if (reason == WLAN_REASON_CODE_NETWORK_NOT_AVAILABLE && adhoc && (p.dwFlags & WLAN_CONNECTION_ADHOC_JOIN_ONLY) == 0) {
      // No such ad hoc network yet: the adapter starts it.
      joined.ssid = facts.ssid;
      joined.adhoc = true;
      joined.security = facts.encryption == "none" ? "open" : "started";
      reason = WLAN_REASON_CODE_SUCCESS;
    }
  }
  AddLog("connect " + facts.ssid + " reason " + std::to_string(reason));
  // The adapter and the stored state are brought up to date before the notifications are queued,
  // so a client acting on them finds the result in place.
  if (adapter) {
    if (reason == WLAN_REASON_CODE_SUCCESS)
      adapter->Associate(joined);
    else
      adapter->Disassociate(LinkStatusOf(reason, joined));
  }
  // A failed attempt is stored too, with `connected` false, and replaces what was known of the
  // connection before.
  With(key, [&](IfaceState& s) {
    s.connection.connected = reason == WLAN_REASON_CODE_SUCCESS;
    s.connection.mode = mode;
    s.connection.profileName = profileName;
    s.connection.network = joined;
    s.connection.facts = facts;
    return 0;
  });
  if (reason != WLAN_REASON_CODE_SUCCESS)
    Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_connection_attempt_fail, guid,
           ConnectionData(mode, profileName, facts.ssid, adhoc, joined.Secured(), reason));
  // Sent after a failure as well, following connection_attempt_fail; the reason code in the data
  // tells the two outcomes apart.
  Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_connection_complete, guid,
         ConnectionData(mode, profileName, facts.ssid, adhoc, joined.Secured(), reason));
  return ERROR_SUCCESS;
}

DWORD WlanService::Disconnect(const std::string& key, const GUID& guid) {
  // The old connection is copied and marked as ended in one step. A second call then finds it
  // closed and raises no notifications.
  Connection old = With(key, [](IfaceState& s) {
    Connection c = s.connection;
    s.connection.connected = false;
    return c;
  });
  AddLog("disconnect");
  if (!old.connected) return ERROR_SUCCESS;
  if (auto a = machine_.Get<Adapters>().FindByDeviceName(key)) a->Disassociate(Adapter::kLinkDown);
  // Built from the copy, so the notices describe the connection that ended.
  auto data = ConnectionData(old.mode, old.profileName, old.network.ssid, old.network.adhoc, old.network.Secured(), 0);
  Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_disconnecting, guid, data);
  Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_disconnected, guid, data);
  return ERROR_SUCCESS;
}

// Switching on does not reconnect: the link is reported as down until the next Connect.
void WlanService::SetSoftwareRadio(const std::string& key, const GUID& guid, bool on) {
  With(key, [&](IfaceState& s) { s.softwareRadioOn = on; return 0; });
  if (!on) Disconnect(key, guid);
  // Comes after Disconnect, which sets the plain link-down status, so that the radio's own status
  // remains. A hardware switch that is off outranks the software setting.
  if (auto a = machine_.Get<Adapters>().FindByDeviceName(key))
    a->Disassociate(!hardwareRadioOn_ ? Adapter::kLinkHardwareRadioOff
                    : on              ? Adapter::kLinkDown
                                      : Adapter::kLinkSoftwareRadioOff);
  WLAN_PHY_RADIO_STATE r{0, on ? dot11_radio_state_on : dot11_radio_state_off,
                         hardwareRadioOn_ ? dot11_radio_state_on : dot11_radio_state_off};
  std::vector<uint8_t> data(sizeof r);
  std::memcpy(data.data(), &r, sizeof r);
  Notify(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_radio_state_change, guid, std::move(data));
}

// Runs when a card comes or goes. An arrival is only logged and announced, while a removal also
// ends the connection in the interface's state.
void WlanService::OnPresence(Adapter& adapter, bool present) {
  GUID guid{};
  if (!ParseGuid(adapter.config().instanceId, &guid)) return;
  const std::string key = GuidText(guid);
  if (present) {
    AddLog("arrival " + key);
    Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_interface_arrival, guid, {});
    return;
  }
  // The interface goes with the card: a connection ends first, as the
  // service reports it, then the interface is removed.
  Connection old = With(key, [](IfaceState& s) {
    Connection c = s.connection;
    s.connection.connected = false;
    // A card that returns starts with no networks until it scans.
    s.lastScan.clear();
    return c;
  });
  AddLog("removal " + key);
  if (old.connected)
    Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_disconnected, guid,
           ConnectionData(old.mode, old.profileName, old.network.ssid, old.network.adhoc, old.network.Secured(), 0));
  Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_interface_removal, guid, {});
}

// Setting the switch to where it already stands does nothing, so no radio notices are repeated.
void WlanService::SetHardwareRadio(bool on) {
  {
    // Released before the loop, because Disconnect writes to the log, which locks mutex_ again.
    std::lock_guard<std::mutex> lock(mutex_);
    if (hardwareRadioOn_ == on) return;
    hardwareRadioOn_ = on;
  }
  // The switch cuts every adapter's radio: connections end, an access point
  // drops its stations, and each interface reports its new radio state.
  for (const auto& a : machine_.Get<Adapters>().Present()) {
    a->SetHardwareRadio(on);
    GUID guid{};
    if (!ParseGuid(a->config().instanceId, &guid)) continue;
    const std::string key = GuidText(guid);
    // The software setting survives the hardware switch: a radio turned off in software is still
    // off when the switch comes back on.
    const bool softwareOn = With(key, [](IfaceState& s) { return s.softwareRadioOn; });
    if (!on) Disconnect(key, guid);
    // After Disconnect for the same reason as in SetSoftwareRadio: the last status set is the one
    // that stays.
    a->Disassociate(!on ? Adapter::kLinkHardwareRadioOff
                        : softwareOn ? Adapter::kLinkDown : Adapter::kLinkSoftwareRadioOff);
    WLAN_PHY_RADIO_STATE r{0, softwareOn ? dot11_radio_state_on : dot11_radio_state_off,
                           on ? dot11_radio_state_on : dot11_radio_state_off};
    std::vector<uint8_t> data(sizeof r);
    std::memcpy(data.data(), &r, sizeof r);
    Notify(WLAN_NOTIFICATION_SOURCE_MSM, wlan_notification_msm_radio_state_change, guid, std::move(data));
  }
}

void WlanService::SetIhvHandler(IhvHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  ihv_ = std::move(handler);
}

// Returns a copy, so the handler can run without mutex_ and may be replaced meanwhile.
WlanService::IhvHandler WlanService::ihvHandler() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ihv_;
}

// The code travels as the four bytes of the notification's data.
void WlanService::RaiseIhvStatus(const GUID& guid, DWORD code) {
  std::vector<uint8_t> data(sizeof code);
  std::memcpy(data.data(), &code, sizeof code);
  Notify(WLAN_NOTIFICATION_SOURCE_IHV, 0x90001, guid, std::move(data));
}

// Raises the notification alone: no adapter, state or log entry changes.
void WlanService::AnnounceInterfaceArrival(const GUID& guid) {
  Notify(WLAN_NOTIFICATION_SOURCE_ACM, wlan_notification_acm_interface_arrival, guid, {});
}

std::vector<std::string> WlanService::Log() {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

// Locks mutex_, so it must not be called by code that already holds it.
void WlanService::AddLog(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(line);
}

std::vector<std::vector<uint8_t>> WlanService::IhvRequests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ihvRequests_;
}

void WlanService::AddIhvRequest(std::vector<uint8_t> in) {
  std::lock_guard<std::mutex> lock(mutex_);
  ihvRequests_.push_back(std::move(in));
}

}  // namespace sim
