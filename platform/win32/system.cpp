/*
 * Answers Win32 queries about the system version, languages, environment, names and process token
 * from the simulated machine's sim::Os. Most functions check their arguments, read the Os state
 * afresh and copy the answer into the caller's buffer, reporting failure through SetLastError.
 * Token calls meet in TokenOfCaller, which turns the current identity into SID byte blocks;
 * OpenProcessToken puts such a token behind a handle, and GetTokenInformation and
 * CheckTokenMembership read it back. SIDs made for callers are recorded in a locked set so that
 * FreeSid releases only those. Security descriptor text is parsed for syntax, then stored whole in
 * a LocalAlloc block.
 */
#include "platform/win32/system.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/sim/Disk.h"
#include "platform/sim/Handles.h"
#include "platform/sim/Modules.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/win32/errors.h"
#include "platform/win32/memory.h"

namespace {

sim::Os& TheOs() { return sim::TheMachine().Get<sim::Os>(); }

// Returns 0 as well as FALSE, so functions that return a DWORD or int count use it for their
// failure value too.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// ---- SIDs as bytes: revision, count, authority, sub-authorities.
std::vector<uint8_t> MakeSid(const BYTE (&authority)[6], std::vector<DWORD> subs) {
  // Eight header bytes, then four for each sub-authority: the user's SID with its five takes 8 + 4
  // * 5 = 28 bytes. SidLength relies on this layout.
  std::vector<uint8_t> b(8 + 4 * subs.size());
  b[0] = 1;
  b[1] = static_cast<uint8_t>(subs.size());
  std::memcpy(&b[2], authority, 6);
  for (size_t i = 0; i < subs.size(); ++i) std::memcpy(&b[8 + 4 * i], &subs[i], 4);
  return b;
}

const BYTE kWorld[6] = {0, 0, 0, 0, 0, 1};
const BYTE kNt[6] = {0, 0, 0, 0, 0, 5};

// Trusts the count in byte 1, so a pointer from a caller must pass IsValidSid first.
size_t SidLength(const void* sid) { return 8 + 4 * static_cast<const uint8_t*>(sid)[1]; }

struct Group {
  std::vector<uint8_t> sid;
  DWORD attributes;
};

// A snapshot of the identity at the time it was made; a handle to it keeps giving the same user
// and groups afterwards.
class TokenObject : public sim::KernelObject {
 public:
  std::vector<uint8_t> user;
  std::vector<Group> groups;
  bool elevated = false;
};

// SE_GROUP_ENABLED is the bit CheckTokenMembership looks for; a group without it is listed in the
// token but does not count as a membership.
constexpr DWORD kEnabledGroup = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;

std::shared_ptr<TokenObject> TokenOfCaller() {
  sim::Os& os = TheOs();
  sim::Identity id = os.Current();
  auto t = std::make_shared<TokenObject>();
  const DWORD* machine = sim::Os::kMachineSubAuthorities;
  DWORD rid = os.RidOf(id.user);
  // A user for whom RidOf gives 0 takes the RID of the logged-on user, so the SID still ends in an
  // account's number.
  if (!rid) rid = os.RidOf(os.LoggedOnUser().name);
  t->user = MakeSid(kNt, {machine[0], machine[1], machine[2], machine[3], rid});
  t->groups.push_back({MakeSid(kWorld, {0}), kEnabledGroup});
  // 32 and 544 are SECURITY_BUILTIN_DOMAIN_RID and DOMAIN_ALIAS_RID_ADMINS. A member who is not
  // elevated still gets the group, but as deny-only: GetTokenInformation shows it while
  // CheckTokenMembership answers FALSE. A user who is no member gets no such entry.
  if (id.member)
    t->groups.push_back({MakeSid(kNt, {32, 544}),
                         id.enabled ? kEnabledGroup | SE_GROUP_OWNER : SE_GROUP_USE_FOR_DENY_ONLY});
  t->groups.push_back({MakeSid(kNt, {32, 545}), kEnabledGroup});
  t->groups.push_back({MakeSid(kNt, {4}), kEnabledGroup});
  t->groups.push_back({MakeSid(kNt, {11}), kEnabledGroup});
  t->elevated = id.enabled;
  return t;
}

// Guards g_sids, which holds the address of each SID handed out by AllocateAndInitializeSid and
// not yet freed.
std::mutex g_sidMutex;
std::set<void*> g_sids;

// The lengths are compared first, so memcmp does not run past the end of the shorter SID.
bool SameSid(const void* a, const void* b) {
  size_t n = SidLength(a);
  return n == SidLength(b) && std::memcmp(a, b, n) == 0;
}

BOOL WINAPI IsWow64ProcessImpl(HANDLE /*hProcess*/, PBOOL Wow64Process) {
  if (!Wow64Process) return Fail(ERROR_INVALID_PARAMETER);
  *Wow64Process = TheOs().wow64 ? TRUE : FALSE;
  return TRUE;
}

BOOLEAN WINAPI Wow64EnableWow64FsRedirectionImpl(BOOLEAN enable) {
  if (!TheOs().wow64) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  sim::Disk::SetWow64Redirection(enable != 0);
  return TRUE;
}

// The earlier state travels through the caller's pointer as a plain number, not an address. It
// must be read before redirection is switched off, or the matching revert would restore the wrong
// state.
BOOL WINAPI Wow64DisableWow64FsRedirectionImpl(PVOID* oldValue) {
  if (!TheOs().wow64) return Fail(ERROR_INVALID_FUNCTION);
  if (oldValue) *oldValue = reinterpret_cast<PVOID>(static_cast<uintptr_t>(sim::Disk::Wow64Redirection()));
  sim::Disk::SetWow64Redirection(false);
  return TRUE;
}

// Takes the value that the disable call stored; anything but null switches redirection on again.
BOOL WINAPI Wow64RevertWow64FsRedirectionImpl(PVOID oldValue) {
  if (!TheOs().wow64) return Fail(ERROR_INVALID_FUNCTION);
  sim::Disk::SetWow64Redirection(reinterpret_cast<uintptr_t>(oldValue) != 0);
  return TRUE;
}

// `size` counts the terminating zero. For a text of 5 characters, a size of 6 copies it and
// returns 5, while a size of 5 copies nothing and returns 6. A result not below `size` therefore
// tells the caller to try again with a larger buffer.
DWORD CopyText(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

namespace sim {
// An empty table makes the names absent, which is how programs detect a Windows without these
// functions.
Exports Kernel32Exports(const Os& os) {
  if (!os.wow64Api) return {};
  return {
      {"IsWow64Process", &IsWow64ProcessImpl},
      {"Wow64EnableWow64FsRedirection", &Wow64EnableWow64FsRedirectionImpl},
      {"Wow64DisableWow64FsRedirection", &Wow64DisableWow64FsRedirectionImpl},
      {"Wow64RevertWow64FsRedirection", &Wow64RevertWow64FsRedirectionImpl},
  };
}
}  // namespace sim

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info) return Fail(ERROR_INVALID_PARAMETER);
  sim::Os& os = TheOs();
  DWORD size = info->dwOSVersionInfoSize;
  bool extended = size == sizeof(OSVERSIONINFOEXA);
  // The caller's size field alone tells which record it passed, so it must match exactly: 148
  // bytes for the plain one, 156 for the extended one. Nothing is written before this test passes.
  if (size != sizeof(OSVERSIONINFOA) && !(extended && os.extendedInfo)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  info->dwMajorVersion = os.major;
  info->dwMinorVersion = os.minor;
  // On 9x, version 4.10 with build 2222 gives 0x040A08AE: 4 in the top byte, 10 in the next and
  // 2222 in the low word. On NT the build stands alone.
  info->dwBuildNumber = os.platformId == VER_PLATFORM_WIN32_WINDOWS
                            ? ((os.major & 0xFF) << 24) | ((os.minor & 0xFF) << 16) | (os.build & 0xFFFF)
                            : os.build;
  info->dwPlatformId = os.platformId;
  // Clearing first and copying at most 127 characters keeps the text zero-terminated, whatever its
  // length.
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  std::strncpy(info->szCSDVersion, os.servicePack.c_str(), sizeof info->szCSDVersion - 1);
  if (extended) {
    // Both records begin with the same fields, and the size check has shown that the longer one is
    // there.
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
    ex->wServicePackMajor = os.spMajor;
    ex->wServicePackMinor = os.spMinor;
    ex->wSuiteMask = 0;
    ex->wProductType = os.productType;
    ex->wReserved = 0;
  }
  return TRUE;
}

DWORD GetVersion() {
  sim::Os& os = TheOs();
  // Version 5.1 with build 2600 gives 0x0A280105 on NT. The mask 0x7FFF keeps bit 31 clear there,
  // since callers read that bit as the sign of 9x, where no build is returned.
  DWORD v = (os.major & 0xFF) | ((os.minor & 0xFF) << 8);
  if (os.platformId == VER_PLATFORM_WIN32_NT) return v | ((os.build & 0x7FFF) << 16);
  return v | 0x80000000u;
}

LANGID GetSystemDefaultLangID() { return TheOs().langId; }
LANGID GetUserDefaultLangID() { return TheOs().userLangId; }
LCID GetSystemDefaultLCID() { return MAKELCID(TheOs().langId, SORT_DEFAULT); }
LCID GetUserDefaultLCID() { return MAKELCID(TheOs().userLangId, SORT_DEFAULT); }

int GetLocaleInfoA(LCID Locale, DWORD LCType, LPSTR lpLCData, int cchData) {
  // The two default constants are resolved first; any other locale loses its sort order and leaves
  // the language id.
  LANGID lang = Locale == LOCALE_SYSTEM_DEFAULT ? GetSystemDefaultLangID()
                : Locale == LOCALE_USER_DEFAULT ? GetUserDefaultLangID()
                                                : LANGIDFROMLCID(Locale);
  struct Name {
    LANGID id;
    const char* english;
    const char* abbrev;
  };
  static const Name kNames[] = {
      {0x0409, "English", "ENU"}, {0x0809, "English", "ENG"},   {0x0404, "Chinese", "CHT"},
      {0x0804, "Chinese", "CHS"}, {0x0411, "Japanese", "JPN"}, {0x0412, "Korean", "KOR"},
      {0x0407, "German", "DEU"},  {0x040C, "French", "FRA"},   {0x0410, "Italian", "ITA"},
      {0x0C0A, "Spanish", "ESN"}, {0x0419, "Russian", "RUS"},  {0x0416, "Portuguese", "PTB"},
  };
  std::string text;
  const Name* name = nullptr;
  for (const auto& n : kNames)
    if (n.id == lang) name = &n;
  char hex[8];
  switch (LCType & 0x0FFFFFFFu) {  // without LOCALE_NOUSEROVERRIDE and friends
    // The only query that works for a language missing from kNames, since it needs just the
    // number.
    case LOCALE_ILANGUAGE:
      std::snprintf(hex, sizeof hex, "%04x", lang);
      text = hex;
      break;
    case LOCALE_SLANGUAGE:
    case LOCALE_SENGLANGUAGE:
      if (!name) return Fail(ERROR_INVALID_PARAMETER);
      text = name->english;
      break;
    case LOCALE_SABBREVLANGNAME:
      if (!name) return Fail(ERROR_INVALID_PARAMETER);
      text = name->abbrev;
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  // Counts the zero, so "0409" gives 5, both for a size query and after a copy. A size of 0 is
  // answered before the buffer is looked at, so the buffer may then be null.
  int need = static_cast<int>(text.size() + 1);
  if (cchData == 0) return need;
  if (!lpLCData || cchData < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(lpLCData, text.c_str(), text.size() + 1);
  return need;
}

DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
  std::string value;
  if (!lpName || !TheOs().GetEnv(lpName, &value)) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyText(value, lpBuffer, nSize);
}

BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
  // The search for '=' starts at the second character, so a name may begin with one, as the "=C:"
  // variables of Windows do, but not hold one later. The empty name is refused before lpName + 1
  // is formed.
  if (!lpName || !*lpName || std::strchr(lpName + 1, '=')) return Fail(ERROR_INVALID_PARAMETER);
  std::string v = lpValue ? lpValue : "";
  // A null value reaches SetEnv as a null pointer and so stays distinct from an empty string.
  TheOs().SetEnv(lpName, lpValue ? &v : nullptr);
  return TRUE;
}

DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
  if (!lpSrc) return Fail(ERROR_INVALID_PARAMETER);
  std::string src = lpSrc, out;
  sim::Os& os = TheOs();
  for (size_t i = 0; i < src.size();) {
    // A '%' without a partner is treated like any other character and copied as it is.
    size_t close = src[i] == '%' ? src.find('%', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      out += src[i++];
      continue;
    }
    std::string name = src.substr(i + 1, close - i - 1), value;
    if (!name.empty() && os.GetEnv(name, &value)) {
      out += value;
      i = close + 1;
    } else {
      // An unknown name stays as written; its closing '%' may open the next.
      out += '%' + name;
      // Resuming at the closing '%' rather than after it lets that sign open the next name. In
      // "%A%B%" with only B set, "%A" is copied, then "%B%" is replaced by its value. For "%%" the
      // name is empty and both signs stay.
      i = close;
    }
  }
  DWORD need = static_cast<DWORD>(out.size() + 1);
  if (lpDst && nSize >= need) std::memcpy(lpDst, out.c_str(), need);
  return need;
}

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) return Fail(ERROR_INVALID_PARAMETER);
  std::string name = TheOs().computerName;
  // The size must leave room for the zero: a name of 4 characters needs at least 5. On success the
  // length comes back without the zero, unlike in GetUserNameA.
  if (!lpBuffer || *nSize <= name.size()) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    return Fail(ERROR_BUFFER_OVERFLOW);
  }
  std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) return Fail(ERROR_INVALID_PARAMETER);
  // This is the current identity's user, which need not be the one that is logged on.
  std::string name = TheOs().Current().user;
  if (!lpBuffer || *pcbBuffer <= name.size()) {
    *pcbBuffer = static_cast<DWORD>(name.size() + 1);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(lpBuffer, name.c_str(), name.size() + 1);
  *pcbBuffer = static_cast<DWORD>(name.size() + 1);
  return TRUE;
}

