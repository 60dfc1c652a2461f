// A user on the site survey page of a running utility who connects to a
// listed network: the row's choice and Connect, the security editor panel
// that opens for a secured network (its tabs, typed keys, OK), what a panel
// hands over when the test sets it directly, and the connect record the
// page queued.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "station/profiles/Page8021XDlg.h"
#include "station/profiles/PageAuthEncryDlg.h"
#include "station/profiles/PageWAPIDlg.h"
#include "station/profiles/ProfileEditorDlg.h"
#include "station/shell/SecurityEditorDlg.h"
#include "station/survey/LinkStatusDlg.h"
#include "tests/station/survey/SurveyMachine.h"

namespace surveytest {

// The connect record the page built, as the action queue's copy of it
// (g_pCurrentProfile) holds it once queued.
struct Built {
  bool present = false;
  int AuthMode = 0, CipherMode = 0, LockBssid = 0, Use8021X = 0, NetworkType = 0, Channel = 0, RtsThresh = 0;
  int PreambleType = 0, Filled = 0, ConnectNow = 0, WapiKeyType = 0, LeapEnabled = 0, LeapUserLength = 0;
  int AuthenProtocol = 0;
  std::string Ssid, Bssid, Psk, Id, TunnelId, UserCert, AsCert, LeapUser;
  std::vector<std::pair<int, ULONG>> Keys;  // block size, KeyIndex
  std::vector<std::string> KeyBytes;        // the key material of each block
};

// The default settings file with WAPI support switched on.
inline std::string WapiIni() {
  std::string ini = kvtest::DefaultCorvinaIni();
  const size_t at = ini.find("SupportWAPI=0");
  if (at != std::string::npos) ini.replace(at, 13, "SupportWAPI=1");
  return ini;
}

class SurveyConnectFixture : public ::testing::Test {
 public:
  SurveyConnectFixture(const char* air, const std::string& ini,
                       const std::function<void(kvtest::Host&)>& prepare = nullptr)
      : m_(air, ini, prepare) {
    m_.ClickTab(corvina::IDC_TAB_SITESURVEY);
    m_.host().RunFor(2100);
  }

  // The user's click on the row showing `ssid` ("" for a hidden one).
  void ChooseRow(const std::string& ssid) {
    const int row = m_.Read([this, ssid] {
      const auto& rows = m_.Survey()->Rows();
      for (size_t i = 0; i < rows.size(); ++i)
        if (std::string(static_cast<LPCSTR>(rows[i].Ssid)) == ssid) return static_cast<int>(i);
      return -1;
    });
    ASSERT_GE(row, 0) << ssid;
    m_.ClickRow(m_.ListHwnd(), row);
  }
  // The row's choice, then Connect.
  void Connect(const std::string& ssid) {
    ChooseRow(ssid);
    m_.host().Click(m_.SurveyHwnd(), corvina::CPageSiteSurveyDlg::IDC_CONNECT);
    m_.host().RunFor(100);
  }
  // The row's choice, then Add To Profile.
  void AddToProfile(const std::string& ssid) {
    ChooseRow(ssid);
    m_.host().Click(m_.SurveyHwnd(), corvina::CPageSiteSurveyDlg::IDC_ADD_PROFILE);
    m_.host().RunFor(10);
  }

  // What a panel's OK hands over, set directly, then the page's connect, run
  // from the UI thread's own loop (a message box it opens must not block
  // the test).
  void Finish(std::function<void(corvina::CPageSiteSurveyDlg&)> set) {
    m_.Do([&] {
      set(*m_.Survey());
      Page() = m_.Survey();
      ::SetTimer(nullptr, 0, 1, &ConnectFromLoop);
    });
    m_.host().RunFor(100);
  }

  bool PanelShown(int panel) {
    const std::string view = m_.View(m_.PanelHwnd(panel));
    return view.substr(0, view.find('\n')).find(" visible") != std::string::npos;
  }
  // The link status line past the connect's quiet window and a tick of the
  // link status panel.
  std::string LinkStatus() {
    m_.host().RunFor(20000);
    return m_.Control(m_.PanelHwnd(corvina::PANEL_LINK_STATUS), corvina::CLinkStatusDlg::IDC_STATUS);
  }
  bool Joined(const std::string& ssid) { return LinkStatus().find("\"" + ssid + " <--> ") != std::string::npos; }

  // The profile editor panel, which Add To Profile opens.
  corvina::CProfileEditorDlg* ProfileEditor() {
    return m_.Read([this] {
      return static_cast<corvina::CProfileEditorDlg*>(m_.Main()->Panel(corvina::PANEL_PROFILE_EDITOR));
    });
  }
  // PEAP's entries on a credentials sub-page of either editor: the outer
  // identity, then the tunnel's identity and password.
  void PeapCredentials(HWND credentials, const char* password) {
    Type(credentials, corvina::IDC_NP_USER, "guest");
    Type(credentials, corvina::IDC_NP_TUNNEL_ID, "alice");
    Type(credentials, corvina::IDC_NP_TUNNEL_PASSWORD, password);
  }

