// A machine description: the data a simulated machine is built from.
//
// The text form is INI-like: "[section]" lines open a section, "key=value"
// lines fill it, ';' and '#' start comment lines. A section name may repeat
// ("[network]" once per network on the air); each component of the machine
// reads the sections it owns and ignores the rest.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

class Section {
 public:
  std::string name;
  // Keys in the order written; lookups ignore case.
  std::vector<std::pair<std::string, std::string>> entries;

  bool Has(const std::string& key) const;
  std::string Get(const std::string& key, const std::string& def = "") const;
  long long GetInt(const std::string& key, long long def = 0) const;  // decimal or 0x hex
  bool GetBool(const std::string& key, bool def = false) const;       // 1/0, true/false, yes/no
  void Set(const std::string& key, const std::string& value);
};

// Hex digits two per byte, as descriptions write keys and element bodies;
// false (and *out unspecified) for an odd count or a non-hex character.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* out);

class Description {
 public:
  Description() = default;
  static Description Parse(const std::string& text);

  std::vector<const Section*> All(const std::string& name) const;  // every section of that name
  const Section* First(const std::string& name) const;             // null when absent
  Section& Add(const std::string& name);                           // appends a new section
  Section& Ensure(const std::string& name);                        // first of that name, added when absent
  // Appends the sections of another text (later sections win for First()
  // only when the earlier one is removed; components read All() or First()).
  void Merge(const std::string& text);
  std::string ToText() const;

  std::vector<Section> sections;
};

}  // namespace sim
