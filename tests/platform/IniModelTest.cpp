// Long runs of writes, deletes and outside edits on one INI file, each checked
// against a plain model of sections and keys: through the profile functions
// and in the file's own bytes, so that whatever the functions keep between
// calls can neither lose nor garble a line, nor hide another program's edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "tests/platform/SysFixture.h"

namespace {

const char* kFile = "C:\\Korvel\\model.ini";

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Sections in file order, each with its keys in file order; names match
// without case and keep the case they were first written with.
struct Model {
  using Keys = std::vector<std::pair<std::string, std::string>>;
  std::vector<std::pair<std::string, Keys>> sections;

  std::vector<std::pair<std::string, Keys>>::iterator Find(const std::string& name) {
    return std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return SameName(s.first, name); });
  }
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    auto s = Find(section);
    if (s == sections.end()) s = sections.insert(sections.end(), {section, {}});
    auto k = std::find_if(s->second.begin(), s->second.end(), [&](const auto& kv) { return SameName(kv.first, key); });
    if (k == s->second.end())
      s->second.push_back({key, value});
    else
      k->second = value;
  }
  void DeleteKey(const std::string& section, const std::string& key) {
    auto s = Find(section);
    if (s == sections.end()) return;
    std::erase_if(s->second, [&](const auto& kv) { return SameName(kv.first, key); });
  }
  void ReplaceSection(const std::string& section, const Keys& keys) {
    auto s = Find(section);
    if (s == sections.end()) s = sections.insert(sections.end(), {section, {}});
    s->second = keys;
  }
  void DeleteSection(const std::string& section) {
    std::erase_if(sections, [&](const auto& s) { return SameName(s.first, section); });
  }
  std::string Text() const {
    std::string t;
    for (const auto& [name, keys] : sections) {
      t += "[" + name + "]\r\n";
      for (const auto& [k, v] : keys) t += k + "=" + v + "\r\n";
    }
    return t;
  }
};

// The file's bytes read as sections and keys; blank lines carry nothing.
Model Parse(const std::string& bytes) {
  Model m;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      m.sections.push_back({line.substr(1, line.size() - 2), {}});
    } else {
      const size_t eq = line.find('=');
      if (eq == std::string::npos || m.sections.empty()) {
        m.sections.push_back({"<garbled: " + line + ">", {}});
        continue;
      }
      m.sections.back().second.push_back({line.substr(0, eq), line.substr(eq + 1)});
    }
  }
  return m;
}

std::vector<std::string> Strings(const std::vector<char>& buffer, DWORD size) {
  std::vector<std::string> out;
  for (size_t at = 0; at < size && buffer[at];) {
    out.emplace_back(&buffer[at]);
    at += out.back().size() + 1;
  }
  return out;
}

class IniModel : public ::testing::TestWithParam<unsigned> {
 protected:
  sim::Disk& disk() { return (*machine_).Get<sim::Disk>(); }

  // What the profile functions say of the file, as a model.
  Model Read() {
    Model m;
    std::vector<char> names(1 << 16);
    const DWORD n = GetPrivateProfileSectionNamesA(names.data(), static_cast<DWORD>(names.size()), kFile);
    for (const std::string& name : Strings(names, n)) {
      std::vector<char> keys(1 << 16);
      const DWORD k = GetPrivateProfileSectionA(name.c_str(), keys.data(), static_cast<DWORD>(keys.size()), kFile);
      Model::Keys pairs;
      for (const std::string& line : Strings(keys, k)) {
        const size_t eq = line.find('=');
        pairs.push_back({line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1)});
        char value[256];
        GetPrivateProfileStringA(name.c_str(), pairs.back().first.c_str(), "<none>", value, sizeof value, kFile);
        EXPECT_EQ(value, pairs.back().second) << name << "/" << pairs.back().first;
      }
      m.sections.push_back({name, pairs});
    }
    return m;
  }

  systest::Machine machine_;
};

TEST_P(IniModel, EveryChangeReadsBackAndLiesInTheFileWhole) {
  std::mt19937 random(GetParam());
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> sectionNames = {"Home", "Office", "Cafe", "Lab", "Attic", "Porch"};
  const std::vector<std::string> keyNames = {"SSID", "Channel", "Auth", "Key1", "Key2", "Power", "Mode"};
  auto nameOf = [&](const std::vector<std::string>& names) {
    std::string n = names[static_cast<size_t>(pick(static_cast<int>(names.size())))];
    if (pick(4) == 0) std::transform(n.begin(), n.end(), n.begin(), [](char c) { return std::toupper(c); });
    return n;
  };
  auto valueOf = [&] {
    std::string v(static_cast<size_t>(1 + pick(12)), 'a');
    for (char& c : v) c = static_cast<char>('a' + pick(26));
    return v;
  };
  disk().MakeDirectories("C:\\Korvel");
  Model model;
  for (int step = 0; step < 400; ++step) {
    const int what = pick(100);
    std::string label = "step " + std::to_string(step) + ": ";
    if (what < 60) {
      const std::string s = nameOf(sectionNames), k = nameOf(keyNames), v = valueOf();
      ASSERT_TRUE(WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), kFile)) << label;
      model.Set(s, k, v);
      label += "set " + s + "/" + k;
    } else if (what < 82) {
      const std::string s = nameOf(sectionNames), k = nameOf(keyNames);
      WritePrivateProfileStringA(s.c_str(), k.c_str(), nullptr, kFile);
      model.DeleteKey(s, k);
      label += "delete " + s + "/" + k;
    } else if (what < 80) {
      // The section's lines replaced at once, by fewer, as many or more.
      const std::string s = nameOf(sectionNames);
      Model::Keys keys;
      std::string list;
      for (int n = pick(6); n > 0; --n) {
        const std::string k = keyNames[static_cast<size_t>(pick(static_cast<int>(keyNames.size())))];
        if (std::any_of(keys.begin(), keys.end(), [&](const auto& kv) { return kv.first == k; })) continue;
        keys.push_back({k, valueOf()});
        list += k + "=" + keys.back().second + '\0';
      }
      list += '\0';
      ASSERT_TRUE(WritePrivateProfileSectionA(s.c_str(), list.data(), kFile)) << label;
      model.ReplaceSection(s, keys);
      label += "replace " + s;
    } else if (what < 88) {
      const std::string s = nameOf(sectionNames);
      WritePrivateProfileStringA(s.c_str(), nullptr, nullptr, kFile);
      model.DeleteSection(s);
      label += "delete " + s;
    } else if (!model.sections.empty()) {
      // Another program rewrites the file with one value changed to another
      // of the same length, at the same moment of the machine's clock.
      auto& keys = model.sections[static_cast<size_t>(pick(static_cast<int>(model.sections.size())))].second;
      if (keys.empty()) continue;
      std::string& value = keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))].second;
      value[0] = value[0] == 'z' ? 'a' : static_cast<char>(value[0] + 1);
      ASSERT_TRUE(disk().WriteFile(kFile, model.Text())) << label;
      label += "outside edit";
    }
    // A section left with no keys may stay as an empty heading: the model
    // compares the sections that hold keys.
    auto keyed = [](Model m) {
      std::erase_if(m.sections, [](const auto& s) { return s.second.empty(); });
      return m.Text();
    };
    ASSERT_EQ(keyed(Read()), keyed(model)) << label;
    const auto bytes = disk().ReadFile(kFile);
    ASSERT_EQ(keyed(Parse(bytes.value_or(""))), keyed(model)) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, IniModel, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
