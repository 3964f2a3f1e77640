#pragma once
// The record that keeps a change of several files whole across a crash: its
// file in the program folder, its entries, their writing, reading and
// parsing, its removal, and the marks of a record finished but left in place.
// What a record found on disk means, and its replay, are the folder write's
// (FolderWrite.h).
//
// A change of several files first writes its record (the new bytes of every
// file it touches, the files it removes) in one atomic write, then each file,
// then the removals, and last removes the record. A record found on disk was
// left by a process that ended before it was done.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mv::platform {

// One entry of a change's record: a file's new content, a file removed, or
// a file moved to another place (`bytes` then holds the new place; the
// content does not pass through the record).
struct ChangeRecordEntry {
  enum Kind { Write, Remove, Move } kind = Write;
  std::string native, bytes;
};

// Writes the record of a change (the lock must be held). A file inside the
// program folder is named relative to it, so that a folder moved before the
// next start finishes the change in itself.
bool writeChangeRecord(const std::vector<ChangeRecordEntry>& entries);

// The entries of a record's text, with every path made native again (a
// relative one is the program folder's); nothing when the text is not a
// whole record of ours (damaged, cut short, a step out of the folder in a
// name).
std::optional<std::vector<ChangeRecordEntry>> parseChangeRecord(const std::string& text);

// The record's file (native path), in the program folder.
std::string profileChangeRecordPath();

// What a record found on disk is: its identity (its file's inode, size and
// modification time, and a digest of its bytes), by which a record finished
// but left in place is known again.
struct ChangeRecordIdentity {
  ino_t inode = 0;
  long long size = 0, mtimeNs = 0;
  std::uint64_t digest = 0;
  bool operator==(const ChangeRecordIdentity&) const = default;
};

// What reading the record's file found.
struct ChangeRecordRead {
  enum State {
    None,     // no record (or an emptied one, which is removed now)
    Unread,   // could not be opened or read now: error is the system's errno
    Damaged,  // not a record of ours (not a regular file, too large, damaged)
    Entries   // a record of ours
  } state = None;
  // The system's error where the record could not be opened (also for one
  // that is not a regular file) or read.
  int error = 0;
  std::vector<ChangeRecordEntry> entries;
  ChangeRecordIdentity identity;
};
// Reads the record's file whole; a link is not followed, and a FIFO does not
// block the open.
ChangeRecordRead readChangeRecord();

// Moves the record aside under its name and `suffix` (every one under a name
// of its own): a record that is never to be applied again, kept for whoever
// looks into it. The name it went to, or nothing when it could not be moved.
std::optional<std::string> setChangeRecordAside(const char* suffix);

// Removes the record of a change that is done, durably (or empties it where
// the folder does not let it go); false when it could do neither.
bool dropChangeRecord();
// The same, for a caller that goes on whatever it did.
void removeChangeRecord();

// A record that stays after it was finished is remembered as finished by a
// mark beside it, or in a folder the program writes its own files in, such
// as its settings folder, linked or not: the folders to look in, in order.
std::vector<std::string> changeRecordMarkFolders();
bool markedFinished(const ChangeRecordIdentity& id, const std::vector<std::string>& folders);
void markFinished(const ChangeRecordIdentity& id, const std::vector<std::string>& folders);
void unmarkFinished(const std::vector<std::string>& folders);

// ---------------------------------------------------------------------------
// Test seams.

// The function that removes or empties a record; a test puts in one that
// fails, as in a folder and record that cannot be written. Null takes the
// real one back.
void setChangeRecordRemover(std::function<bool(const std::string& native)> remover);

}  // namespace mv::platform
