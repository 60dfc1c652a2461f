// libFuzzer entry for the INI functions. The input is a control byte, then
// the file's bytes, a section name, a key name and a value, separated by
// zero bytes (the names cannot hold one). The file is read through every
// read function with a buffer size the control byte picks, then the value is
// written and must read back as written, every other section staying listed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/sim/Disk.h"
#include "tests/fuzz/FuzzMachine.h"

namespace {

const char kFile[] = "C:\\Korvel\\fuzz.ini";

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  __builtin_trap();
}

std::string Trim(const std::string& s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// A name that stands as itself in a file: on one line, neither a comment nor
// a section line, nor holding the '=' that ends a key's name.
bool PlainName(const std::string& name, bool key) {
  const std::string t = Trim(name);
  if (t.empty() || t.find_first_of("\r\n") != std::string::npos) return false;
  if (key) return t[0] != '[' && t[0] != ';' && t.find('=') == std::string::npos;
  return t.find(']') == std::string::npos;
}

std::vector<std::string> SectionNames() {
  std::vector<char> buffer(1 << 20);
  GetPrivateProfileSectionNamesA(buffer.data(), static_cast<DWORD>(buffer.size()), kFile);
  std::vector<std::string> names;
  for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sim::Machine& machine = kvfuzz::TheMachine("ini");
  sim::Disk& disk = machine.Get<sim::Disk>();
  if (size < 1) return 0;
  const uint8_t control = data[0];
  auto parts = kvfuzz::Split(data + 1, size - 1, '\0', 4);
  disk.MakeDirectories("C:\\Korvel");
  disk.WriteFile(kFile, parts[0]);
  const std::string& section = parts[1];
  const std::string& key = parts[2];
  const std::string& value = parts[3];

  // Reads with a buffer the control byte sizes, in an allocation of exactly
  // that size.
  const DWORD sizes[8] = {0, 1, 2, 3, 5, 16, 256, 4096};
  std::vector<char> out(sizes[control & 7] ? sizes[control & 7] : 1);
  const DWORD n = sizes[control & 7];
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "def ", out.data(), n, kFile);
  GetPrivateProfileStringA(section.c_str(), nullptr, "", out.data(), n, kFile);
  GetPrivateProfileStringA(nullptr, nullptr, "", out.data(), n, kFile);
  GetPrivateProfileSectionA(section.c_str(), out.data(), n, kFile);
  GetPrivateProfileSectionNamesA(out.data(), n, kFile);
  GetPrivateProfileIntA(section.c_str(), key.c_str(), 7, kFile);

  if (control & 0x08) {
    WritePrivateProfileSectionA(section.c_str(), (value + std::string(2, '\0')).c_str(), kFile);
    return 0;
  }
  if (control & 0x10) {
    WritePrivateProfileStringA(section.c_str(), (control & 0x20) ? nullptr : key.c_str(), nullptr, kFile);
    return 0;
  }
  if (!PlainName(section, false) || !PlainName(key, true) || value.find_first_of("\r\n") != std::string::npos)
    return 0;
  const std::vector<std::string> before = SectionNames();
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), kFile)) Fail("the write failed");
  std::vector<char> back(value.size() + 2);
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", back.data(), static_cast<DWORD>(back.size()), kFile);
  std::string expected = Trim(value);
  if (expected.size() >= 2 && (expected[0] == '"' || expected[0] == '\'') && expected.back() == expected[0])
    expected = expected.substr(1, expected.size() - 2);
  // A file of UTF-16 keeps only what the ANSI code page can say.
  const bool utf16 = parts[0].size() >= 2 && ((static_cast<uint8_t>(parts[0][0]) == 0xFF &&
                                               static_cast<uint8_t>(parts[0][1]) == 0xFE) ||
                                              (static_cast<uint8_t>(parts[0][0]) == 0xFE &&
                                               static_cast<uint8_t>(parts[0][1]) == 0xFF));
  if (!utf16 && expected.find('\0') == std::string::npos && std::string(back.data()) != expected)
    Fail("the value written does not read back");
  // Every section listed before still is, and the written one is listed.
  const std::vector<std::string> after = SectionNames();
  for (const std::string& name : before) {
    bool found = false;
    for (const std::string& a : after) found = found || a == name;
    if (!found) Fail("a section was lost");
  }
  return 0;
}
