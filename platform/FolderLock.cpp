#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>

#include "platform/Events.h"
#include "platform/Paths.h"
#include "platform/Seam.h"

namespace mv::platform {
namespace {

// How long an action whose wait ran out looks at that wait again.
constexpr auto kGlance = std::chrono::milliseconds(50);

// Nested holders in this process count up; the mutex keeps two threads of it
// apart as the flock keeps two processes apart.
struct LockState {
  std::recursive_mutex mutex;
  int depth = 0;
  bool held = false;
  // The flock is held, but nothing may be written under it: nested holders
  // are refused too.
  bool refused = false;
  // The last taking of the lock was refused (another process held it, or
  // it was refused after it was taken).
  bool lastRefused = false;
  int fd = -1;
  pid_t owner = 0;  // the process that opened fd
  std::string folder;
};
LockState& lockState() {
  static LockState s;
  return s;
}

// Set when a wait for another process's write ran out, for the rest of the
// user action under way: its later writes take the lock only when it is
// free, so that one action waits once, and what it could not store is told
// as the other program's saving. The action is over once the window's
// events run idle at the level of the loop it ran in (the program's main
// loop for its start): the turns of events of a message box it shows, or
// the events it lets run between its steps, are still the action. A test's
// reset of the seams clears it too.
std::atomic<bool>& lockRanOut() {
  static std::atomic<bool> ranOut{false};
  static const bool registered = [] {
    detail::seamResets().push_back([] { ranOut = false; });
    return true;
  }();
  static_cast<void>(registered);
  return ranOut;
}

void noteLockRanOut() {
  lockRanOut() = true;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread());
  if (!dispatcher) return;
  // The level of the loop whose idleness ends the action: the one it runs
  // in, or the main loop that follows the start.
  static int actionLevel = 1;
  static QMetaObject::Connection idle;
  actionLevel = std::max(QThread::currentThread()->loopLevel(), 1);
  QObject::disconnect(idle);
  idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, app, [] {
    if (modalWindowUp() || QThread::currentThread()->loopLevel() > actionLevel) return;
    lockRanOut() = false;
    QObject::disconnect(idle);
  });
}

std::atomic<std::uint64_t>& lockWaits() {
  static std::atomic<std::uint64_t> waits{0};
  return waits;
}

// One wait for the lock in the kernel's queue of waiters: a thread of its
// own blocks in flock on an open folder of its own, and the caller waits for
// it with a limit. A wait that ran out leaves the thread blocked, to let the
// lock go again as soon as it gets it; the next wait of this process on the
// folder takes that thread up again rather than starting another, so that
// a holder that never lets go holds up one thread and one descriptor at most.
struct LockWaiter {
  std::mutex mutex;
  std::condition_variable done;
  enum State { Waiting, Taken, NoLocks, Abandoned, Ended } state = Waiting;
  int fd = -1;
  std::string folder;
  pid_t owner = 0;
};

// The wait that ran out last, while its thread may still be blocked.
std::shared_ptr<LockWaiter>& abandonedWaiter() {
  static std::shared_ptr<LockWaiter> waiter;
  return waiter;
}

// The abandoned wait of this process on `folder`, taken up again; null when
// its thread has ended meanwhile.
std::shared_ptr<LockWaiter> takeUpAbandoned(const std::string& folder) {
  const std::shared_ptr<LockWaiter> waiter = std::move(abandonedWaiter());
  abandonedWaiter().reset();
  // A forked child has the folder open, but not the parent's thread.
  if (!waiter || waiter->owner != ::getpid() || waiter->folder != folder) return nullptr;
  std::lock_guard<std::mutex> guard(waiter->mutex);
  if (waiter->state != LockWaiter::Abandoned) return nullptr;
  waiter->state = LockWaiter::Waiting;
  return waiter;
}