BOOL OpenProcessToken(HANDLE ProcessHandle, DWORD /*DesiredAccess*/, PHANDLE TokenHandle) {
  if (!TokenHandle) return Fail(ERROR_INVALID_PARAMETER);
  // -1 is the pseudo handle that GetCurrentProcess returns on Windows; real process handles are
  // refused.
  if (ProcessHandle != reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1))) return Fail(ERROR_INVALID_HANDLE);
  *TokenHandle = sim::TheMachine().Get<sim::Handles>().Add(TokenOfCaller());
  return TRUE;
}

BOOL OpenThreadToken(HANDLE /*ThreadHandle*/, DWORD /*DesiredAccess*/, BOOL /*OpenAsSelf*/, PHANDLE /*TokenHandle*/) {
  return Fail(ERROR_NO_TOKEN);
}

BOOL GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass, LPVOID TokenInformation,
                         DWORD TokenInformationLength, PDWORD ReturnLength) {
  auto token = sim::TheMachine().Get<sim::Handles>().Get<TokenObject>(TokenHandle);
  if (!token) return Fail(ERROR_INVALID_HANDLE);
  // ReturnLength is required because callers usually ask twice: once with no buffer to learn the
  // size, then with one that is large enough.
  if (!ReturnLength) return Fail(ERROR_INVALID_PARAMETER);
  auto* out = static_cast<uint8_t*>(TokenInformation);
  switch (TokenInformationClass) {
    case TokenUser: {
      DWORD need = static_cast<DWORD>(sizeof(TOKEN_USER) + token->user.size());
      *ReturnLength = need;
      if (!out || TokenInformationLength < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
      auto* tu = reinterpret_cast<TOKEN_USER*>(out);
      std::memcpy(out + sizeof(TOKEN_USER), token->user.data(), token->user.size());
      // The pointer leads into the caller's own buffer, so the record is good only while that
      // buffer stays where it is; a copy made elsewhere still points back here.
      tu->User.Sid = out + sizeof(TOKEN_USER);
      tu->User.Attributes = 0;
      return TRUE;
    }
    case TokenGroups: {
      // TOKEN_GROUPS already contains one entry, so the head is measured from the offset of
      // Groups. With 8-byte pointers and five groups it is 8 + 16 * 5 = 88 bytes; the SIDs add 12
      // + 16 + 16 + 12 + 12 = 68, so 156 are needed.
      size_t head = offsetof(TOKEN_GROUPS, Groups) + sizeof(SID_AND_ATTRIBUTES) * token->groups.size();
      size_t need = head;
      for (const auto& g : token->groups) need += g.sid.size();
      *ReturnLength = static_cast<DWORD>(need);
      if (!out || TokenInformationLength < need) return Fail(ERROR_INSUFFICIENT_BUFFER);
      auto* tg = reinterpret_cast<TOKEN_GROUPS*>(out);
      tg->GroupCount = static_cast<DWORD>(token->groups.size());
      // Runs through the SID area behind the array, moving on by each SID's own length, in the
      // order in which `need` was summed.
      size_t at = head;
      for (size_t i = 0; i < token->groups.size(); ++i) {
        std::memcpy(out + at, token->groups[i].sid.data(), token->groups[i].sid.size());
        // The array is declared with one entry; the rest follow it in the buffer.
        auto* entry = reinterpret_cast<SID_AND_ATTRIBUTES*>(out + offsetof(TOKEN_GROUPS, Groups)) + i;
        entry->Sid = out + at;
        entry->Attributes = token->groups[i].attributes;
        at += token->groups[i].sid.size();
      }
      return TRUE;
    }
    case TokenElevation: {
      // Before Vista this class is unknown and fails like any other unsupported one, leaving
      // *ReturnLength untouched.
      if (!TheOs().IsVistaLayout()) return Fail(ERROR_INVALID_PARAMETER);
      *ReturnLength = sizeof(TOKEN_ELEVATION);
      if (!out || TokenInformationLength < sizeof(TOKEN_ELEVATION)) return Fail(ERROR_INSUFFICIENT_BUFFER);
      reinterpret_cast<TOKEN_ELEVATION*>(out)->TokenIsElevated = token->elevated ? 1 : 0;
      return TRUE;
    }
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

BOOL AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                              DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                              DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                              DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid) {
  // There are eight sub-authority parameters, so a larger count would read past `subs`.
  if (!pIdentifierAuthority || !pSid || nSubAuthorityCount > 8) return Fail(ERROR_INVALID_PARAMETER);
  DWORD subs[8] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                   nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
  auto* sid = new uint8_t[8 + 4 * nSubAuthorityCount];
  sid[0] = 1;
  sid[1] = nSubAuthorityCount;
  std::memcpy(sid + 2, pIdentifierAuthority->Value, 6);
  // Only the first nSubAuthorityCount values are stored; the remaining arguments are ignored.
  std::memcpy(sid + 8, subs, 4 * nSubAuthorityCount);
  std::lock_guard<std::mutex> lock(g_sidMutex);
  // The caller now owns the block and must return it through FreeSid, which recognises it by this
  // entry.
  g_sids.insert(sid);
  *pSid = sid;
  return TRUE;
}

// Null means success and the pointer itself means failure. Erasing and deleting under one lock
// keeps two threads from both deleting the same SID.
PVOID FreeSid(PSID pSid) {
  std::lock_guard<std::mutex> lock(g_sidMutex);
  if (!g_sids.erase(pSid)) return pSid;  // not ours: refused, as a failure
  delete[] static_cast<uint8_t*>(pSid);
  return nullptr;
}

BOOL IsValidSid(PSID pSid) {
  auto* b = static_cast<const uint8_t*>(pSid);
  // Reads just the first two bytes. Windows allows at most 15 sub-authorities, which limits a
  // valid SID to 8 + 4 * 15 = 68 bytes.
  return b && b[0] == 1 && b[1] <= 15;
}

DWORD GetLengthSid(PSID pSid) { return IsValidSid(pSid) ? static_cast<DWORD>(SidLength(pSid)) : 0; }

BOOL EqualSid(PSID pSid1, PSID pSid2) {
  if (!IsValidSid(pSid1) || !IsValidSid(pSid2)) return Fail(ERROR_INVALID_SID);
  // Clears the last error so that a FALSE for two different SIDs can be told from the FALSE of an
  // invalid one.
  SetLastError(ERROR_SUCCESS);
  return SameSid(pSid1, pSid2) ? TRUE : FALSE;
}

BOOL CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember) {
  if (!IsMember || !IsValidSid(SidToCheck)) return Fail(ERROR_INVALID_PARAMETER);
  // A null handle gets a fresh token of the caller, so the answer follows the current identity; a
  // handle answers from the snapshot taken when it was opened.
  std::shared_ptr<TokenObject> token =
      TokenHandle ? sim::TheMachine().Get<sim::Handles>().Get<TokenObject>(TokenHandle) : TokenOfCaller();
  if (!token) return Fail(ERROR_INVALID_HANDLE);
  *IsMember = FALSE;
  // The user's own SID counts without any attribute check; groups must be enabled.
  if (SameSid(token->user.data(), SidToCheck)) *IsMember = TRUE;
  for (const auto& g : token->groups)
    if ((g.attributes & SE_GROUP_ENABLED) && SameSid(g.sid.data(), SidToCheck)) *IsMember = TRUE;
  return TRUE;
}

BOOL IsUserAnAdmin() {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID admins = nullptr;
  // Builds the same 16 bytes that TokenOfCaller gives the Administrators group, so SameSid can
  // match them.
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &admins))
    return FALSE;
  BOOL member = FALSE;
  // A failed check counts as not being an administrator. The SID is freed on both outcomes.
  if (!CheckTokenMembership(nullptr, admins, &member)) member = FALSE;
  FreeSid(admins);
  return member;
}

