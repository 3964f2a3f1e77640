// Start-up of the front end on a program folder with the stand-in engine, and
// the main window it shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "alerts/mdlAlertQueue.h"
#include "alerts/mdlAlertsAndLogs.h"
#include "alerts/frmTimeTemp.h"
#include "core/FormHooks.h"
#include "core/MDIMain.h"
#include "core/frmLogin.h"
#include "core/frmMorvantisSettings.h"
#include "core/mdlLogin.h"
#include "core/Registry.h"
#include "platform/Application.h"
#include "platform/Autostart.h"
#include "platform/Dialogs.h"
#include "platform/Network.h"
#include "platform/Paths.h"
#include "platform/PrivateProfile.h"
#include "platform/ProcessList.h"
#include "platform/ProfileChange.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "rules/NetworkCommands.h"
#include "tests/e2e/FrontEndFixture.h"
#include "core/FormControls.h"
#include "platform/FileSystem.h"
#include "zones/frmFirewall.h"

namespace fs = std::filesystem;
using namespace mv;
using mvtest::ProgramEnded;

class Startup : public mvtest::FrontEndTest {
 protected:
  // The base SetUp runs first so the Profiles folder exists; every entry in it is then removed, so
  // each case starts with no settings files at all.
  void SetUp() override {
    FrontEndTest::SetUp();
    // An empty program folder as an installer leaves it: no settings files.
    for (const auto& e : fs::directory_iterator(native("Profiles"))) fs::remove(e.path());
  }
  // Lists the file names in Profiles, sorted so that a comparison with an expected list does not
  // depend on the order the directory iterator yields them.
  std::vector<std::string> settingsFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(native("Profiles"))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Last-write time of one settings file, used to show that a second start leaves that file
  // untouched.
  fs::file_time_type stamp(const std::string& f) const { return fs::last_write_time(native("Profiles/" + f)); }
  // The settings of every subsystem, as the start-up reads them.
  static void loadSettings() {
    // Cases call this after profileClearCache, so these reads parse the files on disk rather than
    // pictures cached before another process changed them.
    SetPathGlobals();
    InitTableNames();
    InitAllPath();
  }
  // The executable path handed to the platform layer includes the program folder, so two folders
  // give two different entry files, as the moved-folder case asserts.
  static std::string autostartEntry(const std::string& programFolder) {
    return platform::autostartEntryFile("Morvantis", programFolder + "/Morvantis");
  }
  // Gives the folder under which the cases look for the desktop's autostart folder and its
  // entries.
  mvtest::TemporaryConfigHome configHome;
};

TEST_F(Startup, TheDemoFolderLeavesTheDesktopsAutostartAloneAlsoAfterTheWizard) {
  // The demo folder as its build lays it out: the built-in defaults with
  // run-at-start-up switched off.
  fs::remove(native("System32/MVPSD.SYS"));
  // Exit code 0 means the demo tool finished; here the folder is its only argument.
  ASSERT_EQ(QProcess::execute(MV_DEMOINIT_EXE, {QString::fromStdString(folder)}), 0);
  // The cache may still hold pictures read before the tool rewrote the files from another process,
  // so it is cleared before the settings are read again.
  platform::profileClearCache();
  loadSettings();
  EXPECT_FALSE(blnLoadOnStartup);
  // Neither the switch nor an entry: the autostart folder was never even created.
  EXPECT_FALSE(fs::exists(configHome.path() + "/autostart"));
  // The wizard writes the built-in defaults, which have it on; the demo's
  // run command switches it off again.
  EXPECT_TRUE(WriteINI("Main", "LoadOnStartup", "1", strAlertsSettingFile, true));
  // The wizard's write turned the switch on, and the tool's "--no-login-start" run must turn it
  // off again without creating an entry.
  ASSERT_EQ(QProcess::execute(MV_DEMOINIT_EXE, {"--no-login-start", QString::fromStdString(folder)}), 0);
  platform::profileClearCache();
  loadSettings();
  EXPECT_FALSE(blnLoadOnStartup);
  EXPECT_FALSE(fs::exists(configHome.path() + "/autostart"));
}

