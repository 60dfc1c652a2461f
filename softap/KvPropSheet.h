// The visible window of the soft-AP utility: one modeless property sheet
// with the configuration and status pages. Every page applies its own
// changes with its own buttons; the sheet's OK only closes it.
#pragma once

#include "platform/Afx.h"
#include "platform/Win32.h"
#include "softap/AboutPage.h"
#include "softap/AccessControlPage.h"
#include "softap/BlockAck.h"
#include "softap/ConfigPage.h"
#include "softap/EventLogPage.h"
#include "softap/LinkStatusPage.h"
#include "softap/MacTablePage.h"
#include "softap/RegSetPage.h"
#include "softap/StatisticPage.h"
#include "softap/WdsPage.h"

namespace belvane {

class CKvPropSheet : public CPropertySheet {
 public:
  CKvPropSheet(LPCSTR caption, CWnd* parent, UINT firstPage);
  // The pages are members: they leave the sheet before they are destroyed.
  ~CKvPropSheet() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL DestroyWindow() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // From the hidden window's status check every 2 s: the 802.11n page is in
  // the sheet exactly when the adapter has 802.11n and the settings file's
  // [Page] "11n Setting" is "1".
  void Refresh();
  // After an apply: the WDS page is in the sheet, after Access Control,
  // exactly while WDS is allowed (no WPA cipher) on an adapter not matched
  // as USB.
  void RefreshWds();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);

  // The help file beside the executable for the system's language.
  CString m_HelpFile;

  // Constructed and destroyed with the sheet, in this order.
  CBlockAck m_BlockAck;
  CAboutPage m_About;
  CConfigPage m_Config;
  CAccessControlPage m_AccessControl;
  CWdsPage m_Wds;
  CMacTablePage m_MacTable;
  CEventLogPage m_EventLog;
  CStatisticPage m_Statistics;
  CRegSetPage m_RegSet;
  CLinkStatusPage m_LinkStatus;

 private:
  // Puts `page` into the sheet right after `before`.
  void PutBackAfter(CPropertyPage* before, CPropertyPage* page);
  void SetTabTexts();
  void OpenHelp(bool testExists);
  DECLARE_MESSAGE_MAP()
};

}  // namespace belvane
