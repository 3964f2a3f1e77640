#pragma once
// The pictures of the settings files that this process read or wrote, and
// when a picture may be trusted without reading its file again: reads are
// served from them, checked against the file's identity, size and times on
// every call. A change of several files under way (ProfileChange.h) holds
// its writes here, and every read sees them.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/ProfileDocument.h"

namespace mv::platform {

// One file's picture: its text (ProfileDocument) and what tells whether the
// file still holds it.
class ProfileFile : public ProfileDocument {
 public:
  std::string native;
  FileStamp stamp;
  // The stamp is the one this process's own write gave the file (signed).
  bool ours = false;
  // The real time before the stat that gave the stamp (pictures not ours).
  long long takenNs = 0;
  // The file exists but could not be read: it must not be replaced by what
  // little this picture holds.
  bool unreadable = false;
  // The bytes last read from or written to the file.
  std::string raw;

  // The picture is what is now on disk: `text` was written, and `written` is
  // the new file's stamp when it is provably the one written.
  void wrote(std::string text, const FileStamp& written, long long takenNs);
  // The file, stamped `now`, provably holds this picture's bytes.
  bool trusted(const FileStamp& now) const;
};

// The real time, in nanoseconds since the epoch (taken before a write, for
// the picture it leaves).
long long realTimeNs();

// The up-to-date picture of a file (a path as the system writes it): during
// a change, the held picture of a file it changed; else the cached one, read
// again when it changed on disk. A read of an unchanged file costs one stat.
ProfileFile& loadProfileFile(const std::string& file);
// The picture of a file about to be replaced whole: its bytes on disk are
// needed (to leave an unchanged file alone, to put it back), its old picture
// is not, so it is not parsed.
ProfileFile& loadProfileFileForReplace(const std::string& file);
// The cached picture of a file (null when there is none).
std::shared_ptr<ProfileFile> cachedProfileFile(const std::string& file);
// Forgets the cached picture of a file, so that it is read again as it is on
// disk.
void forgetProfileFile(const std::string& file);

// The writes of the change under way (ProfileChange): the pictures of the
// files it changed, by native path, in the order they were first changed.
struct HeldChange {
  int depth = 0;
  std::vector<std::pair<std::string, std::shared_ptr<ProfileFile>>> files;
  std::unordered_map<std::string, std::string> names;  // native -> the caller's name
  std::vector<std::pair<std::string, std::string>> wholeFiles;  // native, bytes
  std::vector<std::pair<std::string, std::string>> removals;    // native, the caller's name
  std::vector<std::pair<std::string, std::string>> moves;       // native from, native to
  std::shared_ptr<ProfileFile> find(const std::string& native) const {
    for (const auto& [n, pf] : files)
      if (n == native) return pf;
    return nullptr;
  }
};
HeldChange& heldChange();
// Ends the change under way. A stored change leaves its pictures in the
// cache, as a single write does: they are what the files now hold. A change
// dropped or refused forgets them, under whatever name they were read, so
// the files are read again as they are on disk.
void endHeldChange(bool stored);

// How many times this process found a settings file changed by another
// process since it last read or wrote it (a count that only grows). A
// window that notes it before it reads what it shows knows, by a larger
// count later, that what it shows may have been overtaken.
std::uint64_t profileOutsideChanges();
// Looks at the files (paths as the system writes them) now, so that a
// change another process made to one of them since this process last read
// it is counted; returns the count afterwards.
std::uint64_t profileLookForOutsideChanges(const std::vector<std::string>& files);

// Forgets every cached file (tests that change files behind the cache's back
// within one clock tick, and a record's replay, which writes behind it).
void profileClearCache();

}  // namespace mv::platform