  // The security editor panel and its tabs.
  corvina::CSecurityEditorDlg* Editor() {
    return m_.Read([this] {
      return static_cast<corvina::CSecurityEditorDlg*>(m_.Main()->Panel(corvina::PANEL_SECURITY_EDITOR));
    });
  }
  HWND EditorHwnd() { return m_.PanelHwnd(corvina::PANEL_SECURITY_EDITOR); }
  HWND AuthTab() { return m_.Read([this] { return Editor()->m_pAuthEncry->m_hWnd; }); }
  HWND EapTab() { return m_.Read([this] { return Editor()->m_p8021X->m_hWnd; }); }
  HWND Credentials() { return m_.Read([this] { return Editor()->m_p8021X->m_pCredentials->m_hWnd; }); }
  HWND TabStrip() { return m_.Read([this] { return Editor()->m_pTabDlg->m_hWnd; }); }
  // The line of a tab button of the panel's strip (the pages below the
  // strip hold controls with the same ids).
  std::string TabButton(int id) {
    const std::string view = m_.View(TabStrip());
    const size_t at = view.find("\n  [" + std::to_string(id) + "] Button");
    return at == std::string::npos ? "<no tab button>" : view.substr(at + 1, view.find('\n', at + 1) - at - 1);
  }
  // A choice from a menu of the authentication tab (or another window).
  void Menu(HWND window, UINT command) {
    m_.host().Command(window, static_cast<int>(command));
    m_.host().RunFor(10);
  }
  void Type(HWND window, int id, const std::string& text) {
    m_.host().Type(window, id, text);
    m_.host().RunFor(10);
  }
  void Click(HWND window, int id) {
    m_.host().Click(window, id);
    m_.host().RunFor(10);
  }
  void EditorOk() {
    m_.host().Click(EditorHwnd(), corvina::IDC_SECURITY_OK);
    m_.host().RunFor(100);
  }

  Built Record() {
    return m_.Read([this] {
      Built b;
      const corvina::_STATION_PROFILE* p = m_.Survey()->m_pPending ? nullptr : corvina::g_pCurrentProfile;
      if (!p) return b;
      b.present = true;
      b.AuthMode = p->AuthMode;
      b.CipherMode = p->CipherMode;
      b.LockBssid = p->LockBssid;
      b.Use8021X = p->Use8021X;
      b.NetworkType = p->NetworkType;
      b.Channel = p->Channel;
      b.RtsThresh = p->RtsThresh;
      b.PreambleType = p->PreambleType;
      b.Filled = p->Filled;
      b.ConnectNow = p->ConnectNow;
      b.WapiKeyType = p->WAPIPSK_KEYTYPE;
      b.LeapEnabled = p->LeapEnabled;
      b.LeapUserLength = p->LeapUserNameLength;
      b.AuthenProtocol = p->AuthenProtocol;
      b.Ssid.assign(reinterpret_cast<const char*>(p->SSID.Ssid), std::min<ULONG>(p->SSID.SsidLength, 32));
      char mac[32];
      std::snprintf(mac, sizeof mac, "%02X:%02X:%02X:%02X:%02X:%02X", p->Bssid[0], p->Bssid[1], p->Bssid[2],
                    p->Bssid[3], p->Bssid[4], p->Bssid[5]);
      b.Bssid = mac;
      b.Psk.assign(p->WPAPSK, static_cast<size_t>(std::clamp(p->WPAPSKLength, 0, 64)));
      b.Id = p->ID;
      b.TunnelId = p->TunnelID;
      b.UserCert = p->UserCertPath;
      b.AsCert = p->ASCertPath;
      b.LeapUser.assign(p->LeapUserName, static_cast<size_t>(std::clamp(p->LeapUserNameLength, 0, 255)));
      for (int s = 0; s < 4; ++s)
        if (const corvina::NDIS_802_11_KEY* k = corvina::WepKeyBlock(*p, s)) {
          b.Keys.emplace_back(corvina::WepKeyBlockSize(*p, s), k->KeyIndex);
          b.KeyBytes.emplace_back(reinterpret_cast<const char*>(k->KeyMaterial), std::min<ULONG>(k->KeyLength, 13));
        }
      return b;
    });
  }

  SurveyMachine m_;

 private:
  static corvina::CPageSiteSurveyDlg*& Page() {
    static corvina::CPageSiteSurveyDlg* page = nullptr;
    return page;
  }
  static void CALLBACK ConnectFromLoop(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    Page()->ConnectSelected();
  }
};

}  // namespace surveytest
