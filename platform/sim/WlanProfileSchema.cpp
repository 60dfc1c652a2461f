/*
 * Decides whether a WLAN profile or an EAP user-credentials document is acceptable by parsing it
 * with pugixml and walking the tree against fixed rules; the first rule broken ends the check. In
 * the profile half the helpers throw a Refusal, and the public entry point turns it into a reason
 * code and a text. The order of steps matters there: the shape of a level is checked before its
 * values are read, so later code can take required children as present, and rules that join
 * several settings come last. The credentials half is a single function that returns its refusals
 * directly. No state is kept between calls.
 */
#include "platform/sim/WlanProfileSchema.h"

#include "platform/sim/Wlan.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>

namespace sim {
namespace {

// Namespaces are compared byte for byte with these strings, so a difference in case or a trailing
// slash makes another namespace.
constexpr char kProfileNs[] = "http://www.microsoft.com/networking/WLAN/profile/v1";
constexpr char kOneXNs[] = "http://www.microsoft.com/networking/OneX/v1";
constexpr char kEapHostConfigNs[] = "http://www.microsoft.com/provisioning/EapHostConfig";
constexpr char kEapUserCredentialsNs[] = "http://www.microsoft.com/provisioning/EapHostUserCredentials";

// The refusal of one rule: its reason code and what broke it.
struct Refusal {
  // Becomes the return value of CheckWlanProfileDocument, while `why` goes to the caller's string
  // if one was given.
  DWORD reason;
  std::string why;
};

// Cuts a prefix off at the last colon, so "eap:EapMethod" gives "EapMethod" and a name without a
// colon comes back whole. It serves the EAP elements, which may carry a prefix; elements of the
// profile schema are compared by their full name.
std::string LocalName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

// An empty string counts as blank. The cast matters because isspace is undefined for negative
// values, which bytes of UTF-8 text can be where char is signed.
bool IsBlank(const char* text) {
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return false;
  return true;
}

// Strips white space at both ends and leaves the inside alone. For " AES\n" the first kept index
// is 1 and the last is 3, so substr(1, 3) gives "AES". Text that is all white space gives an empty
// string.
std::string Trimmed(const char* text) {
  std::string s = text;
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// One child of a sequence: its name and how often it may stand there.
struct Slot {
  // Borrowed, not copied: the callers pass string literals, which outlive the check.
  const char* name;
  int min;
  int max;
};

// The element children of `parent` follow the slots in order, each as often
// as its slot allows, and nothing else stands among them (no other element,
// no text). Throws the refusal naming the first misplaced child.
void CheckSequence(pugi::xml_node parent, std::initializer_list<Slot> slots) {
  std::string where = parent.name();
  pugi::xml_node child = parent.first_child();
  // Moves `child` forward to the nearest element, starting with the node it already stands on. It
  // does not step past an element, so the matching loop has to advance by one sibling before
  // calling it again. Blank text and other node kinds, such as comments, are passed over.
  auto next = [&] {
    for (; child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element) return;
      if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) && !IsBlank(child.value()))
        throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, where + " holds text where elements belong"};
    }
  };
  next();
  for (const Slot& slot : slots) {
    int count = 0;
    // Takes the whole run of equal names before comparing the count with the limits, so one too
    // many is reported as a repeat and not as an unknown element.
    while (child && std::strcmp(child.name(), slot.name) == 0) {
      ++count;
      child = child.next_sibling();
      next();
    }
    // A required child that comes too late is also reported here. With nonBroadcast before SSID,
    // the SSID slot counts 0 against a minimum of 1 and the text says "lacks SSID".
    if (count < slot.min)
      throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, where + " lacks " + slot.name};
    if (count > slot.max)
      throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, where + " repeats " + slot.name};
  }
  // Whatever is left matched no slot at its place: an unknown name, or a known one after its turn.
  // For the slots hex, name and the children name, hex, the hex slot counts 0, name counts 1, and
  // hex is left over here.
  if (child)
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA,
                  where + " holds " + child.name() + " out of place or unknown"};
}

