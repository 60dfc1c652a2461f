// A simulated machine with the soft-AP utility installed: the program is
// registered, its ini and English language file sit beside the executable,
// the station utility's executable beside it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/Adapter.h"
#include "platform/sim/Disk.h"
#include "platform/sim/Paint.h"
#include "platform/sim/Registry.h"
#include "platform/testing/BelvaneSetup.h"
#include "platform/testing/Host.h"
#include "softap/BelvaneApp.h"
#include "softap/HideDlg.h"

namespace aptest {

// A station of the air that joins the access point.
inline constexpr char kStation[] = "[ap_station]\nmac=00:1B:2C:3D:4E:5F\nssid=SoftAP-56\nsecurity=open\n";

// The program ini with the 11n Setting page in the sheet.
inline std::string IniWith11n() {
  std::string ini = kvtest::DefaultBelvaneIni();
  ini.replace(ini.find("11n Setting=0"), 13, "11n Setting=1");
  return ini;
}

class ApMachine {
 public:
  explicit ApMachine(const std::string& overlay = "", const std::string& ini = kvtest::DefaultBelvaneIni(),
                     bool withStation = true)
      : host_(overlay) {
    kvtest::RegisterBelvane(&belvane::BelvaneMain);
    kvtest::InstallBelvaneFiles(host_, ini, kvtest::DefaultBelvaneEnglish(), withStation);
  }

  kvtest::Host& host() { return host_; }
  sim::Disk& disk() { return host_.machine().Get<sim::Disk>(); }
  sim::Registry& registry() { return host_.machine().Get<sim::Registry>(); }
  std::shared_ptr<sim::Adapter> adapter() { return host_.machine().Get<sim::Adapters>().First(); }
  std::string classKey() { return sim::Adapters::ClassKeyPath(*adapter()); }
  std::string apDefault() { return classKey() + "\\ApDefault"; }
  std::string Value(const std::string& key, const std::string& name) {
    auto v = registry().GetString(key, name);
    return v ? *v : "<missing>";
  }

  kvtest::ProcessRef Start(const std::string& args = "-s") {
    sim::StartOptions o;
    o.currentDirectory = "C:\\Program Files\\Korvel";
    auto p = host_.Start("Belvane", args, o);
    host_.RunUntilIdle();
    return p;
  }
  HWND Hidden() { return host_.FindWindow("Korvel Wireless UI"); }

  // The on-wire OIDs of the sets the driver received, in order.
  std::vector<uint32_t> SetOids() {
    std::vector<uint32_t> oids;
    for (const sim::OidRequest& r : adapter()->Log())
      if (r.set) oids.push_back(r.oid);
    return oids;
  }
  // Machine times of the queries of one OID.
  std::vector<uint64_t> QueryTimes(uint32_t oid) {
    std::vector<uint64_t> times;
    for (const sim::OidRequest& r : adapter()->Log())
      if (!r.set && r.oid == oid) times.push_back(r.timeMs);
    return times;
  }
  // The data of the last set of an on-wire OID (empty when none).
  std::vector<uint8_t> LastSet(uint32_t oid) {
    std::vector<uint8_t> data;
    for (const sim::OidRequest& r : adapter()->Log())
      if (r.set && r.oid == oid) data = r.data;
    return data;
  }

  template <class F>
  auto Read(const kvtest::ProcessRef& p, F f) {
    decltype(f()) result{};
    host_.RunOn(p, [&] { result = f(); });
    return result;
  }

 private:
  kvtest::Host host_;
};

// The page of the open property sheet with this caption, or null.
inline HWND SheetPage(ApMachine& m, const std::string& caption) {
  HWND sheet = m.host().FindWindow("Korvel Soft AP Configuration");
  for (HWND c = sheet ? GetWindow(sheet, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
    char text[64] = {};
    GetWindowTextA(c, text, sizeof text);
    if (caption == text) return c;
  }
  return nullptr;
}

// Clicks the open property sheet's tab with this text, as the user does
// (a tab out of view is scrolled to first); false when there is no such tab.
inline bool ClickSheetTab(ApMachine& m, const std::string& text) {
  HWND sheet = m.host().FindWindow("Korvel Soft AP Configuration");
  HWND tabs = sheet ? GetDlgItem(sheet, AFX_IDC_TAB_CONTROL) : nullptr;
  const int count = tabs ? static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    char label[64] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = label;
    item.cchTextMax = sizeof label;
    SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    if (text != label) continue;
    if (!m.host().PickTab(tabs, i)) return false;
    m.host().RunUntilIdle();
    return true;
  }
  return false;
}

// Chooses item `id` of the utility's tray menu as the user does: a right
// click on its icon, then the item. False when the menu that opened does
// not offer the item (the menu then closes with nothing chosen).
inline bool ChooseFromTray(ApMachine& m, UINT id) {
  const size_t before = sim::ShownMenus().size();
  sim::ChooseNextMenuItem(id);
  if (!m.host().ClickTray("rclick")) return false;
  m.host().RunUntilIdle();
  const auto menus = sim::ShownMenus();
  if (menus.size() <= before) return false;
  for (const sim::MenuItemView& item : menus.back().items)
    if (item.id == id) return true;
  return false;
}

// Types over the whole text of the window's control `id` as a user does
// and lets the program take it in.
inline void Retype(ApMachine& m, HWND window, int id, const std::string& text) {
  m.host().TypeOver(GetDlgItem(window, id), text);
  m.host().RunUntilIdle();
}

// Chooses item `index` of the window's drop-down list `id` as a user does.
inline void Choose(ApMachine& m, HWND window, int id, int index) {
  m.host().Pick(GetDlgItem(window, id), index);
  m.host().RunUntilIdle();
}

// The cells of one row of a list view, joined by '|', as the user reads them.
inline std::string ListRow(HWND list, int row, int columns = 9) {
  std::string out;
  for (int c = 0; c < columns; ++c) {
    char text[128] = {};
    LVITEMA item = {};
    item.iSubItem = c;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    out += (c ? "|" : "") + std::string(text);
  }
  return out;
}

inline uint32_t U32At(const std::vector<uint8_t>& d, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < d.size(); ++i) v |= static_cast<uint32_t>(d[at + i]) << (8 * i);
  return v;
}

}  // namespace aptest
