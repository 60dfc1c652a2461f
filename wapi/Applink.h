// The application link table of the cryptography library's Windows builds:
// when such a build must read or write a FILE the application handed it, it
// asks the module for OPENSSL_Applink and calls the application's own C
// runtime through the table, since streams of one runtime mean nothing to
// another. Entry 0 holds the number of the last entry; each entry below is
// the runtime function of that role, or null where this runtime has none
// (the caller then reports the function as unimplemented).
#pragma once

#include <cstdint>

namespace pellam {

enum ApplinkEntry : uintptr_t {
  kApplinkStdin = 1,
  kApplinkStdout,
  kApplinkStderr,
  kApplinkFprintf,
  kApplinkFgets,
  kApplinkFread,
  kApplinkFwrite,
  kApplinkFsetmod,
  kApplinkFeof,
  kApplinkFclose,
  kApplinkFopen,
  kApplinkFseek,
  kApplinkFtell,
  kApplinkFflush,
  kApplinkFerror,
  kApplinkClearerr,
  kApplinkFileno,
  kApplinkOpen,
  kApplinkRead,
  kApplinkWrite,
  kApplinkLseek,
  kApplinkClose,
  kApplinkLast = kApplinkClose,
};

}  // namespace pellam