namespace {

// A small parser of the SDDL grammar; it only has to say yes or no.
class SddlParser {
 public:
  // Keeps a reference to the text, not a copy, so the string must outlive the parser.
  explicit SddlParser(const std::string& s) : s_(s) {}

  // Each round reads a letter and a colon, and the part's own method moves i_ past its content.
  // "O:BAD:(A;;GA;;;SY)" reads O: with BA, stops at position 4, then reads D: with one ACE up to
  // the end. Empty text has no part and is refused.
  bool Parse() {
    bool any = false;
    while (i_ < s_.size()) {
      if (i_ + 1 >= s_.size() || s_[i_ + 1] != ':') return false;
      char part = s_[i_];
      i_ += 2;
      if (part == 'O' || part == 'G') {
        if (!Sid()) return false;
      } else if (part == 'D' || part == 'S') {
        if (!Acl()) return false;
      } else {
        return false;
      }
      any = true;
    }
    return any;
  }

 private:
  static bool Upper(char c) { return c >= 'A' && c <= 'Z'; }

  bool Sid() {
    if (s_.compare(i_, 2, "S-") == 0) {
      size_t j = i_ + 2;
      // Counts the dashes after "S-". Two are the least, for an authority and one sub-authority:
      // "S-1-1-0" has two and passes, "S-1-5" has one and fails.
      int dashes = 0;
      while (j < s_.size() && ((s_[j] >= '0' && s_[j] <= '9') || s_[j] == '-')) dashes += s_[j++] == '-';
      if (dashes < 2) return false;
      i_ = j;
      return true;
    }
    static const char* kNames[] = {"AN", "AO", "AU", "BA", "BG", "BO", "BU", "CA", "CG", "CO", "DA", "DC", "DD",
                                   "DG", "DU", "EA", "ED", "IU", "LA", "LG", "LS", "NO", "NS", "NU", "PA", "PO",
                                   "PS", "PU", "RC", "RD", "RE", "RS", "RU", "SA", "SO", "SU", "SY", "WD", "WR",
                                   "OW", "LW", "ME", "HI", "SI"};
    // A match moves i_ by two and leaves what follows to the caller, so Parse finds the next part
    // there.
    for (const char* n : kNames)
      if (s_.compare(i_, 2, n) == 0) {
        i_ += 2;
        return true;
      }
    return false;
  }

