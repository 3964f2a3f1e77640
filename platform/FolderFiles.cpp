#include "platform/FolderFiles.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/Seam.h"

namespace mv::platform {
namespace {

// The replace of a whole file, reporting the new file's stamp (a test may
// make it fail).
using FileWriter = bool(const std::string&, const std::string&, FileStamp&);
Seam<FileWriter>& fileWriter() {
  static Seam<FileWriter> seam(static_cast<bool (*)(const std::string&, const std::string&, FileStamp&)>(
      writeNativeFileAtomic));
  return seam;
}

// The read of a settings file (a test may make it fail).
using FileReader = bool(const std::string&, std::string&);
Seam<FileReader>& fileReader() {
  static Seam<FileReader> seam(static_cast<bool (*)(const std::string&, std::string&)>(readNativeFile));
  return seam;
}

}  // namespace

bool replaceFolderFile(const std::string& native, const std::string& bytes, FileStamp& written) {
  return fileWriter()(native, bytes, written);
}

bool replaceFolderFile(const std::string& native, const std::string& bytes) {
  FileStamp ignored;
  return fileWriter()(native, bytes, ignored);
}

void setProfileFileWriter(ProfileFileWriter writer) {
  // A test's writer signs nothing: what it wrote is confirmed on read, as a
  // file written by another process is.
  if (!writer) return fileWriter().replace(nullptr);
  fileWriter().replace([writer = std::move(writer)](const std::string& native, const std::string& bytes,
                                                    FileStamp&) { return writer(native, bytes); });
}

bool readFolderFile(const std::string& native, std::string& bytes) { return fileReader()(native, bytes); }

void setProfileFileReader(ProfileFileReader reader) { fileReader().replace(std::move(reader)); }

bool moveFolderFile(const std::string& from, const std::string& to) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return errno == ENOENT;
  std::string bytes, there;
  if (!S_ISREG(st.st_mode) || !readNativeFile(from, bytes)) return false;
  // A new place that begins with every byte of the old file holds the file
  // already: the copy written before the end of the program, while the old
  // file lost the lines that were not yet on the disk at a power cut.
  struct stat at;
  const bool holds = ::lstat(to.c_str(), &at) == 0 && S_ISREG(at.st_mode) &&
                     static_cast<size_t>(at.st_size) >= bytes.size() && readNativeFile(to, there) &&
                     there.compare(0, bytes.size(), bytes) == 0;
  // The old name goes only once the new place holds the file.
  return (holds || replaceFolderFile(to, bytes)) && removeNativeFile(from);
}

}  // namespace mv::platform
