// Finding the adapter: which network device is ours, its chip kind, the
// device path for driver requests and its class key in the registry.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "softap/ApDiscovery.h"
#include "softap/ApDriverRequests.h"
#include "softap/ApRegistry.h"
#include "softap/HideDlg.h"
#include "softap/resources/BelvaneResources.h"
#include "station/device/AdapterDiscovery.h"
#include "station/device/OsHelpers.h"
#include "station/shell/IniReader.h"

namespace belvane {

namespace {

// Hardware ids are compared over this many characters. A form such as PCI\VEN_1234&DEV_5678 is
// exactly 21 long, so the subsystem and revision that may follow play no part.
constexpr size_t kIdChars = 21;
// Both keys are those of the network adapter class: the first has a subkey for each driver
// instance, the second one for each connection, named by its GUID.
const char kNetClassKey[] = "System\\CurrentControlSet\\Control\\Class\\{4d36e972-e325-11ce-bfc1-08002be10318}";
const char kNetworkKey[] = "System\\CurrentControlSet\\Control\\Network\\{4d36e972-e325-11ce-bfc1-08002be10318}";

struct IniSection {
  const char* name;
  int kind;
  bool usb;
};
// The kind becomes g_ChipKind, which indexes ChipKindTable, so these numbers must keep in step
// with that table.
const IniSection kSections[9] = {
    {"Aldane", 0, false}, {"AldaneUSB", 1, true}, {"Bricor", 4, false}, {"Cedrix", 5, true}, {"Elvast", 6, false},
    {"Firnel", 7, true},  {"Hazmor", 8, true},    {"Junaro", 9, true},  {"Lartho", 10, false},
};

void Upper(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// The property is a list of strings, but out is used as one C string, so only the first id counts.
// The zero fill and the limit of 255 keep it terminated, and upper case makes the later comparison
// independent of case.
void ReadHardwareId(HDEVINFO set, SP_DEVINFO_DATA* device, char out[256]) {
  std::memset(out, 0, 256);
  if (!SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_HARDWAREID, nullptr, reinterpret_cast<BYTE*>(out), 255,
                                         nullptr))
    out[0] = 0;
  Upper(out);
}

bool ReadInstanceId(HDEVINFO set, SP_DEVINFO_DATA* device, char out[129]) {
  std::memset(out, 0, 129);
  HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE || key == nullptr) return false;
  DWORD size = 128;
  LSTATUS rc = RegQueryValueExA(key, "NetCfgInstanceId", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && out[0] != 0;
}

// Asks for no access rights, since the only question is whether the device can be opened.
bool PathOpens(const char* path) {
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

const char* FamilyName(int kind) {
  return kind >= 0 && kind <= 10 ? corvina::ChipKindTable[kind].DeviceName : "";
}

// One byte of the buffer is held back, so the text is terminated even if the registry value is
// not; a value that does not fit gives false.
bool ReadSubKeyValue(HKEY parent, const char* subKey, const char* value, char* out, DWORD size) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  std::memset(out, 0, size);
  DWORD got = size - 1;
  LSTATUS rc = RegQueryValueExA(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(out), &got);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

}  // namespace

// Works in two modes. With comparisons at 0 it only counts the ini's device ids; with a positive
// number it compares that many and returns 1 at the first match, after setting the kind and bus
// flags. Without a match it returns the count, which may also be 1, so MatchDevice judges by the
// flags.
int MatchIniDeviceFamily(int comparisons, const char* hardwareId) {
  int count = 0;
  for (const IniSection& section : kSections) {
    for (int n = 1;; ++n) {
      char key[32];
      std::snprintf(key, sizeof key, "DeviceID_%d", n);
      char value[256] = {};
      corvina::ReadIniString(section.name, key, "", value, sizeof value, "INI");
      // The numbering must have no gaps: with DeviceID_1 and DeviceID_3 alone, the section ends
      // after the first.
      if (value[0] == 0) break;
      ++count;
      if (comparisons <= 0) continue;
      Upper(value);
      if (std::strncmp(value, hardwareId, kIdChars) == 0) {
        g_ChipKind = section.kind;
        g_bMatchedUsb = section.usb ? 1 : 0;
        g_bMatchedPci = section.usb ? 0 : 1;
        return 1;
      }
      --comparisons;
    }
  }
  return count;
}

int MatchBuiltInHardwareId(const char* hardwareId) {
  DWORD kind = 0;
  int usb = 0;
  if (!corvina::FindBuiltInDeviceFamily(hardwareId, &kind, &usb)) return 0;
  g_ChipKind = static_cast<int>(kind);
  g_bMatchedUsb = usb;
  g_bMatchedPci = usb ? 0 : 1;
  return 1;
}

namespace {

// Sets the chip kind and the bus flags of a hardware id; false when no
// family matches.
bool MatchDevice(const char* hardwareId) {
  // The result is read from these flags, so those of the previous device must go first. g_ChipKind
  // is not reset and keeps its old value when nothing matches.
  g_bMatchedUsb = 0;
  g_bMatchedPci = 0;
  const int entries = MatchIniDeviceFamily(0, hardwareId);
  // Any id in the ini replaces the built-in table altogether; the table is not tried when the ini
  // has ids but none fits.
  if (entries > 0)
    MatchIniDeviceFamily(entries, hardwareId);
  else
    MatchBuiltInHardwareId(hardwareId);
  return g_bMatchedUsb || g_bMatchedPci;
}

}  // namespace

// Goes from name to GUID under the network key, then looks for a driver instance in the class key
// with that GUID and a description. A connection left without such a driver entry is thus refused.
// The name must match in case, and out is written only on success.
BOOL ConnectionNameToInstanceId(const char* connectionName, char* out, size_t outSize) {
  HKEY network = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, kNetworkKey, 0, KEY_READ, &network) != ERROR_SUCCESS) return FALSE;
  std::string guid;
  for (DWORD index = 0; guid.empty(); ++index) {
    char sub[256] = {};
    if (RegEnumKeyA(network, index, sub, sizeof sub) != ERROR_SUCCESS) break;
    char name[129];
    if (ReadSubKeyValue(network, (std::string(sub) + "\\Connection").c_str(), "Name", name, sizeof name) &&
        std::strcmp(name, connectionName) == 0)
      guid = sub;
  }
  RegCloseKey(network);
  if (guid.empty()) return FALSE;

