// The change record's parser: a record of any bytes is read whole or not at
// all, and the entries it reads are written to a record that reads back as
// the same entries.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ChangeRecord.h"
#include "platform/FileSystem.h"
#include "platform/FolderFiles.h"
#include "platform/Paths.h"

using namespace mv::platform;

namespace {
// The record's bytes as written: kept in memory, nothing reaches the disk.
std::string& written() {
  static std::string bytes;
  return bytes;
}

void setUp() {
  setProgramFolder("/mvfuzz-record");
  setProfileFileWriter([](const std::string&, const std::string& bytes) {
    written() = bytes;
    return true;
  });
  setFileSyncer([](const std::string&) {});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static bool ready = (setUp(), true);
  (void)ready;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto entries = parseChangeRecord(text);
  if (!entries) return 0;
  if (!writeChangeRecord(*entries)) std::abort();
  const auto again = parseChangeRecord(written());
  if (!again || again->size() != entries->size()) std::abort();
  for (size_t i = 0; i < entries->size(); ++i) {
    const ChangeRecordEntry &a = (*entries)[i], &b = (*again)[i];
    if (a.kind != b.kind || a.native != b.native || a.bytes != b.bytes) std::abort();
  }
  return 0;
}
