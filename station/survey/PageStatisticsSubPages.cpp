/*
 * Labels the rows of two counter dialogs as they open and moves the row values between members and
 * controls by data exchange. Slot i of m_Values belongs to control kValueIds[i], so whoever fills
 * m_Values must keep to the order of the id table. OnInitDialog runs the base class first, then
 * sets labels and font; the transmit dialog hides rows last.
 */
#include "station/survey/PageStatisticsSubPages.h"

#include "station/shell/CorvinaDlg.h"
#include "station/shell/IniReader.h"
#include "station/shell/LangStrings.h"
#include "station/survey/LanguageFont.h"

namespace corvina {

namespace {

void HideRow(CWnd* page, int label, int equals, int value) {
  for (int id : {label, equals, value})
    if (CWnd* c = page->GetDlgItem(id)) c->ShowWindow(SW_HIDE);
}

// Windows keeps the font's handle and not a copy, so the CFont must outlive the controls; both
// callers pass a member of their dialog.
void FontOnEveryControl(CWnd* page, CFont& font) {
  CreateLanguageFont(font, 16);
  for (CWnd* c = page->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) c->SetFont(&font, FALSE);
}

}  // namespace

// The last two ids are not in numerical order: slot 4 goes to 1188, the RTS failure row, and slot
// 5 to 1187, the RTS success row.
const int CPageStatisticsTXDlg::kValueIds[kValueCount] = {1183, 1184, 1185, 1186, 1188, 1187};
const int CPageStatisticsRXDlg::kValueIds[kValueCount] = {1188, 1194, 1196, 1198};

BEGIN_MESSAGE_MAP(CPageStatisticsTXDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageStatisticsTXDlg::CPageStatisticsTXDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageStatisticsTXDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  for (int i = 0; i < kValueCount; ++i) DDX_Text(dx, kValueIds[i], m_Values[i]);
}

BOOL CPageStatisticsTXDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, 1171, t.IDS_STA_TXOK);
  ShowControlText(this, 1173, t.IDS_STA_TXOKRETRY);
  ShowControlText(this, 1174, t.IDS_STA_TXOKALLRETRY);
  ShowControlText(this, 1175, t.IDS_STA_RTSOK);
  ShowControlText(this, 1176, t.IDS_STA_RTSFAIL);
  ShowControlText(this, 1172, t.IDS_STA_TXOKNORETRY);
  FontOnEveryControl(this, m_Font);
  // A hidden row keeps its controls, so DoDataExchange still finds 1184 for slot 1 and the other
  // slots keep their places.
  HideRow(this, 1172, 1178, 1184);
  // Both RTS rows stay hidden unless the program ini asks for them.
  if (IniFlagIs("Statistics", "RTSSuccessCount", "1", "1")) HideRow(this, 1175, 1181, 1187);
  if (IniFlagIs("Statistics", "RTSFailureCount", "1", "1")) HideRow(this, 1176, 1182, 1188);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CPageStatisticsRXDlg, CResizeDlg)
END_MESSAGE_MAP()

CPageStatisticsRXDlg::CPageStatisticsRXDlg(CWnd* parent) : CStationPage(IDD, parent) {}

void CPageStatisticsRXDlg::DoDataExchange(CDataExchange* dx) {
  CResizeDlg::DoDataExchange(dx);
  for (int i = 0; i < kValueCount; ++i) DDX_Text(dx, kValueIds[i], m_Values[i]);
}

BOOL CPageStatisticsRXDlg::OnInitDialog() {
  CResizeDlg::OnInitDialog();
  const CLangStrings& t = g_LangStrings;
  ShowControlText(this, 1187, t.IDS_STA_RXOK);
  ShowControlText(this, 1193, t.IDS_STA_RXCRC);
  ShowControlText(this, 1195, t.IDS_STA_DROP);
  ShowControlText(this, 1197, t.IDS_STA_RXDUPLI);
  FontOnEveryControl(this, m_Font);
  return TRUE;
}

}  // namespace corvina