std::shared_ptr<LockWaiter> startWaiter(const std::string& folder) {
  auto waiter = std::make_shared<LockWaiter>();
  waiter->fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (waiter->fd < 0) return nullptr;
  waiter->folder = folder;
  waiter->owner = ::getpid();
  std::thread([waiter] {
    int rc;
    do rc = ::flock(waiter->fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    std::lock_guard<std::mutex> guard(waiter->mutex);
    if (waiter->state == LockWaiter::Abandoned) {
      // Lets the lock go, also where a child forked meanwhile shares the
      // open folder.
      if (rc == 0) ::flock(waiter->fd, LOCK_UN);
      ::close(waiter->fd);
      waiter->state = LockWaiter::Ended;
      return;
    }
    waiter->state = rc == 0 ? LockWaiter::Taken : LockWaiter::NoLocks;
    waiter->done.notify_all();
  }).detach();
  return waiter;
}

enum class Taken { Yes, RanOut, NoLocks };

Taken waitInQueue(const std::string& folder, std::chrono::milliseconds wait,
                  const std::function<void()>& whileWaiting, int& fd) {
  std::shared_ptr<LockWaiter> waiter = takeUpAbandoned(folder);
  if (!waiter) waiter = startWaiter(folder);
  if (!waiter) return Taken::NoLocks;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::unique_lock<std::mutex> guard(waiter->mutex);
  while (waiter->state == LockWaiter::Waiting) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      waiter->state = LockWaiter::Abandoned;
      guard.unlock();
      abandonedWaiter() = std::move(waiter);
      return Taken::RanOut;
    }
    waiter->done.wait_for(guard, std::min<std::chrono::steady_clock::duration>(deadline - now,
                                                                             std::chrono::milliseconds(100)));
    if (whileWaiting && waiter->state == LockWaiter::Waiting) {
      guard.unlock();
      whileWaiting();
      guard.lock();
    }
  }
  if (waiter->state == LockWaiter::NoLocks) {
    ::close(waiter->fd);
    return Taken::NoLocks;
  }
  fd = waiter->fd;
  return Taken::Yes;
}

bool takeFlock(LockState& s, std::chrono::milliseconds wait, const std::function<void()>& whileWaiting) {
  // A flock belongs to the open folder, which a forked child shares with its
  // parent: each process opens the folder for itself.
  if (s.fd < 0 || s.folder != programFolder() || s.owner != ::getpid()) {
    if (s.fd >= 0) ::close(s.fd);
    s.folder = programFolder();
    s.owner = ::getpid();
    s.fd = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  // A folder that cannot be opened cannot be written in either: its writes
  // fail on their own.
  if (s.fd < 0) return true;
  if (::flock(s.fd, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK) return true;  // a file system without locks
  // A timer's tick or an engine event never waits: what it could not write
  // is written at a later tick, and the window goes on meanwhile.
  if (inBackgroundWork()) return false;
  // Once a wait ran out in this action, the rest of it does not wait again:
  // it takes the lock only when it is free. It glances at the wait that ran
  // out, whose thread may hold the lock for the moment it takes to let it go.
  const bool ranOut = lockRanOut();
  if (!ranOut) ++lockWaits();
  int taken = -1;
  switch (waitInQueue(s.folder, ranOut ? kGlance : wait, ranOut ? std::function<void()>() : whileWaiting, taken)) {
    case Taken::Yes:
      // The waiter's open folder holds the lock from now on.
      ::close(s.fd);
      s.fd = taken;
      return true;
    case Taken::NoLocks:
      return true;
    case Taken::RanOut:
      break;
  }
  if (!ranOut) noteLockRanOut();
  return false;
}

}  // namespace

bool enterFolderLock() {
  LockState& s = lockState();
  s.mutex.lock();
  return s.depth++ > 0;
}

bool takeFolderLock(std::chrono::milliseconds wait, const std::function<void()>& whileWaiting) {
  LockState& s = lockState();
  s.refused = false;
  s.held = takeFlock(s, wait, whileWaiting);
  s.lastRefused = !s.held;
  return s.held;
}

bool folderLockWritable() {
  const LockState& s = lockState();
  return s.held && !s.refused;
}

void refuseFolderLock() {
  LockState& s = lockState();
  s.refused = true;
  s.lastRefused = true;
}

void leaveFolderLock() {
  LockState& s = lockState();
  if (--s.depth == 0) {
    if (s.held && s.fd >= 0) ::flock(s.fd, LOCK_UN);
    s.held = false;
  }
  s.mutex.unlock();
}

std::recursive_mutex& folderLockMutex() { return lockState().mutex; }

bool lastFolderLockTakingRefused() { return lockState().lastRefused; }

bool folderLockWaitRanOut() { return lockRanOut(); }

std::uint64_t folderLockWaits() { return lockWaits(); }

}  // namespace mv::platform