TEST_F(Startup, TheDemoFolderFinishesAChangeLeftHalfWayBeforeSwitchingTheAutostartOff) {
  fs::remove(native("System32/MVPSD.SYS"));
  ASSERT_EQ(QProcess::execute(MV_DEMOINIT_EXE, {QString::fromStdString(folder)}), 0);
  platform::profileClearCache();
  // A wizard's Finish that switched it on, ended after its record and first
  // file.
  platform::setProfileFileWriter([left = 2](const std::string& native, const std::string& bytes) mutable {
    return left-- > 0 && platform::writeNativeFileAtomic(native, bytes);
  });
  {
    platform::ProfileChange change;
    ASSERT_TRUE(WriteINI("Main", "LoadOnStartup", "1", strAlertsSettingFile, true));
    ASSERT_TRUE(WriteINI("AutoLock", "LockInterval", "7", strProgramMainFile, true));
    EXPECT_FALSE(change.commit());
  }
  // Restores the normal writer so the in-process completion at the next start can write again.
  platform::setProfileFileWriter(nullptr);
  ASSERT_TRUE(fs::exists(platform::profileChangeRecordPath()));
  // The tool runs while the record is still there. If the pending change were completed after the
  // tool's switch-off, it would turn LoadOnStartup back to 1, so the final checks show both the
  // completed LockInterval of 7 and the switch still off.
  ASSERT_EQ(QProcess::execute(MV_DEMOINIT_EXE, {"--no-login-start", QString::fromStdString(folder)}), 0);
  // The next start.
  platform::profileClearCache();
  FinishPendingChange();
  loadSettings();
  EXPECT_FALSE(blnLoadOnStartup);
  EXPECT_EQ(LockInterval, 7);
}

TEST_F(Startup, TheDemoFolderSwitchedOffAgainNoLongerStartsWithTheDesktop) {
  // The user ticked it on in the demo, then walked through the wizard (or
  // built the demo again in the same place): its entry goes with the setting.
  installDefaults();
  EXPECT_TRUE(WriteINI("Main", "LoadOnStartup", "1", strAlertsSettingFile, true));
  loadSettings();
  // Loading the settings with the switch on writes the entry for this folder.
  ASSERT_TRUE(fs::exists(autostartEntry(folder)));
  ASSERT_EQ(QProcess::execute(MV_DEMOINIT_EXE, {"--no-login-start", QString::fromStdString(folder)}), 0);
  EXPECT_FALSE(fs::exists(autostartEntry(folder)));
  platform::profileClearCache();
  // GetRegValue returns its "none" default only when nothing is found; here it reads back as
  // empty.
  EXPECT_EQ(GetRegValue(platform::HKEY_LOCAL_MACHINE, RunKey, "Morvantis", "none"), "");

  // An entry written directly while the switch is already off is also removed by a plain run of
  // the tool without "--no-login-start".
  ASSERT_TRUE(platform::writeAutostartEntry("Morvantis", folder + "/Morvantis"));
  fs::remove(native("System32/MVPSD.SYS"));
  ASSERT_EQ(QProcess::execute(MV_DEMOINIT_EXE, {QString::fromStdString(folder)}), 0);
  EXPECT_FALSE(fs::exists(autostartEntry(folder)));
}

