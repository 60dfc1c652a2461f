// libFuzzer entry for the WAN selector's reading of the sharing library's
// connection records: each 292-byte record of the input, in an allocation of
// exactly its size (a name without its zero is the library's fault, not a
// reason to read past the record), goes through what the selector does with
// a record: whether its adapter is a Bluetooth one, the adapter description of its name and
// the copy of its name into a candidate slot.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "tests/fuzz/FuzzMachine.h"
#include "wanselect/IcsConnectionInfo.h"
#include "wanselect/RegistryAccess.h"
#include "wanselect/WanSelectDlg.h"
#include "wanselect/WanSelectGlobals.h"

using namespace wanpick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvfuzz::TheMachine("ics-records");
  for (size_t at = 0; at < size; at += sizeof(_ICS_CONNECTION_INFO)) {
    auto record = std::make_unique<_ICS_CONNECTION_INFO>();
    std::memset(record.get(), 0, sizeof *record);
    std::memcpy(record.get(), data + at, std::min(size - at, sizeof *record));
    // The library ends every name; the reads must hold for any name that fits.
    record->Name[sizeof record->Name - 1] = '\0';
    static CWanSelectDlg* dialog = new CWanSelectDlg(nullptr);
    dialog->IsBluetoothAdapter(record->Name);
    char description[WANPICK_NAME_SIZE];
    GetAdapterDescription(record->Name, description);
    CopyConnectionName(g_WanCandidateNames[0], record->Name);
  }
  return 0;
}