  // Flags end at '(' or at a letter followed by ':', which begins the next part; without that test
  // the S of "D:PS:" would be refused as an unknown flag. An ACL without any ACE is accepted.
  bool Acl() {
    // Flags: P, AI, AR, NO_ACCESS_CONTROL.
    while (i_ < s_.size() && s_[i_] != '(' && !(i_ + 1 < s_.size() && s_[i_ + 1] == ':')) {
      if (s_.compare(i_, 17, "NO_ACCESS_CONTROL") == 0) i_ += 17;
      else if (s_.compare(i_, 2, "AI") == 0 || s_.compare(i_, 2, "AR") == 0) i_ += 2;
      else if (s_[i_] == 'P') i_ += 1;
      else return false;
    }
    while (i_ < s_.size() && s_[i_] == '(') {
      // An ACE runs to the first ')', and Ace gets the text between the parentheses.
      size_t close = s_.find(')', i_);
      if (close == std::string::npos || !Ace(s_.substr(i_ + 1, close - i_ - 1))) return false;
      i_ = close + 1;
    }
    return true;
  }

  static std::vector<std::string> Split(const std::string& s) {
    // Starts with one empty field, so n separators give n + 1 fields and empty ones are kept.
    // "A;;GA;;;SY" gives the six fields that Ace expects.
    std::vector<std::string> r(1);
    for (char c : s)
      if (c == ';') r.emplace_back();
      else r.back() += c;
    return r;
  }