TEST_F(Startup, TheDemoFolderRemovesTheAutostartEntryBeforeStoringTheSwitchOff) {
  installDefaults();
  EXPECT_TRUE(WriteINI("Main", "LoadOnStartup", "1", strAlertsSettingFile, true));
  loadSettings();
  ASSERT_TRUE(fs::exists(autostartEntry(folder)));
  // The switch cannot be stored: the tool ends between its two steps.
  ASSERT_TRUE(platform::setReadOnly(strAlertsSettingFile, true));
  EXPECT_EQ(QProcess::execute(MV_DEMOINIT_EXE, {"--no-login-start", QString::fromStdString(folder)}), 1);
  platform::setReadOnly(strAlertsSettingFile, false);
  // The entry is removed before the switch is stored. In the other order, a failed removal would
  // leave an entry on disk with the switch off, and no later start would remove it.
  EXPECT_FALSE(fs::exists(autostartEntry(folder))) << "an entry left with the switch off would stay for good";
  // The switch still on, the next start writes the entry again.
  platform::profileClearCache();
  loadSettings();
  EXPECT_TRUE(blnLoadOnStartup);
  EXPECT_TRUE(fs::exists(autostartEntry(folder)));
}

TEST_F(Startup, AnAutostartEntryThatCannotBeWrittenIsToldOnceAtTheStart) {
  installDefaults();
  EXPECT_TRUE(WriteINI("Main", "LoadOnStartup", "1", strAlertsSettingFile, true));
  // A file where the autostart folder belongs: nothing can be written in it.
  std::ofstream(configHome.path() + "/autostart").close();
  Main();
  ASSERT_TRUE(blnStarted);
  // Exactly one message: the failure is reported once, at the start, and not again by later loads.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, "The setting \"Run Morvantis at windows startup\" could not be saved in " +
                                    autostartEntry(folder) + ".");
  EXPECT_EQ(messages[0].buttons, platform::vbCritical);
  // The settings page, loaded at the start, shows the switch without trying
  // the entry again: one try, so one line in the error log.
  ASSERT_NE(LoadedForm<frmMorvantisSettings>(), nullptr);
  const std::string log = mvtest::slurp(native("Err.log"));
  std::size_t tries = 0;
  // Counts every occurrence by starting each new search one byte past the last hit; a second
  // attempt at writing the entry would make the count 2.
  for (std::size_t at = log.find("Autostart entry could not be written"); at != std::string::npos;
       at = log.find("Autostart entry could not be written", at + 1))
    ++tries;
  EXPECT_EQ(tries, 1u) << log;
}

TEST_F(Startup, RunAtStartupOnWritesTheAutostartEntryAgainForAMovedProgramFolder) {
  installDefaults();
  EXPECT_TRUE(WriteINI("Main", "LoadOnStartup", "1", strAlertsSettingFile, true));
  loadSettings();
  const std::string before = autostartEntry(folder);
  ASSERT_TRUE(fs::exists(before));

  const std::string moved = folder + "-moved";
  // The folder is moved on disk, and both the fixture's folder and the platform layer are pointed
  // at the new place; the cache is then cleared so the settings are read from the moved files.
  fs::rename(folder, moved);
  folder = moved;
  platform::setProgramFolder(moved);
  platform::profileClearCache();
  loadSettings();
  const std::string after = autostartEntry(moved);
  ASSERT_NE(after, before) << "each program folder has an entry of its own";
  // The new entry's Exec line holds the quoted executable path under the moved folder.
  EXPECT_NE(mvtest::slurp(after).find("\nExec=\"" + moved + "/Morvantis\"\n"), std::string::npos)
      << mvtest::slurp(after);
  EXPECT_EQ(GetRegValue(platform::HKEY_LOCAL_MACHINE, RunKey, "Morvantis", "none"), AppPath() + "\\Morvantis.EXE");
  EXPECT_EQ(AppPath(), platform::systemPath(moved));
}