// A simple element's text, which must be one of `allowed`.
std::string Choice(pugi::xml_node node, std::initializer_list<const char*> allowed, DWORD reason) {
  // The comparison is case-sensitive after trimming, so " WPA2 " passes as "WPA2" while "wpa2" is
  // refused. An empty or absent element yields an empty value, which matches none of the lists
  // used here. The caller chooses the reason code because some settings have their own.
  const std::string value = Trimmed(node.text().get());
  for (const char* a : allowed)
    if (value == a) return value;
  throw Refusal{reason, std::string(node.name()) + " \"" + value + "\" is not allowed"};
}

// Takes the four spellings XML Schema gives a boolean; "True" or "yes" is refused as a schema
// error. Several callers drop the result and call this for the refusal alone.
bool Boolean(pugi::xml_node node) {
  const std::string v = Choice(node, {"true", "false", "1", "0"}, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
  return v == "true" || v == "1";
}

// Reads an unsigned decimal number and requires it to lie between `low` and `high`, both included.
// Signs, inner spaces and empty text fail the digit test.
long Integer(pugi::xml_node node, long low, long high, DWORD reason) {
  const std::string v = Trimmed(node.text().get());
  // Nine digits at most keep std::stol from overflowing even where long has 32 bits: 999999999 is
  // below 2147483647. Without the limit a long run of digits would throw std::out_of_range, which
  // CheckWlanProfileDocument does not catch.
  bool digits = !v.empty() && v.size() <= 9;
  for (char c : v) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  const long n = digits ? std::stol(v) : -1;
  if (!digits || n < low || n > high)
    throw Refusal{reason, std::string(node.name()) + " \"" + v + "\" is out of range"};
  return n;
}

// True for an empty string, so callers must test the length themselves, as they all do.
bool IsHex(const std::string& s) {
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The elements the profile schema governs carry its namespace: no prefix,
// and no default namespace of their own other than the profile's.
void CheckProfileNamespace(pugi::xml_node node) {
  // An element without an xmlns attribute passes because it inherits the default namespace of its
  // parent. That conclusion holds only if the ancestors were checked as well, which is why
  // CheckDocument works from the root down.
  if (std::strchr(node.name(), ':'))
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, std::string(node.name()) + " is in another namespace"};
  if (pugi::xml_attribute ns = node.attribute("xmlns"); ns && std::strcmp(ns.value(), kProfileNs) != 0)
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, std::string(node.name()) + " is in another namespace"};
}

// Checks the element and then, recursively, the elements below it. A foreign namespace is refused
// at the element that declares it, so nothing further down can inherit one.
void CheckTree(pugi::xml_node node) {
  CheckProfileNamespace(node);
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element) CheckTree(child);
}

// Either hex or name is enough to identify an SSID; where both stand, both must pass their own
// test.
void CheckSsidConfig(pugi::xml_node config) {
  CheckSequence(config, {{"SSID", 1, 256}, {"nonBroadcast", 0, 1}});
  for (pugi::xml_node ssid : config.children("SSID")) {
    CheckSequence(ssid, {{"hex", 0, 1}, {"name", 0, 1}});
    pugi::xml_node hex = ssid.child("hex");
    pugi::xml_node name = ssid.child("name");
    if (!hex && !name) throw Refusal{WLAN_REASON_CODE_PROFILE_SSID_INVALID, "SSID has neither hex nor name"};
    if (hex) {
      const std::string h = Trimmed(hex.text().get());
      // Two hex digits make one byte, so 64 digits are the 32 bytes an SSID may have at most.
      // "486F6D65" has 8 digits and stands for 4 bytes; "486" fails for its odd length.
      if (h.empty() || h.size() > 64 || h.size() % 2 != 0 || !IsHex(h))
        throw Refusal{WLAN_REASON_CODE_PROFILE_SSID_INVALID, "SSID hex \"" + h + "\" is not 1 to 32 bytes of hex"};
    }
    if (name) {
      // Not trimmed, so spaces around the name count towards its length. The length is in UTF-16
      // code units: a character outside the basic plane counts as two of the 32.
      const std::u16string n = Utf16(name.text().get());
      if (n.empty() || n.size() > 32)
        throw Refusal{WLAN_REASON_CODE_PROFILE_SSID_INVALID, "SSID name is not 1 to 32 characters"};
    }
  }
  // Checks the spelling only. CheckDocument reads the value again when it applies the ad hoc
  // rules.
  if (pugi::xml_node nb = config.child("nonBroadcast")) Boolean(nb);
}

