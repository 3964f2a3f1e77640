/*
 * Reads registry values as text and writes string values through the platform registry layer,
 * creating a missing key before writing to it. SetRunAtStartup keeps two things in step: the
 * autostart entry file and the program's value under RunKey in HKEY_LOCAL_MACHINE. It changes the
 * entry first and puts it back when the value cannot be stored.
 */
#include "core/Registry.h"

#include "core/VBRuntime.h"
#include "core/mdlMain.h"
#include "platform/Autostart.h"
#include "platform/FileSystem.h"
#include "platform/FolderWrite.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

namespace mv {

// The default comes back when the key or value cannot be opened, or when the type is neither
// REG_SZ nor a DWORD of at least four bytes; a std::exception is logged and also gives the
// default.
std::string GetRegValue(std::uint32_t hKey, const std::string& strPath, const std::string& strValue,
                        const std::string& strDefault) {
  std::string result = strDefault;
  try {
    if (platform::regOpenKey(hKey, strPath) != platform::ERROR_SUCCESS) return result;
    platform::RegValue value;
    if (platform::regQueryValue(hKey, strPath, strValue, value) != platform::ERROR_SUCCESS) return result;
    if (value.type == platform::REG_SZ) {
      // The stored text may carry its terminating NUL, so it is cut at the first one.
      result = value.data.substr(0, value.data.find('\0'));
    } else if (value.type == platform::REG_DWORD && value.data.size() >= 4) {
      std::uint32_t n = 0;
      // The DWORD's bytes are little-endian: bytes 2A 00 00 00 give 42, returned as "42".
      for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
      result = std::to_string(n);
    }
  } catch (const std::exception& e) {
    WriteErrorLog(e, "GetRegValue of Registry");
  }
  return result;
}

void CreateRegKey(const std::string& strNewKeyName, std::uint32_t hKey, std::string& strNewKeyValue) {
  platform::regCreateKey(hKey, strNewKeyName);
  // The caller's string is changed here, since it gets the NUL appended.
  strNewKeyValue += '\0';
  platform::regSetValue(hKey, strNewKeyName, "", platform::RegValue{platform::REG_SZ, strNewKeyValue});
}

bool SetRegValue(std::uint32_t hKey, const std::string& strPath, const std::string& strValue, std::string& strData) {
  // The caller's text is trimmed in place, so it also sees the trimmed value.
  strData = Trim(strData);
  long rc = platform::regOpenKey(hKey, strPath);
  // A key that is not there yet is created, so the value is not lost.
  if (rc == platform::ERROR_BADKEY || rc == platform::ERROR_FILE_NOT_FOUND) {
    std::string empty;
    CreateRegKey(strPath, hKey, empty);
    rc = platform::regOpenKey(hKey, strPath);
  }
  if (rc == platform::ERROR_SUCCESS) rc = platform::regSetValue(hKey, strPath, strValue, platform::RegValue{platform::REG_SZ, strData});
  if (rc == platform::ERROR_SUCCESS) return true;
  // Refused the folder's lock, the registry is not at fault (the start logs
  // the cause once).
  if (!platform::folderWriteStatus().lastTakingRefused)
    WriteErrorLog("Registry error " + std::to_string(rc) + " writing " + strPath + "\\" + strValue,
                  "SetRegValue of Registry");
  return false;
}

// Returns "" when both the entry and the value were changed; otherwise it returns the path of the
// file that could not be changed, which is the entry file or the registry file.
std::string SetRunAtStartup(bool on) {
  const std::string program = platform::programFolder() + "/" + AppEXEName;
  const std::string entry = platform::autostartEntryFile(AppTitle, program);
  const bool hadEntry = platform::fileExists(entry);
  auto setEntry = [&](bool present) {
    return present ? platform::writeAutostartEntry(AppTitle, program)
                   : platform::removeAutostartEntry(AppTitle, program);
  };
  // The entry is what starts the program: it goes first, and back when the
  // value cannot follow it.
  if (!setEntry(on)) {
    WriteErrorLog("Autostart entry could not be " + std::string(on ? "written" : "removed") + " (" + entry + ")",
                  "SetRunAtStartup of Registry");
    return entry;
  }
  std::string command = on ? AppPath() + "\\" + AppEXEName + ".EXE" : "";
  if (SetRegValue(platform::HKEY_LOCAL_MACHINE, RunKey, AppTitle, command)) return "";
  // The entry goes back to how it was before the call, so the entry and the value do not disagree;
  // a failure here is not reported.
  static_cast<void>(setEntry(hadEntry));
  return platform::registryFile();
}

std::string RunAtStartupCaption() { return "Run " + AppTitle + " at windows startup"; }

}  // namespace mv
