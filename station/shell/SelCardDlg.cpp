/*
 * Lets the user pick one network adapter out of several candidates and shows the details of the
 * selected one. ChooseAdapterWithDialog fills m_Candidates with member indexes of the device set,
 * runs the dialog and reads m_nChosen afterwards. Combo row i stands for m_Candidates[i]
 * throughout, and device data is fetched from the set anew whenever it is needed.
 */
#include "station/shell/SelCardDlg.h"

#include "station/resources/MainDialogs.h"

namespace corvina {

namespace {

// A property that cannot be read gives an empty text; multi-string
// properties give their first string.
CString DeviceProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
  char buffer[256] = {};
  DWORD type = 0;
  // One byte is held back for the terminator set below, as registry strings need not end in one. A
  // value longer than 255 bytes fails the call and gives an empty text.
  if (!SetupDiGetDeviceRegistryPropertyA(set, device, property, &type, reinterpret_cast<BYTE*>(buffer),
                                         sizeof(buffer) - 1, nullptr))
    return CString();
  buffer[sizeof(buffer) - 1] = '\0';
  return CString(buffer);
}

bool FetchDevice(HDEVINFO set, DWORD memberIndex, SP_DEVINFO_DATA* device) {
  *device = {};
  // The call below fails unless cbSize is set first.
  device->cbSize = sizeof(SP_DEVINFO_DATA);
  return SetupDiEnumDeviceInfo(set, memberIndex, device) != FALSE;
}

CString ListName(HDEVINFO set, DWORD memberIndex) {
  SP_DEVINFO_DATA device;
  if (!FetchDevice(set, memberIndex, &device)) return CString();
  CString name = DeviceProperty(set, &device, SPDRP_FRIENDLYNAME);
  if (name.IsEmpty()) name = DeviceProperty(set, &device, SPDRP_DEVICEDESC);
  return name;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSelCardDlg, CDialog)
ON_CBN_SELCHANGE(CSelCardDlg::IDC_CARD_LIST, &CSelCardDlg::OnSelChange)
END_MESSAGE_MAP()

CSelCardDlg::CSelCardDlg(CWnd* parent) : CDialog(IDD, parent) { RegisterMainWindowResources(); }

void CSelCardDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_CARD_LIST, m_CardList);
  DDX_Text(dx, IDC_DEVICE_DESC, m_DeviceDesc);
  DDX_Text(dx, IDC_HARDWARE_ID, m_HardwareId);
  DDX_Text(dx, IDC_LOCATION, m_Location);
  DDX_Text(dx, IDC_MANUFACTURER, m_Manufacturer);
}

// The texts are cleared first, so a device that cannot be fetched shows blanks, not the previous
// device's details.
void CSelCardDlg::FillDetails(DWORD memberIndex) {
  m_DeviceDesc.Empty();
  m_HardwareId.Empty();
  m_Location.Empty();
  m_Manufacturer.Empty();
  SP_DEVINFO_DATA device;
  if (!FetchDevice(m_hDevInfo, memberIndex, &device)) return;
  m_DeviceDesc = DeviceProperty(m_hDevInfo, &device, SPDRP_DEVICEDESC);
  m_HardwareId = DeviceProperty(m_hDevInfo, &device, SPDRP_HARDWAREID);
  m_Location = DeviceProperty(m_hDevInfo, &device, SPDRP_LOCATION_INFORMATION);
  m_Manufacturer = DeviceProperty(m_hDevInfo, &device, SPDRP_MFG);
}

BOOL CSelCardDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_CardList.SetColumnCount(1);
  m_CardList.SetColumnWidth(0, 200);
  if (m_hDevInfo == INVALID_HANDLE_VALUE) return 0;
  if (m_Candidates.GetSize() > 0) {
    // Preset to the first candidate, so closing the dialog without OK still yields an adapter.
    m_nChosen = static_cast<int>(m_Candidates[0]);
    FillDetails(m_Candidates[0]);
  }
  // An empty name is added too, which keeps rows and candidates in step; the list must not be
  // sorted.
  for (INT_PTR i = 0; i < m_Candidates.GetSize(); ++i) m_CardList.AddString(ListName(m_hDevInfo, m_Candidates[i]));
  m_CardList.SetCurSel(0);
  UpdateData(FALSE);
  return 1;
}

// Only the shown details change here; m_nChosen is set in OnOK, so browsing and then cancelling
// keeps the first candidate.
void CSelCardDlg::OnSelChange() {
  const int sel = m_CardList.GetCurSel();
  if (sel < 0 || sel >= m_Candidates.GetSize()) return;
  FillDetails(m_Candidates[sel]);
  UpdateData(FALSE);
}

void CSelCardDlg::OnOK() {
  const int sel = m_CardList.GetCurSel();
  if (sel >= 0 && sel < m_Candidates.GetSize()) m_nChosen = static_cast<int>(m_Candidates[sel]);
  CDialog::OnOK();
}

DWORD ChooseAdapterWithDialog(HWND parent, HDEVINFO deviceSet, const DWORD* candidates, int count) {
  CSelCardDlg dlg(parent ? CWnd::FromHandle(parent) : nullptr);
  dlg.SetDeviceInfoSet(deviceSet);
  for (int i = 0; i < count; ++i) dlg.m_Candidates.Add(candidates[i]);
  dlg.DoModal();
  // With candidates 4 and 7, choosing the second row and OK gives 7, while Cancel gives 4. The
  // fallback serves a dialog that never set m_nChosen; an empty list gives 0, which is also a
  // valid member index.
  if (dlg.m_nChosen >= 0) return static_cast<DWORD>(dlg.m_nChosen);
  return count > 0 ? candidates[0] : 0;
}

}  // namespace corvina
