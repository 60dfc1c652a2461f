// The station utility running on a simulated machine with its main window
// open, and what a settings-page test needs: a page's window, a user's
// choice in one of its lists, the driver's requests since a mark and the
// adapter's class-key values.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Registry.h"
#include "platform/sim/UserInput.h"
#include "platform/sim/Wlan.h"
#include "tests/station/survey/SurveyMachine.h"

namespace settingstest {

class SettingsMachine : public surveytest::SurveyMachine {
 public:
  explicit SettingsMachine(const std::string& overlay = "", const std::string& ini = kvtest::DefaultCorvinaIni())
      : SurveyMachine(overlay, ini) {}

  // A user's choice of item `index` in a drop list of a window.
  void Pick(HWND window, int id, int index) {
    host().Pick(::GetDlgItem(window, id), index);
    host().RunFor(10);
  }
  void Click(HWND window, int id) {
    host().Click(window, id);
    host().RunFor(10);
  }
  // Replaces what an edit holds, as a user who selects it all and types.
  void Type(HWND window, int id, const std::string& text) {
    host().TypeOver(::GetDlgItem(window, id), text.empty() ? std::string("\b") : text);
    host().RunFor(10);
  }
  std::string Text(HWND window, int id) {
    char text[512] = {};
    ::GetDlgItemTextA(window, id, text, sizeof text);
    return text;
  }

  // Connects to a network of the air from the site survey, as a user does
  // (an open network joins at once); true when the adapter associated.
  bool ConnectFromSurvey(const std::string& ssid) {
    ClickTab(corvina::IDC_TAB_SITESURVEY);
    host().RunFor(3000);
    const int row = Read([this, ssid] {
      const auto& rows = Survey()->Rows();
      for (size_t i = 0; i < rows.size(); ++i)
        if (std::string(static_cast<LPCSTR>(rows[i].Ssid)) == ssid) return static_cast<int>(i);
      return -1;
    });
    if (row < 0) return false;
    ClickRow(ListHwnd(), row);
    host().Click(SurveyHwnd(), corvina::CPageSiteSurveyDlg::IDC_CONNECT);
    host().RunFor(3000);
    return adapter()->associated();
  }
  // What the WLAN service did: "connect Cafe reason 0", "disconnect", ...
  std::vector<std::string> WlanLog() { return host().machine().Get<sim::WlanService>().Log(); }

  // Starts a new stretch of the driver's log.
  void Mark() { adapter()->ClearLog(); }
  // The requests since the mark, one line each: "set 0xFF8C0002 09 00 00 00"
  // or "query 0xFF0C0028"; `only` keeps those of the given OIDs.
  std::vector<std::string> Requests(std::vector<uint32_t> only = {}) {
    std::vector<std::string> out;
    for (const sim::OidRequest& r : adapter()->Log()) {
      if (!only.empty() && std::find(only.begin(), only.end(), r.oid) == only.end()) continue;
      char line[64];
      std::snprintf(line, sizeof line, "%s 0x%08X", r.set ? "set" : "query", r.oid);
      std::string text = line;
      if (r.set)
        for (uint8_t b : r.data) {
          std::snprintf(line, sizeof line, " %02X", b);
          text += line;
        }
      if (r.error) text += " refused " + std::to_string(r.error);
      out.push_back(text);
    }
    return out;
  }
  // The set data of the last set of `oid` since the mark (empty when none).
  std::vector<uint8_t> LastSet(uint32_t oid) {
    std::vector<uint8_t> data;
    for (const sim::OidRequest& r : adapter()->Log())
      if (r.set && r.oid == oid) data = r.data;
    return data;
  }

  std::string ClassKeyPath() { return sim::Adapters::ClassKeyPath(*adapter()); }
  sim::Registry& registry() { return host().machine().Get<sim::Registry>(); }
  // A value's bytes as text ("<missing>" when there is none).
  std::string ClassKeyText(const char* name) { return ValueText(ClassKeyPath(), name); }
  std::string ValueText(const std::string& path, const char* name) {
    auto v = registry().GetValue(path, name);
    return v ? std::string(v->data.begin(), v->data.end()) : "<missing>";
  }
  // A REG_DWORD value, or -1 when there is none.
  long long ClassKeyDword(const char* name) { return Dword(ClassKeyPath(), name); }
  long long Dword(const std::string& path, const char* name) {
    auto v = registry().GetValue(path, name);
    if (!v || v->data.size() < 4) return -1;
    return v->data[0] | (v->data[1] << 8) | (v->data[2] << 16) | (static_cast<long long>(v->data[3]) << 24);
  }
};

}  // namespace settingstest
