/*
 * Turns INI-like text into an ordered list of sections and answers typed lookups on it. Merge
 * splits the lines and appends what it finds, Get scans for the first match, and GetInt and
 * GetBool build on Get, so a value that is missing, empty or unreadable yields the caller's
 * default. Repeated keys and sections are kept, with Get and First answering from the earliest.
 * ParseHexBytes stands apart from the sections.
 */
#include "platform/sim/Description.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <strings.h>

namespace sim {

namespace {
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}
bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
}  // namespace

bool Section::Has(const std::string& key) const {
  return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return SameText(e.first, key); });
}

std::string Section::Get(const std::string& key, const std::string& def) const {
  for (const auto& e : entries)
    if (SameText(e.first, key)) return e.second;
  return def;
}

long long Section::GetInt(const std::string& key, long long def) const {
  std::string v = Get(key, "");
  if (v.empty()) return def;
  char* end = nullptr;
  // Base 0 lets the prefix choose the radix: "0x1F" gives 31 and "010" gives 8. The end check
  // turns "12ab" into def rather than 12.
  long long r = std::strtoll(v.c_str(), &end, 0);
  return (end && *end == '\0') ? r : def;
}

bool Section::GetBool(const std::string& key, bool def) const {
  std::string v = Get(key, "");
  if (v.empty()) return def;
  if (v == "1" || SameText(v, "true") || SameText(v, "yes") || SameText(v, "on")) return true;
  if (v == "0" || SameText(v, "false") || SameText(v, "no") || SameText(v, "off")) return false;
  return def;
}

void Section::Set(const std::string& key, const std::string& value) {
  for (auto& e : entries)
    if (SameText(e.first, key)) {
      e.second = value;
      return;
    }
  entries.emplace_back(key, value);
}

Description Description::Parse(const std::string& text) {
  Description d;
  d.Merge(text);
  return d;
}

void Description::Merge(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  // Points into sections, whose growth may move its elements, so cur is taken afresh from each Add
  // and not kept across one.
  Section* cur = nullptr;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      cur = &Add(Trim(t.substr(1, t.size() - 2)));
      continue;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    if (!cur) cur = &Add("");
    // Splitting at the first '=' keeps later ones in the value: "k=a=b" stores k with "a=b".
    // Appending, unlike Set, leaves a repeated key's first value in force.
    cur->entries.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
  }
}

// The pointers lead into sections and may dangle once a section is added.
std::vector<const Section*> Description::All(const std::string& name) const {
  std::vector<const Section*> r;
  for (const auto& s : sections)
    if (SameText(s.name, name)) r.push_back(&s);
  return r;
}

const Section* Description::First(const std::string& name) const {
  for (const auto& s : sections)
    if (SameText(s.name, name)) return &s;
  return nullptr;
}

Section& Description::Add(const std::string& name) {
  sections.push_back(Section{name, {}});
  return sections.back();
}

Section& Description::Ensure(const std::string& name) {
  for (auto& s : sections)
    if (SameText(s.name, name)) return s;
  return Add(name);
}

std::string Description::ToText() const {
  std::ostringstream out;
  for (const auto& s : sections) {
    out << '[' << s.name << "]\n";
    for (const auto& e : s.entries) out << e.first << '=' << e.second << '\n';
  }
  return out.str();
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2 != 0) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    // Checking both digits first keeps stoi from throwing or accepting a sign; "1f" becomes 31.
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || !std::isxdigit(static_cast<unsigned char>(text[i + 1])))
      return false;
    out->push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return true;
}

}  // namespace sim
