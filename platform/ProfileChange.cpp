#include "platform/ProfileChange.h"

#include <malloc.h>
#include <sys/stat.h>

#include <functional>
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

bool ProfileChange::commit() {
  committed_ = true;
  if (!outermost_) return true;
  HeldChange& h = heldChange();
  struct Write {
    std::string native, bytes, old;
    bool existed = false;
    ProfileFile* picture = nullptr;  // a settings file's held picture
    bool done = false;               // written: its bytes are the picture's
  };
  struct Move {
    std::string from, to, bytes, old;  // old: what `to` held before
    bool existed = false;
  };
  std::vector<Write> writes;
  std::vector<Move> moves;
  failed_.clear();
  pending_ = false;
  auto refuse = [&](const std::string& native) {
    failed_ = h.names.count(native) ? h.names.at(native) : native;
    endHeldChange(false);
    return false;
  };
  // Another process's write that did not end in time: nothing is written.
  if (!lock_.held()) return refuse(h.files.empty() ? profileChangeRecordPath() : h.files.front().first);
  // A file the change cannot replace (read-only) refuses it before anything
  // is written; one stat tells that and whether the file exists. What a
  // replaced file held is kept, to be put back when a later write fails.
  auto readOnly = [](const std::string& native, bool& exists) {
    struct stat st;
    exists = ::stat(native.c_str(), &st) == 0;
    return exists && !(st.st_mode & S_IWUSR);
  };
  auto keepOld = [&](const std::string& native, bool& existed, std::string& old) {
    return !readOnly(native, existed) && (!existed || readFolderFile(native, old));
  };
  for (const auto& [native, pf] : h.files) {
    std::string text = pf->serialize();
    if (pf->unreadable) return refuse(native);
    if (text == pf->raw) continue;
    bool exists = false;
    if (readOnly(native, exists)) return refuse(native);
    // The picture's bytes go with the write, to be put back on failure: a
    // stored change gives the picture its new bytes, a failed one drops it.
    writes.push_back({native, std::move(text), std::move(pf->raw), pf->stamp.exists, pf.get()});
  }
  for (auto& [native, bytes] : h.wholeFiles) {
    Write w{native, std::move(bytes), "", false, nullptr};
    if (!keepOld(native, w.existed, w.old)) return refuse(native);
    writes.push_back(std::move(w));
  }
  for (const auto& [from, to] : h.moves) {
    Move m{from, to, "", "", false};
    bool exists = false;
    if (readOnly(from, exists) || !readFolderFile(from, m.bytes)) return refuse(from);
    if (!keepOld(to, m.existed, m.old)) return refuse(to);
    moves.push_back(std::move(m));
  }
  const auto& removals = h.removals;
  // A move is a write and a removal.
  const size_t steps = writes.size() + removals.size() + 2 * moves.size();
  if (steps == 0) {
    endHeldChange(true);
    return true;
  }
  const bool recorded = steps > 1;
  if (recorded) {
    std::vector<ChangeRecordEntry> entries;
    for (const Move& m : moves) entries.push_back({ChangeRecordEntry::Move, m.from, m.to});
    for (const Write& w : writes) entries.push_back({ChangeRecordEntry::Write, w.native, w.bytes});
    for (const auto& [native, name] : removals) entries.push_back({ChangeRecordEntry::Remove, native, ""});
    if (!writeChangeRecord(entries)) return refuse(profileChangeRecordPath());
  }
  // Each step done puts back what it changed when a later one fails.
  std::vector<std::function<bool()>> undo;
  auto restore = [](const std::string& native, bool existed, const std::string& old) {
    return existed ? replaceFolderFile(native, old) : removeNativeFile(native);
  };
  // Writes the whole change again from its start, as the record says: a move
  // whose file is gone already is done.
  auto writeForward = [&] {
    bool whole = true;
    for (const Move& m : moves) whole = moveFolderFile(m.from, m.to) && whole;
    for (const Write& w : writes)
      whole = replaceFolderFile(w.native, w.done && w.picture ? w.picture->raw : w.bytes) && whole;
    for (const auto& [native, name] : removals) removeNativeFile(native);
    return whole;
  };
  auto fail = [&](const std::string& native) {
    failed_ = h.names.count(native) ? h.names.at(native) : native;
    // What was written is put back.
    bool putBack = true;
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) putBack = (*it)() && putBack;
    if (putBack) {
      if (recorded) removeChangeRecord();
      endHeldChange(false);
      return false;
    }
    // Where that fails too, the files hold part of the change and its record
    // is in place: the change is written to its end then and there, and
    // stands. When that fails as well, the record stays, and whoever takes
    // the folder's lock next writes the change to its end.
    const bool whole = writeForward();
    endHeldChange(false);
    profileClearCache();
    if (whole) {
      removeChangeRecord();
      failed_.clear();
      return true;
    }
    pending_ = true;
    noteChangeRecordLeft();
    return false;
  };
  for (const Move& m : moves) {
    if (!replaceFolderFile(m.to, m.bytes)) return fail(m.to);
    undo.push_back([&] { return restore(m.to, m.existed, m.old); });
    if (!removeNativeFile(m.from)) return fail(m.from);
    // The new place is given back only once the old one holds the file
    // again: the file is never in neither.
    undo.back() = [&] { return replaceFolderFile(m.from, m.bytes) && restore(m.to, m.existed, m.old); };
  }
  for (Write& w : writes) {
    const long long takenNs = realTimeNs();
    FileStamp written;
    if (!replaceFolderFile(w.native, w.bytes, written)) return fail(w.native);
    undo.push_back([&] { return restore(w.native, w.existed, w.old); });
    if (w.picture) w.picture->wrote(std::move(w.bytes), written, takenNs);
    w.done = true;
  }
  // A file that cannot be removed is left behind: every write of the change
  // is in place, so the change stands.
  for (const auto& [native, name] : removals) removeNativeFile(native);
  if (recorded) removeChangeRecord();
  endHeldChange(true);
  return true;
}

bool profileFinishPendingChange() {
  const ChangeFinish finish = finishChangeRecord();
  return finish.found && !finish.damaged;
}

}  // namespace mv::platform
