// libFuzzer entry for the WLAN profile builder and the XPath reads. The
// first input byte picks the target. For the builder the rest fills a
// station profile record (its pointers cleared); the document built must
// parse and its hex element must give the SSID back (an 802.1X profile whose
// method has no writer gets no document). For the XPath read the
// rest is a document and an expression, separated by a zero byte; the
// document also goes through the profile manager's own reads (the
// connection type and the diagnostics flag), whose output buffers are
// smaller than what a document may hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Win32.h"
#include "station/device/IhvWapiXml.h"
#include "station/device/StationProfile.h"
#include "station/device/WlanProfileManager.h"
#include "station/device/WlanProfileXml.h"
#include "tests/fuzz/FuzzMachine.h"

using namespace corvina;

namespace {

void Fail(const char* what, const std::u16string& document) {
  std::fprintf(stderr, "%s:\n", what);
  for (char16_t c : document) std::fputc(c < 0x80 ? static_cast<char>(c) : '?', stderr);
  std::fputc('\n', stderr);
  __builtin_trap();
}

std::u16string Widen(const std::string& s) {
  std::u16string w;
  for (char c : s) w += static_cast<char16_t>(static_cast<unsigned char>(c));
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::TheMachine("wlan-profile");
  if (size < 1) return 0;
  if (data[0] & 1) {
    auto parts = kvfuzz::Split(data + 1, size - 1, '\0', 2);
    const std::u16string document = Widen(parts[0]);
    std::u16string text;
    XmlSelectSingleNodeText(document, Widen(parts[1]), &text);
    // The reads the manager makes of a stored profile, each into a buffer
    // of exactly the size it passes.
    CWlanProfileManager manager(nullptr, nullptr, nullptr, 0);
    const size_t sizes[] = {1, 16, 256};
    for (size_t n : sizes) {
      std::unique_ptr<WCHAR[]> out(new WCHAR[n]);
      manager.GetXPathText(document.c_str(), u"/WLANProfile/connectionType", out.get(), n);
      manager.GetXPathText(document.c_str(), u"/WLANProfile/IHV/connectivity/CCX/Diagnostics", out.get(), n);
      manager.GetXPathText(document.c_str(), Widen(parts[1]).c_str(), out.get(), n);
    }
    return 0;
  }
  auto profile = std::make_unique<_STATION_PROFILE>();
  std::memset(profile.get(), 0, sizeof *profile);
  std::memcpy(profile.get(), data + 1, std::min(size - 1, sizeof *profile));
  _STATION_PROFILE& p = *profile;
  p.WpaNoneKey = p.WEPKey1 = p.WEPKey2 = p.WEPKey3 = p.WEPKey4 = nullptr;
  p.WpaNoneKeySize = p.WEPKey1Size = p.WEPKey2Size = p.WEPKey3Size = p.WEPKey4Size = 0;
  p.EapConfigBlob = nullptr;
  p.EapConfigBlobLen = 0;
  p.SSID.SsidLength %= 33;
  if (p.SSID.SsidLength == 0) return 0;  // never given to the builder

  std::u16string name, cdata, document, credentials;
  int bssType = 0, lock = 0;
  CWlanProfileXmlBuilder().Build(name, cdata, p, &bssType, document, credentials, &lock, nullptr, nullptr);
  // Only an 802.1X profile whose method has no configuration writer is left
  // without a document.
  if (document.empty()) {
    if (p.Use8021X != 1 || WritesIhvSecurity(p)) Fail("no document for a profile that can be written", document);
    return 0;
  }
  std::u16string hex;
  if (!XmlSelectSingleNodeText(document, u"/*[local-name()='WLANProfile']/*[local-name()='SSIDConfig']"
                                         u"/*[local-name()='SSID']/*[local-name()='hex']",
                               &hex))
    Fail("the document does not parse or has no SSID hex", document);
  const std::string expected = BytesToHexLower(p.SSID.Ssid, p.SSID.SsidLength);
  if (hex != Widen(expected)) Fail("the SSID hex does not give the SSID back", document);
  return 0;
}