TEST_F(Startup, AFirstStartRepairsTheSettingsAndLocksTheInternet) {
  Main();
  ASSERT_TRUE(blnStarted);
  // The expected Profiles contents are every name in varSettingsFiles plus the queued log file,
  // sorted the same way as settingsFiles().
  std::vector<std::string> expected = varSettingsFiles;
  expected.push_back("qtrLogs.MVL");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(settingsFiles(), expected);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, "Internet is locked.\r\nApplication setting has been corrupted.\r\nPlease redefine the settings.");
  EXPECT_EQ(messages[0].buttons, platform::vbCritical);
  EXPECT_EQ(messages[0].title, "Morvantis");
  // The engine runs on the block-all rule file.
  EXPECT_NE(readText("System32/mvs.state").find("running"), std::string::npos);
  EXPECT_NE(readText("System32/mvs.loaded").find("_Default=LocalNet BlockedAll\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(native("Logs/Alertlog.txt")));
  ASSERT_NE(MDIMainIfLoaded(), nullptr);
}

TEST_F(Startup, ASecondStartWritesNoSettingsFileAndShowsNoMessage) {
  Main();
  // Unloading the window and releasing the one-instance lock lets Main() run again in the same
  // process; without the release, the second start would end as in the running-instance case.
  UnloadMDIMain();
  platform::releaseSingleInstance();
  messages.clear();
  // A write time and a full copy of the content are taken, so a rewrite of either file, even with
  // unchanged bytes, is noticed.
  auto before = stamp("ProgramControl.MVL");
  auto mvdbBefore = readText("Profiles/AlertsAndLogSetting.MVL");
  Main();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(stamp("ProgramControl.MVL"), before);
  EXPECT_EQ(readText("Profiles/AlertsAndLogSetting.MVL"), mvdbBefore);
  // The full rule file this time, as the default settings describe it.
  std::string loaded = readText("System32/mvs.loaded");
  EXPECT_NE(loaded.find("_Default=LocalNet Blocked CustomT NetBiosT Trusted CustomI NetBiosI Internet\r\n"),
            std::string::npos);
  // The loaded rule file must equal the one ruleFile() gives, byte for byte.
  EXPECT_EQ(loaded, ruleFile());
}

TEST_F(Startup, AStartBesideARunningInstanceOnTheFolderEndsSilently) {
  // Another process holds the folder's one-instance lock, as a running
  // front end does, until it is let go.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  if (other == 0) {
    char c = 0;
    if (!platform::acquireSingleInstance(AppEXEName) || ::write(ready[1], &c, 1) != 1) ::_exit(3);
    ::_exit(::read(go[0], &c, 1) == 1 ? 0 : 4);
  }
  char c = 0;
  // Blocks until the child holds the lock.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  Main();
  EXPECT_FALSE(blnStarted);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(MDIMainIfLoaded(), nullptr);
  // Lets the child end; waitpid reaps it, so its lock is gone before the second Main(), which then
  // starts.
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = 0;
  ::waitpid(other, &status, 0);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Once it ended, the program starts.
  Main();
  EXPECT_TRUE(blnStarted);
}

TEST_F(Startup, DetectedNetworksReplaceRowsOneToFive) {
  installDefaults();
  // Five detected networks of an earlier start, all trusted, and a subnet of
  // the user's own.
  for (int i = 1; i <= 5; ++i) {
    const std::string row = FormatNumber(i, "0000"), id = FormatNumber(90 + i, "000000");
    const std::string ip = "172.16." + std::to_string(i) + ".0";
    EXPECT_TRUE(Write_MorvantisNewData(Database_SubnetSetting, row, {ip, "255.255.255.0", "Old", "", "2", "1", id}, false));
    EXPECT_TRUE(Write_MorvantisNewData(Database_IPAddress, row, {"5", "2", ip + "/24", ip + "/24", id}, false));
  }
  // Row 0006 is the user's own subnet, and it must survive the replacement of the detected rows.
  EXPECT_TRUE(Write_MorvantisNewData(Database_SubnetSetting, "0006", {"10.9.0.0", "255.255.0.0", "Mine", "", "1", "0", "000010"}, false));
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPAddress, "0006", {"4", "1", "10.9.0.0/16", "10.9.0.0/16", "000010"}, false));
  Main();
  // The two networks detected now take rows 0001 and 0002 of both tables;
  // none of the earlier five is left, in the tables or in the rules.
  auto rows = [](long table, const std::string& columns) {
    Read_TableData(table, columns, "");
    std::vector<std::string> held;
    for (long i = 0; i < arrQueryResult[0].Count; ++i)
      held.push_back(arrQueryResult[i].RowSection + " " + arrQueryResult[i].Values[0] + " " + arrQueryResult[i].Values[1]);
    return held;
  };
  // Row 0006 is listed before the new 0001 and 0002, and no 172.16 subnet is left.
  EXPECT_EQ(rows(Database_SubnetSetting, "IP,ActiveNetwork"),
            (std::vector<std::string>{"0006 10.9.0.0 0", "0001 192.168.5.20 1", "0002 10.1.0.7 1"}));
  EXPECT_EQ(rows(Database_IPAddress, "IPType,IPAddressFrom"),
            (std::vector<std::string>{"0006 4 10.9.0.0/16", "0001 5 192.168.5.20/24", "0002 5 10.1.0.7/16"}));
  EXPECT_EQ(ruleFile().find("172.16."), std::string::npos);
}

