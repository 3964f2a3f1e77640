#pragma once
// A change of several writes that must come back whole across a crash.
#include <string>

#include "platform/FolderWrite.h"

namespace mv::platform {

// While a ProfileChange lives, the program folder's write lock is held
// (FolderWrite.h), every write of the settings layer (PrivateProfile.h) is
// held in memory instead of being written, and every read sees the held
// writes (reads of other files see them as they are on disk, since no other
// process writes meanwhile). commit() then stores them: first a record of the
// whole change (ChangeRecord.h: the new bytes of every file it touches) in
// one atomic write, then each file, then the removals, and last the record
// goes. A kill before the record is in place leaves every file as it was; a
// kill after it leaves the record, and whoever takes the lock next (the next
// start, at the latest) writes the change to its end. A change that touches
// one file only is written without a record: one atomic replace is already
// whole. Every file of a recorded change lies in the program folder.
//
// Changes made while another lives join it: only the outermost commits.
// Nothing that may run the event loop (a message box) belongs inside one,
// since whatever a timer wrote meanwhile would be held with it.
class ProfileChange {
  // Taken first, released last.
  FolderWriteLock lock_;

 public:
  ProfileChange();
  // A change that was not committed is dropped: the files stay as they are
  // and the held pictures are forgotten.
  ~ProfileChange();
  ProfileChange(const ProfileChange&) = delete;
  ProfileChange& operator=(const ProfileChange&) = delete;

  // A whole file that is not a settings file, replaced with the change (a
  // path as the system writes it).
  void writeFile(const std::string& path, std::string bytes);
  // A file removed with the change, after every write.
  void removeFile(const std::string& path);
  // A file moved to another place with the change, before every write: its
  // bytes are written there and the old name goes (the bytes do not pass
  // through the record). Outside the program folder, only a log's place is
  // moved, from one that a setting names to one that the change names.
  void moveFile(const std::string& from, const std::string& to);

  // Stores the change. Before anything is written it is refused when one of
  // its files is read-only or unreadable, or when another process's write
  // held the folder too long (folderWriteStatus). When a write fails, the
  // files already written are put back. False in both cases: failedFile()
  // names the file as the caller named it, and no file holds the change.
  // Where a file cannot be put back either, the change is written to its end
  // at once and stands (true); when that fails too, false with pending():
  // its record stays, and whoever takes the folder's lock next (this
  // program's next write, another program's, the next start) completes it.
  // True when it joined an outer change.
  bool commit();
  const std::string& failedFile() const { return failed_; }
  bool pending() const { return pending_; }

 private:
  bool outermost_ = false;
  bool committed_ = false;
  bool pending_ = false;
  std::string failed_;
};

// Writes a change to its end when a kill left its record behind
// (finishChangeRecord). Returns true when it finished one; a damaged record
// is moved aside, not applied.
bool profileFinishPendingChange();

}  // namespace mv::platform
