// The machine's disk: Windows paths mapped onto the machine's host folder.
//
// Every drive of [disk] drives= (default "C") is a folder "disk/<letter>"
// below the host folder. A Windows path is made absolute against the calling
// process's current directory, "." and ".." are folded (".." above a drive's
// root stays at the root), '/' counts as '\', trailing dots and spaces of a
// name are dropped, and each name is matched without case against what is on
// the disk, so no path can leave the drive's folder. Network paths, device
// paths and names with < > : " | ? * or control characters are refused.
//
// Configure creates the standard folders of the machine's Windows version
// (Windows, system32, Program Files\Korvel, the common application data
// folder and each account's profile folders) and the files of [file]
// sections that are not on the disk yet:
//   [file]
//   path=C:\Program Files\Korvel\Corvina.ini
//   text=[Advance]\nOpenFile=1\n      (\n, \r, \t, \\ escapes)
//   hex=5b 41 5d                       (or the bytes in hex)
//   host=/abs/path/on/the/host          (or a copy of a host file)
//   version=6.0.12.3                     (its version resource; without text,
//                                         hex or host an empty file is made)
//   copyright=Copyright (C) ...          (the resource's LegalCopyright string)
//   readonly=1                           (the file's read-only attribute)
//   written=1797498000                   (its last-write time, seconds since
//                                         1970 UTC; without it the time the
//                                         host wrote the file)
//
// Failing writes, for tests of what a program keeps when its disk fills:
//   [disk]
//   free=4096      bytes the disk still takes (absent: no limit; 0: a full
//                  disk). A write that goes beyond writes what fits and then
//                  fails with ERROR_DISK_FULL, so free=N is also "a write that
//                  fails after N bytes". Deleting frees nothing.
// Writes through the Win32 file functions, the INI functions and the C
// runtime count; the direct access below does not.
// Versions are kept in versions.txt of the host folder; a version belongs to
// its path.
//
// Access rights, as far as the suite uses them: a folder or file may carry a
// DACL (the "D:" part of an SDDL text: allow and deny entries for SIDs by
// their two-letter names or S-1-... forms, rights as letters or a hex mask)
// and knows the account that made it through the platform's functions. One
// without a DACL of its own takes its ancestors' inheritable entries (OI:
// files below, CI: folders below, NP: the next level only, IO: not the
// holder itself), up to a DACL marked P; CREATOR OWNER entries stand for the
// account that made it. A path no DACL reaches is open to everyone. The
// machine's own folders carry the rights Windows gives them: the common
// application data folder (SYSTEM and Administrators full, CREATOR OWNER
// full below, Users read and execute, and may add files and folders); the
// program files, Windows and system folders (SYSTEM and Administrators
// full, Users and Guests read and execute); the root of the system drive
// (the same, and Authenticated Users may make a folder there, which is then
// the maker's); each account's profile folder (SYSTEM, Administrators and
// the account itself full, no one else). The caller (Os::Current) holds
// Everyone and its own account's SID (Os::SidOf); a guest account Guests,
// any other Authenticated Users, Users and Interactive; Administrators
// while enabled. Rights are kept in rights.txt of the host folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/sim/NoCase.h"
#include "platform/win32/types.h"

namespace sim {

struct DiskAce;   // one entry of a DACL (DiskRights.cpp)
struct Identity;  // the caller's account and groups (Os.h)

class Disk : public Component {
 public:
  explicit Disk(Machine& m);
  ~Disk() override;
  void Configure(const Description& d) override;

  struct Path {
    std::string win;   // full Windows path: "C:\Program Files\Korvel\Corvina.ini", "C:\" for a root
    std::string host;  // host path it maps to
    bool root = false;
    bool trailingSeparator = false;  // the text ended in '\' (names a folder)
    std::string leaf;                // last name as given (may hold wildcards when allowed)
  };
  // ERROR_SUCCESS, or ERROR_PATH_NOT_FOUND (empty path, unknown drive),
  // ERROR_INVALID_NAME, ERROR_BAD_NETPATH, ERROR_FILENAME_EXCED_RANGE.
  // `redirect`: apply the calling thread's WOW64 redirection (the direct
  // access below never does).
  DWORD Resolve(std::string_view path, Path* out, bool wildcards = false, bool redirect = true);
  // Resolve for a caller that needs only the host path (an INI read).
  DWORD ResolveHost(std::string_view path, std::string* host);

  // WOW64 file-system redirection of the calling thread (on by default): on a
  // machine with [os] wow64=1, system32 below the Windows folder then maps to
  // SysWOW64, as a 32-bit program sees it.
  static void SetWow64Redirection(bool on);
  static bool Wow64Redirection();

  // The caller's current directory (its process's, else the disk's own).
  std::string CurrentDirectory();
  void SetCurrentDirectory(const std::string& fullPath);

