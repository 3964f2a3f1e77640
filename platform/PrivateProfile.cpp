#include "platform/PrivateProfile.h"

namespace mv::platform {
namespace {

// Writes the entry's lines to its file through a temporary file and a rename,
// so that a reader never sees half a file. The entry, already changed, stays
// as the picture of what was written. On failure the cached entry is dropped,
// so the next read sees what is really on disk.
bool commit(const std::string& file, ProfileFile& pf) {
  HeldChange& h = heldChange();
  if (h.depth > 0) {
    // Held until the change is stored; an unreadable file is refused now,
    // as its write would be.
    if (pf.unreadable) {
      forgetProfileFile(file);
      return false;
    }
    std::shared_ptr<ProfileFile> mine = cachedProfileFile(file);
    if (!h.find(pf.native)) {
      h.files.emplace_back(pf.native, mine);
      h.names.emplace(pf.native, file);
    }
    return true;
  }
  long long takenNs = realTimeNs();
  std::string text = pf.serialize();
  // A file that already holds the change needs no write, so storing a value
  // again succeeds also where the file cannot be written.
  if (!pf.unreadable && text == pf.raw) return true;
  FileStamp written;
  if (pf.unreadable || !replaceFolderFile(pf.native, text, written)) {
    forgetProfileFile(file);
    return false;
  }
  pf.wrote(std::move(text), written, takenNs);
  return true;
}

// A write of one file: the folder's write lock is held from the read of the
// file's picture to its replace, so that no other process changes the file
// in between (its change would be lost) and a change left on disk by a
// killed process is finished first (it would undo this write at the next
// start).
template <class Write>
bool lockedWrite(const std::string& file, Write write) {
  FolderWriteLock lock;
  if (!lock.held()) return false;
  return write(loadProfileFile(file));
}

}  // namespace

std::shared_ptr<const ProfileData> profileRead(const std::string& file) { return loadProfileFile(file).data; }

std::shared_ptr<const ProfileData> profileParseText(const std::string& text) {
  ProfileDocument doc;
  doc.parse(text);
  return doc.data;
}

std::optional<std::string> profileGetString(const std::string& section, const std::string& key,
                                            const std::string& file) {
  return loadProfileFile(file).data->value(section, key);
}

bool profileWriteString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& file) {
  return profileWriteKeys(section, {{key, value}}, file);
}

bool profileWriteKeys(const std::string& section, const std::vector<std::pair<std::string, std::string>>& pairs,
                      const std::string& file) {
  return lockedWrite(file, [&](ProfileFile& pf) {
    for (const auto& [key, value] : pairs) pf.setKey(section, key, value);
    return commit(file, pf);
  });
}

bool profileDeleteKey(const std::string& section, const std::string& key, const std::string& file) {
  return lockedWrite(file, [&](ProfileFile& pf) { return !pf.deleteKey(section, key) || commit(file, pf); });
}

bool profileDeleteSection(const std::string& section, const std::string& file) {
  return profileDeleteSections({section}, file);
}

bool profileDeleteSections(const std::vector<std::string>& sections, const std::string& file) {
  return lockedWrite(file, [&](ProfileFile& pf) { return !pf.deleteSections(sections) || commit(file, pf); });
}

bool profileWriteSection(const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& pairs,
                         const std::string& file) {
  return lockedWrite(file, [&](ProfileFile& pf) {
    pf.writeSection(section, pairs);
    return commit(file, pf);
  });
}

bool profileWriteFile(const std::string& file, const std::string& text) {
  FolderWriteLock lock;
  if (!lock.held()) return false;
  ProfileFile& pf = loadProfileFileForReplace(file);
  pf.parse(text);
  return commit(file, pf);
}

}  // namespace mv::platform
