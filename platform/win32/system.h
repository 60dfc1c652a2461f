// The operating system, the user and the process token (kernel32 and advapi32
// shapes).
//
// What the stand-in guarantees:
// - GetVersionExA answers from the machine's Windows version. The record's
//   size field must be that of OSVERSIONINFOA or OSVERSIONINFOEXA, else
//   ERROR_INSUFFICIENT_BUFFER; on a machine whose Windows does not know the
//   extended record, that one fails the same way. On the 9x platform the
//   build number carries major and minor in its high word.
// - Languages: the machine's system and user language ids (LCID = LANGID).
// - The environment is the machine's (system and account variables), not a
//   copy per process.
// - The token of a process lists Everyone, Users, Interactive, Authenticated
//   Users and, for a member of Administrators, the Administrators group:
//   enabled when the process runs elevated, SE_GROUP_USE_FOR_DENY_ONLY in the
//   filtered token of a user-account-controlled logon. CheckTokenMembership
//   counts only enabled groups.
// - Security descriptors from SDDL are checked for syntax and kept as given;
//   a folder made with one keeps its DACL and the file functions enforce it
//   (files.h); keys do not. Free them with LocalFree.
// - IsWow64Process and the WOW64 redirection switches are not declared here:
//   they are reached through GetProcAddress on kernel32.dll, and are absent
//   when the machine's Windows lacks them. With redirection on, a 32-bit
//   program on a 64-bit system sees the Windows folder's SysWOW64 in place of
//   system32 (except system32\drivers\etc, catroot, catroot2, LogFiles and
//   spool).
#pragma once

#include "platform/win32/types.h"

#define VER_PLATFORM_WIN32s 0u
#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u
#define VER_NT_WORKSTATION 1u
#define VER_NT_DOMAIN_CONTROLLER 2u
#define VER_NT_SERVER 3u

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef LPOSVERSIONINFOA LPOSVERSIONINFO;
static_assert(sizeof(OSVERSIONINFOA) == 148);

typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *POSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;
static_assert(sizeof(OSVERSIONINFOEXA) == 156);
static_assert(offsetof(OSVERSIONINFOEXA, wProductType) == 154);

BOOL GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
// No debugger is attached on the simulated machine: the text goes nowhere.
void OutputDebugStringA(LPCSTR lpOutputString);
// Low byte major, next byte minor, high word the build (bit 31 set on 9x).
DWORD GetVersion();

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_DEFAULT 0x01
#define SORT_DEFAULT 0x0
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_ILANGUAGE 0x00000001u
#define LOCALE_SLANGUAGE 0x00000002u
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_SABBREVLANGNAME 0x00000003u

LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultLangID();
LCID GetSystemDefaultLCID();
LCID GetUserDefaultLCID();
// LOCALE_ILANGUAGE: the language id as four hex digits ("0409"); the
// language names for a few languages. Returns the characters written with
// the zero; 0 with ERROR_INSUFFICIENT_BUFFER when they do not fit (a size of
// 0 asks the size).
int GetLocaleInfoA(LCID Locale, DWORD LCType, LPSTR lpLCData, int cchData);

#define ERROR_BUFFER_OVERFLOW 111L
#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256

// The length without the zero; the size needed with the zero when the buffer
// is too small; 0 with ERROR_ENVVAR_NOT_FOUND when it is not set.
DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);
// Replaces %NAME% by the variable's value (unknown names stay as written);
// returns the size of the result with its zero, also when it does not fit
// (nothing is copied then).
DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize);
// *nSize: in, the buffer size; out, the length (ERROR_BUFFER_OVERFLOW and the
// size needed with the zero when too small).
BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize);
// *pcbBuffer: in, the buffer size; out, the length with the zero
// (ERROR_INSUFFICIENT_BUFFER and that size when too small).
BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer);

// ---- Security identifiers and tokens.
typedef PVOID PSID;
typedef struct _SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;
typedef struct _SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
  DWORD SubAuthority[1];
} SID;
typedef struct _SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
} SID_AND_ATTRIBUTES, *PSID_AND_ATTRIBUTES;
typedef struct _TOKEN_GROUPS {
  DWORD GroupCount;
  SID_AND_ATTRIBUTES Groups[1];
} TOKEN_GROUPS, *PTOKEN_GROUPS;
typedef struct _TOKEN_USER {
  SID_AND_ATTRIBUTES User;
} TOKEN_USER, *PTOKEN_USER;
typedef struct _TOKEN_ELEVATION {
  DWORD TokenIsElevated;
} TOKEN_ELEVATION, *PTOKEN_ELEVATION;
typedef enum _TOKEN_INFORMATION_CLASS {
  TokenUser = 1,
  TokenGroups = 2,
  TokenElevation = 20,
} TOKEN_INFORMATION_CLASS;

#define SECURITY_WORLD_SID_AUTHORITY \
  { 0, 0, 0, 0, 0, 1 }
#define SECURITY_NT_AUTHORITY \
  { 0, 0, 0, 0, 0, 5 }
#define SECURITY_WORLD_RID 0x00000000u
#define SECURITY_INTERACTIVE_RID 0x00000004u
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000Bu
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020u
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220u
#define DOMAIN_ALIAS_RID_USERS 0x00000221u
#define SE_GROUP_MANDATORY 0x00000001u
#define SE_GROUP_ENABLED_BY_DEFAULT 0x00000002u
#define SE_GROUP_ENABLED 0x00000004u
#define SE_GROUP_OWNER 0x00000008u
#define SE_GROUP_USE_FOR_DENY_ONLY 0x00000010u
#define TOKEN_ASSIGN_PRIMARY 0x0001u
#define TOKEN_DUPLICATE 0x0002u
#define TOKEN_IMPERSONATE 0x0004u
#define TOKEN_QUERY 0x0008u
#define TOKEN_QUERY_SOURCE 0x0010u
#define TOKEN_ADJUST_PRIVILEGES 0x0020u
#define TOKEN_ALL_ACCESS 0x000F01FFu

// Opens the token of the calling process (GetCurrentProcess(), the only
// process whose token can be opened); close it with CloseHandle.
BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle);
// No thread impersonates: always ERROR_NO_TOKEN.
BOOL OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL OpenAsSelf, PHANDLE TokenHandle);
// TokenUser, TokenGroups and (from Vista on) TokenElevation; the SIDs follow
// the records in the caller's buffer. ERROR_INSUFFICIENT_BUFFER with the size
// needed in *ReturnLength when the buffer is too small.
BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                         LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength);
BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                              DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                              DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                              DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid);
PVOID FreeSid(PSID pSid);
BOOL EqualSid(PSID pSid1, PSID pSid2);
BOOL IsValidSid(PSID pSid);
DWORD GetLengthSid(PSID pSid);
// A null token means the calling process's.
BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember);
// The Windows shell's own check: CheckTokenMembership with Administrators.
BOOL IsUserAnAdmin();

typedef PVOID PSECURITY_DESCRIPTOR;
#define SDDL_REVISION_1 1u
// Accepts an optional owner (O:), group (G:), DACL (D:) and SACL (S:), each
// ACE "(type;flags;rights;;;account)" with two-letter or S-1-... accounts.
// ERROR_UNKNOWN_REVISION for another revision, ERROR_INVALID_PARAMETER for
// text that does not parse.
BOOL ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                          PULONG SecurityDescriptorSize);