  // ---- Failing writes (see [disk] free=).
  // How many of `bytes` the disk takes now (all of them without a limit);
  // what it takes is used up.
  size_t TakeSpace(size_t bytes);
  // A limit of `bytes` from now on; nullopt: no limit.
  void SetFreeSpace(std::optional<uint64_t> bytes);
  std::optional<uint64_t> FreeSpace();
  // Sets or clears a file's read-only attribute.
  bool SetReadOnly(const std::string& winPath, bool readOnly);

  // ---- Access rights (see above). Paths are host paths (Path::host).
  // ERROR_SUCCESS when the caller may open `hostPath` for `access` (file
  // rights; generic rights are mapped as for files), else
  // ERROR_ACCESS_DENIED.
  DWORD CheckAccess(const std::string& hostPath, DWORD access);
  // Whether the caller may make a file (or a folder) at `hostPath`: the
  // right to add one to the folder that will hold it.
  DWORD CheckCreate(const std::string& hostPath, bool folder);
  // Whether the caller may delete `hostPath`: DELETE on it, or the right to
  // delete children of its folder.
  DWORD CheckDelete(const std::string& hostPath);
  // Gives `hostPath` its own DACL ("" drops it); false when the text is no
  // DACL this disk understands.
  bool SetRights(const std::string& hostPath, const std::string& sddl);
  std::string Rights(const std::string& hostPath);
  // A file or folder the caller made, one removed, one moved (it keeps its
  // rights and maker; what was at the new name is gone).
  void NoteCreated(const std::string& hostPath);
  void NoteRemoved(const std::string& hostPath);
  void NoteMoved(const std::string& fromHost, const std::string& toHost);

  // ---- Changes of a file, for readers that keep what they parsed: every
  // change made through the platform's file functions or the direct access
  // below counts. The stamp of a file never seen changing is 0.
  // `names`: the change may have added, removed or renamed a name (a file
  // made, deleted or moved), not only changed a file's bytes.
  void NoteChange(const std::string& hostPath, bool names = true);
  // A folder or file was made, removed or renamed other than through
  // NoteChange: what Resolve remembered of the names on the disk is dropped,
  // all of it, or (given the host path that was made, removed or renamed,
  // or the first folder made of a chain) what leads to or below that path.
  // Noted after the change; a note before it may be added.
  void NoteNamesChanged();
  void NoteNamesChanged(const std::string& hostPath);
  uint64_t ChangeStamp(const std::string& hostPath);

  // ---- Direct access for the simulation and tests (Windows paths, no WOW64
  // redirection).
  bool MakeDirectories(const std::string& winPath);
  bool WriteFile(const std::string& winPath, const std::string& bytes);  // creates the folders
  std::optional<std::string> ReadFile(const std::string& winPath);
  bool Exists(const std::string& winPath);
  bool IsDirectory(const std::string& winPath);
  bool Remove(const std::string& winPath);  // a file or a whole folder
  std::string HostPath(const std::string& winPath);  // "" when the path is refused
  std::vector<std::string> List(const std::string& winFolder);  // names, sorted
  // The version resource of a file: four numbers "a.b.c.d"; empty: none.
  // `copyright` is its LegalCopyright string (empty: the resource has none).
  void SetFileVersion(const std::string& winPath, const std::string& version, const std::string& copyright = "");
  // Sets a file's last-write time (seconds since 1970, UTC); false when the
  // file is not there.
  bool SetWriteTime(const std::string& winPath, int64_t unixSeconds);
  std::string FileVersion(const std::string& hostPath);
  std::string FileCopyright(const std::string& hostPath);

  // ---- Open files, for the sharing rules of CreateFileA. The table outlives
  // the disk for as long as an open file still holds it.
  class ShareTable {
   public:
    // ERROR_SHARING_VIOLATION when an open of `host` conflicts, else
    // registers the open and returns ERROR_SUCCESS with its id.
    DWORD Share(const std::string& host, DWORD access, DWORD share, uint64_t* id);
    void Unshare(const std::string& host, uint64_t id);
    // Whether an open of `host` keeps others from deleting or renaming it.
    bool LockedAgainstDelete(const std::string& host);
    // A file deleted when its last handle closed (which may be after the
    // disk is gone, so it is counted here).
    void NoteDeletedOnClose() { ++deletedOnClose_; }
    uint64_t DeletedOnClose() const { return deletedOnClose_; }

   private:
    std::atomic<uint64_t> deletedOnClose_{0};
    struct Open {
      uint64_t id;
      DWORD access;
      DWORD share;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, std::vector<Open>> opens_;
    uint64_t next_ = 1;
  };
  std::shared_ptr<ShareTable> Shares() { return shares_; }

