// The 802.1X part of a profile as it travels between the editors' 802.1X
// tab and the profile store (stored key names beside each field).
#pragma once

#include "platform/Afx.h"

namespace corvina {

struct _EAP_SETTINGS_DATA {
  int EapMethod = 0;             // AuthenProtocol: 0 PEAP, 1 TLS, 2 TTLS, 3 EAP-FAST, 4 MD5, 5 LEAP
  int PeapInnerType = 26;        // TunnelProtocol (not TTLS): 26, 13 or 6
  int EapFastInnerType = 26;     // ProvisioningTunnel
  int TtlsInnerMethod = 3;       // TunnelProtocol (TTLS): 1 to 5
  int SessionResumption = 0;     // SessionResumption
  CString UserId;                // ID
  CString Password;              // Password
  CString TunnelId;              // TunnelID
  CString TunnelPassword;        // TunnelPassword
  CString Domain;                // DomainName
  int PasswordMode = 1;          // PasswordMode: 0 token, 1 static, 2 Windows logon, 3 prompt
  int UseClientCert = 0;         // UseClientCert
  int UseServerCert = 0;         // UseServerCert
  int UsePac = 0;                // UsePAC
  int ProvisionMode = 1;         // ProvisionMode
  CString PacFilePath;           // PACFilePath
  int IntermediateCert = 0;      // IntermediateCert
  CString ServerName;            // ServerName
  int NameRule = 0;              // NameRule
};

// Certificate identifiers (SHA-1 hashes) kept beside the record.
constexpr int kCertIdMax = 150;

}  // namespace corvina