TEST_F(Startup, EntriesAndAddressRowsLeftApartByAnInterruptionAgreeAgain) {
  installDefaults();
  // An Add ended after its entry row, and a Remove ended after its entry row.
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPSetting, "0001", {"203.0.113.7", "Left", "203.0.113.7", "2", "000020"}, false));
  // An address row with ID 000021 and no entry row, as an interrupted Remove leaves it.
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPAddress, "0007", {"2", "2", "198.51.100.66", "198.51.100.66", "000021"}, false));
  Main();
  const std::string rules = ruleFile();
  // The rebuilt address row brings the entry's address into the rules, while the orphaned row's
  // address drops out of them; the log names both repairs.
  EXPECT_NE(rules.find("203.0.113.7"), std::string::npos);
  EXPECT_EQ(rules.find("198.51.100.66"), std::string::npos);
  const std::string log = readText("Err.log");
  EXPECT_NE(log.find("ReconcileZoneAddresses of mdlZoneEntry: Address rows rebuilt for zone entry 000020"), std::string::npos);
  EXPECT_NE(log.find("ReconcileZoneAddresses of mdlZoneEntry: Address row 0007 of no zone entry (ID 000021) dropped"),
            std::string::npos);
}

TEST_F(Startup, ASecondStartOnEntriesThatShareAnIDOrHaveNoneRepairsNothing) {
  installDefaults();
  // Two entries share ID 000050, one entry and one range have an empty ID, and only 0002's ID and
  // the empty ID have address rows.
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPSetting, "0001", {"203.0.113.1", "A", "203.0.113.1", "2", "000050"}, false));
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPSetting, "0002", {"203.0.113.2", "B", "203.0.113.2", "1", "000050"}, false));
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPSetting, "0003", {"203.0.113.3", "C", "203.0.113.3", "1", ""}, false));
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPRangeSetting, "0001",
                                     {"198.51.100.1", "198.51.100.9", "R", "198.51.100.1 - 198.51.100.9", "1", ""}, false));
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPAddress, "0006", {"2", "1", "203.0.113.2", "203.0.113.2", "000050"}, false));
  EXPECT_TRUE(Write_MorvantisNewData(Database_IPAddress, "0007", {"2", "1", "203.0.113.3", "203.0.113.3", ""}, false));
  Main();
  const std::string rules = ruleFile();
  // All four addresses reach the rules; a range is written as "from!to".
  for (const char* address : {"203.0.113.1", "203.0.113.2", "203.0.113.3", "198.51.100.1!198.51.100.9"})
    EXPECT_NE(rules.find(address), std::string::npos) << address;
  UnloadMDIMain();
  platform::releaseSingleInstance();
  // Err.log is emptied so the second start can be shown to log no repair and to leave the rules
  // exactly as they were.
  writeText("Err.log", "");
  Main();
  EXPECT_EQ(readText("Err.log").find("ReconcileZoneAddresses"), std::string::npos);
  EXPECT_EQ(ruleFile(), rules);
}

