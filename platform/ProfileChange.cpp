#include "platform/ProfileChange.h"

#include <malloc.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/FolderFiles.h"
#include "platform/Paths.h"
#include "platform/ProfileCache.h"

namespace mv::platform {

namespace {
// A change of large settings files builds buffers of their whole bytes (the
// files' texts, the record). Freed memory at the top of the heap is kept for
// the next change instead of being given back to the system, which would
// make every change fault all of it in again (about a millisecond a
// megabyte). Allocations past the mapping threshold still go back.
void keepFreedMemory() {
  static const bool kept = [] {
    ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    return true;
  }();
  static_cast<void>(kept);
}
}  // namespace

ProfileChange::ProfileChange() {
  keepFreedMemory();
  outermost_ = heldChange().depth++ == 0;
}

ProfileChange::~ProfileChange() {
  HeldChange& h = heldChange();
  if (outermost_ && !committed_) endHeldChange(false);
  --h.depth;
}

void ProfileChange::writeFile(const std::string& path, std::string bytes) {
  const std::string native = resolvePath(path);
  heldChange().names.emplace(native, path);
  heldChange().wholeFiles.emplace_back(native, std::move(bytes));
}

void ProfileChange::removeFile(const std::string& path) { heldChange().removals.emplace_back(resolvePath(path), path); }

void ProfileChange::moveFile(const std::string& from, const std::string& to) {
  const std::string native = resolvePath(from), target = resolvePath(to);
  heldChange().names.emplace(native, from);
  heldChange().names.emplace(target, to);
  heldChange().moves.emplace_back(native, target);
}

namespace {

// One file the change writes: its new bytes, and what it held before (to be
// put back when a later step fails).
struct PlannedWrite {
  std::string native, bytes, old;
  bool existed = false;
  ProfileFile* picture = nullptr;  // a settings file's held picture
  bool done = false;               // written: its bytes are the picture's
};
// One file the change moves, and what its new place held before.
struct PlannedMove {
  std::string from, to, bytes, old;  // old: what `to` held before
  bool existed = false;
};

// What a commit stores, in the order it stores it: the moves, the writes,
// then the removals; and, for each step done, how to put back what it
// changed when a later one fails.
struct ChangePlan {
  explicit ChangePlan(const HeldChange& h) : removals(h.removals) {}
  std::vector<PlannedMove> moves;
  std::vector<PlannedWrite> writes;
  const std::vector<std::pair<std::string, std::string>>& removals;  // native, the caller's name
  bool recorded = false;
  std::vector<std::function<bool()>> undo;
  // A move is a write and a removal.
  size_t steps() const { return writes.size() + removals.size() + 2 * moves.size(); }
};

// A file the change cannot replace (read-only) refuses it before anything
// is written; one stat tells that and whether the file exists.
bool readOnly(const std::string& native, bool& exists) {
  struct stat st;
  exists = ::stat(native.c_str(), &st) == 0;
  return exists && !(st.st_mode & S_IWUSR);
}

// What a replaced file held is kept, to be put back when a later write fails.
bool keepOld(const std::string& native, bool& existed, std::string& old) {
  return !readOnly(native, existed) && (!existed || readFolderFile(native, old));
}

// Plans the change's steps; the file that refuses it (read-only,
// unreadable), when one does.
std::optional<std::string> prepare(HeldChange& h, ChangePlan& plan) {
  for (const auto& [native, pf] : h.files) {
    std::string text = pf->serialize();
    if (pf->unreadable) return native;
    if (text == pf->raw) continue;
    bool exists = false;
    if (readOnly(native, exists)) return native;
    // The picture's bytes go with the write, to be put back on failure: a
    // stored change gives the picture its new bytes, a failed one drops it.
    plan.writes.push_back({native, std::move(text), std::move(pf->raw), pf->stamp.exists, pf.get()});
  }
  for (auto& [native, bytes] : h.wholeFiles) {
    PlannedWrite w{native, std::move(bytes), "", false, nullptr};
    if (!keepOld(native, w.existed, w.old)) return native;
    plan.writes.push_back(std::move(w));
  }
  for (const auto& [from, to] : h.moves) {
    PlannedMove m{from, to, "", "", false};
    bool exists = false;
    if (readOnly(from, exists) || !readFolderFile(from, m.bytes)) return from;
    if (!keepOld(to, m.existed, m.old)) return to;
    plan.moves.push_back(std::move(m));
  }
  return std::nullopt;
}

// The record of the whole change, written before any of its files.
bool writeRecord(const ChangePlan& plan) {
  std::vector<ChangeRecordEntry> entries;
  for (const PlannedMove& m : plan.moves) entries.push_back({ChangeRecordEntry::Move, m.from, m.to});
  for (const PlannedWrite& w : plan.writes) entries.push_back({ChangeRecordEntry::Write, w.native, w.bytes});
  for (const auto& [native, name] : plan.removals) entries.push_back({ChangeRecordEntry::Remove, native, ""});
  return writeChangeRecord(entries);
}

bool putBack(const std::string& native, bool existed, const std::string& old) {
  return existed ? replaceFolderFile(native, old) : removeNativeFile(native);
}

// Takes the steps in order; the file whose step failed, when one did. Each
// step done notes how to put back what it changed.
std::optional<std::string> apply(ChangePlan& plan) {
  for (const PlannedMove& m : plan.moves) {
    if (!replaceFolderFile(m.to, m.bytes)) return m.to;
    plan.undo.push_back([&m] { return putBack(m.to, m.existed, m.old); });
    if (!removeNativeFile(m.from)) return m.from;
    // The new place is given back only once the old one holds the file
    // again: the file is never in neither.
    plan.undo.back() = [&m] { return replaceFolderFile(m.from, m.bytes) && putBack(m.to, m.existed, m.old); };
  }
  for (PlannedWrite& w : plan.writes) {
    const long long takenNs = realTimeNs();
    FileStamp written;
    if (!replaceFolderFile(w.native, w.bytes, written)) return w.native;
    plan.undo.push_back([&w] { return putBack(w.native, w.existed, w.old); });
    if (w.picture) w.picture->wrote(std::move(w.bytes), written, takenNs);
    w.done = true;
  }
  // A file that cannot be removed is left behind: every write of the change
  // is in place, so the change stands.
  for (const auto& [native, name] : plan.removals) removeNativeFile(native);
  return std::nullopt;
}

// Puts back what the steps done changed, the last first; false when a file
// could not be put back.
bool rollBack(const ChangePlan& plan) {
  bool putBackAll = true;
  for (auto it = plan.undo.rbegin(); it != plan.undo.rend(); ++it) putBackAll = (*it)() && putBackAll;
  return putBackAll;
}

// Writes the whole change again from its start, as the record says: a move
// whose file is gone already is done.
bool rollForward(const ChangePlan& plan) {
  bool whole = true;
  for (const PlannedMove& m : plan.moves) whole = moveFolderFile(m.from, m.to) && whole;
  for (const PlannedWrite& w : plan.writes)
    whole = replaceFolderFile(w.native, w.done && w.picture ? w.picture->raw : w.bytes) && whole;
  for (const auto& [native, name] : plan.removals) removeNativeFile(native);
  return whole;
}

// After a step failed: what was written is put back. Where that fails too,
// the files hold part of the change and its record is in place: the change
// is written to its end then and there, and stands (true). When that fails
// as well, the record stays (`pending`), and whoever takes the folder's lock
// next writes the change to its end.
bool recover(const ChangePlan& plan, bool& pending) {
  if (rollBack(plan)) {
    if (plan.recorded) removeChangeRecord();
    endHeldChange(false);
    return false;
  }
  const bool whole = rollForward(plan);
  endHeldChange(false);
  profileClearCache();
  if (whole) {
    removeChangeRecord();
    return true;
  }
  pending = true;
  noteChangeRecordLeft();
  return false;
}

}  // namespace

bool ProfileChange::commit() {
  committed_ = true;
  if (!outermost_) return true;
  HeldChange& h = heldChange();
  failed_.clear();
  pending_ = false;
  auto nameOf = [&](const std::string& native) { return h.names.count(native) ? h.names.at(native) : native; };
  auto refuse = [&](const std::string& native) {
    failed_ = nameOf(native);
    endHeldChange(false);
    return false;
  };
  // Another process's write that did not end in time: nothing is written.
  if (!lock_.held()) return refuse(h.files.empty() ? profileChangeRecordPath() : h.files.front().first);
  ChangePlan plan(h);
  if (const std::optional<std::string> refusing = prepare(h, plan)) return refuse(*refusing);
  if (plan.steps() == 0) {
    endHeldChange(true);
    return true;
  }
  plan.recorded = plan.steps() > 1;
  if (plan.recorded && !writeRecord(plan)) return refuse(profileChangeRecordPath());
  if (const std::optional<std::string> failing = apply(plan)) {
    failed_ = nameOf(*failing);
    const bool stands = recover(plan, pending_);
    if (stands) failed_.clear();
    return stands;
  }
  if (plan.recorded) removeChangeRecord();
  endHeldChange(true);
  return true;
}

bool profileFinishPendingChange() {
  const ChangeFinish finish = finishChangeRecord();
  return finish.found && !finish.damaged;
}

}  // namespace mv::platform
