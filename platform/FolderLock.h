#pragma once
// The program folder's write lock: one writer at a time in the folder, across
// the front end and the wizard (separate programs that may run at once on one
// folder) and across the threads of one process. It is a flock on the program
// folder itself, so that it needs no file of its own and works in a folder
// that cannot be written. It knows nothing of what is written under it; the
// one door to it is FolderWriteLock (FolderWrite.h).
//
// Its states in this process, and the function that makes each change:
//
//   state              what is so                                 made by
//   -----------------  -----------------------------------------  -------------------------
//   free               no holder; the flock is not held           leaveFolderLock (the last
//                                                                  holder goes)
//   waiting            the first holder waits in the kernel's     takeFolderLock (another
//                      queue of waiters (a thread of its own      process holds it)
//                      blocks in flock), `wait` at most
//   held (depth n)     the flock is held; n holders of this       takeFolderLock (the first),
//                      process share it                           enterFolderLock (each
//                                                                  nested one)
//   not taken          the wait ran out, or background work       takeFolderLock
//   (depth n)          found it busy: nothing is written, by
//                      nested holders either
//   wait abandoned     a wait that ran out leaves its thread      takeFolderLock (ran out)
//                      blocked, to let the lock go as soon as it
//                      gets it
//   taken up again     the next wait on the folder waits on that  takeFolderLock
//                      thread rather than starting another, so a
//                      holder that never lets go holds up one
//                      thread and one descriptor at most
//   refused (depth n)  the flock is held, but nothing may be      refuseFolderLock
//                      written under it (FolderWrite.h says when)
//
// The wait rules: a user action waits once, a few seconds at most: after a
// wait ran out, the action's later takings only glance at that wait
// (folderLockWaitRanOut). A timer's tick or an engine event never waits
// (BackgroundWork, Events.h): it takes the lock only when it is free. At
// most one wait of this process is under way at a time.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

namespace mv::platform {

// How long a write waits for another process's write to end. Writes of
// settings take milliseconds; a writer that holds the lock longer has hung,
// and this process's write then fails (and is told) instead of hanging too.
constexpr std::chrono::milliseconds kFolderLockWait{3000};

// Enters this process's holders: the lock's mutex is taken (one thread at a
// time, as the flock lets one process at a time) and the depth goes up. True
// when another holder of this process is there already: the caller shares
// its state. False for the first holder, who takes the lock next
// (takeFolderLock). Every entry is left by leaveFolderLock.
bool enterFolderLock();
// The first holder's taking of the flock, waiting `wait` at most and calling
// `whileWaiting` about ten times a second while it waits (to keep a window
// painted). True when held; a folder that cannot be opened, or a file system
// without locks, counts as held (its writes fail on their own).
bool takeFolderLock(std::chrono::milliseconds wait, const std::function<void()>& whileWaiting);
// The lock is held and not refused: its holders may write.
bool folderLockWritable();
// The held lock is refused to its holders, nested ones included, until the
// last of them leaves.
void refuseFolderLock();
// Leaves the holders; the last one lets the flock go.
void leaveFolderLock();
// The mutex of this process's holders (recursive): a caller that reads what
// a taking left holds it around the taking.
std::recursive_mutex& folderLockMutex();

// The last taking of the lock was refused: another process held it, or the
// lock was refused after it was taken.
bool lastFolderLockTakingRefused();
// A wait for the lock ran out in the user action under way (until the
// window's events run idle again, outside any message box the action
// shows).
bool folderLockWaitRanOut();
// How many waits for the lock this process has entered (tests).
std::uint64_t folderLockWaits();

}  // namespace mv::platform