// Serves both kinds of profile: MSM security that uses 802.1X, and the lone OneX element beside
// IHV security. The xmlns attribute has to stand on the element itself; if it is absent, the
// comparison sees an empty string and refuses.
void CheckOneX(pugi::xml_node oneX) {
  if (std::strcmp(oneX.attribute("xmlns").value(), kOneXNs) != 0)
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, "OneX is not in the OneX namespace"};
  // EAPConfig is the one required child, so the code further down can use it without testing for
  // null.
  CheckSequence(oneX, {{"cacheUserData", 0, 1},
                       {"heldPeriod", 0, 1},
                       {"authPeriod", 0, 1},
                       {"startPeriod", 0, 1},
                       {"maxStart", 0, 1},
                       {"maxAuthFailures", 0, 1},
                       {"supplicantMode", 0, 1},
                       {"authMode", 0, 1},
                       {"singleSignOn", 0, 1},
                       {"EAPConfig", 1, 1}});
  const DWORD schema = WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA;
  // From here on the calls are made for the refusals they throw; their results are dropped. The
  // bounds are inclusive, so a heldPeriod of 1 or 3600 passes and 0 or 3601 is refused.
  if (pugi::xml_node n = oneX.child("cacheUserData")) Boolean(n);
  if (pugi::xml_node n = oneX.child("heldPeriod")) Integer(n, 1, 3600, schema);
  if (pugi::xml_node n = oneX.child("authPeriod")) Integer(n, 1, 3600, schema);
  if (pugi::xml_node n = oneX.child("startPeriod")) Integer(n, 1, 3600, schema);
  if (pugi::xml_node n = oneX.child("maxStart")) Integer(n, 1, 100, schema);
  if (pugi::xml_node n = oneX.child("maxAuthFailures")) Integer(n, 1, 100, schema);
  if (pugi::xml_node n = oneX.child("supplicantMode"))
    Choice(n, {"inhibitTransmission", "includeLearning", "compliant"}, schema);
  if (pugi::xml_node n = oneX.child("authMode")) Choice(n, {"machineOrUser", "machine", "user", "guest"}, schema);
  if (pugi::xml_node sso = oneX.child("singleSignOn")) {
    CheckSequence(sso, {{"type", 1, 1},
                        {"maxDelay", 0, 1},
                        {"allowAdditionalDialogs", 0, 1},
                        {"maxDelayWithAdditionalDialogs", 0, 1},
                        {"userBasedVirtualLan", 0, 1}});
    // No null test is needed, since the sequence above requires exactly one type.
    Choice(sso.child("type"), {"preLogon", "postLogon"}, schema);
    if (pugi::xml_node n = sso.child("maxDelay")) Integer(n, 0, 120, schema);
  }
  // The EAP configuration is EAPHost's: only its root is the profile's concern.
  pugi::xml_node config = oneX.child("EAPConfig");
  pugi::xml_node host;
  for (pugi::xml_node c : config.children())
    if (c.type() == pugi::node_element) {
      // `host` doubles as the mark that one element was already found, so a second element is
      // refused even if it is another EapHostConfig. The prefix is ignored in the name test.
      if (host || LocalName(c.name()) != "EapHostConfig")
        throw Refusal{schema, "EAPConfig holds something other than one EapHostConfig"};
      host = c;
    }
  if (!host) throw Refusal{schema, "EAPConfig holds no EapHostConfig"};
  if (std::strcmp(host.attribute("xmlns").value(), kEapHostConfigNs) != 0)
    throw Refusal{schema, "EapHostConfig is not in the EAP host configuration namespace"};
  // Its presence is all that is asked; what it holds is left to EAPHost.
  pugi::xml_node method = host.child("EapMethod");
  if (!method) throw Refusal{schema, "EapHostConfig lacks EapMethod"};
}