  HKEY classKey = nullptr;
  if (ApRegOpenKey(HKEY_LOCAL_MACHINE, kNetClassKey, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return FALSE;
  BOOL found = FALSE;
  for (DWORD index = 0; !found; ++index) {
    char sub[256] = {};
    if (RegEnumKeyA(classKey, index, sub, sizeof sub) != ERROR_SUCCESS) break;
    char id[129], description[256];
    if (ReadSubKeyValue(classKey, sub, "NetCfgInstanceId", id, sizeof id) && guid == id &&
        ReadSubKeyValue(classKey, sub, "DriverDesc", description, sizeof description)) {
      std::snprintf(out, outSize, "%s", id);
      found = TRUE;
    }
  }
  RegCloseKey(classKey);
  return found;
}

// Collects the present devices that match a family and open, chooses one, then publishes it in the
// globals. FALSE may mean no card, a choice that may not be asked for, or a driver not yet ready;
// in the last case the chip kind and device path are already set. Each return after the device set
// is obtained must destroy it.
BOOL CHideDlg::DiscoverAdapter(BOOL mayAsk) {
  GUID classes[4] = {};
  DWORD classCount = 0;
  if (!SetupDiClassGuidsFromNameA("Net", classes, 4, &classCount) || classCount == 0) return FALSE;
  HDEVINFO set = SetupDiGetClassDevsA(&classes[0], nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return FALSE;

  // Stays empty when the key, the value or the connection is not found, and then no card is
  // preferred.
  char preferredId[129] = {};
  {
    HKEY key = nullptr;
    char lan[257] = {};
    if (ApRegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Poolgate", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      DWORD size = 256;
      if (RegQueryValueExA(key, "Lan", nullptr, nullptr, reinterpret_cast<BYTE*>(lan), &size) == ERROR_SUCCESS)
        ConnectionNameToInstanceId(lan, preferredId, sizeof preferredId);
      RegCloseKey(key);
    }
  }

  const int osKind = corvina::g_OsKind;
  std::vector<DWORD> candidates;
  std::vector<std::string> paths;  // the device path of each candidate
  // These two and the candidates hold enumeration indexes, not positions in the vector; -1 means
  // none.
  int preferred = -1;
  int remembered = -1;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
    char hardwareId[256];
    ReadHardwareId(set, &device, hardwareId);
    // Each match overwrites g_ChipKind, so the path built below uses this device's kind, and the
    // chosen card has to be matched again after the loop.
    if (!MatchDevice(hardwareId)) continue;
    std::string path;
    char instanceId[129] = {};
    // Kinds 4 and 5 address the device by family name and leave instanceId empty, so the sharing
    // preference can take effect only from kind 7 up.
    if (osKind == 4 || osKind == 5) {
      path = std::string("\\\\.\\") + FamilyName(g_ChipKind);
    } else if (osKind >= 7) {
      if (!ReadInstanceId(set, &device, instanceId)) continue;
      path = std::string("\\\\.\\") + instanceId;
    } else {
      continue;
    }
    // The sharing preference counts only for a device that opens: one
    // named there but gone would otherwise win over every working card.
    if (!PathOpens(path.c_str())) continue;
    candidates.push_back(index);
    paths.push_back(path);
    if (preferred < 0 && preferredId[0] && std::strcmp(instanceId, preferredId) == 0)
      preferred = static_cast<int>(index);
    if (remembered < 0 && !m_ChosenCard.IsEmpty() && path == m_ChosenCard.GetString())
      remembered = static_cast<int>(index);
  }
  if (candidates.empty()) {
    SetupDiDestroyDeviceInfoList(set);
    return FALSE;
  }

  // The card this run was given keeps being its card: a discovery run
  // again while its driver initialises neither asks again nor moves to
  // another card.
  DWORD chosen = candidates[0];
  if (remembered >= 0) {
    chosen = static_cast<DWORD>(remembered);
  } else if (preferred >= 0) {
    chosen = static_cast<DWORD>(preferred);
  } else if (candidates.size() > 1) {
    if (!mayAsk) {
      SetupDiDestroyDeviceInfoList(set);
      return FALSE;
    }
    // The modal dialog runs a message loop, so this window can get other messages before discovery
    // is done; the flag marks that time.
    m_bBusy = TRUE;
    CSelCardDlg dlg(this);
    dlg.SetDeviceInfoSet(set);
    for (DWORD c : candidates) dlg.m_Candidates.Add(c);
    dlg.DoModal();
    // Closing the dialog without a choice takes the first candidate.
    chosen = dlg.m_nChosen >= 0 ? static_cast<DWORD>(dlg.m_nChosen) : candidates[0];
    m_bBusy = FALSE;
  }
  // The path is remembered rather than the index, because an index can shift when devices come or
  // go between two runs.
  for (size_t i = 0; i < candidates.size(); ++i)
    if (candidates[i] == chosen) m_ChosenCard = paths[i].c_str();

  // After the loop, device no longer describes the chosen card, so it is fetched again by index.
  if (!SetupDiEnumDeviceInfo(set, chosen, &device)) {
    SetupDiDestroyDeviceInfoList(set);
    return FALSE;
  }
  char hardwareId[256];
  ReadHardwareId(set, &device, hardwareId);
  std::memset(g_HardwareId, 0, sizeof g_HardwareId);
  // No terminator is copied; the zero fill before this supplies it.
  std::memcpy(g_HardwareId, hardwareId, std::min(std::strlen(hardwareId), kIdChars));
  MatchDevice(hardwareId);

  if (osKind >= 7) {
    char instanceId[129];
    if (!ReadInstanceId(set, &device, instanceId)) {
      SetupDiDestroyDeviceInfoList(set);
      return FALSE;
    }
    std::snprintf(DeviceIoPath, sizeof DeviceIoPath, "\\\\.\\%s", instanceId);
  } else if (osKind == 4 || osKind == 5) {
    std::snprintf(DeviceIoPath, sizeof DeviceIoPath, "\\\\.\\%s", FamilyName(g_ChipKind));
  }

  DWORD ready = 0;
  DWORD returned = 0;
  QueryApOid(OID_KX_AP_DRIVER_READY, &ready, sizeof ready, &returned);
  // A failed query leaves ready at 0 and counts as not ready. With a limit of 3, three discoveries
  // in a row return FALSE and the fourth goes on with the driver as it is.
  if (ready != 1 && m_UnreadyDiscoveries < m_WaitForDriverInitialized) {
    ++m_UnreadyDiscoveries;
    SetupDiDestroyDeviceInfoList(set);
    return FALSE;
  }
  m_UnreadyDiscoveries = 0;

  char driverKey[256] = {};
  if (!SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_DRIVER, nullptr, reinterpret_cast<BYTE*>(driverKey),
                                         sizeof driverKey - 1, nullptr))
    driverKey[0] = 0;
  // The two roots are 38 and 39 characters long, so the limit of 40 cuts neither.
  std::snprintf(g_AdapterClassKeyPath, sizeof g_AdapterClassKeyPath, "%.40s\\%.200s",
                osKind >= 7 ? "System\\CurrentControlSet\\Control\\Class" : "System\\CurrentControlSet\\Services\\Class",
                driverKey);
  g_bHtSupported = corvina::IsHtSettingSupportedAt(g_ChipKind, g_AdapterClassKeyPath);
  SetupDiDestroyDeviceInfoList(set);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CSelCardDlg, corvina::CSelCardDlg)
ON_CBN_SELCHANGE(IDC_AP_CARD_LIST, &CSelCardDlg::OnSelChange)
END_MESSAGE_MAP()

CSelCardDlg::CSelCardDlg(CWnd* parent) : corvina::CSelCardDlg(parent) {
  // Set before DoModal, which loads the dialog template by this name.
  m_lpszTemplateName = MAKEINTRESOURCEA(IDD_SELCARD);
}

void CSelCardDlg::DoDataExchange(CDataExchange* dx) {
  // Calls CDialog directly and passes over the station dialog's exchange, so each control this
  // dialog uses must be listed here.
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_AP_CARD_LIST, m_CardList);
  DDX_Text(dx, IDC_AP_DEVICE_DESC, m_DeviceDesc);
  DDX_Text(dx, IDC_AP_HARDWARE_ID, m_HardwareId);
  DDX_Text(dx, IDC_LOCATION, m_Location);
  DDX_Text(dx, IDC_MANUFACTURER, m_Manufacturer);
}

}  // namespace belvane
