#include "platform/win32/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sim/Disk.h"
#include "platform/sim/NoCase.h"
#include "platform/sim/Os.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_iniMutex;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view TrimView(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

// ---- UTF-16 files. Their text is read into the ANSI code page (1252) the
// A functions speak, a character without an ANSI form as '?'; lines that are
// not changed are written back as they were read, changed and new lines in
// the file's own UTF-16.

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t AnsiToUnit(char c) {
  auto b = static_cast<unsigned char>(c);
  return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : char16_t(b);
}

char UnitToAnsi(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == u) return static_cast<char>(0x80 + i);
  return '?';
}

enum class Encoding { kAnsi, kUtf16Le, kUtf16Be };

void PutUnit(Encoding e, char16_t u, std::string* out) {
  const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
  if (e == Encoding::kUtf16Le) {
    *out += lo;
    *out += hi;
  } else {
    *out += hi;
    *out += lo;
  }
}

// One line of the file with what it means; `text` and `eol` are kept as read
// so that untouched lines are written back byte for byte (`raw`: the bytes
// of an untouched line of a UTF-16 file).
struct Line {
  enum Kind { kBlank, kComment, kSection, kKey };
  std::string text;
  std::string eol;
  std::string raw;
  Kind kind = kBlank;
  std::string name;        // section or key name, trimmed
  bool hasValue = false;   // a key line with '='
  std::string value;       // trimmed
};

Line ParseLine(std::string text, std::string eol) {
  Line l;
  l.text = std::move(text);
  l.eol = std::move(eol);
  const std::string_view t = TrimView(l.text);
  if (t.empty()) {
    l.kind = Line::kBlank;
  } else if (t[0] == ';') {
    l.kind = Line::kComment;
  } else if (t[0] == '[' && t.find(']') != std::string_view::npos) {
    l.kind = Line::kSection;
    l.name = Trim(t.substr(1, t.rfind(']') - 1));
  } else {
    l.kind = Line::kKey;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
      l.name = t;
    } else {
      l.name = Trim(t.substr(0, eq));
      l.hasValue = true;
      l.value = Trim(t.substr(eq + 1));
    }
  }
  return l;
}

struct SectionRange {
  std::string name;
  int header;    // line index of "[name]", -1 for the lines before the first section
  size_t begin;  // first line after the header
  size_t end;    // one past its last line
};

