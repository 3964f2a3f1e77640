#include "platform/ProfileCache.h"

#include <algorithm>
#include <ctime>

#include "platform/FolderFiles.h"
#include "platform/Paths.h"

namespace mv::platform {
namespace {

// When a cached picture may be trusted without reading the file.
//
// Every change of a file's content by anyone sets its change time (ctime) to
// the reading of the kernel's clock at that moment, and an in-place write sets
// the modification time too. On Linux that clock is the coarse one, advanced
// once a tick (1-10 ms), so it lags the real time by less than a tick; file
// systems that keep whole seconds or two (FAT) lag by up to two seconds. Two
// rules follow:
//  - A file this process has just written is signed (FileSystem.h): its
//    modification time is the fine real time to the nanosecond, which no
//    later write leaves behind, and an atomic replace by anyone gives the
//    path a new inode (the old file still exists while the new one is made).
//    So while inode, size and both times are unchanged, the file holds what
//    this process wrote.
//  - Any other picture was taken at a known real time T (before the stat).
//    A change after T stamps the file at T minus the lag or later; so once
//    the cached change time lies more than the lag before T, an unchanged
//    stamp proves an unchanged file. A picture younger than that (another
//    writer's change within the last tick) is confirmed by comparing the
//    file's bytes, on each read, until the stamp is that old.
// Time stamps in whole milliseconds are taken as coming from a coarse file
// system, with its two seconds.
long long stampLagNs(const FileStamp& s) {
  constexpr long long kMs = 1000000LL;
  if (s.mtimeNs % kMs == 0 || s.ctimeNs % kMs == 0) return 2500 * kMs;
  static const long long tick = [] {
    struct timespec res;
    if (::clock_getres(CLOCK_REALTIME_COARSE, &res) != 0) return 2500 * kMs;
    return static_cast<long long>(res.tv_sec) * 1000000000LL + res.tv_nsec;
  }();
  // Twice the tick and a millisecond more, for a tick that comes late.
  return std::min(2500 * kMs, 2 * tick + kMs);
}

std::unordered_map<std::string, std::shared_ptr<ProfileFile>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<ProfileFile>> c;
  return c;
}

// How many times a file was found changed on disk against this process's
// last picture of it. This process's own writes keep its pictures up to
// date, so each such change was made by another process.
// The pictures a clearing of the cache dropped: the next load of each file
// still compares with what this program saw last, so that a change another
// program made meanwhile (a record of its that a lock's taking replayed, say)
// is counted.
std::unordered_map<std::string, std::shared_ptr<ProfileFile>>& forgotten() {
  static std::unordered_map<std::string, std::shared_ptr<ProfileFile>> f;
  return f;
}

std::uint64_t& outsideChanges() {
  static std::uint64_t count = 0;
  return count;
}
// Counts a fresh picture of a file whose earlier picture holds other bytes.
void noteOutsideChange(const ProfileFile* before, const ProfileFile& now) {
  if (!before) return;
  const bool was = before->stamp.exists || before->unreadable, is = now.stamp.exists || now.unreadable;
  if (was != is || (is && (before->unreadable || now.unreadable || before->raw != now.raw))) ++outsideChanges();
}

ProfileFile& loadFromDisk(const std::string& file) {
  auto& slot = cache()[file];
  std::string text;
  bool haveText = false;
  long long takenNs = realTimeNs();
  FileStamp now;
  if (slot) {
    now = nativeFileStamp(slot->native);
    if (slot->trusted(now)) return *slot;
    if (now.exists && now == slot->stamp) {
      // Too recent to trust the stamp: the picture stands while the bytes do.
      haveText = readFolderFile(slot->native, text);
      if (haveText && text == slot->raw) {
        slot->takenNs = takenNs;
        return *slot;
      }
    }
  }
  std::shared_ptr<ProfileFile> before = slot;
  if (!before) {
    if (auto seen = forgotten().find(file); seen != forgotten().end()) {
      before = seen->second;
      forgotten().erase(seen);
    }
  }
  auto pf = std::make_shared<ProfileFile>();
  if (slot && now.exists) {
    pf->native = slot->native;
  } else {
    // A file not seen before, or missing last time: its name is looked up
    // again (it may have appeared under another case).
    pf->native = resolvePath(file);
    takenNs = realTimeNs();
    now = nativeFileStamp(pf->native);
    haveText = false;
  }
  pf->takenNs = takenNs;
  pf->stamp = now;
  if (pf->stamp.exists) {
    if (haveText || readFolderFile(pf->native, text)) {
      pf->parse(text);
      pf->raw = std::move(text);
    } else {
      pf->unreadable = true;
      pf->stamp.exists = false;  // read again next time
    }
  }
  noteOutsideChange(before.get(), *pf);
  slot = pf;
  return *slot;
}

}  // namespace