// Expects `encryption` to be a value CheckMsmSecurity has already accepted, because the last
// branch treats every name other than WEP, TKIP and AES as no encryption.
void CheckKey(const std::string& encryption, pugi::xml_node sharedKey) {
  CheckSequence(sharedKey, {{"keyType", 1, 1}, {"protected", 1, 1}, {"keyMaterial", 1, 1}});
  const std::string keyType =
      Choice(sharedKey.child("keyType"), {"networkKey", "passPhrase"}, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
  const bool isProtected = Boolean(sharedKey.child("protected"));
  if (isProtected) return;  // an encrypted blob: its length says nothing of the key
  // Kept untrimmed, because a space is a legal character of a pass phrase and trimming would
  // change both its length and its content.
  const std::string key = sharedKey.child("keyMaterial").text().get();
  if (encryption == "WEP") {
    // 10 hex digits spell the same 5 bytes as a 5-character key, and 26 digits the same 13 bytes.
    // A key of 10 characters that are not all hex digits fits neither form.
    const bool hex = (key.size() == 10 || key.size() == 26) && IsHex(key);
    const bool text = key.size() == 5 || key.size() == 13;
    if (keyType != "networkKey" || !(hex || text))
      throw Refusal{WLAN_REASON_CODE_MSMSEC_PROFILE_KEY_LENGTH, "a WEP key is 5 or 13 characters or 10 or 26 hex digits"};
  } else if (encryption == "TKIP" || encryption == "AES") {
    // A pass phrase is 8 to 63 printable ASCII characters (IEEE 802.11i);
    // anything else, a character outside that range included, is refused.
    const bool printable = std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    // The key type chooses the rule, not the look of the key: 64 hex digits pass as networkKey but
    // are one too many as passPhrase. Since `printable` allows ASCII alone, the byte count of an
    // accepted pass phrase equals its character count.
    const bool ok = keyType == "passPhrase" ? key.size() >= 8 && key.size() <= 63 && printable
                                            : key.size() == 64 && IsHex(key);
    if (!ok)
      throw Refusal{WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_LENGTH,
                    "a pass phrase is 8 to 63 printable ASCII characters, a network key 64 hex digits"};
  } else {
    // Reached when the encryption is "none".
    throw Refusal{WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_PRESENT, "a key without encryption"};
  }
}

// Checks MSM security that stands without IHV security. Structure comes first, then the
// authentication and encryption pair, then agreement with 802.1X, and last the key and the tuning
// values, which rely on the earlier results.
void CheckMsmSecurity(pugi::xml_node security) {
  CheckSequence(security, {{"authEncryption", 1, 1},
                           {"sharedKey", 0, 1},
                           {"keyIndex", 0, 1},
                           {"PMKCacheMode", 0, 1},
                           {"PMKCacheTTL", 0, 1},
                           {"PMKCacheSize", 0, 1},
                           {"preAuthMode", 0, 1},
                           {"preAuthThrottle", 0, 1},
                           {"OneX", 0, 1}});
  pugi::xml_node ae = security.child("authEncryption");
  CheckSequence(ae, {{"authentication", 1, 1}, {"encryption", 1, 1}, {"useOneX", 0, 1}});
  const std::string auth = Choice(ae.child("authentication"), {"open", "shared", "WPA", "WPAPSK", "WPA2", "WPA2PSK"},
                                  WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
  const std::string enc =
      Choice(ae.child("encryption"), {"none", "WEP", "TKIP", "AES"}, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA);
  // An absent useOneX means false.
  const bool useOneX = ae.child("useOneX") ? Boolean(ae.child("useOneX")) : false;

  const bool wpaFamily = auth == "WPA" || auth == "WPA2" || auth == "WPAPSK" || auth == "WPA2PSK";
  // The accepted pairs: open with none or WEP, shared with WEP, and the four WPA names with TKIP
  // or AES. So WPA2PSK with AES passes, while open with AES or WPA2 with WEP is refused before
  // 802.1X is looked at.
  const bool pairs = (auth == "open" && (enc == "none" || enc == "WEP")) || (auth == "shared" && enc == "WEP") ||
                     (wpaFamily && (enc == "TKIP" || enc == "AES"));
  if (!pairs) throw Refusal{WLAN_REASON_CODE_MSMSEC_PROFILE_INVALID_AUTH_CIPHER, auth + " does not go with " + enc};
  // "open" appears in neither this test nor the next, so it may go with 802.1X or without it.
  if ((auth == "WPA" || auth == "WPA2") && !useOneX)
    throw Refusal{WLAN_REASON_CODE_MSMSEC_PROFILE_ONEX_DISABLED, auth + " needs 802.1X"};
  if ((auth == "WPAPSK" || auth == "WPA2PSK" || auth == "shared") && useOneX)
    throw Refusal{WLAN_REASON_CODE_MSMSEC_PROFILE_ONEX_ENABLED, auth + " takes no 802.1X"};
  // Together with the next test this makes the flag and the element agree, so below this point a
  // OneX element exists exactly when useOneX is true.
  if (useOneX && !security.child("OneX"))
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, "useOneX is true but there is no OneX element"};
  if (!useOneX && security.child("OneX"))
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, "a OneX element while useOneX is not true"};

  if (pugi::xml_node key = security.child("sharedKey")) {
    // Tested before CheckKey so that a key beside 802.1X gets this reason, whatever the key looks
    // like.
    if (useOneX) throw Refusal{WLAN_REASON_CODE_MSMSEC_PROFILE_PSK_PRESENT, "a shared key with 802.1X"};
    CheckKey(enc, key);
  }
  if (pugi::xml_node index = security.child("keyIndex")) {
    // WEP is the one encryption that takes an index. An index elsewhere and an index outside 0 to
    // 3 share a reason code.
    if (enc != "WEP") throw Refusal{WLAN_REASON_CODE_MSMSEC_PROFILE_INVALID_KEY_INDEX, "a key index without WEP"};
    Integer(index, 0, 3, WLAN_REASON_CODE_MSMSEC_PROFILE_INVALID_KEY_INDEX);
  }
  const DWORD schema = WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA;
  if (pugi::xml_node n = security.child("PMKCacheMode")) Choice(n, {"enabled", "disabled"}, schema);
  // The remaining values are checked for form and range alone; they are not compared with each
  // other or with the authentication.
  if (pugi::xml_node n = security.child("PMKCacheTTL")) Integer(n, 5, 1440, schema);
  if (pugi::xml_node n = security.child("PMKCacheSize")) Integer(n, 1, 255, schema);
  if (pugi::xml_node n = security.child("preAuthMode")) Choice(n, {"enabled", "disabled"}, schema);
  if (pugi::xml_node n = security.child("preAuthThrottle")) Integer(n, 1, 16, schema);
  if (pugi::xml_node oneX = security.child("OneX")) CheckOneX(oneX);
}

