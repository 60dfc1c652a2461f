/*
 * Labels the WPS tab from the language table and moves ten strings between m_Values and their
 * controls. The two ID arrays, the label list and m_Values run in parallel, so one index means the
 * same attribute in all four. UpdateData reaches the strings through DoDataExchange.
 */
#include "station/settings/PageWPSStatusDlg.h"

#include "station/shell/CorvinaDlg.h"
#include "station/shell/LangStrings.h"
#include "station/survey/LanguageFont.h"

namespace corvina {

// The value IDs skip 1224: index 8 pairs value 1225 with label 1214, so neither ID can be computed
// from the other.
const int CPageWPSStatusDlg::kValueIds[kValueCount] = {1216, 1217, 1218, 1219, 1220, 1221, 1222, 1223, 1225, 1226};
const int CPageWPSStatusDlg::kLabelIds[kValueCount] = {1206, 1207, 1208, 1209, 1210, 1211, 1212, 1213, 1214, 1215};

BEGIN_MESSAGE_MAP(CPageWPSStatusDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageWPSStatusDlg::CPageWPSStatusDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageWPSStatusDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  for (int i = 0; i < kValueCount; ++i) DDX_Text(dx, kValueIds[i], m_Values[i]);
}

BOOL CPageWPSStatusDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  CreateLanguageFont(m_Font, 16);
  const CLangStrings& t = g_LangStrings;
  const CString* labels[kValueCount] = {&t.IDS_AUTH_TYPE,      &t.IDS_ENCRY_TYPE,     &t.IDS_WPS_CONFIG_METH,
                                        &t.IDS_WPS_DEVICE_PW_ID, &t.IDS_WPS_SELECTED_REG, &t.IDS_WPS_STATE,
                                        &t.IDS_WPS_VERSION,    &t.IDS_WPS_AP_SETUP_LOCKED, &t.IDS_WPS_UUID_E,
                                        &t.IDS_WPS_RF_BAND};
  for (int i = 0; i < kValueCount; ++i) {
    ShowControlText(this, kLabelIds[i], *labels[i]);
    ShowControl(this, kValueIds[i], nullptr);
  }
  // The controls only borrow the font handle, so m_Font must live as long as they do.
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&m_Font, FALSE);
  return TRUE;
}

}  // namespace corvina