TEST_F(Startup, ANetworkTableThatCannotBeWrittenKeepsTheLastNetworksOnThePageAndInTheRules) {
  installDefaults();
  Main();
  UnloadMDIMain();
  platform::releaseSingleInstance();
  messages.clear();
  // The computer has moved to another network since.
  platform::setInterfaceAddresses([] {
    return std::optional<std::vector<platform::InterfaceAddress>>(
        std::vector<platform::InterfaceAddress>{{{172, 20, 0, 9}, {255, 255, 0, 0}}});
  });
  const std::string table = TableFile(Database_IPAddress);
  ASSERT_TRUE(platform::setReadOnly(table, true));
  Main();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, "A file " + native("Profiles/Database_IPAddress.MVL") +
                                    " is read only.\r\nPlease change the file attribute and restart the application.");
  EXPECT_EQ(messages[0].buttons, platform::vbCritical);
  // Opens the Security page and collects column 1 of each list row whose column 2 is "Network".
  MDIMainIfLoaded()->Toolbar1_ButtonClick("Security");
  frmFirewall* page = LoadedForm<frmFirewall>();
  ASSERT_NE(page, nullptr);
  std::vector<std::string> networks;
  for (int i = 0; i < page->lvwZones->topLevelItemCount(); ++i)
    if (page->lvwZones->topLevelItem(i)->text(2) == "Network")
      networks.push_back(page->lvwZones->topLevelItem(i)->text(1).toStdString());
  // The page still shows the networks stored by the first start, and the rules still carry them.
  EXPECT_EQ(networks, (std::vector<std::string>{"192.168.5.20/255.255.255.0", "10.1.0.7/255.255.0.0"}));
  const std::string rules = ruleFile();
  EXPECT_NE(rules.find("192.168.5.20/24"), std::string::npos);
  EXPECT_EQ(rules.find("172.20."), std::string::npos);
  // The read-only flag is cleared again before the case ends.
  ASSERT_TRUE(platform::setReadOnly(table, false));
}

TEST_F(Startup, ANetworkTableThatFailsToBeWrittenKeepsTheLastNetworksAndIsTold) {
  installDefaults();
  Main();
  UnloadMDIMain();
  platform::releaseSingleInstance();
  messages.clear();
  const std::string subnets = readText("Profiles/Database_SubnetSetting.MVL"),
                    addresses = readText("Profiles/Database_IPAddress.MVL");
  platform::setInterfaceAddresses([] {
    return std::optional<std::vector<platform::InterfaceAddress>>(
        std::vector<platform::InterfaceAddress>{{{172, 20, 0, 9}, {255, 255, 0, 0}}});
  });
  // A full disk, say, under the subnet table.
  platform::setProfileFileWriter([](const std::string& path, const std::string& bytes) {
    // Refuses only paths that contain "Database_SubnetSetting"; every other file goes through the
    // normal atomic write.
    return path.find("Database_SubnetSetting") == std::string::npos && platform::writeNativeFileAtomic(path, bytes);
  });
  Main();
  platform::setProfileFileWriter(nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt,
            "The detected networks could not be saved in " + native("Profiles/Database_SubnetSetting.MVL") + ".");
  // Both tables stay byte for byte as they were, even though only the subnet table's write was
  // refused: the address table does not keep new rows without their subnets.
  EXPECT_EQ(readText("Profiles/Database_SubnetSetting.MVL"), subnets);
  EXPECT_EQ(readText("Profiles/Database_IPAddress.MVL"), addresses);
  EXPECT_EQ(ruleFile().find("172.20."), std::string::npos);
}

TEST_F(Startup, AMissingEngineProgramEndsWithItsMessage) {
  fs::remove(native("Pellworth.exe"));
  // Main() ends by throwing ProgramEnded, after showing exactly one message.
  EXPECT_THROW(Main(), ProgramEnded);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, "Some files are missing.\r\nPlease reinstall the Morvantis");
}

