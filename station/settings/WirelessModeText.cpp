#include "station/settings/WirelessModeText.h"

#include "station/device/AdapterDiscovery.h"
#include "station/shell/LangStrings.h"

namespace corvina {

int BandTextToWirelessMode(const CString& bandText) {
  // The texts and the adapter's 802.11n flag are read at each call: the
  // language file and the adapter may change while the utility runs.
  const bool ht = g_bHtSettingSupported != 0;
  if (bandText == g_LangStrings.IDS_PHY_24G) return ht ? 9 : 0;
  if (bandText == g_LangStrings.IDS_PHY_5G) return ht ? 8 : 2;
  if (bandText == g_LangStrings.IDS_PHY_24_5G) return ht ? 5 : 3;
  return 0;
}

void WirelessModeToBandText(CString& out, int mode) {
  const bool ht = g_bHtSettingSupported != 0;
  if (mode == (ht ? 8 : 2))
    out = g_LangStrings.IDS_PHY_5G;
  else if (mode == (ht ? 5 : 3))
    out = g_LangStrings.IDS_PHY_24_5G;
  else
    out = g_LangStrings.IDS_PHY_24G;
}

}  // namespace corvina