  // "OICI" is read as OI and CI. An empty string passes, so a field that must be filled needs its
  // own test.
  static bool Pairs(const std::string& s, const std::set<std::string>& allowed) {
    if (s.size() % 2) return false;
    for (size_t k = 0; k < s.size(); k += 2)
      if (!allowed.count(s.substr(k, 2))) return false;
    return true;
  }

  bool Ace(const std::string& ace) {
    auto f = Split(ace);
    if (f.size() != 6) return false;
    static const std::set<std::string> kTypes = {"A", "D", "OA", "OD", "AU", "AL", "OU", "OL", "ML"};
    if (!kTypes.count(f[0])) return false;
    if (!Pairs(f[1], {"CI", "OI", "NP", "IO", "ID", "SA", "FA"})) return false;
    // rfind with position 0 tests only the start of the text, so this asks for a prefix.
    bool hex = f[2].rfind("0x", 0) == 0 || f[2].rfind("0X", 0) == 0;
    // Rights are either hexadecimal with at least one digit after "0x", or one or more two-letter
    // codes. Unlike the flags, they may not be empty.
    if (hex ? f[2].size() < 3 || f[2].find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos
            : f[2].empty() || !Pairs(f[2], {"GA", "GR", "GW", "GX", "RC", "SD", "WD", "WO", "RP", "WP", "CC", "DC",
                                            "LC", "SW", "LO", "DT", "CR", "FA", "FR", "FW", "FX", "KA", "KR", "KW",
                                            "KX", "NR", "NW", "NX"}))
      return false;
    // The two object fields are either empty or 36 characters long, the length of a GUID written
    // without braces. Only the length is tested.
    for (int k : {3, 4})
      if (!f[k].empty() && f[k].size() != 36) return false;
    SddlParser account(f[5]);
    // Sid stops after the first account it recognises, so the position must also be at the end:
    // "SYX" matches SY but is refused for the letter left over.
    return account.Sid() && account.i_ == f[5].size();
  }