TEST_F(Startup, AMissingOrMismatchedPasswordFileEndsTheProgram) {
  fs::remove(native("System32/MVPSD.SYS"));
  EXPECT_THROW(Main(), ProgramEnded);
  ASSERT_FALSE(messages.empty());
  // Other messages may come first; the last one is the corruption message, spelled as the code
  // spells it.
  EXPECT_EQ(messages.back().prompt, "Applicaation corrupted please reinstall it.");
}

TEST_F(Startup, ToolbarPageSwitchesNameThePageInTheCaption) {
  Main();
  MDIMain* m = MDIMainIfLoaded();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->windowTitle().toStdString(), "Morvantis V1.0");
  // Toolbar switches add the page name in brackets after three blanks.
  m->Toolbar1_ButtonClick("Settings");
  EXPECT_EQ(m->windowTitle().toStdString(), "Morvantis V1.0   [Settings]");
  m->Toolbar1_ButtonClick("AlertLog");
  EXPECT_EQ(m->windowTitle().toStdString(), "Morvantis V1.0   [Alerts & Logs]");
  // The File menu's page items leave caption and panel as they are.
  m->findChild<QAction*>("mnuSettings")->trigger();
  EXPECT_EQ(m->windowTitle().toStdString(), "Morvantis V1.0   [Alerts & Logs]");
  EXPECT_EQ(m->minimumSize(), QSize(569, 482));
}

TEST_F(Startup, TheLockButtonLocksThenUnlocksWhileFileLockLocksTwice) {
  Main();
  MDIMain* m = MDIMainIfLoaded();
  ASSERT_NE(m, nullptr);
  // The restart must succeed before the lock toggles are tried.
  ASSERT_TRUE(m->ReStartService());
  m->Toolbar1_ButtonClick("Lock");
  EXPECT_TRUE(blnNetworkLocked);
  EXPECT_EQ(m->ToolbarButton("Lock")->text().toStdString(), "Unlock");
  m->Toolbar1_ButtonClick("Lock");
  EXPECT_FALSE(blnNetworkLocked);
  EXPECT_EQ(m->ToolbarButton("Lock")->text().toStdString(), "Lock");
  QAction* fileLock = m->findChild<QAction*>("mnuLock");
  // Triggered twice, the File menu item still leaves the network locked: it locks each time
  // instead of toggling, and the loaded rules block everything.
  fileLock->trigger();
  fileLock->trigger();
  EXPECT_TRUE(blnNetworkLocked);
  EXPECT_NE(readText("System32/mvs.loaded").find("BlockedAll"), std::string::npos);
}

TEST_F(Startup, ExitAsksForAStoredPasswordAndACancelKeepsTheProgramRunning) {
  Main();
  ASSERT_TRUE(setPassword("Secret1"));
  strPassword = "Secret1";
  blnLoggedIn = true;
  // The login window opens modally; the user cancels it.
  bool asked = false;
  // mnuExit_Click blocks in the modal login window, so the cancel has to come from a timer. Every
  // 5 ms the timer looks for a visible login form and presses Cancel.
  QTimer cancel;
  cancel.setInterval(5);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    if (frmLogin* f = LoginFormIfLoaded(); f && f->isVisible()) {
      asked = true;
      f->cmdCancel_Click();
    }
  });
  cancel.start();
  MDIMain* m = MDIMainIfLoaded();
  m->mnuExit_Click();  // would throw ProgramEnded if it ended the program
  cancel.stop();
  EXPECT_TRUE(asked);
  // The cancel also logs the user out, while the engine keeps running.
  EXPECT_FALSE(blnLoggedIn);
  EXPECT_NE(readText("System32/mvs.state").find("running"), std::string::npos);
  // With no stored password, exit asks nothing: it throws ProgramEnded, stops the engine and
  // leaves the rules equal to the golden exit template.
  strPassword.clear();
  EXPECT_THROW(m->mnuExit_Click(), ProgramEnded);
  EXPECT_NE(readText("System32/mvs.state").find("stopped"), std::string::npos);
  EXPECT_EQ(ruleFile(), golden("exit_template.conf"));
}