class IniText {
 public:
  void Parse(const std::string& raw) {
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE)
      encoding_ = Encoding::kUtf16Le;
    else if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFE &&
             static_cast<unsigned char>(raw[1]) == 0xFF)
      encoding_ = Encoding::kUtf16Be;
    if (encoding_ != Encoding::kAnsi) {
      ParseUtf16(raw);
      return;
    }
    size_t i = 0;
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      bom_ = raw.substr(0, 3);
      i = 3;
    }
    starts_.clear();
    while (i < raw.size()) {
      size_t j = i;
      while (j < raw.size() && raw[j] != '\n' && raw[j] != '\r') ++j;
      size_t eol = 0;
      if (j < raw.size()) eol = raw[j] == '\r' && j + 1 < raw.size() && raw[j + 1] == '\n' ? 2 : 1;
      starts_.push_back(i);
      lines.push_back(ParseLine(raw.substr(i, j - i), raw.substr(j, eol)));
      i = j + eol;
    }
    // The lines joined again are the bytes read.
    starts_.push_back(raw.size());
    bytes_ = raw;
    synced_ = true;
    dirty_ = false;
  }

  // The file's bytes. A plain-text file keeps its bytes as last read or
  // written and the one run of lines changed since: the bytes around that
  // run are copied as they stand, so that a change of one section of a
  // sixty-thousand-line store does not join every line again.
  const std::string& Text() const {
    if (encoding_ == Encoding::kAnsi) {
      if (!synced_) {
        // Every line joined once; the bytes and where each line starts
        // are kept from then on.
        bytes_ = bom_;
        starts_.clear();
        starts_.reserve(lines.size() + 1);
        for (const auto& l : lines) {
          starts_.push_back(bytes_.size());
          bytes_ += l.text;
          bytes_ += l.eol;
        }
        starts_.push_back(bytes_.size());
        synced_ = true;
        dirty_ = false;
      } else if (dirty_) {
        const size_t prefix = starts_[from_];
        const size_t suffix = starts_[oldTo_];
        size_t run = 0;
        for (size_t k = from_; k < to_; ++k) run += lines[k].text.size() + lines[k].eol.size();
        std::string r;
        r.resize(prefix + run + (bytes_.size() - suffix));
        std::memcpy(r.data(), bytes_.data(), prefix);
        std::vector<size_t> starts(starts_.begin(), starts_.begin() + static_cast<long>(from_));
        starts.reserve(lines.size() + 1);
        size_t at = prefix;
        for (size_t k = from_; k < to_; ++k) {
          starts.push_back(at);
          std::memcpy(r.data() + at, lines[k].text.data(), lines[k].text.size());
          at += lines[k].text.size();
          std::memcpy(r.data() + at, lines[k].eol.data(), lines[k].eol.size());
          at += lines[k].eol.size();
        }
        std::memcpy(r.data() + at, bytes_.data() + suffix, bytes_.size() - suffix);
        for (size_t k = oldTo_; k < starts_.size(); ++k) starts.push_back(starts_[k] - suffix + at);
        bytes_ = std::move(r);
        starts_ = std::move(starts);
        dirty_ = false;
      }
      return bytes_;
    }
    std::string r = bom_;
    for (const auto& l : lines) {
      if (!l.raw.empty()) {
        r += l.raw;
        continue;
      }
      for (char c : l.text) PutUnit(encoding_, AnsiToUnit(c), &r);
      for (char c : l.eol) PutUnit(encoding_, AnsiToUnit(c), &r);
    }
    bytes_ = r + tail_;
    return bytes_;
  }

  // The file's sections in order, the unnamed leading one first.
  const std::vector<SectionRange>& Sections() const {
    Index();
    return sections_;
  }

  // Matching sections in file order (the leading unnamed one only matches "").
  std::vector<SectionRange> Find(const std::string& name) const {
    Index();
    std::vector<SectionRange> r;
    auto it = byName_.find(std::string_view(name));
    if (it != byName_.end())
      for (size_t i : it->second) r.push_back(sections_[i]);
    return r;
  }

  std::optional<SectionRange> First(const std::string& name) const {
    Index();
    auto it = byName_.find(std::string_view(name));
    if (it == byName_.end()) return std::nullopt;
    return sections_[it->second.front()];
  }

  int FindKey(const SectionRange& s, const std::string& key) const {
    for (size_t i = s.begin; i < s.end; ++i)
      if (lines[i].kind == Line::kKey && sim::EqualNoCase(lines[i].name, key)) return static_cast<int>(i);
    return -1;
  }

  // Where a new key of the section goes: after its last non-blank line.
  size_t InsertionPoint(const SectionRange& s) const {
    size_t at = s.begin;
    for (size_t i = s.begin; i < s.end; ++i)
      if (lines[i].kind != Line::kBlank) at = i + 1;
    return at;
  }

  void Insert(size_t at, const std::string& text) { Insert(at, std::vector<std::string>{text}); }

  // Lines inserted together move the lines after them once, not once each.
  void Insert(size_t at, const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    // The line before a new one must end.
    if (at > 0 && lines[at - 1].eol.empty()) {
      lines[at - 1].eol = "\r\n";
      lines[at - 1].raw.clear();
      Changed(at - 1, at, 1 + texts.size());
    } else {
      Changed(at, at, texts.size());
    }
    std::vector<Line> made;
    made.reserve(texts.size());
    bool sectionLines = false;
    for (const std::string& text : texts) {
      made.push_back(ParseLine(text, "\r\n"));
      sectionLines = sectionLines || made.back().kind == Line::kSection;
    }
    const size_t before = lines.size();
    lines.insert(lines.begin() + static_cast<long>(at), std::make_move_iterator(made.begin()),
                 std::make_move_iterator(made.end()));
    // The index follows the change rather than read every line again, which
    // in a large file costs more than the change itself.
    if (!indexed_) return;
    if (!sectionLines) {
      Moved(at, static_cast<long>(texts.size()));
    } else if (at == before) {
      for (size_t i = at; i < lines.size(); ++i) {
        if (lines[i].kind != Line::kSection) continue;
        sections_.back().end = i;
        sections_.push_back(SectionRange{lines[i].name, static_cast<int>(i), i + 1, 0});
        byName_[lines[i].name].push_back(sections_.size() - 1);
      }
      sections_.back().end = lines.size();
    } else {
      indexed_ = false;
    }
  }

  void Append(const std::string& text) { Insert(lines.size(), text); }

  void Erase(size_t from, size_t to) {
    Changed(from, to, 0);
    lines.erase(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(to));
    if (!indexed_ || to <= from) return;
    const long n = static_cast<long>(to - from);
    for (size_t k = 0; k < sections_.size(); ++k) {
      SectionRange& s = sections_[k];
      if (s.begin <= from && to <= s.end) {  // lines of one section's body
        Moved(to, -n);
        return;
      }
      if (s.header >= 0 && static_cast<size_t>(s.header) == from && s.end == to) {  // one whole section
        // The sections after it move up one: their names stay where they are.
        if (auto it = byName_.find(s.name); it != byName_.end()) {
          std::erase(it->second, k);
          if (it->second.empty()) byName_.erase(it);
        }
        for (auto& [name, at] : byName_)
          for (size_t& i : at)
            if (i > k) --i;
        sections_.erase(sections_.begin() + static_cast<long>(k));
        Moved(to, -n);
        return;
      }
    }
    indexed_ = false;
  }

  void Replace(size_t at, Line line) {
    // The index holds where sections begin and end: a key line rewritten in
    // place moves neither.
    if (lines[at].kind == Line::kSection || line.kind == Line::kSection) indexed_ = false;
    lines[at] = std::move(line);
    Changed(at, at + 1, 1);
  }

  // The lines [from, to) become `texts`: rewritten in place as far as both
  // go, so that the lines after them move only by the difference.
  void ReplaceRange(size_t from, size_t to, const std::vector<std::string>& texts) {
    const size_t common = std::min(to - from, texts.size());
    for (size_t i = 0; i < common; ++i) Replace(from + i, ParseLine(texts[i], "\r\n"));
    if (texts.size() > common)
      Insert(from + common, std::vector<std::string>(texts.begin() + static_cast<long>(common), texts.end()));
    else if (to - from > common)
      Erase(from + common, to);
  }

  std::vector<Line> lines;

 private:
  void ParseUtf16(const std::string& raw) {
    bom_ = raw.substr(0, 2);
    const size_t units = (raw.size() - 2) / 2;
    tail_ = raw.substr(2 + 2 * units);  // an odd last byte stays as it was
    auto unitAt = [&](size_t k) {
      auto a = static_cast<unsigned char>(raw[2 + 2 * k]), b = static_cast<unsigned char>(raw[3 + 2 * k]);
      return encoding_ == Encoding::kUtf16Le ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    };
    size_t i = 0;
    while (i < units) {
      size_t j = i;
      std::string text;
      for (; j < units; ++j) {
        char16_t u = unitAt(j);
        if (u == u'\n' || u == u'\r') break;
        text += UnitToAnsi(u);
      }
      std::string eol;
      if (j < units) {
        if (unitAt(j) == u'\r' && j + 1 < units && unitAt(j + 1) == u'\n')
          eol = "\r\n";
        else
          eol = unitAt(j) == u'\r' ? "\r" : "\n";
      }
      Line l = ParseLine(std::move(text), eol);
      l.raw = raw.substr(2 + 2 * i, 2 * (j - i + eol.size()));
      lines.push_back(std::move(l));
      i = j + eol.size();
    }
  }

  // The lines [a, b) became `n` lines: the run of changed lines grows to
  // hold them. Lines before the run stand where they stood in bytes_; the
  // lines after it are bytes_'s lines from oldTo_ on.
  void Changed(size_t a, size_t b, size_t n) {
    if (!synced_) return;
    if (!dirty_) {
      dirty_ = true;
      from_ = a;
      to_ = a + n;
      oldTo_ = b;
      return;
    }
    if (b > to_) {
      oldTo_ += b - to_;
      to_ = a + n;
    } else {
      to_ = to_ + n - (b - a);
    }
    from_ = std::min(from_, a);
  }

  // After `n` lines were added (or -n removed) at line `at`, none of them a
  // section line: the section that ends at or after `at` grows or shrinks,
  // the sections after it move.
  void Moved(size_t at, long n) {
    for (SectionRange& s : sections_) {
      if (s.header >= 0 && static_cast<size_t>(s.header) >= at) {
        s.header = static_cast<int>(s.header + n);
        s.begin = static_cast<size_t>(static_cast<long>(s.begin) + n);
        s.end = static_cast<size_t>(static_cast<long>(s.end) + n);
      } else if (s.begin <= at && at <= s.end) {
        s.end = static_cast<size_t>(static_cast<long>(s.end) + n);
      }
    }
  }

  void Index() const {
    if (indexed_) return;
    sections_.clear();
    byName_.clear();
    sections_.push_back(SectionRange{"", -1, 0, 0});
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind == Line::kSection) {
        sections_.back().end = i;
        sections_.push_back(SectionRange{lines[i].name, static_cast<int>(i), i + 1, 0});
      }
    }
    sections_.back().end = lines.size();
    for (size_t i = 0; i < sections_.size(); ++i) byName_[sections_[i].name].push_back(i);
    indexed_ = true;
  }

  Encoding encoding_ = Encoding::kAnsi;
  std::string bom_;
  std::string tail_;
  // A plain-text file's bytes (bom_ and every line) as last read or
  // written, where each of those lines starts in them and, past the last,
  // their end; and, while dirty_, the run [from_, to_) of lines changed
  // since, followed by bytes_'s lines from oldTo_ on.
  mutable std::string bytes_;
  mutable std::vector<size_t> starts_;
  mutable bool synced_ = false;
  mutable bool dirty_ = false;
  size_t from_ = 0;
  size_t to_ = 0;
  size_t oldTo_ = 0;
  mutable bool indexed_ = false;
  mutable std::vector<SectionRange> sections_;
  mutable std::unordered_map<std::string, std::vector<size_t>, sim::NoCaseHash, sim::NoCaseEqual> byName_;
};

