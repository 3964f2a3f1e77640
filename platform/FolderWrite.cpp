#include "platform/FolderWrite.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/FileSystem.h"
#include "platform/FolderFiles.h"
#include "platform/Paths.h"
#include "platform/ProfileCache.h"

namespace mv::platform {
namespace {

std::function<ChangeLogPlaces(const std::vector<ChangeRecordEntry>&)>& logPlaces() {
  static std::function<ChangeLogPlaces(const std::vector<ChangeRecordEntry>&)> f;
  return f;
}

std::function<void(const ChangeFinish&)>& reporter() {
  static std::function<void(const ChangeFinish&)> r;
  return r;
}

// What the takings of the lock found of a record left on disk (the lock's
// mutex guards it).
struct WriteState {
  // The last change stored under the lock this process took last left its
  // record on disk, to be completed by the next write or start.
  bool changeLeft = false;
  // A change of this process left its record on disk, and no taking of the
  // lock has finished it yet (unlike changeLeft, kept across takings).
  bool ownChangeLeft = false;
  // The record could not be read when the lock was last taken, and why
  // (errno): told once, not at every taking, until it is read again.
  bool unread = false;
  int unreadError = 0;
  // The record's completion failed again when the lock was last taken: it
  // stays, told once, not at every taking, until it is completed.
  bool kept = false;
  std::vector<std::string> keptFiles;
  // A damaged record could not be set aside when the lock was last taken:
  // told once, not at every taking, while it stays.
  bool damagedLeft = false;
  // What the last taking of the lock found and finished.
  ChangeFinish lastFinish;
};
WriteState& writeState() {
  static WriteState s;
  return s;
}

ChangeFinish finishFound();

}  // namespace

FolderWriteLock::FolderWriteLock() : FolderWriteLock(kFolderLockWait) {}

FolderWriteLock::FolderWriteLock(std::chrono::milliseconds wait, const std::function<void()>& whileWaiting) {
  if (enterFolderLock()) {
    held_ = folderLockWritable();
    return;
  }
  WriteState& s = writeState();
  s.changeLeft = false;
  s.lastFinish = ChangeFinish{};
  held_ = takeFolderLock(wait, whileWaiting);
  if (!held_) return;
  s.lastFinish = finishFound();
  // A record this process's own failed change left: no program ended then.
  s.lastFinish.leftByThisProcess = s.ownChangeLeft;
  if (!s.lastFinish.unread && !s.lastFinish.kept) s.ownChangeLeft = false;
  // A record that stays unread, or whose completion keeps failing, is told
  // when it is first found so, not at every later taking of the lock (a
  // timer's tick takes it at every engine event).
  const bool damagedLeft = s.lastFinish.damaged && s.lastFinish.keptAs.empty();
  const bool toldBefore =
      (s.unread && s.lastFinish.unread) || (s.kept && s.lastFinish.kept) || (s.damagedLeft && damagedLeft);
  s.damagedLeft = damagedLeft;
  s.unread = s.lastFinish.unread;
  s.unreadError = s.lastFinish.unreadError;
  s.kept = s.lastFinish.kept;
  s.keptFiles = s.lastFinish.notWritten;
  if ((s.lastFinish.found || s.unread) && !toldBefore && reporter()) reporter()(s.lastFinish);
  // A record that could not be read now is finished before anything else
  // is written: nothing is, until it can be.
  if (s.lastFinish.unread || s.lastFinish.kept) refuseFolderLock();
  held_ = folderLockWritable();
}

FolderWriteLock::~FolderWriteLock() { leaveFolderLock(); }

FolderWriteStatus folderWriteStatus() {
  const WriteState& s = writeState();
  FolderWriteStatus status;
  status.lastTakingRefused = lastFolderLockTakingRefused();
  status.waitRanOut = folderLockWaitRanOut();
  status.changeLeft = s.changeLeft;
  if (s.unread) {
    status.why = FolderWriteStatus::RecordUnread;
    status.reason = std::strerror(s.unreadError);
  } else if (s.kept) {
    status.why = FolderWriteStatus::RecordKept;
    status.files = s.keptFiles;
  } else if (status.waitRanOut || status.lastTakingRefused) {
    status.why = FolderWriteStatus::OtherProgram;
  } else if (status.changeLeft) {
    status.why = FolderWriteStatus::ChangeLeft;
  }
  return status;
}

void noteChangeRecordLeft() { writeState().changeLeft = writeState().ownChangeLeft = true; }

void setChangeFinishReporter(std::function<void(const ChangeFinish&)> r) { reporter() = std::move(r); }

void setChangeLogPlaces(std::function<ChangeLogPlaces(const std::vector<ChangeRecordEntry>&)> places) {
  logPlaces() = std::move(places);
}

namespace {

// A file's real place: its folder with every link in it resolved, and its
// own name as it is (a link of that name is replaced or removed, never
// followed). Nothing when the folder does not resolve (missing).
std::optional<std::string> realPlace(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos || slash + 1 == native.size()) return std::nullopt;
  char* real = ::realpath(slash == 0 ? "/" : native.substr(0, slash).c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string folder = real;
  std::free(real);
  if (folder.back() != '/') folder += '/';
  return folder + native.substr(slash + 1);
}

// The identity of a record that was finished but could neither be removed
// nor emptied (a folder and record that cannot be written): it is never
// applied again, so that it cannot undo a later write.
std::optional<ChangeRecordIdentity>& finishedButLeft() {
  static std::optional<ChangeRecordIdentity> id;
  return id;
}

// A record that is not one of ours, or one whose replay stopped at a step it
// may not take, is moved aside (never applied again, kept for whoever looks
// into it, each under a name of its own). False when it could not be moved.
bool setAside(ChangeFinish& r, const char* suffix) {
  const std::optional<std::string> aside = setChangeRecordAside(suffix);
  if (!aside) return false;
  r.keptAs = *aside;
  return true;
}
void keepAside(ChangeFinish& r) {
  r.found = r.damaged = true;
  static_cast<void>(setAside(r, ".damaged"));
}

// What replaying one step did: done (or found done), refused (a file the
// record may not touch, or a write there that the program never makes: never
// done, and the replay stops there), or failed (a file that could not be
// written or removed now: done by a later finish).
enum class Step { Done, Refused, Failed };

// Replays one step. The program's own files are written and removed by the
// names the program writes them under, wherever those lead. A log the
// settings name is found by its real place (its folder with every link
// resolved, compared with the real places `places` holds), whatever name
// the record or the settings give it: the log is moved only from where the
// settings on disk name it onto the place the record's settings name,
// replacing what is there as the user's own move of the log does; a log
// file is written at the place the record's settings name only as the
// user's own move begins a new log there: what the file holds (nothing
// where it is missing), followed by the log's header.
Step replayStep(const ChangeRecordEntry& e, const ChangeLogPlaces& places) {
  auto among = [](const std::optional<std::string>& real, const std::vector<std::string>& list) {
    return real && std::find(list.begin(), list.end(), *real) != list.end();
  };
  auto done = [](bool ok) { return ok ? Step::Done : Step::Failed; };
  const bool own = programFile(e.native);
  const std::optional<std::string> real = realPlace(e.native);
  struct stat st;
  // A file that is not there (nor its folder) has been moved or removed.
  const bool there = real && ::lstat(real->c_str(), &st) == 0;
  // One of the program's files that cannot be looked at now waits for a
  // later finish; any other place is not touched.
  if (!there && real && errno != ENOENT && errno != ENOTDIR) return own ? Step::Failed : Step::Refused;
  switch (e.kind) {
    case ChangeRecordEntry::Move: {
      if (!there) return Step::Done;
      const std::optional<std::string> to = realPlace(e.bytes);
      if (!among(real, places.onDisk) || !among(to, places.recorded)) return Step::Refused;
      return done(moveFolderFile(*real, *to));
    }
    case ChangeRecordEntry::Remove:
      if (!there) return Step::Done;
      return own ? done(removeNativeFile(e.native)) : Step::Refused;
    case ChangeRecordEntry::Write: {
      if (own) {
        // The program makes its own folders again where they went, as its
        // start does.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(e.native).parent_path(), ignored);
        return done(replaceFolderFile(e.native, e.bytes));
      }
      // Outside the program's files, a write only begins the log at its new
      // place, as the user's own move does where there is no log to move:
      // what the file holds, followed by the log's header.
      const std::string& header = places.logHeader;
      if (!among(real, places.recorded) || header.empty() || e.bytes.size() < header.size() ||
          e.bytes.compare(e.bytes.size() - header.size(), header.size(), header) != 0)
        return Step::Refused;
      std::string held;
      if (there && (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > e.bytes.size())) return Step::Refused;
      if (there && !readNativeFile(*real, held)) return Step::Failed;
      if (held == e.bytes) return Step::Done;
      if (held.size() + header.size() != e.bytes.size() || e.bytes.compare(0, held.size(), held) != 0)
        return Step::Refused;
      return done(replaceFolderFile(*real, e.bytes));
    }
  }
  return Step::Refused;
}

// Whether the record read is one to replay: what its reading found
// instead (none, one that cannot be read now, one not of ours) goes into `r`.
bool toReplay(const ChangeRecordRead& record, ChangeFinish& r) {
  r.unreadError = record.error;
  switch (record.state) {
    case ChangeRecordRead::None:
      return false;
    case ChangeRecordRead::Unread:
      r.unread = true;
      return false;
    case ChangeRecordRead::Damaged:
      keepAside(r);
      return false;
    case ChangeRecordRead::Entries:
      break;
  }
  return true;
}

// A record finished already, by this process or an earlier one: it goes
// now if the folder lets it, and is never applied again.
bool finishedBefore(const ChangeRecordIdentity& id, const std::vector<std::string>& marks) {
  if (!(finishedButLeft() == id || markedFinished(id, marks))) return false;
  if (dropChangeRecord()) unmarkFinished(marks);
  return true;
}

// Besides the program's own files, only the places a setting names for a
// log are touched, compared as what they really are.
ChangeLogPlaces realLogPlaces(const std::vector<ChangeRecordEntry>& entries) {
  ChangeLogPlaces places;
  if (!logPlaces()) return places;
  const ChangeLogPlaces named = logPlaces()(entries);
  for (auto [from, to] : {std::pair{&named.onDisk, &places.onDisk}, std::pair{&named.recorded, &places.recorded}})
    for (const std::string& place : *from)
      if (auto real = realPlace(place)) to->push_back(*real);
  places.logHeader = named.logHeader;
  return places;
}

// Replays the steps in order, up to one that fails now or is refused: a
// later step (the settings naming the log's new place) never stands without
// an earlier one (the log's move). True when a step was refused.
bool replay(const std::vector<ChangeRecordEntry>& entries, const ChangeLogPlaces& places, ChangeFinish& r) {
  bool refused = false;
  for (const ChangeRecordEntry& e : entries) {
    // After a step that failed, the rest waits for it (and is not done);
    // after a refused one, it is not done at all.
    const Step step = r.kept || refused ? Step::Failed : replayStep(e, places);
    if (step == Step::Done)
      ++r.written;
    else
      r.notWritten.push_back(e.native);
    r.kept = r.kept || (step == Step::Failed && !refused);
    refused = refused || step == Step::Refused;
  }
  return refused;
}

// What becomes of a replayed record. A step that failed now (a file that
// cannot be written) keeps it, for the next write or start to complete:
// dropped, the change would stay half, and written over, the next start
// would undo the later write. One stopped at a refused step is set aside,
// told, and never applied again: kept in place, it would block every later
// change. A finished one goes. Where the folder lets it do neither, it is
// remembered as finished.
void settle(ChangeFinish& r, bool refused, const ChangeRecordIdentity& id, const std::vector<std::string>& marks) {
  if (r.kept) return;
  if (!(refused ? setAside(r, ".refused") : dropChangeRecord())) {
    finishedButLeft() = id;
    markFinished(id, marks);
  }
  r.finished = r.notWritten.empty();
}

// Finishes a record found on disk; the lock is held.
ChangeFinish finishFound() {
  ChangeFinish r;
  const ChangeRecordRead record = readChangeRecord();
  if (!toReplay(record, r)) return r;
  const std::vector<std::string> marks = changeRecordMarkFolders();
  if (finishedBefore(record.identity, marks)) return r;
  r.found = true;
  r.stopped = replay(record.entries, realLogPlaces(record.entries), r);
  profileClearCache();
  settle(r, r.stopped, record.identity, marks);
  return r;
}

}  // namespace

ChangeFinish finishChangeRecord(std::chrono::milliseconds wait, const std::function<void()>& whileWaiting) {
  std::lock_guard<std::recursive_mutex> guard(folderLockMutex());
  WriteState& s = writeState();
  s.lastFinish = ChangeFinish{};
  // Nested in a holder of this process, the record was finished when it
  // took the lock.
  FolderWriteLock lock(wait, whileWaiting);
  ChangeFinish finish = s.lastFinish;
  // A record left in place refuses the lock it took; no wait ran out then.
  finish.lockRanOut = !lock.held() && !finish.unread && !finish.kept;
  return finish;
}

}  // namespace mv::platform
