#pragma once
// The files of the program folder as the settings layers read, replace and
// move them: through one writer and one reader that a test may replace.
#include <functional>
#include <string>

#include "platform/FileSystem.h"

namespace mv::platform {

// Replaces a file of the folder by its new bytes (a native path), through the
// writer a test may replace. `written` gets the new file's stamp when it is
// provably the one just written (FileSystem.h), else exists is false.
bool replaceFolderFile(const std::string& native, const std::string& bytes, FileStamp& written);
bool replaceFolderFile(const std::string& native, const std::string& bytes);

// Reads a settings file's bytes (a native path) for the settings layers'
// pictures and changes, through the reader a test may replace.
bool readFolderFile(const std::string& native, std::string& bytes);

// Moves a file (native paths), as a record's replay does: its bytes are
// written at the new place, then the old name goes. A move whose file is
// gone already is done, and a new place that begins with every byte of the
// file is kept as it is (the copy was made; the old file lost what a power
// cut took of its end). False when it could not be read, written or removed.
bool moveFolderFile(const std::string& from, const std::string& to);

// ---------------------------------------------------------------------------
// Test seams.

// The function that replaces a settings file by its new bytes (a native
// path); a test puts in one that fails, as a full disk or an end of the
// program between two writes would. Null takes the real one back.
using ProfileFileWriter = std::function<bool(const std::string& native, const std::string& bytes)>;
void setProfileFileWriter(ProfileFileWriter writer);

// The function that reads them; a test puts in one that fails, as a file
// that exists and cannot be read would. Null takes the real one back.
using ProfileFileReader = std::function<bool(const std::string& native, std::string& bytes)>;
void setProfileFileReader(ProfileFileReader reader);

}  // namespace mv::platform