// The path a profile function reads: a bare name is in the Windows folder.
// `kept` holds a path that had to be made.
std::string_view IniPath(LPCSTR file, std::string* kept) {
  const std::string_view name = file ? file : "win.ini";
  if (name.find_first_of("\\/") != std::string_view::npos) return name;
  *kept = sim::TheMachine().Get<sim::Os>().WindowsFolder() + "\\";
  *kept += name;
  return *kept;
}

// What tells that a file is still the one parsed: a change through the
// platform's functions moves the disk's stamp; an edit from outside moves
// the file's identity, size or time.
struct FileStamp {
  bool exists = false;
  uint64_t change = 0;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool directory = false;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(sim::Disk& disk, const std::string& host) {
  FileStamp s;
  s.change = disk.ChangeStamp(host);
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.directory = S_ISDIR(st.st_mode);
  return s;
}

// The files of the machine as last parsed, so that a run of reads of an
// unchanged file parses it once. Kept under g_iniMutex.
class IniFiles : public sim::Component {
 public:
  explicit IniFiles(sim::Machine&) {}

  // `stamp`: StampOf(disk, host), taken by the caller.
  IniText* Get(sim::Disk& disk, const std::string& host, const FileStamp& stamp) {
    auto it = files_.find(host);
    if (it != files_.end() && it->second.stamp == stamp) return &it->second.ini;
    if (files_.size() >= kMaxFiles) files_.clear();
    Entry& e = files_[host];
    e = Entry{};
    e.stamp = stamp;
    if (stamp.exists) {
      std::ifstream f(host, std::ios::binary);
      if (f) {
        std::stringstream ss;
        ss << f.rdbuf();
        e.ini.Parse(ss.str());
      }
      // The file may have changed while it was read: take the stamp again,
      // and parse again at the next read when it moved.
      if (!(StampOf(disk, host) == stamp)) e.stamp.change = ~uint64_t{0};
    }
    return &e.ini;
  }

