#pragma once
// The one door to writing in the program folder: the folder's write lock
// (FolderLock.h), taken with the finishing of a change left on disk.
//
// The front end and the wizard are separate programs that may run at once on
// one folder. Every write of a settings file, every change of several files
// and the start's finishing of a change hold the folder's write lock
// (FolderWriteLock), so that no process reads a file half-way through another
// one's change of it, writes over a change that is being made, or finishes a
// change that is still being made.
//
// A record found on disk (ChangeRecord.h) was left by a process that ended
// before its change was done: whoever takes the lock next finishes it before
// anything else is written, so no later write is ever undone by it.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/ChangeRecord.h"
#include "platform/FolderLock.h"

namespace mv::platform {

// Holds the program folder's write lock for its lifetime (nested holders in
// one process share it). Taking it waits in turn behind other processes'
// writes (the kernel's queue of waiters, no polling), a few seconds at most;
// held() is false when that wait ran out, and the caller then writes
// nothing. A user action waits once: after a wait ran out, the action's
// later takings do not wait (folderWriteStatus). A timer's tick or an engine
// event never waits (BackgroundWork, Events.h): it takes the lock only when
// it is free. At most one wait of this process is under way at a time: a
// wait that ran out is taken up again by the next one. Right after the lock
// is taken, a record left on disk is finished.
class FolderWriteLock {
 public:
  FolderWriteLock();
  // Waits `wait` at most, calling `whileWaiting` about ten times a second
  // while it waits (to keep a window painted).
  explicit FolderWriteLock(std::chrono::milliseconds wait, const std::function<void()>& whileWaiting = {});
  ~FolderWriteLock();
  FolderWriteLock(const FolderWriteLock&) = delete;
  FolderWriteLock& operator=(const FolderWriteLock&) = delete;
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

// Why the last write, or the last taking of the lock, did not happen: one
// answer, in the order the reasons are told (the first that holds).
struct FolderWriteStatus {
  enum Why {
    None,
    // The record of an unfinished change could not be read when the lock was
    // last taken (no descriptor left, no permission, an error of the disk):
    // nothing is written until it can be, since its completion at a later
    // start would undo what was written meanwhile. `reason` is the system's.
    RecordUnread,
    // The record of a change left to be completed could not be completed
    // when the lock was last taken (a file of it cannot be written): it
    // stays, and nothing is written until a later taking completes it.
    // `files` are those it could not write (native paths).
    RecordKept,
    // Another Morvantis program's saving held the folder: a wait for the lock
    // ran out in the user action under way (until the window's events run
    // idle again, outside any message box the action shows), or the last
    // taking was refused. Not a file that cannot be written.
    OtherProgram,
    // The last change this process stored (under the lock it took last)
    // failed but left its record on disk: whoever takes the lock next
    // completes it. A record of another program, or one left finished in a
    // folder that does not let it go, does not count.
    ChangeLeft
  } why = None;
  std::string reason;
  std::vector<std::string> files;
  // The facts behind `why`, each on its own, for a caller that asks about
  // one of them alone: the last taking of the lock was refused (another
  // process held it, or a record kept it: what was not written then failed
  // for the lock, not for its file); a wait ran out in the action under way;
  // the last change left its record.
  bool lastTakingRefused = false;
  bool waitRanOut = false;
  bool changeLeft = false;
};
FolderWriteStatus folderWriteStatus();

// Notes that the change under way failed but left its record.
void noteChangeRecordLeft();

// A finished record writes and removes only the program's own files (its
// settings files, password file and registry file, by the names its writes
// resolve them to, wherever those lead), and the logs a setting names: the
// places this function gives (native paths) for a record's entries, the one
// the settings on disk name (where the log is until it is moved) and those
// the record's own settings name, each compared as its real place. It moves
// the log from a place the settings on disk name onto a place the record
// names (replacing what is there, as the user's own move of the log does),
// and begins a log there as the user's own move does where there is no log
// to move: what the file holds, followed by `logHeader`; it writes, moves
// and removes nothing else. The program sets it; without it no log is
// touched.
struct ChangeLogPlaces {
  std::vector<std::string> onDisk, recorded;
  std::string logHeader;
};
void setChangeLogPlaces(std::function<ChangeLogPlaces(const std::vector<ChangeRecordEntry>&)> places);

// What finishing a record found on disk did. A record that stays after it
// was finished (a folder and record that cannot be written) is remembered as
// finished (beside it, or in a folder the program writes its own files in,
// such as its settings folder, linked or not) and never applied again.
struct ChangeFinish {
  bool found = false;     // a record was there, and applied or set aside
  bool finished = false;  // every one of its writes and removals is done
  int written = 0;        // how many of its steps were done
  // The files it could not write or remove (native paths). A step it may
  // not take (a file that is not one of the program's, a write there that the
  // program never makes) stops the replay: neither it nor any later step is
  // done, and the record is set aside (keptAs) and never applied again.
  std::vector<std::string> notWritten;
  bool stopped = false;  // the replay stopped so, at a refused step
  // A step could not be done now (a file that cannot be written): the
  // record stays, and nothing is written until a later finish completes it.
  bool kept = false;
  // A record that could not be opened or read now (no descriptor left, an
  // error of the disk): left in place for the next start, and nothing is
  // written until it is finished. unreadError: the system's error (errno).
  bool unread = false;
  int unreadError = 0;
  // A record that could not be read as one of ours (damaged, not a regular
  // file, too large, a step out of the folder in a name): never applied,
  // and kept under keptAs beside it (every one under a name of its own)
  // when it could be moved aside. keptAs also names a record stopped at a
  // refused step.
  bool damaged = false;
  std::string keptAs;
  // The lock could not be taken within the wait: another process's write
  // went on all that time, and its record (if any) was not looked at.
  bool lockRanOut = false;
  // The record was left by a change of this process whose write failed
  // part-way, not by a program that ended.
  bool leftByThisProcess = false;
};
// Takes the lock (waiting `wait` at most, see FolderWriteLock) and finishes a
// record left on disk, as each program's start does before reading any
// settings.
ChangeFinish finishChangeRecord(std::chrono::milliseconds wait = kFolderLockWait,
                                const std::function<void()>& whileWaiting = {});
// Called with the result whenever a record was found and finished, whoever
// took the lock (the program sets it to log what happened).
void setChangeFinishReporter(std::function<void(const ChangeFinish&)> reporter);

}  // namespace mv::platform