void ProfileFile::wrote(std::string text, const FileStamp& written, long long takenNs) {
  raw = std::move(text);
  ours = written.exists;
  if (ours) {
    stamp = written;
  } else {
    // Not provably ours (a file system without fine times, or a change
    // since the rename): the bytes are confirmed on read until the stamp
    // is old enough.
    stamp = nativeFileStamp(native);
    this->takenNs = takenNs;
  }
}

bool ProfileFile::trusted(const FileStamp& now) const {
  return now.exists && now == stamp && (ours || stamp.ctimeNs + stampLagNs(stamp) < takenNs);
}

long long realTimeNs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

HeldChange& heldChange() {
  static HeldChange h;
  return h;
}

ProfileFile& loadProfileFile(const std::string& file) {
  HeldChange& h = heldChange();
  if (h.depth == 0 || h.files.empty()) return loadFromDisk(file);
  auto& slot = cache()[file];
  if (slot) {
    if (auto pf = h.find(slot->native)) {
      slot = pf;
      return *slot;
    }
  }
  ProfileFile& fresh = loadFromDisk(file);
  if (auto pf = h.find(fresh.native)) {
    cache()[file] = pf;
    return *pf;
  }
  return fresh;
}

ProfileFile& loadProfileFileForReplace(const std::string& file) {
  auto& slot = cache()[file];
  if (slot) {
    if (auto pf = heldChange().find(slot->native)) return *(slot = pf);
    if (slot->trusted(nativeFileStamp(slot->native))) return *slot;
  }
  auto pf = std::make_shared<ProfileFile>();
  pf->native = resolvePath(file);
  if (auto heldPicture = heldChange().find(pf->native)) return *(slot = heldPicture);
  pf->takenNs = realTimeNs();
  pf->stamp = nativeFileStamp(pf->native);
  if (pf->stamp.exists && !readFolderFile(pf->native, pf->raw)) pf->unreadable = true;
  return *(slot = pf);
}

std::shared_ptr<ProfileFile> cachedProfileFile(const std::string& file) { return cache()[file]; }

void forgetProfileFile(const std::string& file) { cache().erase(file); }

void endHeldChange(bool stored) {
  HeldChange& h = heldChange();
  if (!stored)
    for (const auto& [native, pf] : h.files)
      for (auto it = cache().begin(); it != cache().end();)
        it = it->second == pf ? cache().erase(it) : std::next(it);
  const int depth = h.depth;
  h = HeldChange{};
  h.depth = depth;
}

void profileClearCache() {
  for (auto& [file, picture] : cache())
    if (picture) forgotten()[file] = std::move(picture);
  cache().clear();
}

std::uint64_t profileOutsideChanges() { return outsideChanges(); }

std::uint64_t profileLookForOutsideChanges(const std::vector<std::string>& files) {
  for (const std::string& file : files) static_cast<void>(loadProfileFile(file));
  return outsideChanges();
}

}  // namespace mv::platform