  // After the file was written with the text `ini` holds.
  void Stored(sim::Disk& disk, const std::string& host) {
    auto it = files_.find(host);
    if (it != files_.end()) it->second.stamp = StampOf(disk, host);
  }

  // The text held differs from the file (a write failed): read it again.
  void Forget(const std::string& host) { files_.erase(host); }

 private:
  static constexpr size_t kMaxFiles = 64;
  struct Entry {
    FileStamp stamp;
    IniText ini;
  };
  std::unordered_map<std::string, Entry> files_;
};

// The file's parsed text (empty for a missing file); null with *error set
// when the path cannot be a file. Valid while g_iniMutex is held.
IniText* Load(LPCSTR file, std::string* host, DWORD* error) {
  sim::Disk& disk = sim::TheMachine().Get<sim::Disk>();
  std::string kept;
  if (DWORD e = disk.ResolveHost(IniPath(file, &kept), host)) {
    *error = e;
    return nullptr;
  }
  const FileStamp stamp = StampOf(disk, *host);
  if (stamp.directory || (stamp.exists && disk.CheckAccess(*host, GENERIC_READ) != ERROR_SUCCESS)) {
    *error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  return sim::TheMachine().Get<IniFiles>().Get(disk, *host, stamp);
}

// Load for a call that reports why the file could not be read.
IniText* LoadOrSetError(LPCSTR file, std::string* host) {
  DWORD error = 0;
  if (IniText* ini = Load(file, host, &error)) return ini;
  SetLastError(error);
  return nullptr;
}

// Writes `bytes` to a new file; false with the Windows error when it could
// not be written whole.
bool WriteNewFile(sim::Disk& disk, const std::string& path, const std::string& bytes, DWORD* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    *error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED;
    return false;
  }
  const size_t admitted = disk.TakeSpace(bytes.size());
  size_t done = 0;
  *error = admitted < bytes.size() ? ERROR_DISK_FULL : ERROR_SUCCESS;
  while (done < admitted) {
    ssize_t n = ::write(fd, bytes.data() + done, admitted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_GEN_FAILURE;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && *error == ERROR_SUCCESS) *error = ERROR_GEN_FAILURE;
  return *error == ERROR_SUCCESS;
}

// Replaces the file whole or not at all: the new text is written beside it
// and then takes its name, so a write that fails leaves the old file.
bool Store(const std::string& host, const IniText& ini) {
  std::error_code ec;
  if (!fs::is_directory(fs::path(host).parent_path(), ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  struct stat st;
  const bool existed = ::stat(host.c_str(), &st) == 0;
  if (existed && !(st.st_mode & S_IWUSR)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  sim::Disk& disk = sim::TheMachine().Get<sim::Disk>();
  if (DWORD e = existed ? disk.CheckAccess(host, GENERIC_WRITE) : disk.CheckCreate(host, false)) {
    SetLastError(e);
    return false;
  }
  auto shares = disk.Shares();
  uint64_t id = 0;
  if (DWORD e = shares->Share(host, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &id)) {
    SetLastError(e);
    return false;
  }
  const std::string beside = host + ".kvnew";
  DWORD error = ERROR_SUCCESS;
  bool ok = WriteNewFile(disk, beside, ini.Text(), &error);
  if (ok && ::rename(beside.c_str(), host.c_str()) != 0) {
    ok = false;
    error = ERROR_ACCESS_DENIED;
  }
  if (!ok) ::unlink(beside.c_str());
  if (ok && !existed) disk.NoteCreated(host);
  disk.NoteChange(host, !existed);
  shares->Unshare(host, id);
  if (!ok) SetLastError(error);
  return ok;
}

// Stores a changed file, keeping the parsed text in step with the disk.
BOOL StoreChanged(const std::string& host, const IniText& ini) {
  IniFiles& files = sim::TheMachine().Get<IniFiles>();
  if (!Store(host, ini)) {
    files.Forget(host);
    return FALSE;
  }
  files.Stored(sim::TheMachine().Get<sim::Disk>(), host);
  return TRUE;
}

// Copies `value` into the caller's buffer, one pair of matching quotes
// around it removed, cut to size-1 characters; returns the length copied.
DWORD CopyValue(std::string value, LPSTR buffer, DWORD size) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(std::strlen(buffer));
}

// Lists names (or "key=value" lines) as zero-separated items with a final
// zero, cut the way Windows cuts them when the buffer is too small.
DWORD CopyList(const std::vector<std::pair<std::string, const std::string*>>& items, LPSTR buffer, DWORD size) {
  if (size == 0) return 0;
  if (size < 3) {
    std::memset(buffer, 0, size);
    return 0;
  }
  DWORD len = size;
  char* out = buffer;
  for (const auto& [name, value] : items) {
    if (len <= 2) break;
    size_t n = std::min<size_t>(name.size(), len - 2);
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
    n = std::strlen(out);
    len -= static_cast<DWORD>(n + 1);
    out += n + 1;
    if (len < 2) break;
    if (value) {
      out[-1] = '=';
      size_t m = std::min<size_t>(value->size(), len - 2);
      std::memcpy(out, value->data(), m);
      out[m] = '\0';
      m = std::strlen(out);
      len -= static_cast<DWORD>(m + 1);
      out += m + 1;
    }
  }
  *out = '\0';
  if (len <= 1) {
    out[-1] = '\0';
    return size - 2;
  }
  return size - len;
}

DWORD SectionNames(const IniText& ini, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  DWORD room = size - 1;
  char* out = buffer;
  for (const auto& s : ini.Sections()) {
    // A name ends at a zero byte the file holds in it: copied whole, the zero
    // would end the list there and hide every section behind it. What is
    // left is trimmed as every name the file holds is, so that a listed name
    // is the name a section written under it gets.
    const std::string name = Trim(s.name.substr(0, s.name.find('\0')));
    if (s.header < 0 || name.empty()) continue;
    DWORD need = static_cast<DWORD>(name.size() + 1);
    if (need >= room) {
      if (room > 0) {
        std::memcpy(out, name.data(), room - 1);
        out += room - 1;
        *out++ = '\0';
      }
      *out = '\0';
      return size - 2;
    }
    std::memcpy(out, name.c_str(), need);
    out += need;
    room -= need;
  }
  *out = '\0';
  return static_cast<DWORD>(out - buffer);
}

std::string StripDefault(LPCSTR def) {
  std::string d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.pop_back();
  return d;
}

bool SetString(IniText& ini, const std::string& sectionIn, LPCSTR key, LPCSTR value, bool* changed) {
  std::string section = Trim(sectionIn);
  if (!key) {
    auto found = ini.Find(section);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      size_t from = it->header < 0 ? 0 : static_cast<size_t>(it->header);
      ini.Erase(from, it->end);
      *changed = true;
    }
    return true;
  }
  std::string name = Trim(key);
  if (!value) {
    for (const auto& s : ini.Find(section)) {
      int at = ini.FindKey(s, name);
      if (at >= 0) {
        ini.Erase(static_cast<size_t>(at), static_cast<size_t>(at) + 1);
        *changed = true;
        return true;
      }
    }
    return true;
  }
  std::string v = value;
  size_t b = 0;
  while (b < v.size() && IsBlank(v[b])) ++b;
  v = v.substr(b);
  auto s = ini.First(section);
  if (s) {
    int at = ini.FindKey(*s, name);
    if (at >= 0) {
      const Line& l = ini.lines[static_cast<size_t>(at)];
      if (l.hasValue && l.value == v) return true;  // the key already says so
      ini.Replace(static_cast<size_t>(at), ParseLine(l.name + "=" + v, l.eol));
      *changed = true;
      return true;
    }
    ini.Insert(ini.InsertionPoint(*s), name + "=" + v);
    *changed = true;
    return true;
  }
  ini.Append("[" + section + "]");
  ini.Append(name + "=" + v);
  *changed = true;
  return true;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::lock_guard<std::mutex> lock(g_iniMutex);
  std::string def = StripDefault(lpDefault);
  std::string host;
  const IniText* file = LoadOrSetError(lpFileName, &host);
  if (!file) return CopyValue(def, lpReturnedString, nSize);
  const IniText& ini = *file;
  if (!lpAppName) return SectionNames(ini, lpReturnedString, nSize);
  auto s = ini.First(Trim(lpAppName));
  if (!lpKeyName) {
    DWORD r = 0;
    if (s) {
      std::vector<std::pair<std::string, const std::string*>> items;
      for (size_t i = s->begin; i < s->end; ++i)
        if (ini.lines[i].kind == Line::kKey && ini.lines[i].hasValue) items.emplace_back(ini.lines[i].name, nullptr);
      r = CopyList(items, lpReturnedString, nSize);
    }
    if (!s || !lpReturnedString[0]) {
      if (nSize >= 2) lpReturnedString[1] = '\0';
      r = CopyValue(def, lpReturnedString, nSize);
    }
    return r;
  }
  std::string key = Trim(lpKeyName);
  if (key.empty() || !s) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(def, lpReturnedString, nSize);
  }
  int at = ini.FindKey(*s, key);
  if (at < 0 || !ini.lines[static_cast<size_t>(at)].hasValue) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(def, lpReturnedString, nSize);
  }
  SetLastError(ERROR_SUCCESS);
  return CopyValue(ini.lines[static_cast<size_t>(at)].value, lpReturnedString, nSize);
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  char buffer[30];
  if (GetPrivateProfileStringA(lpAppName, lpKeyName, "", buffer, sizeof buffer, lpFileName) == 0)
    return static_cast<UINT>(nDefault);
  const char* p = buffer;
  while (*p && static_cast<unsigned char>(*p) <= ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
  return negative ? static_cast<UINT>(0u - v) : v;
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    if (lpKeyName || lpString) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A request to flush: every write is already on the disk, so only the
    // text kept for the file is let go.
    std::string kept, host;
    if (!sim::TheMachine().Get<sim::Disk>().ResolveHost(IniPath(lpFileName, &kept), &host)) {
      std::lock_guard<std::mutex> lock(g_iniMutex);
      sim::TheMachine().Get<IniFiles>().Forget(host);
    }
    return TRUE;
  }
  std::lock_guard<std::mutex> lock(g_iniMutex);
  std::string host;
  IniText* ini = LoadOrSetError(lpFileName, &host);
  if (!ini) return FALSE;
  bool changed = false;
  SetString(*ini, lpAppName, lpKeyName, lpString, &changed);
  if (!changed) return TRUE;
  return StoreChanged(host, *ini);
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  if (!lpszReturnBuffer || nSize == 0) return 0;
  std::lock_guard<std::mutex> lock(g_iniMutex);
  std::string host;
  const IniText* ini = LoadOrSetError(lpFileName, &host);
  if (!ini) {
    lpszReturnBuffer[0] = '\0';
    if (nSize > 1) lpszReturnBuffer[1] = '\0';
    return 0;
  }
  return SectionNames(*ini, lpszReturnBuffer, nSize);
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  if (!lpAppName || !lpReturnedString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (nSize == 0) return 0;
  std::lock_guard<std::mutex> lock(g_iniMutex);
  std::string host;
  DWORD error = 0;
  std::optional<SectionRange> s;
  const IniText* file = Load(lpFileName, &host, &error);
  if (file) s = file->First(Trim(lpAppName));
  if (!s) {
    std::memset(lpReturnedString, 0, nSize < 2 ? nSize : 2);
    return 0;
  }
  std::vector<std::pair<std::string, const std::string*>> items;
  for (size_t i = s->begin; i < s->end; ++i) {
    const Line& l = file->lines[i];
    if (l.kind != Line::kKey) continue;
    items.emplace_back(l.name, l.hasValue ? &l.value : nullptr);
  }
  return CopyList(items, lpReturnedString, nSize);
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_iniMutex);
  std::string host;
  IniText* file = LoadOrSetError(lpFileName, &host);
  if (!file) return FALSE;
  IniText& ini = *file;
  bool changed = false;
  std::string section = Trim(lpAppName);
  if (!lpString) {
    SetString(ini, section, nullptr, nullptr, &changed);
  } else {
    // Empty every section of that name, then refill the first one.
    std::vector<std::string> entries;
    for (const char* p = lpString; *p; p += std::strlen(p) + 1) {
      const std::string_view e(p);
      const size_t eq = e.find('=');
      if (eq == std::string_view::npos) continue;
      std::string_view v = e.substr(eq + 1);
      size_t b = 0;
      while (b < v.size() && IsBlank(v[b])) ++b;
      v.remove_prefix(b);
      const std::string_view name = TrimView(e.substr(0, eq));
      std::string entry;
      entry.reserve(name.size() + 1 + v.size());
      ((entry += name) += '=') += v;
      entries.push_back(std::move(entry));
    }
    auto found = ini.Find(section);
    if (found.empty()) {
      ini.Append("[" + section + "]");
      ini.Insert(ini.lines.size(), entries);
      changed = true;
    } else {
      // From the last, so that the earlier ranges stay where they are.
      for (auto it = found.rbegin(); it + 1 != found.rend(); ++it) {
        if (it->end > it->begin) changed = true;
        ini.Erase(it->begin, it->end);
      }
      const SectionRange& first = found.front();
      if (first.end > first.begin || !entries.empty()) changed = true;
      ini.ReplaceRange(first.begin, first.end, entries);
    }
  }
  if (!changed) return TRUE;
  return StoreChanged(host, ini);
}

DWORD GetProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString, DWORD nSize) {
  return GetPrivateProfileStringA(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString) {
  return WritePrivateProfileStringA(lpAppName, lpKeyName, lpString, "win.ini");
}
