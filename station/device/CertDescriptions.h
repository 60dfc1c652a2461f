// The description of one certificate of a system store ("MY", "ROOT") as the
// 802.1X certificate pages list it; what a profile keeps of the user's
// choice is the SHA-1 hash.
#pragma once

#include "platform/Win32.h"

namespace corvina {

struct CertDesc {
  char Subject[256];
  char Issuer[256];
  char Expiry[256];       // NotAfter as a short date of the user's locale
  BYTE FriendlyName[256];  // the property as stored (UTF-16), empty when none
  DWORD HashLength;
  BYTE* Hash;  // C heap; copies share it, the list's owner frees it once
  int NoFriendlyName;  // set to 0 when there is none, otherwise left alone
  int Tag;
};

// Fills `out` from the context; an empty Subject marks a description the
// pages leave out (its hash or friendly name could not be read).
CertDesc* FillCertDesc(CertDesc* out, PCCERT_CONTEXT context, int tag);
void FreeCertDescHash(CertDesc* desc);

}  // namespace corvina
