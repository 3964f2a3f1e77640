#include "platform/ChangeRecord.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/FolderFiles.h"
#include "platform/Paths.h"
#include "platform/Seam.h"

namespace mv::platform {

// ---------------------------------------------------------------------------
// The record holds, after a header line, one entry per file:
//   "W <path length> <byte count>\n" path bytes "\n"   a file's new content
//   "R <path length>\n" path "\n"                       a file removed
//   "M <path length> <path length>\n" from to "\n"      a file moved
// and ends with "END\n". A path inside the program folder is relative to
// it, with no step out of it; only a log's place is written in full. The
// record is written by an atomic replace, so a kill never leaves one cut
// short: a record that does not read whole is damage.

namespace {

// A record holds the new bytes of settings files; anything larger is not one
// of ours.
constexpr off_t kMaxRecordBytes = 256LL * 1024 * 1024;

const std::string kRecordHeader = "MORVANTIS CHANGE 1\n";

// The path of a file inside the program folder relative to it, or nothing.
std::optional<std::string> relativeInFolder(const std::string& native) {
  const std::string folder = programFolder() + "/";
  if (native.size() <= folder.size() || native.compare(0, folder.size(), folder) != 0) return std::nullopt;
  return native.substr(folder.size());
}

// A recorded path that names a file: relative (inside the folder) or full,
// with no empty, "." or ".." step and no NUL byte.
bool soundPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  const std::string relative = path.front() == '/' ? path.substr(1) : path;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string_view step(relative.data() + start, end - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

std::optional<std::vector<ChangeRecordEntry>> parseChangeRecord(const std::string& text) {
  if (text.compare(0, kRecordHeader.size(), kRecordHeader) != 0) return std::nullopt;
  std::vector<ChangeRecordEntry> entries;
  size_t at = kRecordHeader.size();
  auto number = [&](size_t& value) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == at || end - at > 18) return false;
    value = std::stoull(text.substr(at, end - at));
    at = end;
    return true;
  };
  auto expect = [&](char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  auto take = [&](size_t n, std::string& out) {
    if (text.size() - at < n) return false;
    out.assign(text, at, n);
    at += n;
    return true;
  };
  auto full = [](const std::string& recorded) {
    return recorded.front() == '/' ? recorded : programFolder() + "/" + recorded;
  };
  while (at < text.size()) {
    if (text.compare(at, std::string::npos, "END\n") == 0) return entries;
    ChangeRecordEntry e;
    size_t pathSize = 0, byteCount = 0;
    if (expect('W')) {
      if (!expect(' ') || !number(pathSize) || !expect(' ') || !number(byteCount) || !expect('\n') ||
          !take(pathSize, e.native) || !take(byteCount, e.bytes) || !expect('\n'))
        return std::nullopt;
    } else if (expect('R')) {
      e.kind = ChangeRecordEntry::Remove;
      if (!expect(' ') || !number(pathSize) || !expect('\n') || !take(pathSize, e.native) || !expect('\n'))
        return std::nullopt;
    } else if (expect('M')) {
      e.kind = ChangeRecordEntry::Move;
      if (!expect(' ') || !number(pathSize) || !expect(' ') || !number(byteCount) || !expect('\n') ||
          !take(pathSize, e.native) || !take(byteCount, e.bytes) || !expect('\n') || !soundPath(e.bytes))
        return std::nullopt;
      e.bytes = full(e.bytes);
    } else {
      return std::nullopt;
    }
    if (!soundPath(e.native)) return std::nullopt;
    e.native = full(e.native);
    entries.push_back(std::move(e));
  }
  return std::nullopt;
}

bool writeChangeRecord(const std::vector<ChangeRecordEntry>& entries) {
  auto recorded = [](const std::string& native) { return relativeInFolder(native).value_or(native); };
  size_t size = kRecordHeader.size() + 4;
  for (const ChangeRecordEntry& e : entries) size += e.native.size() + e.bytes.size() + 48;
  std::string text;
  text.reserve(size);
  text += kRecordHeader;
  for (const ChangeRecordEntry& e : entries) {
    const std::string path = recorded(e.native);
    const std::string to = e.kind == ChangeRecordEntry::Move ? recorded(e.bytes) : std::string();
    if (!soundPath(path) || (e.kind == ChangeRecordEntry::Move && !soundPath(to))) return false;
    const std::string& second = e.kind == ChangeRecordEntry::Move ? to : e.bytes;
    if (e.kind == ChangeRecordEntry::Remove)
      text += "R " + std::to_string(path.size()) + "\n";
    else
      text += std::string(e.kind == ChangeRecordEntry::Move ? "M " : "W ") + std::to_string(path.size()) + " " +
              std::to_string(second.size()) + "\n";
    text += path;
    if (e.kind != ChangeRecordEntry::Remove) text += second;
    text += "\n";
  }
  text += "END\n";
  // A moved file's bytes are copied from its old place by a replay after a
  // power cut: they are made durable before the record that relies on them.
  for (const ChangeRecordEntry& e : entries)
    if (e.kind == ChangeRecordEntry::Move) syncNativeFile(e.native);
  return replaceFolderFile(profileChangeRecordPath(), text);
}

std::string profileChangeRecordPath() { return programFolder() + "/Morvantis.change"; }

// ---------------------------------------------------------------------------
// Reading the record's file.

namespace {

ChangeRecordIdentity identityOf(const struct stat& st, const std::string& text) {
  uint64_t digest = 14695981039346656037ULL;  // FNV-1a
  for (unsigned char c : text) digest = (digest ^ c) * 1099511628211ULL;
  return {st.st_ino, static_cast<long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec, digest};
}

// Reads the record whole: 1 when it holds `size` bytes, 0 when it holds
// another count (not a record of ours), -1 when the reading failed.
int readWhole(int fd, size_t size, std::string& text) {
  text.assign(size, '\0');
  size_t got = 0;
  char extra;
  while (got < size) {
    ssize_t n = ::read(fd, text.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return 0;
    got += static_cast<size_t>(n);
  }
  for (;;) {
    const ssize_t n = ::read(fd, &extra, 1);
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : n == 0 ? 1 : 0;
  }
}

}  // namespace

ChangeRecordRead readChangeRecord() {
  ChangeRecordRead r;
  const std::string record = profileChangeRecordPath();
  // Not followed through a link, and a FIFO does not block the open.
  const int fd = ::open(record.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return r;
    r.error = errno;
    // Only what is not a regular file (a link, a socket) is no record of
    // ours; one that could not be opened now (no descriptor left, an
    // error of the disk) stays for the next start.
    struct stat st;
    r.state = ::lstat(record.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? ChangeRecordRead::Damaged
                                                                        : ChangeRecordRead::Unread;
    return r;
  }
  struct stat st;
  std::string text;
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const int read = regular && st.st_size <= kMaxRecordBytes ? readWhole(fd, static_cast<size_t>(st.st_size), text) : 0;
  const int readError = errno;
  ::close(fd);
  if (read < 0) {
    r.state = ChangeRecordRead::Unread;
    r.error = readError;
    return r;
  }
  if (regular && st.st_size == 0) {
    // A record emptied after it was finished, where it could not be removed.
    ::unlink(record.c_str());
    return r;
  }
  auto entries = read > 0 ? parseChangeRecord(text) : std::nullopt;
  if (!entries) {
    r.state = ChangeRecordRead::Damaged;
    return r;
  }
  r.state = ChangeRecordRead::Entries;
  r.entries = std::move(*entries);
  r.identity = identityOf(st, text);
  return r;
}

std::optional<std::string> setChangeRecordAside(const char* suffix) {
  const std::string record = profileChangeRecordPath();
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = record + suffix + (n == 1 ? "" : "." + std::to_string(n));
    if (::renameat2(AT_FDCWD, record.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      syncNativeFolder(programFolder());
      return aside;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Removing the record, and the marks of one that stays.

namespace {

// The record's removal, or, where the folder does not let it go, its
// emptying (an empty record says the change is done). A test puts in one
// that fails, as in a folder and record that cannot be written.
using RecordRemover = bool(const std::string&);
Seam<RecordRemover>& recordRemover() {
  static Seam<RecordRemover> seam([](const std::string& record) {
    if (removeNativeFile(record)) return true;
    const int fd = ::open(record.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool emptied = ::fsync(fd) == 0;
    ::close(fd);
    return emptied;
  });
  return seam;
}

std::string identityText(const ChangeRecordIdentity& id) {
  return std::to_string(id.inode) + " " + std::to_string(id.size) + " " + std::to_string(id.mtimeNs) + " " +
         std::to_string(id.digest) + "\n";
}

// Where a record that stays is remembered as finished: beside it, or, in a
// folder that cannot be written, in the folders the program writes its own
// files in, as its writes resolve them (a settings folder that is a link is
// the program's own all the same). Never in a folder a record names, which
// may lead anywhere.
const char* const kFinishedMark = "Morvantis.change.done";

}  // namespace

bool dropChangeRecord() { return recordRemover()(profileChangeRecordPath()); }

void removeChangeRecord() { static_cast<void>(dropChangeRecord()); }

void setChangeRecordRemover(std::function<bool(const std::string& native)> remover) {
  recordRemover().replace(std::move(remover));
}

std::vector<std::string> changeRecordMarkFolders() {
  std::vector<std::string> folders{programFolder()};
  for (const std::string& folder : programFileFolders())
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  return folders;
}

bool markedFinished(const ChangeRecordIdentity& id, const std::vector<std::string>& folders) {
  std::string text;
  for (const std::string& folder : folders)
    if (readNativeFile(folder + "/" + kFinishedMark, text) && text == identityText(id)) return true;
  return false;
}

void markFinished(const ChangeRecordIdentity& id, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders)
    if (writeNativeFileAtomic(folder + "/" + kFinishedMark, identityText(id))) return;
}

void unmarkFinished(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) removeNativeFile(folder + "/" + kFinishedMark);
}

}  // namespace mv::platform