void CheckIhv(pugi::xml_node ihv) {
  // Tested before the sequence so that a missing header gets its own reason code; CheckSequence
  // would report it as a general schema error.
  if (!ihv.child("OUIHeader")) throw Refusal{WLAN_REASON_CODE_IHV_OUI_MISSING, "IHV lacks OUIHeader"};
  CheckSequence(ihv, {{"OUIHeader", 1, 1}, {"connectivity", 0, 1}, {"security", 0, 1}, {"useMSOneX", 0, 1}});
  pugi::xml_node header = ihv.child("OUIHeader");
  CheckSequence(header, {{"OUI", 1, 1}, {"type", 1, 1}});
  const std::string oui = Trimmed(header.child("OUI").text().get());
  const std::string type = Trimmed(header.child("type").text().get());
  // The OUI needs exactly 6 hex digits, and the type may have 1 or 2, so "1" and "01" both pass.
  // The empty test is needed because IsHex accepts an empty string.
  if (oui.size() != 6 || !IsHex(oui) || type.empty() || type.size() > 2 || !IsHex(type))
    throw Refusal{WLAN_REASON_CODE_IHV_OUI_MISSING, "OUIHeader is not an OUI of 6 and a type of 2 hex digits"};
  if (pugi::xml_node n = ihv.child("useMSOneX")) Boolean(n);
}