  const std::string& s_;
  // Position of the next unread character. It moves only over text already matched and so never
  // passes the end, which s_.compare needs in order not to throw.
  size_t i_ = 0;
};

}  // namespace

BOOL ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor, DWORD StringSDRevision,
                                                          PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                          PULONG SecurityDescriptorSize) {
  if (!StringSecurityDescriptor || !SecurityDescriptor) return Fail(ERROR_INVALID_PARAMETER);
  if (StringSDRevision != SDDL_REVISION_1) return Fail(ERROR_UNKNOWN_REVISION);
  std::string text = StringSecurityDescriptor;
  SddlParser parser(text);
  if (!parser.Parse()) return Fail(ERROR_INVALID_PARAMETER);
  // An opaque block: a marker and the text it was made from.
  size_t size = 8 + text.size() + 1;
  // Comes from LocalAlloc because callers release the descriptor with LocalFree.
  auto* block = static_cast<uint8_t*>(LocalAlloc(LPTR, size));
  if (!block) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  std::memcpy(block, "SDDL", 4);
  uint32_t len = static_cast<uint32_t>(text.size());
  // The length leaves out the zero, though the text is stored with it. "D:(A;;GA;;;SY)" has 14
  // characters, so the length field holds 14 and the block is 4 + 4 + 14 + 1 = 23 bytes.
  std::memcpy(block + 4, &len, 4);
  std::memcpy(block + 8, text.c_str(), text.size() + 1);
  *SecurityDescriptor = block;
  if (SecurityDescriptorSize) *SecurityDescriptorSize = static_cast<ULONG>(size);
  return TRUE;
}

void OutputDebugStringA(LPCSTR) {}
