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
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sim/Machine.h"
#include "platform/win32/types.h"

namespace sim {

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
  DWORD Resolve(const std::string& path, Path* out, bool wildcards = false, bool redirect = true);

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

  // ---- Changes of a file, for readers that keep what they parsed: every
  // change made through the platform's file functions or the direct access
  // below counts. The stamp of a file never seen changing is 0.
  // `names`: the change may have added, removed or renamed a name (a file
  // made, deleted or moved), not only changed a file's bytes.
  void NoteChange(const std::string& hostPath, bool names = true);
  // A folder or file was made, removed or renamed other than through
  // NoteChange: what Resolve remembered of the names on the disk is dropped.
  void NoteNamesChanged();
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
  void SetFileVersion(const std::string& winPath, const std::string& version);
  // Sets a file's last-write time (seconds since 1970, UTC); false when the
  // file is not there.
  bool SetWriteTime(const std::string& winPath, int64_t unixSeconds);
  std::string FileVersion(const std::string& hostPath);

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
  std::string MapToHost(char drive, const std::vector<std::string>& names, bool* ok);
  // Whether the names lead, each in the case given and none a link, to
  // something on the drive: one kernel walk instead of one per name.
  bool ExactPathExists(char drive, const std::vector<std::string>& names);
  // MapToHost without what it remembered: each name matched on the host.
  std::string FindOnHost(char drive, const std::vector<std::string>& names, bool* ok);
  // Moves whenever a name on the disk may have changed; under mapMutex_.
  uint64_t NamesGeneration() const;
  void SaveVersions();

  Machine& machine_;
  std::string drivesText_ = "C";
  int disksFd_ = -1;  // the host folder holding the drives, kept open for ExactPathExists
  // What MapToHost found, by drive and names as given, while no name on the
  // disk changed (NamesGeneration): reading a folder for every call of
  // every file function made each INI read cost several folder scans.
  std::mutex mapMutex_;
  uint64_t namesNoted_ = 0;
  uint64_t mapGeneration_ = 0;
  std::unordered_map<std::string, std::pair<std::string, bool>> mapped_;
  std::mutex mutex_;
  std::string currentDirectory_ = "C:\\";
  std::shared_ptr<ShareTable> shares_ = std::make_shared<ShareTable>();
  std::map<std::string, std::string> versions_;  // host path -> "a.b.c.d"
  std::optional<uint64_t> free_;                  // bytes writes may still add
  std::mutex changesMutex_;
  std::unordered_map<std::string, uint64_t> changes_;  // upper-case host path -> stamp
  uint64_t nextStamp_ = 1;
};

}  // namespace sim