// Runs the whole profile check: it returns normally when the document is accepted and throws a
// Refusal otherwise.
void CheckDocument(const std::u16string& xml) {
  const std::string text = Utf8(xml);
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size()))
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, "not well-formed XML"};
  pugi::xml_node root = doc.document_element();
  if (!root || std::strcmp(root.name(), "WLANProfile") != 0)
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, "the root is not WLANProfile"};
  if (std::strcmp(root.attribute("xmlns").value(), kProfileNs) != 0)
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA, "WLANProfile is not in the profile namespace"};
  // From here on name, SSIDConfig and connectionType are known to exist once each. The other
  // children may be null nodes, so they are tested before use.
  CheckSequence(root, {{"name", 1, 1},
                       {"SSIDConfig", 1, 1},
                       {"connectionType", 1, 1},
                       {"connectionMode", 0, 1},
                       {"autoSwitch", 0, 1},
                       {"MSM", 0, 1},
                       {"IHV", 0, 1}});
  // Every level down to the blocks other components own is in the profile's
  // namespace.
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    // Checks the IHV element and its direct children but goes no deeper, since the blocks below
    // may use other namespaces.
    if (std::strcmp(child.name(), "IHV") == 0) {
      CheckProfileNamespace(child);
      for (pugi::xml_node part : child.children())
        if (part.type() == pugi::node_element) CheckProfileNamespace(part);
    } else if (std::strcmp(child.name(), "MSM") == 0) {
      CheckProfileNamespace(child);
      for (pugi::xml_node part : child.children()) {
        if (part.type() != pugi::node_element) continue;
        CheckProfileNamespace(part);
        // OneX is left out because it declares a namespace of its own, which CheckOneX tests;
        // CheckTree would refuse it here.
        for (pugi::xml_node item : part.children())
          if (item.type() == pugi::node_element && std::strcmp(item.name(), "OneX") != 0) CheckTree(item);
      }
    } else {
      CheckTree(child);
    }
  }

  // Trimming serves this test alone: a name of nothing but white space counts as missing.
  if (Trimmed(root.child("name").text().get()).empty())
    throw Refusal{WLAN_REASON_CODE_INVALID_PROFILE_NAME, "the profile has no name"};
  CheckSsidConfig(root.child("SSIDConfig"));
  const bool adhoc =
      Choice(root.child("connectionType"), {"ESS", "IBSS"}, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA) == "IBSS";
  // Stays false when connectionMode is absent, so the ad hoc rule below has to test for the
  // element too: an absent mode passes there and a written "auto" is refused.
  bool manual = false;
  if (pugi::xml_node mode = root.child("connectionMode"))
    manual = Choice(mode, {"auto", "manual"}, WLAN_REASON_CODE_INVALID_PROFILE_SCHEMA) == "manual";
  const bool autoSwitch = root.child("autoSwitch") && Boolean(root.child("autoSwitch"));
  const pugi::xml_node nonBroadcast = root.child("SSIDConfig").child("nonBroadcast");
  if (adhoc) {
    if (root.child("connectionMode") && !manual)
      throw Refusal{WLAN_REASON_CODE_INVALID_ADHOC_CONNECTION_MODE, "an ad hoc network connects manually"};
    if (autoSwitch) throw Refusal{WLAN_REASON_CODE_AUTO_SWITCH_SET_FOR_ADHOC, "autoSwitch on an ad hoc network"};
    if (nonBroadcast && Boolean(nonBroadcast))
      throw Refusal{WLAN_REASON_CODE_NON_BROADCAST_SET_FOR_ADHOC, "nonBroadcast on an ad hoc network"};
  } else if (manual && autoSwitch) {
    // Here the mode must be written out as manual; a profile with autoSwitch and no connectionMode
    // is accepted.
    throw Refusal{WLAN_REASON_CODE_AUTO_SWITCH_SET_FOR_MANUAL_CONNECTION, "autoSwitch on a manual connection"};
  }

  pugi::xml_node msm = root.child("MSM");
  if (msm) CheckSequence(msm, {{"connectivity", 0, 1}, {"security", 0, 1}});
  pugi::xml_node ihv = root.child("IHV");
  if (ihv) CheckIhv(ihv);
  // A null node stands for both cases, no MSM at all and an MSM without security, so one test
  // covers them.
  const pugi::xml_node msmSecurity = msm ? msm.child("security") : pugi::xml_node();
  const bool ihvSecurity = ihv && ihv.child("security");
  const bool useMsOneX = ihv && ihv.child("useMSOneX") && Boolean(ihv.child("useMSOneX"));
  if (!msmSecurity && !ihvSecurity) throw Refusal{WLAN_REASON_CODE_SECURITY_MISSING, "no security settings"};
  // The test above guarantees that msmSecurity is present on this path.
  if (!ihvSecurity) {
    CheckMsmSecurity(msmSecurity);
    return;
  }
  // Beside IHV security, MSM security is Windows' 802.1X for the IHV
  // (useMSOneX): it holds its OneX element and nothing more, and the OneX
  // element is there exactly when useMSOneX is true. Any other MSM security
  // beside IHV security conflicts with it.
  const pugi::xml_node oneX = msmSecurity ? msmSecurity.child("OneX") : pugi::xml_node();
  // Comes before the conflict tests, so useMSOneX true beside an MSM security that holds only
  // authEncryption is reported as a missing OneX and not as a conflict.
  if (useMsOneX && !oneX)
    throw Refusal{WLAN_REASON_CODE_IHV_SECURITY_ONEX_MISSING, "useMSOneX is true but MSM security has no OneX"};
  if (msmSecurity) {
    // Looks for foreign elements ahead of CheckSequence so that they get the conflict reason. What
    // is left for CheckSequence is an empty security element, a repeated OneX or stray text.
    for (pugi::xml_node item : msmSecurity.children())
      if (item.type() == pugi::node_element && std::strcmp(item.name(), "OneX") != 0)
        throw Refusal{WLAN_REASON_CODE_CONFLICT_SECURITY,
                      std::string("MSM security holds ") + item.name() + " beside IHV security"};
    CheckSequence(msmSecurity, {{"OneX", 1, 1}});
    if (!useMsOneX)
      throw Refusal{WLAN_REASON_CODE_CONFLICT_SECURITY, "MSM security beside IHV security without useMSOneX"};
    CheckOneX(oneX);
  }
}

}  // namespace

