#include "wapi/Applink.h"

#include "platform/Win32.h"
#include "wapi/Pellam.h"

namespace {

template <class F>
void* Entry(F* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

// The programs of this machine are windowed: they have no console streams,
// and their runtime has no descriptor-level I/O, so those entries stay empty.
PELLAM_API void** OPENSSL_Applink() {
  static void* table[pellam::kApplinkLast + 1] = {
      reinterpret_cast<void*>(uintptr_t(pellam::kApplinkLast)),
      nullptr,  // stdin
      nullptr,  // stdout
      nullptr,  // stderr
      Entry(&kvcrt::fprintf),
      Entry(&kvcrt::fgets),
      Entry(&kvcrt::fread),
      Entry(&kvcrt::fwrite),
      nullptr,  // set a descriptor's text or binary mode
      Entry(&kvcrt::feof),
      Entry(&kvcrt::fclose),
      Entry(&kvcrt::fopen),
      Entry(&kvcrt::fseek),
      Entry(&kvcrt::ftell),
      Entry(&kvcrt::fflush),
      Entry(&kvcrt::ferror),
      Entry(&kvcrt::clearerr),
      nullptr,  // fileno
      nullptr,  // open
      nullptr,  // read
      nullptr,  // write
      nullptr,  // lseek
      nullptr,  // close
  };
  return table;
}
