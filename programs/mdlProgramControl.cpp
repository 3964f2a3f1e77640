/*
 * Keeps the program-control settings: the codings of rights between file codes, menu values,
 * engine answers, texts and levels, the rule that keeps a program's four rights in order, and the
 * reads and writes of program sections in strProgramControlFile. Each change is written to the
 * file first; the in-memory entries in colProgramList and the page (reached through hooks::Call)
 * follow only what was written. InitProgramControl must run before the text conversions, since
 * AccessCodeToText, AccessTextToLevel and the lock texts compare against the globals it fills.
 * Rights are numbered in the order AccessTrusted, AccessInternet, ServerTrusted, ServerInternet
 * and are indexed right - 1 in every array here.
 */
#include "programs/mdlProgramControl.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "alerts/mdlAlertsAndLogs.h"
#include "core/ErrorBoundary.h"
#include "core/SettingsView.h"
#include "core/FormHooks.h"
#include "core/VBRuntime.h"
#include "core/mdINIBas.h"
#include "core/mdlFileProperty.h"
#include "core/mdlMain.h"
#include "platform/Events.h"
#include "platform/Paths.h"
#include "platform/ProcessList.h"
#include "platform/PrivateProfile.h"
#include "rules/RuleText.h"

namespace mv {

// ---------------------------------------------------------------------------
// Codings and the rights consistency rule.

std::uint8_t AccessCodeToLevel(int code) {
  // Any code other than the three access codes gives level 0, which the consistency rule treats as
  // an unknown right.
  switch (code) {
    case AccessAllow: return LevelAllow;
    case AccessBlock: return LevelBlock;
    case AccessAsk: return LevelAsk;
    default: return 0;
  }
}

// Any level that is neither Block nor Ask, 0 included, becomes AccessAllow, so callers check for
// level 0 before converting back.
std::uint8_t LevelToAccessCode(std::uint8_t level) {
  switch (level) {
    case LevelBlock: return AccessBlock;
    case LevelAsk: return AccessAsk;
    default: return AccessAllow;
  }
}

std::uint8_t MenuValueToLevel(int value) {
  switch (value) {
    case MenuAllow: return LevelAllow;
    case MenuBlock: return LevelBlock;
    case MenuAsk: return LevelAsk;
    default: return 0;
  }
}

// Only the engine's Ask and Block answers are recoded; any other answer passes through as it is
// and is taken as an access code.
int EngineAnswerToAccessCode(int answer) {
  if (answer == AnswerAsk) return AccessAsk;
  if (answer == AnswerBlock) return AccessBlock;
  return answer;
}

std::string AccessCodeToText(int code) {
  switch (code) {
    case AccessAllow: return strAllow;
    case AccessBlock: return strBlock;
    case AccessAsk: return strAsk;
    default: return "";
  }
}

// An unknown right starts from AccessAsk. A configured default above AccessAsk is clamped to
// AccessAsk, so the result is always a code no higher than AccessAsk.
std::uint8_t DefaultRightCode(int right) {
  std::uint8_t code = AccessAsk;
  switch (right) {
    case RightAccessTrusted: code = DefaultAccessTrusted; break;
    case RightAccessInternet: code = DefaultAccessInternet; break;
    case RightServerTrusted: code = DefaultServerTrusted; break;
    case RightServerInternet: code = DefaultServerInternet; break;
    default: break;
  }
  return code <= AccessAsk ? code : static_cast<std::uint8_t>(AccessAsk);
}

// The four levels are kept ordered: a right later in the order is never more permissive than an
// earlier one. LevelAllow is the lowest accepted level and LevelBlock the highest; a right or
// level outside those ranges leaves the array untouched.
void ApplyRightsConsistencyRule(RightsLevels& levels, int right, std::uint8_t level) {
  if (right < RightAccessTrusted || right > RightServerInternet) return;
  if (level < LevelAllow || level > LevelBlock) return;
  std::uint8_t& at = levels[0];
  std::uint8_t& ai = levels[1];
  std::uint8_t& st = levels[2];
  std::uint8_t& si = levels[3];
  // A right after the changed one in the order is raised to at least its
  // level; a right before it is relaxed to at most its level. A right that
  // is unknown (0) stays as it is: it never becomes a right by the change of
  // another one.
  auto atLeast = [level](std::uint8_t& r) {
    if (r != 0) r = std::max(r, level);
  };
  auto atMost = [level](std::uint8_t& r) {
    if (r != 0) r = std::min(r, level);
  };
  // The changed right is set first, so the lambdas compare the others against the new level.
  // Example: {Block, Block, 0, Block} with ServerInternet set to Allow gives {Allow, Allow, 0,
  // Allow}.
  levels[static_cast<size_t>(right - 1)] = level;
  switch (right) {
    case RightAccessTrusted:
      atLeast(ai);
      atLeast(st);
      atLeast(si);
      break;
    // AccessInternet and ServerTrusted sit side by side in the order, so a change to one never
    // moves the other: only AccessTrusted above and ServerInternet below them follow.
    case RightAccessInternet:
    case RightServerTrusted:
      atMost(at);
      atLeast(si);
      break;
    case RightServerInternet:
      atMost(at);
      atMost(ai);
      atMost(st);
      break;
    default: break;
  }
}

std::string LevelToAccessText(std::uint8_t level) {
  if (level < LevelAllow || level > LevelBlock) return "";
  return AccessCodeToText(LevelToAccessCode(level));
}

// Only the texts whose level changed are rewritten, so an unreadable text (level 0) and an
// unchanged one keep their exact characters.
void ApplyRightsConsistencyRule(std::array<std::string, 4>& rights, int right, std::uint8_t level) {
  RightsLevels before;
  for (size_t i = 0; i < rights.size(); ++i) before[i] = AccessTextToLevel(rights[i]);
  RightsLevels after = before;
  ApplyRightsConsistencyRule(after, right, level);
  for (size_t i = 0; i < rights.size(); ++i)
    if (after[i] != before[i]) rights[i] = LevelToAccessText(after[i]);
}

// ---------------------------------------------------------------------------
// Globals.

void ResetProgramControlGlobals() {
  // Brings every global back to its empty state; the texts stay empty until InitProgramControl
  // fills them again.
  ControlLevel = 0;
  AutomaticLock = false;
  DefaultAccessTrusted = DefaultAccessInternet = DefaultServerTrusted = DefaultServerInternet = 0;
  ShowAlertOnInternetAccess = DenyAccessOnAsk = RequiredAdminRites = false;
  LockMode = false;
  LockInterval = 0;
  EngagesMode = false;
  for (std::string* s : {&strAllow, &strBlock, &strAsk, &strNormal, &strPassLock, &strAllowLevel, &strAskLevel,
                         &strBlockLevel, &strWebServerHTTP, &strWebServerHTTPAlt8080, &strWebServerHTTPAlt8000,
                         &strFTPServer, &strDNSServer, &strDHCPServer, &strMailServerSMTP, &strMailServerPOP,
                         &strMailServerIMAP, &strNewsServer, &strKeyAllowAccess, &strKeyICMPProtocol,
                         &strKeyIGMPProtocol, &strKeyAuthenticate, &strKeyPorts, &strKeyCheckedPorts,
                         &strKeyNoCustomizePorts})
    s->clear();
  arrServerNames.fill(std::string());
  colProgramList.Clear();
  bytProgramRights.fill(0);
}

void InitProgramControl() {
  colDoNotShowAlerts.Clear();

  strWebServerHTTP = "WEB servers HTTP (TCP port 80)";
  strWebServerHTTPAlt8080 = "WEB servers HTTP-alt (TCP port 8080)";
  strWebServerHTTPAlt8000 = "WEB servers HTTP-alt (TCP port 8000)";
  strFTPServer = "FTP servers (TCP port 21)";
  strDNSServer = "DNS servers (TCP and UDP port 53)";
  strDHCPServer = "DHCP servers (UDP port 67)";
  strMailServerSMTP = "MAIL servers SMTP (TCP port 25)";
  strMailServerPOP = "MAIL servers POP (TCP port 110)";
  strMailServerIMAP = "MAIL servers IMAP (TCP port 143)";
  strNewsServer = "NEWS servers (TCP port 119)";
  // Copies the server texts, so it must follow the assignments above; reassigning one of them
  // later does not change this array.
  arrServerNames = {strWebServerHTTP, strWebServerHTTPAlt8080, strWebServerHTTPAlt8000, strFTPServer,
                    strDNSServer,     strDHCPServer,           strMailServerSMTP,       strMailServerPOP,
                    strMailServerIMAP, strNewsServer};

  strKeyAllowAccess = ProgramSectionKey(psAllowAccess);
  strKeyICMPProtocol = ProgramSectionKey(psICMPProtocol);
  strKeyIGMPProtocol = ProgramSectionKey(psIGMPProtocol);
  strKeyAuthenticate = ProgramSectionKey(psAuthenticate);
  strKeyPorts = ProgramSectionKey(psPorts);
  strKeyCheckedPorts = ProgramSectionKey(psCheckedPorts);
  strKeyNoCustomizePorts = ProgramSectionKey(psNoCustomizePorts);

  // The level texts equal the right texts, so a right shown as "Allow" reads as both an access
  // code and a level; AccessTextToLevel compares exactly, while readAccessText ignores case.
  strAllow = "Allow";
  strBlock = "Block";
  strAsk = "Ask";
  strNormal = "Normal";
  strPassLock = "PassLock";
  strAllowLevel = "Allow";
  strAskLevel = "Ask";
  strBlockLevel = "Block";
}

// ---------------------------------------------------------------------------
// Right texts.

namespace {

// Case-insensitive: "allow" and "ALLOW" both read as AccessAllow; any other text gives no code
// rather than a guess.
std::optional<std::uint8_t> readAccessText(const std::string& text) {
  std::string u = UCase(text);
  if (u == "ALLOW") return AccessAllow;
  if (u == "BLOCK") return AccessBlock;
  if (u == "ASK") return AccessAsk;
  return std::nullopt;
}

// A right passed to the store: a valid AccessCode as it is, anything else
// (DefaultRight included) as the right's default for new programs.
std::uint8_t resolveRight(int code, int right) {
  // DefaultRight and any other out-of-range code fall through to the configured default of that
  // right.
  if (code >= AccessAllow && code <= AccessAsk) return static_cast<std::uint8_t>(code);
  return DefaultRightCode(right);
}

std::array<std::uint8_t, 4> resolveRights(int r1, int r2, int r3, int r4) {
  return {resolveRight(r1, RightAccessTrusted), resolveRight(r2, RightAccessInternet),
          resolveRight(r3, RightServerTrusted), resolveRight(r4, RightServerInternet)};
}

// Any right number outside the first three maps to ServerInternet, so callers loop only over the
// four known rights.
std::string& rightText(clsProgramList& program, int right) {
  switch (right) {
    case RightAccessTrusted: return program.AccessTrusted;
    case RightAccessInternet: return program.AccessInternet;
    case RightServerTrusted: return program.ServerTrusted;
    default: return program.ServerInternet;
  }
}

}  // namespace

// An unreadable text counts as AccessAllow here, unlike readAccessText, which keeps it unread.
std::uint8_t AccessTextToCode(const std::string& text) { return readAccessText(text).value_or(AccessAllow); }

std::uint8_t AccessTextToLevel(const std::string& text) {
  if (text == strAllowLevel) return LevelAllow;
  if (text == strAskLevel) return LevelAsk;
  if (text == strBlockLevel) return LevelBlock;
  return 0;
}

// ---------------------------------------------------------------------------
// The store.

void setDefaultAccessRule(int right, int& value, long position) {
  // Fills bytProgramRights with the rights the engine answer leads to. Position 0 means a program
  // not yet stored, whose rights start from the defaults; otherwise the stored texts of that entry
  // are read. value is rewritten in place as an access code for the caller.
  ErrorBoundary("setDefaultAccessRule of Module mdlProgramControl", [&] {
    value = EngineAnswerToAccessCode(value);
    if (position != 0) {
      clsProgramList& program = *colProgramList.Item(position);
      // A right text that cannot be read stays unread: the answer for
      // another right never turns it into a right.
      for (int r = RightAccessTrusted; r <= RightServerInternet; ++r)
        bytProgramRights[static_cast<size_t>(r - 1)] = readAccessText(rightText(program, r)).value_or(UnreadableRight);
    } else {
      for (int r = RightAccessTrusted; r <= RightServerInternet; ++r)
        bytProgramRights[static_cast<size_t>(r - 1)] = DefaultRightCode(r);
    }
    std::uint8_t level = AccessCodeToLevel(value);
    // An answer that is no access code leaves bytProgramRights as just read, without applying the
    // rule.
    if (level == 0) return;
    RightsLevels levels;
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = AccessCodeToLevel(bytProgramRights[i]);
    ApplyRightsConsistencyRule(levels, right, level);
    for (size_t i = 0; i < levels.size(); ++i)
      bytProgramRights[i] = levels[i] == 0 ? UnreadableRight : LevelToAccessCode(levels[i]);
  });
}

void UpdateProgramList(const std::string& path, int r1, int r2, int r3, int r4) {
  // Example: passing AccessBlock, DefaultRight, an out-of-range code and AccessBlock writes right
  // 1 only if its text is not already Block, resolves right 2 to its default, skips right 3
  // entirely and treats right 4 like right 1.
  ErrorBoundary("UpdateProgramList of Module mdlProgramControl", [&] {
    const std::array<int, 4> passed = {r1, r2, r3, r4};
    std::string key = LCase(path);
    clsProgramList& program = *colProgramList.Item(key);
    // The rights that change are stored in one write; memory and the page
    // follow only what was stored. A right that stays is not written, so a
    // stored value that cannot be read is left byte for byte.
    std::array<std::string, 4> texts;
    std::vector<std::pair<std::string, std::string>> columns;
    for (int r = RightAccessTrusted; r <= RightServerInternet; ++r) {
      const int code = passed[static_cast<size_t>(r - 1)];
      std::string& text = texts[static_cast<size_t>(r - 1)];
      text = rightText(program, r);
      // A code that is neither valid nor DefaultRight leaves that right out of the write and keeps
      // its current text.
      if (code != DefaultRight && (code < AccessAllow || code > AccessAsk)) continue;
      const std::uint8_t stored = resolveRight(code, r);
      // An unreadable stored text never equals a valid code, so a passed right replaces it.
      if (readAccessText(text) == stored) continue;
      columns.emplace_back("Column" + std::to_string(r), std::to_string(stored));
      text = AccessCodeToText(stored);
    }
    // A failed write returns before memory and the page change; with nothing to write, no write is
    // tried but the page is still told the current texts.
    if (!columns.empty() && !WriteINIKeys(program.ProgramName, columns, strProgramControlFile, true)) return;
    for (int r = RightAccessTrusted; r <= RightServerInternet; ++r)
      rightText(program, r) = texts[static_cast<size_t>(r - 1)];
    hooks::Call(hooks::ProgramRowRights, key, texts);
  });
}

std::string NumberedSectionFor(const std::string& file, const std::string& name, const std::string& path) {
  // Example: with "app(1)" holding another program's path and "app(2)" having no Path, the result
  // is "app(2)". A section already holding this path (any case) is reused, so adding the same
  // program twice gives the same section.
  for (long n = 1;; ++n) {
    std::string section = name + "(" + std::to_string(n) + ")";
    std::string stored = ReadINI(section, "Path", "", file, true);
    if (stored.empty() || SameText(stored, path)) return section;
  }
}


std::vector<std::pair<std::string, std::string>> NewProgramSection(const std::string& version,
                                                                   const std::array<std::uint8_t, 4>& codes,
                                                                   const std::string& path) {
  // The values pair with ProgramSectionKeys by position: the version first, the four right codes
  // next and the path at index 7.
  const std::array<std::string, 15> values = {version, std::to_string(codes[0]), std::to_string(codes[1]),
                                              std::to_string(codes[2]), std::to_string(codes[3]), "0", "0",
                                              path, "0", "", "0", "0", "0", "", "0"};
  std::vector<std::pair<std::string, std::string>> keys;
  for (std::size_t i = 0; i < values.size(); ++i) keys.emplace_back(ProgramSectionKeys[i], values[i]);
  return keys;
}

void AddProgramControlToINI(const std::string& name, int r1, int r2, int r3, int r4) {
  ErrorBoundary("AddProgramControlToINI of Module mdlProgramControl", [&] {
    const std::array<std::uint8_t, 4> codes = resolveRights(r1, r2, r3, r4);
    // Reads tblFileInfo, so getFileProperty must already have run for the program being added.
    const std::string fullPath = tblFileInfo.FullPath;
    RefuseUnsafePath(fullPath);
    const std::string version = tblFileInfo.ProductVersion;
    // A section that belongs to another program keeps its rights: the new
    // program gets a numbered section of its own.
    std::string section = name;
    // A section that holds no Path yet, or this program's own path, is taken as it is.
    std::string owner = ReadINI(section, "Path", "", strProgramControlFile, true);
    if (!owner.empty() && !SameText(owner, fullPath))
      section = NumberedSectionFor(strProgramControlFile, name, fullPath);

    // The whole section is written in one call; if it fails, the error is logged and no entry is
    // added to memory.
    if (!WriteINISection(section, NewProgramSection(version, codes, fullPath), strProgramControlFile, true)) {
      WriteErrorLog(FileAccessErrorText(strProgramControlFile), "AddProgramControlToINI of Module mdlProgramControl");
      return;
    }
    platform::pumpEvents();

    auto program = std::make_shared<clsProgramList>();
    program->ProgramName = section;
    program->AccessTrusted = AccessCodeToText(codes[0]);
    program->AccessInternet = AccessCodeToText(codes[1]);
    program->ServerTrusted = AccessCodeToText(codes[2]);
    program->ServerInternet = AccessCodeToText(codes[3]);
    program->LockState = strNormal;
    program->Path = fullPath;
    program->Version = version;
    // The entry is keyed by the lower-cased path, the same key UpdateProgramList and the tags use,
    // and starts with the Normal lock.
    colProgramList.Add(program, LCase(fullPath));
  });
}

// The page is handed the lower-cased path, the key of colProgramList.
void LoadCurrentProgramList(const std::string& path) { hooks::Call(hooks::ProgramRowAdded, LCase(path)); }

// ---------------------------------------------------------------------------
// Texts of the program-control page.

std::string RemovalNameList(const std::vector<std::string>& names) {
  std::string listed;
  // Lists at most ListedRemovalNames + 1 names, each on its own line; the name at index
  // ListedRemovalNames is followed by " ....." to mark the cut.
  for (std::size_t i = 0; i < names.size() && i <= ListedRemovalNames; ++i)
    listed += names[i] + (i == ListedRemovalNames ? " ....." : "") + "\r\n";
  return listed;
}

std::string QuotedNames(const std::vector<std::string>& names) {
  std::string quoted;
  // Example: {"a", "b"} gives "'a', 'b'"; an empty list gives an empty string.
  for (const std::string& name : names) quoted += (quoted.empty() ? "'" : ", '") + name + "'";
  return quoted;
}

std::string ProgramRemovalQuestion(const std::vector<std::string>& names) {
  return "Do you want to remove following application(s)?\r\n" + RemovalNameList(names);
}

std::string EntryDetailsText(const std::string& path) {
  // getFileProperty fills tblFileInfo, which is read right after, so nothing may call it for
  // another file in between.
  getFileProperty(path);
  const FileInfoRec& info = tblFileInfo;
  // A file that could not be read has no creation date to show.
  const std::string created = info.Created.year == 0 ? "" : FormatDate(info.Created, "dd/mm/yyyy");
  return "Product Name : \t" + info.ProductName + "\r\n" +
         "Path : \t\t" + path + "\r\n" +
         "Version : \t\t" + info.ProductVersion + "\r\n" +
         "File Size :\t\t" + info.SizeText + "\r\n" +
         "Created Date: \t" + created + "\r\n" +
         "Description :\t" + info.FileDescription + "\r\n" +
         "Copy Right:\t" + info.LegalCopyright;
}

// ---------------------------------------------------------------------------
// Tags and lists.

std::string GetPathFromTag(const std::string& tag) { return tag.size() > 1 ? LCase(tag.substr(1)) : ""; }

// The first character of a tag is the flag and the rest the path. Example:
// SetTagFlag("0C:\\X.exe", true) gives "1C:\\X.exe", and a tag of one character or none becomes
// the flag alone.
std::string SetTagFlag(const std::string& tag, bool flag) {
  return (flag ? "1" : "0") + (tag.size() > 1 ? tag.substr(1) : std::string());
}

// ---------------------------------------------------------------------------
// The Add command.

std::optional<platform::FileDialogResult> ShowAddProgramDialog(const std::string& filter, std::string& folder) {
  platform::FileDialogOptions options;
  options.DialogTitle = "Add Program";
  options.Filter = filter;
  // With no remembered folder the dialog opens in the programs folder, with a trailing separator
  // to match the remembered form.
  options.InitDir = folder.empty() ? platform::systemPath(platform::programsFolder()) + "\\" : folder;
  auto chosen = platform::ShowOpen(options);
  // A cancelled dialog is no file, whatever a file may be called.
  if (!chosen || chosen->FileName.empty()) return std::nullopt;
  // The title is cut off the end of the full name to leave the folder. Example: "C:\\Tools\\a.exe"
  // with title "a.exe" leaves "C:\\Tools\\"; min keeps a title longer than the name from
  // underflowing the length.
  const std::size_t titleLength = std::min(chosen->FileTitle.size(), chosen->FileName.size());
  folder = chosen->FileName.substr(0, chosen->FileName.size() - titleLength);
  return chosen;
}

std::optional<std::string> ProgramToAdd(const std::string& chosenFile, const std::string& title) {
  // The program is the file the engine sees run: a link is followed.
  std::string path = platform::executablePathOf(chosenFile);
  // No optional means the file is no script; an empty optional value means a script whose
  // interpreter is not found; any other value is the interpreter, which is then added instead of
  // the script.
  if (const std::optional<std::string> interpreter = platform::scriptInterpreterOf(path)) {
    // Paths are passed through PrintableText before they reach a message box.
    const std::string script = PrintableText(path);
    if (interpreter->empty()) {
      platform::MsgBox("The program " + script +
                           " cannot be added: it is a script, and the program that runs it cannot be found on "
                           "this computer.",
                       platform::vbExclamation, title);
      return std::nullopt;
    }
    const std::string shown = PrintableText(*interpreter);
    const int answer = platform::MsgBox(
        script + " is a script. The firewall sees the program that runs it, " + shown +
            ", and the rights given to that program cover every script it runs.\r\n\r\nDo you want to add " +
            shown + "?",
        platform::vbYesNo + platform::vbQuestion, title);
    if (answer != platform::vbYes) return std::nullopt;
    path = *interpreter;
  }
  // A path the settings file cannot hold safely is refused before any write.
  const std::string problem = StoredPathProblem(path);
  if (!problem.empty()) {
    platform::MsgBox("The program " + PrintableText(path) + " cannot be added: its path " + problem + ".",
                     platform::vbExclamation, title);
    return std::nullopt;
  }
  return path;
}

RowRights StoredRowRights(const std::string& section) {
  auto stored = [&](const std::string& key) { return ReadINI(section, key, "", strProgramControlFile, true); };
  RowRights rights;
  // Only the stored digits 0, 1 and 2 become right texts; any other value, missing ones included,
  // gives an empty text, so the page shows what it cannot read as blank.
  for (int i = 1; i <= 4; ++i) {
    const std::string code = stored("Column" + std::to_string(i));
    rights[static_cast<std::size_t>(i - 1)] =
        code == "0" || code == "1" || code == "2" ? AccessCodeToText(code[0] - '0') : "";
  }
  const std::string lock = stored("Column6");
  // The lock is read from Column6: 0 is Normal, 1 is PassLock and anything else is empty.
  rights[4] = lock == "0" ? strNormal : lock == "1" ? strPassLock : std::string();
  return rights;
}

std::optional<RightsClickStore> StoreRightsClick(const std::string& section, const std::string& key,
                                                 const RowRights& before, const RowRights& shown, int clicked) {
  std::vector<std::pair<std::string, std::string>> columns;
  for (int i = 1; i <= 4; ++i) {
    const std::string& text = shown[static_cast<std::size_t>(i - 1)];
    // A right is written when it is the clicked cell or differs from the row before the click;
    // cells already in step with before are left as stored.
    if (i - 1 != clicked && text == before[static_cast<std::size_t>(i - 1)]) continue;
    // A shown text that is no right text is never written, so an unreadable stored value keeps its
    // bytes.
    if (text == strAllow || text == strBlock || text == strAsk)
      columns.emplace_back("Column" + std::to_string(i), std::to_string(AccessTextToCode(text)));
  }
  // An unknown lock state is kept as stored, as an unknown right is.
  if ((clicked == 4 || shown[4] != before[4]) && (shown[4] == strNormal || shown[4] == strPassLock))
    columns.emplace_back("Column6", shown[4] == strNormal ? "0" : "1");
  // No optional tells the caller that nothing needed storing and no file was touched.
  if (columns.empty()) return std::nullopt;
  RightsClickStore r;
  // A program that another program removed from the file takes no change:
  // its rights would make a section without a path.
  const ViewStore done = StoreIfAsShown(
      [&] { return !Trim(ReadINI(section, "Path", "", strProgramControlFile, true)).empty(); },
      [&] {
        // The stored rights are read back after the write, so the result reflects the file even if
        // WriteINIKeys failed.
        r.written = WriteINIKeys(section, columns, strProgramControlFile, true);
        r.stored = StoredRowRights(section);
      });
  r.gone = done == ViewStore::NotAsShown;
  if (r.gone) return r;
  // When the store was refused, the file is still read so that memory shows what it holds rather
  // than the click.
  if (done == ViewStore::Refused) r.stored = StoredRowRights(section);
  // Memory takes the stored texts, not the shown ones, and only for a program still listed under
  // the key.
  if (colProgramList.Contains(key)) {
    clsProgramList& program = *colProgramList.Item(key);
    program.AccessTrusted = r.stored[0];
    program.AccessInternet = r.stored[1];
    program.ServerTrusted = r.stored[2];
    program.ServerInternet = r.stored[3];
    program.LockState = r.stored[4];
  }
  return r;
}

}  // namespace mv