// Catches Refusal alone; other exceptions, such as std::bad_alloc, pass on to the caller. On
// success `why` is emptied, so an old text in the caller's string does not survive.
DWORD CheckWlanProfileDocument(const std::u16string& xml, std::string* why) {
  try {
    CheckDocument(xml);
  } catch (const Refusal& r) {
    if (why) *why = r.why;
    return r.reason;
  }
  if (why) why->clear();
  return WLAN_REASON_CODE_SUCCESS;
}

DWORD CheckEapUserCredentials(const std::u16string& xml, std::string* why) {
  // Sets the text and yields the one error code in a single expression, so each failed test below
  // can return at once.
  auto refuse = [&](const char* text) {
    if (why) *why = text;
    return static_cast<DWORD>(ERROR_BAD_PROFILE);
  };
  const std::string text = Utf8(xml);
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size())) return refuse("not well-formed XML");
  pugi::xml_node root = doc.document_element();
  if (!root || std::strcmp(root.name(), "EapHostUserCredentials") != 0)
    return refuse("the root is not EapHostUserCredentials");
  if (std::strcmp(root.attribute("xmlns").value(), kEapUserCredentialsNs) != 0)
    return refuse("EapHostUserCredentials is not in its namespace");
  pugi::xml_node method, credentials;
  for (pugi::xml_node c : root.children()) {
    if (c.type() != pugi::node_element) continue;
    // Accepts two elements in a fixed order: EapMethod while nothing has been found, then
    // Credentials once the method is there. Credentials first, a second EapMethod or anything
    // after Credentials falls to the last branch. Prefixes are ignored.
    if (!method && !credentials && LocalName(c.name()) == "EapMethod") {
      method = c;
    } else if (method && !credentials && LocalName(c.name()) == "Credentials") {
      credentials = c;
    } else {
      return refuse("EapHostUserCredentials holds something other than EapMethod then Credentials");
    }
  }
  // Reached when the children ran out early: a root without elements lacks the method, and one
  // with EapMethod alone lacks the credentials.
  if (!method) return refuse("no EapMethod");
  if (!credentials) return refuse("no Credentials");
  pugi::xml_node type;
  for (pugi::xml_node c : method.children())
    if (c.type() == pugi::node_element && LocalName(c.name()) == "Type") type = c;
  // The form is what counts: one to three decimal digits after trimming. "25" passes; "1000", "-1"
  // and an absent Type are refused.
  const std::string t = type ? Trimmed(type.text().get()) : std::string();
  if (t.empty() || t.size() > 3 || t.find_first_not_of("0123456789") != std::string::npos)
    return refuse("EapMethod has no EAP type number");
  if (why) why->clear();
  return ERROR_SUCCESS;
}

}  // namespace sim
