// Helpers of the XML writer tests: UTF-16 output back to UTF-8 for
// comparison and for parsing with pugixml.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace xmltest {

inline std::string Utf8(const std::u16string& w) {
  std::string s;
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size()) c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
    if (c < 0x80) {
      s += char(c);
    } else if (c < 0x800) {
      s += char(0xC0 | (c >> 6));
      s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      s += char(0xE0 | (c >> 12));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
    } else {
      s += char(0xF0 | (c >> 18));
      s += char(0x80 | ((c >> 12) & 0x3F));
      s += char(0x80 | ((c >> 6) & 0x3F));
      s += char(0x80 | (c & 0x3F));
    }
  }
  return s;
}

// All character data of an element, across CDATA sections.
inline std::string Text(const pugi::xml_node& node) {
  std::string s;
  for (const auto& child : node.children())
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) s += child.value();
  return s;
}

// Parses a document; the result's status tells whether it is well formed.
inline pugi::xml_parse_result Parse(pugi::xml_document& doc, const std::string& text) {
  return doc.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration);
}

// A fragment (several top-level elements) inside one root, for parsing.
inline pugi::xml_parse_result ParseFragment(pugi::xml_document& doc, const std::string& text) {
  return doc.load_string(("<fragment>" + text + "</fragment>").c_str());
}

}  // namespace xmltest
