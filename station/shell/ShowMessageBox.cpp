/*
 * Shows text in a modal box, for the registry failure only after a permission check.
 */
#include "station/shell/ShowMessageBox.h"

#include "station/device/RegistryProxy.h"
#include "station/settings/MessageBoxDlg.h"
#include "station/shell/HideDlg.h"
#include "station/shell/LangStrings.h"
#include "station/shell/ShellGlobals.h"

namespace corvina {

int ShowMessageBox(const CString& text) {
  CMessageBoxDlg box(nullptr);
  box.m_Text = text;
  // DoModal pumps messages, so other handlers can run before this returns; ShowMessageWhileBusy
  // sets m_bBusy around it.
  return static_cast<int>(box.DoModal());
}

void ReportAdapterSettingsNotStored() {
  // Without a hidden window or registry proxy, nothing is shown.
  if (g_pHideDlg && g_pHideDlg->m_pRegistryProxy && g_pHideDlg->m_pRegistryProxy->MayUseService())
    ShowMessageBox(g_LangStrings.IDS_REGISTRYFAIL);
}

}  // namespace corvina