TEST_F(Startup, AValueThatDoesNotFitIsTakenAsZeroAndLoadingGoesOn) {
  installDefaults();
  // 300 does not fit the type SystemTray is read into; the log reports it as an overflow.
  EXPECT_TRUE(WriteINI("Main", "SystemTray", "300", strAlertsSettingFile, true));
  EXPECT_TRUE(WriteINI("Main", "ControlLevel", "3", strProgramMainFile, true));
  ASSERT_TRUE(setPassword("Pw1"));
  SetPathGlobals();
  InitTableNames();
  InitAllPath();
  // The bad value is taken as 0, while the settings read after it, the password included, still
  // load.
  EXPECT_EQ(SystemTray, 0);
  // The settings after the bad one are still read, the password included.
  EXPECT_EQ(AlertDays, 7);
  EXPECT_EQ(ControlLevel, 3);
  EXPECT_EQ(strPassword, "Pw1");
  EXPECT_NE(readText("Err.log").find("InitAllPath of mdlAlertsAndLogs: Overflow ([Main] SystemTray)"),
            std::string::npos);
  // strPassword is global, so it is cleared here and does not carry into other cases.
  strPassword.clear();
}

TEST_F(Startup, AnAlertLogStoredInNativeFormIsUsedAsWritten) {
  Main();
  UnloadMDIMain();
  platform::releaseSingleInstance();
  // As an earlier release stored a log the user chose.
  writeText("home/u/alerts.txt", "earlier alerts\r\n");
  writeText("home/u/Alerts.TXT", "another file\r\n");
  // The stored path is already in native form, and it is used as written, without being moved
  // under Logs.
  ASSERT_TRUE(WriteINI("Main", "Path", native("home/u/alerts.txt"), strAlertsSettingFile, true));
  Main();
  EXPECT_EQ(strLogPath, native("home/u/alerts.txt"));
  AddSingleLineInBegin("an alert");
  EXPECT_EQ(readText("home/u/alerts.txt"), "earlier alerts\r\nan alert\r\n");
  EXPECT_EQ(readText("home/u/Alerts.TXT"), "another file\r\n");
  EXPECT_FALSE(fs::exists(native("Logs/alerts.txt")));
}

TEST_F(Startup, AChosenAlertLogThatIsGoneStartsAfreshUnderLogsWithItsExactName) {
  Main();
  UnloadMDIMain();
  platform::releaseSingleInstance();
  writeText("Logs/Alertlog.txt", "earlier alerts\r\n");
  // The chosen path's folder does not exist, so the log starts afresh under Logs with the exact
  // capitalised name, and Alertlog.txt there is left alone.
  ASSERT_TRUE(WriteINI("Main", "Path", native("gone") + "/ALERTLOG.TXT", strAlertsSettingFile, true));
  Main();
  AddSingleLineInBegin("an alert");
  EXPECT_EQ(readText("Logs/Alertlog.txt"), "earlier alerts\r\n");
  EXPECT_NE(readText("Logs/ALERTLOG.TXT").find("an alert\r\n"), std::string::npos);
}

TEST_F(Startup, TheAlertLogUnderTheLogsFolderIsKeptAcrossStarts) {
  Main();
  // The stored path names "logs" while the folder is "Logs": one folder.
  EXPECT_EQ(ReadINI("Main", "Path", "", strAlertsSettingFile, true), AppPath() + "\\logs\\Alertlog.txt");
  writeText("Logs/Alertlog.txt", "earlier alerts\r\n");
  UnloadMDIMain();
  platform::releaseSingleInstance();
  Main();
  EXPECT_EQ(readText("Logs/Alertlog.txt"), "earlier alerts\r\n");
  EXPECT_EQ(blnLogFileWritable, 1);
}
