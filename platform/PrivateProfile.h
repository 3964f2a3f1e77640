#pragma once
// Private-profile (INI file) access with the behaviour the system expects of
// the Windows functions: section and key names matched without regard to
// case, blanks around names and values trimmed, enclosing quotes, comment
// lines, a missing file read as empty and created on write, CR LF line ends.
// A write changes only the lines it concerns (ProfileDocument.h) and
// replaces the file atomically, under the folder's write lock
// (FolderWrite.h, which also tells why a write did not happen). Reads are
// served from a cache (ProfileCache.h) that is checked against the file's
// identity, size and modification time on every call.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/FolderFiles.h"
#include "platform/FolderWrite.h"
#include "platform/ProfileCache.h"
#include "platform/ProfileDocument.h"

namespace mv::platform {

// The current content of `file` (a path as the system writes it). A missing
// file gives an empty picture. The picture stays valid while it is held.
std::shared_ptr<const ProfileData> profileRead(const std::string& file);

// The picture of a settings file's text that is not (yet) a file.
std::shared_ptr<const ProfileData> profileParseText(const std::string& text);

// The value of a key, or nothing when the file, section or key is missing.
std::optional<std::string> profileGetString(const std::string& section, const std::string& key,
                                            const std::string& file);

// Writes a key (creating section and file as needed). Returns false when the
// file could not be written (read-only file, missing folder, I/O error).
bool profileWriteString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& file);
// Writes several keys of one section in one replace of the file.
bool profileWriteKeys(const std::string& section, const std::vector<std::pair<std::string, std::string>>& pairs,
                      const std::string& file);
// Removes one key; a missing key, section or file is left as it is.
bool profileDeleteKey(const std::string& section, const std::string& key, const std::string& file);
// Removes a section with all its lines.
bool profileDeleteSection(const std::string& section, const std::string& file);
// Removes several sections in one replace of the file: all go or none.
bool profileDeleteSections(const std::vector<std::string>& sections, const std::string& file);
// Replaces the section's entries by the given key/value pairs (the section is
// created at the end of the file when it does not exist; no pairs empties it).
bool profileWriteSection(const std::string& section,
                         const std::vector<std::pair<std::string, std::string>>& pairs,
                         const std::string& file);
// Replaces the whole file by `text`, comment lines and all (during a change,
// held as any write is, so later writes and reads of the change build on it).
bool profileWriteFile(const std::string& file, const std::string& text);

}  // namespace mv::platform