 private:
  // Resolve without what it remembered; `redirect`: the calling thread's
  // WOW64 redirection applies.
  DWORD ResolveNow(const std::string& path, const std::string& cwd, Path* out, bool wildcards, bool redirect);
  // Whether the names lead, each in the case given and none a link, to
  // something on the drive: one kernel walk instead of one per name.
  bool ExactPathExists(char drive, const std::vector<std::string>& names);
  // The host path the names lead to, each name matched without case; *ok
  // false when one of them is a link.
  std::string FindOnHost(char drive, const std::vector<std::string>& names, bool* ok);
  // Moves whenever any name on the disk may have changed; under mapMutex_.
  uint64_t NamesGeneration() const;
  void SaveVersions();
  void SaveRights();  // under rightsMutex_
  void KeepRights(const std::string& lines);  // under rightsMutex_
  size_t rightsLines_ = 0;  // lines in rights.txt
  // After the rights or the maker of `hostPath` changed in rights_, under
  // rightsMutex_: drops the decisions made for it and below it, and keeps
  // the new rights.
  void RightsChanged(const std::string& hostPath, const std::string& lines);
  void ForgetDecisions(const std::string& hostPath);  // under rightsMutex_
  void ConfigureRights();
  struct ParsedDacl;  // DiskRights.cpp
  struct ObjectRights {
    std::string sddl;   // its own DACL, "" for none
    std::string owner;  // the account that made it, "" when unknown
    std::shared_ptr<const ParsedDacl> parsed;  // sddl's entries, once read
  };
  // The line of rights.txt that gives `key` the rights `r`.
  static std::string RightsLine(const std::string& key, const ObjectRights& r);
  // The parsed DACL entries that decide for `hostPath`, CREATOR OWNER
  // entries standing for `user` where it made the object; false when no
  // DACL reaches it. Under rightsMutex_.
  bool EffectiveEntries(const std::string& hostPath, bool folder, const std::string& user,
                        std::vector<DiskAce>* out);
  // CheckAccess without the remembered answers (`wanted` mapped to file
  // rights). Under rightsMutex_.
  DWORD Decide(const std::string& hostPath, bool folder, const Identity& id, DWORD wanted);
  static constexpr size_t kMaxDecisions = 4096;

  Machine& machine_;
  const std::string drivesRoot_;  // the host folder holding the drives
  std::string drivesText_ = "C";
  int disksFd_ = -1;  // the host folder holding the drives, kept open for ExactPathExists
  // What Resolve gave, by path, current directory and flags, while nothing
  // at or above the host path it gave was made, removed or renamed: reading
  // the folders for every call of every file function made each INI read
  // cost several folder scans.
  std::mutex mapMutex_;
  uint64_t namesNoted_ = 0;     // notes that drop everything
  uint64_t namesChanges_ = 0;   // every note, so that a look-up under way is not kept
  uint64_t resolvedGeneration_ = 0;
  // A key of resolved_: the path as given, the current directory and the
  // flags; looked up through views, so that a remembered answer costs no
  // copy of either text.
  struct ResolveKey {
    std::string path;
    std::string cwd;
    char flags;
  };
  struct ResolveKeyView {
    std::string_view path;
    std::string_view cwd;
    char flags;
  };
  struct ResolveKeyHash {
    using is_transparent = void;
    size_t operator()(const ResolveKeyView& k) const {
      const std::hash<std::string_view> h;
      return (h(k.path) * 31 + h(k.cwd)) * 31 + static_cast<unsigned char>(k.flags);
    }
    size_t operator()(const ResolveKey& k) const { return (*this)(ResolveKeyView{k.path, k.cwd, k.flags}); }
  };
  struct ResolveKeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return a.flags == b.flags && std::string_view(a.path) == std::string_view(b.path) &&
             std::string_view(a.cwd) == std::string_view(b.cwd);
    }
  };
  // Resolve, handing what it gave to `take` (a const Path&).
  template <class Take>
  DWORD ResolveWith(std::string_view path, bool wildcards, bool redirect, const Take& take);
  // The calling process's current directory, in *kept when it has to be
  // worked out.
  std::string_view CurrentDirectoryView(std::string* kept);
  std::unordered_map<ResolveKey, Path, ResolveKeyHash, ResolveKeyEqual> resolved_;
  std::multimap<std::string, ResolveKey> resolvedByHost_;  // upper-case host path -> key in resolved_
  // The highest folder of `hostPath` (or the path itself) not on the disk;
  // "" when it is all there.
  static std::string FirstMissing(const std::string& hostPath);
  std::mutex mutex_;
  std::string currentDirectory_ = "C:\\";
  std::shared_ptr<ShareTable> shares_ = std::make_shared<ShareTable>();
  std::map<std::string, std::string> versions_;    // host path -> "a.b.c.d"
  std::map<std::string, std::string> copyrights_;  // host path -> LegalCopyright
  std::optional<uint64_t> free_;                  // bytes writes may still add
  std::mutex rightsMutex_;
  std::map<std::string, ObjectRights> rights_;    // upper-case host path -> rights
  // CheckAccess's answers while the rights and makers at and above their
  // paths stay as they are, by path, whether it is a folder, the rights
  // asked for and the caller's account and groups: each INI read checks its
  // file, and walking the folders above it for their DACLs cost more than
  // the read.
  std::map<std::string, DWORD> decisions_;  // key: upper-case host path, '\0', the rest
  std::mutex changesMutex_;
  std::unordered_map<std::string, uint64_t, NoCaseHash, NoCaseEqual> changes_;  // host path -> stamp
  uint64_t nextStamp_ = 1;
};

}  // namespace sim
