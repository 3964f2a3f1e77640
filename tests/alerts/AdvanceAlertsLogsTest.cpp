// The advanced alert and log settings through their controls: the archive
// period with its arrows, the separator, moving the plain log, viewing and
// deleting it, Default, Apply, OK and Cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "alerts/frmAdvanceAlertsLogs.h"
#include "alerts/frmAlertsAndLogs.h"
#include "alerts/mdlAlertQueue.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/PrivateProfile.h"
#include "platform/ProfileChange.h"
#include "platform/Shell.h"
#include "tests/alerts/AlertsPageFixture.h"
#include "tests/core/ModalDriver.h"
#include "tests/programs/DialogInput.h"

namespace mvtest {
namespace {

namespace fs = std::filesystem;
using namespace mv;

// One alert line ending in CRLF. SetUp writes it as the log, so tests can compare the log byte for
// byte after a move or delete, and its length gives the size the dialog should show.
const std::string kLog = "High,2024/03/15,10:15:30,Deny,TCP,Outgoing,a,b,,Protected,1,2\r\n";

// Each test starts with the log written and creates the dialog only when it calls load(). Values
// stored before load() are what the dialog reads, and values stored after it play the part of
// another program changing them.
class AdvanceDialog : public AlertsPageTest {
 protected:
  void SetUp() override {
    AlertsPageTest::SetUp();
    writeText("logs/Alertlog.txt", kLog);
  }
  // The widgets go first, then the file dialog handler is cleared before the base fixture tears
  // down. The handler's lambda captures this, so leaving it set would let a later test reach a
  // destroyed fixture.
  void TearDown() override {
    dialog.reset();
    page.reset();
    platform::setFileDialogHandler(nullptr);
    AlertsPageTest::TearDown();
  }
  // Each call builds a new dialog and destroys the previous one, which is how tests reopen the
  // dialog to see what was stored.
  void load() { dialog = std::make_unique<frmAdvanceAlertsLogs>(); }
  // The save dialog answers with this file under the program folder, as
  // the operating system names it, or is cancelled.
  void browseTo(const std::optional<std::string>& relative) {
    // The handler records the options in asked and checks that a Save dialog was requested.
    // nullopt stands for Cancel; otherwise it answers with the full native path and the bare name,
    // so "archive/new.txt" gives native("archive/new.txt") and "new.txt".
    platform::setFileDialogHandler([this, relative](platform::FileDialogKind kind, const platform::FileDialogOptions& o)
                                       -> std::optional<platform::FileDialogResult> {
      asked = o;
      EXPECT_EQ(kind, platform::FileDialogKind::Save);
      if (!relative) return std::nullopt;
      return platform::FileDialogResult{native(*relative), fs::path(*relative).filename().string()};
    });
    dialog->cmdBrowse->click();
  }
  // Browse through the real save dialog: the user goes to the folder (under
  // the program folder) and types the name into its name box, which its
  // Save button takes.
  void browseTyping(const std::string& relativeFolder, const std::string& typed) {
    // Finds the visible QFileDialog among the top-level widgets, or returns null. The same lambda
    // is given to ModalDriver and called again inside the action to reach the open dialog.
    auto saveDialog = []() -> QFileDialog* {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
      return nullptr;
    };
    // The action picks the folder, types the name key by key so the dialog sees real typing rather
    // than a set text, and presses the dialog's own Save button. The checks after the click expect
    // the dialog to have opened once and to be closed again.
    ModalDriver driver(saveDialog, [&] {
      QFileDialog* d = saveDialog();
      d->setDirectory(QString::fromStdString(native(relativeFolder)));
      auto* name = d->findChild<QLineEdit*>("fileNameEdit");
      // Selecting the suggested name first makes the typed characters replace it instead of adding
      // to it.
      name->selectAll();
      // Each character is sent with key code 0 and only its text, which is all the line edit needs
      // to insert it.
      for (QChar c : QString::fromStdString(typed)) key(name, 0, QString(c));
      d->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
    });
    dialog->cmdBrowse->click();
    EXPECT_EQ(driver.opened, 1);
    EXPECT_EQ(driver.leftOpen, 0);
  }
  // Only a KeyPress is sent, with no release. Passing text lets an edit insert the character,
  // while code alone drives arrows, Enter and Escape.
  static void key(QWidget* target, int code, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
  }
  std::string days() const { return dialog->txtAlertsDays->text().toStdString(); }
  bool applyEnabled() const { return dialog->cmdProgramOptionApply->isEnabled(); }

  std::unique_ptr<frmAdvanceAlertsLogs> dialog;
  std::unique_ptr<frmAlertsAndLogs> page;
  // Holds the options of the most recent file dialog request, overwritten on each browse.
  platform::FileDialogOptions asked;
};

// LogSeparation 2 selects the tab separator, as the Apply test below stores 2 for that button. The
// size label uses the byte count of kLog, and min equal to max means the dialog cannot be resized.
TEST_F(AdvanceDialog, LoadingShowsTheSettingsWithApplyOff) {
  store("LogSeparation", "2");
  store("AlertDays", "7");
  load();
  EXPECT_EQ(dialog->windowTitle(), "Advance Alerts & Log Settings");
  EXPECT_TRUE(dialog->chkAlertsDays->isChecked());
  EXPECT_TRUE(dialog->txtAlertsDays->isEnabled());
  EXPECT_EQ(days(), "7");
  EXPECT_EQ(dialog->txtLogPath->text().toStdString(), native("logs/Alertlog.txt"));
  EXPECT_EQ(dialog->lbFileSize->text().toStdString(), std::to_string(kLog.size()) + " bytes");
  EXPECT_TRUE(dialog->optTabSaperated->isChecked());
  // The folder the archives go to, as the user would type it.
  EXPECT_EQ(dialog->lbArchiveDirectory->text().toStdString(), "Archive File Path - " + folder + "/Backup/");
  EXPECT_EQ(dialog->TabPrivacyCustom->currentIndex(), 1);
  EXPECT_FALSE(applyEnabled());
  EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
}

// Values stored after load() stand for another program's changes. Apply must write only
// LogSeparation, so the other three keep the outside values, and the log file must not be
// rewritten.
TEST_F(AdvanceDialog, ASeparatorOnlyChangeWritesOnlyItsKeyAndLeavesTheLogAlone) {
  store("LogSeparation", "1");
  load();
  // Another program changes what the dialog shows: the days, the switch and
  // the log's place stay as that program stored them.
  store("AlertDay", "0");
  store("AlertDays", "9");
  store("Path", "elsewhere");
  dialog->optTabSaperated->click();
  ASSERT_TRUE(applyEnabled());
  dialog->cmdProgramOptionApply->click();
  EXPECT_FALSE(applyEnabled());
  EXPECT_EQ(stored("AlertDay"), "0");
  EXPECT_EQ(stored("AlertDays"), "9");
  EXPECT_EQ(stored("Path"), "elsewhere");
  EXPECT_EQ(stored("LogSeparation"), "2");
  EXPECT_EQ(strLogSeparator, "\t");
  EXPECT_EQ(readText("logs/Alertlog.txt"), kLog);
  EXPECT_TRUE(messages.empty());
  // OK with nothing changed since stores nothing.
  const std::string before = readText("Profiles/AlertsAndLogSetting.MVL");
  // Toggling the checkbox twice ends where it began, so OK has nothing to store and the settings
  // file must keep its exact bytes.
  dialog->chkAlertsDays->click();
  dialog->chkAlertsDays->click();
  dialog->cmdProgramOptionOk->click();
  EXPECT_EQ(readText("Profiles/AlertsAndLogSetting.MVL"), before);
}

// 7 matches none of the three separator buttons, so none is checked. Apply, triggered here by
// unchecking archiving, must keep 7 and leave the global separator as it was, while storing
// AlertDay 0 and updating the global.
TEST_F(AdvanceDialog, WithNoSeparatorChosenTheStoredOneIsKept) {
  store("LogSeparation", "7");
  strLogSeparator = ",";
  load();
  EXPECT_FALSE(dialog->OptCommaSaperated->isChecked() || dialog->optTabSaperated->isChecked() ||
               dialog->optSemicolonSaperated->isChecked());
  dialog->chkAlertsDays->click();
  dialog->cmdProgramOptionApply->click();
  EXPECT_EQ(stored("LogSeparation"), "7");
  EXPECT_EQ(stored("AlertDay"), "0");
  EXPECT_EQ(AlertDay, 0);
  EXPECT_EQ(strLogSeparator, ",");
}

// With the old log gone, the move has nothing to copy and must create the new file with its two
// header lines instead.
TEST_F(AdvanceDialog, MovingWithTheOldLogMissingCreatesTheTwoHeaderLines) {
  fs::remove(native("logs/Alertlog.txt"));
  page = std::make_unique<frmAlertsAndLogs>();
  load();
  browseTo("archive/new.txt");
  EXPECT_EQ(asked.DialogTitle, "Save log File");
  // The filter uses description|pattern pairs separated by |.
  EXPECT_EQ(asked.Filter, "Text File (*.txt)|*.txt;|All Files (*.*)|*.*");
  EXPECT_EQ(asked.InitDir, AppPath() + "\\logs");
  EXPECT_EQ(asked.FileName, "Alertlog.txt");
  EXPECT_TRUE(applyEnabled());
  // The archive folder is created only after browsing and before OK. The file therefore has to be
  // made when the settings are saved, not when the name is chosen.
  fs::create_directories(native("archive"));
  dialog->cmdProgramOptionOk->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // The chosen file is kept as the operating system named it.
  const std::string moved = native("archive/new.txt");
  EXPECT_EQ(readText("archive/new.txt"), "Log File\r\nMorvantis Verion : 1.0\r\n");
  EXPECT_EQ(strLogPath, moved);
  EXPECT_EQ(stored("Path"), moved);
  // The page's footer names the new place as the user would type it.
  EXPECT_NE(page->lbLogviewerFooter->text().toStdString().find(native("archive/new.txt")), std::string::npos);
}

// Apply performs the move: the content arrives intact and the old file is removed.
TEST_F(AdvanceDialog, MovingTakesTheLogsLinesAlong) {
  load();
  browseTo("moved.txt");
  dialog->cmdProgramOptionApply->click();
  EXPECT_EQ(readText("moved.txt"), kLog);
  EXPECT_FALSE(fs::exists(native("logs/Alertlog.txt")));
  EXPECT_EQ(strLogPath, native("moved.txt"));
  // Browsing twice before saving moves the log in use, not the first choice.
  browseTo("first.txt");
  browseTo("second.txt");
  dialog->cmdProgramOptionApply->click();
  EXPECT_EQ(readText("second.txt"), kLog);
  EXPECT_FALSE(fs::exists(native("moved.txt")));
  EXPECT_FALSE(fs::exists(native("first.txt")));
  EXPECT_EQ(stored("Path"), native("second.txt"));
}

// A read-only log can be copied but not removed. The test expects the copy to be undone, the path
// and the stored setting to stay old, and one message to be shown. Apply turns off because the
// remaining settings were still stored.
TEST_F(AdvanceDialog, ALogCopiedButNotRemovedKeepsTheOldPathAndTheUserIsTold) {
  ASSERT_TRUE(platform::setReadOnly(strLogPath, true));
  const std::string old = strLogPath;
  store("Path", old);
  load();
  browseTo("moved.txt");
  dialog->cmdProgramOptionApply->click();
  EXPECT_EQ(strLogPath, old);
  EXPECT_EQ(stored("Path"), old);
  EXPECT_EQ(readText("logs/Alertlog.txt"), kLog);
  EXPECT_FALSE(fs::exists(native("moved.txt")));
  EXPECT_EQ(dialog->txtLogPath->text().toStdString(), native("logs/Alertlog.txt"));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].prompt.find("could not be moved"), std::string::npos);
  EXPECT_FALSE(applyEnabled());  // the other settings were stored
}

// Making the settings file read-only after load() makes OK fail. The dialog stays open with Apply
// on, and the log is not moved, so files and settings still agree.
TEST_F(AdvanceDialog, ASettingsFileThatCannotBeWrittenLeavesTheLogWhereItWas) {
  const std::string old = strLogPath;
  store("Path", old);
  load();
  dialog->show();
  ASSERT_TRUE(platform::setReadOnly(strAlertsSettingFile, true));
  browseTo("moved.txt");
  dialog->cmdProgramOptionOk->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, "The settings could not be saved in " + native("Profiles/AlertsAndLogSetting.MVL") + ".");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(applyEnabled());
  EXPECT_EQ(readText("logs/Alertlog.txt"), kLog);
  EXPECT_FALSE(fs::exists(native("moved.txt")));
  EXPECT_EQ(strLogPath, old);
  EXPECT_EQ(stored("Path"), old);
}

// The log is deleted first (a Yes to the confirmation, which is messages[0]), and then an existing
// file is chosen. When the settings cannot be written, the user's file must keep its content
// rather than being overwritten or given the header lines.
TEST_F(AdvanceDialog, AnExistingFileChosenForADeletedLogKeepsItsContentWhenTheSettingsCannotBeWritten) {
  const std::string mine = "the user's own notes\r\n";
  writeText("notes.txt", mine);
  store("Path", strLogPath);
  load();
  dialog->show();
  answers = {platform::vbYes};
  dialog->cmdDeleteLog->click();
  ASSERT_FALSE(fs::exists(native("logs/Alertlog.txt")));
  ASSERT_TRUE(platform::setReadOnly(strAlertsSettingFile, true));
  browseTo("notes.txt");
  dialog->cmdProgramOptionOk->click();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].prompt, "The settings could not be saved in " + native("Profiles/AlertsAndLogSetting.MVL") + ".");
  EXPECT_EQ(readText("notes.txt"), mine);
}

// The chosen name differs only in case from a file already in the folder. Afterwards both must
// exist separately: the user's file unchanged and the new one holding the log.
TEST_F(AdvanceDialog, ANewNameThatDiffersInCaseFromAFileThereIsAFileOfItsOwn) {
  const std::string mine = "the user's own alerts\r\n";
  writeText("mine/alerts.txt", mine);
  store("Path", strLogPath);
  load();
  browseTyping("mine", "Alerts.txt");
  EXPECT_EQ(dialog->txtLogPath->text().toStdString(), native("mine/Alerts.txt"));
  dialog->cmdProgramOptionApply->click();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(readText("mine/alerts.txt"), mine);
  EXPECT_EQ(readText("mine/Alerts.txt"), kLog);
  EXPECT_EQ(stored("Path"), native("mine/Alerts.txt"));
  // The alerts, View and Delete go to the file chosen, not to the other one.
  AddSingleLineInBegin("a new alert");
  EXPECT_EQ(readText("mine/Alerts.txt"), kLog + "a new alert\r\n");
  std::vector<std::string> viewed;
  platform::setTextViewerHandler([&](const std::string& path) {
    // resolvePath turns the path the viewer receives into the form native() gives, so the two can
    // be compared.
    viewed.push_back(platform::resolvePath(path));
    return true;
  });
  dialog->cmdViewLog->click();
  EXPECT_EQ(viewed, std::vector<std::string>{native("mine/Alerts.txt")});
  answers = {platform::vbYes};
  dialog->cmdDeleteLog->click();
  EXPECT_FALSE(fs::exists(native("mine/Alerts.txt")));
  EXPECT_EQ(readText("mine/alerts.txt"), mine);
}

// The typed name holds a backslash, so it is refused with a warning whose text begins with the
// full path. The path field, the stored path and the log stay as they were, and nothing is created
// in mine.
TEST_F(AdvanceDialog, ANameHoldingABackslashIsRefusedAndNoOtherFileIsMade) {
  fs::create_directories(native("mine"));
  store("Path", strLogPath);
  load();
  browseTyping("mine", "a\\b.txt");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].prompt.find("cannot hold \"\\\""), std::string::npos);
  EXPECT_EQ(messages[0].prompt.find(native("mine/a\\b.txt")), 0u);
  EXPECT_EQ(messages[0].buttons, platform::vbExclamation);
  EXPECT_EQ(dialog->txtLogPath->text().toStdString(), native("logs/Alertlog.txt"));
  dialog->cmdProgramOptionOk->click();
  EXPECT_EQ(stored("Path"), AppPath() + "\\logs\\Alertlog.txt");
  EXPECT_EQ(readText("logs/Alertlog.txt"), kLog);
  EXPECT_TRUE(fs::is_empty(native("mine")));
}

// This test simulates a move interrupted after each number of settings writes and checks what the
// next start finds.
TEST_F(AdvanceDialog, AMoveEndedAfterAnyWriteLeavesTheWholeLogWhereTheSettingsSayAfterAStart) {
  const std::string old = strLogPath;
  store("Path", old);
  ASSERT_TRUE(setPassword(""));  // the start reads it
  const std::string settings = readText("Profiles/AlertsAndLogSetting.MVL");
  // Each move opens a new dialog, browses, applies and destroys the dialog again, so each run
  // starts from the stored settings.
  auto move = [&] {
    load();
    browseTo("moved.txt");
    dialog->cmdProgramOptionApply->click();
    dialog.reset();
  };
  // The first, counted run measures how many profile writes a full move takes (at least 3). The
  // loop then stops the writer after 0, 1, … up to that count writes, the last case being a move
  // that completes.
  int writes = 0;
  platform::setProfileFileWriter([&writes](const std::string& native, const std::string& bytes) {
    ++writes;
    return platform::writeNativeFileAtomic(native, bytes);
  });
  move();
  platform::setProfileFileWriter(nullptr);
  ASSERT_EQ(stored("Path"), native("moved.txt"));
  ASSERT_GE(writes, 3);
  for (int done = 0; done <= writes; ++done) {
    SCOPED_TRACE("ended after " + std::to_string(done) + " writes");
    // Each run restores the old log, the settings bytes and the global path, and clears the
    // profile cache so the restored file is read again.
    writeText("logs/Alertlog.txt", kLog);
    fs::remove(native("moved.txt"));
    writeText("Profiles/AlertsAndLogSetting.MVL", settings);
    platform::profileClearCache();
    strLogPath = old;
    // The writer allows `done` successful writes. For example, with done 1 the first write goes
    // through, and later ones return false without writing because left is no longer above 0 and
    // the && skips the write.
    platform::setProfileFileWriter([left = done](const std::string& native, const std::string& bytes) mutable {
      return left-- > 0 && platform::writeNativeFileAtomic(native, bytes);
    });
    move();
    platform::setProfileFileWriter(nullptr);
    // The next start.
    platform::profileFinishPendingChange();
    InitAllPath();
    ASSERT_TRUE(openLogFiles());
    EXPECT_EQ(strLogPath, stored("Path"));
    EXPECT_EQ(slurp(platform::resolvePath(strLogPath)), kLog);
    // One log, before or after the move.
    const bool moved = strLogPath == native("moved.txt");
    EXPECT_TRUE(moved || strLogPath == old);
    EXPECT_NE(fs::exists(native("logs/Alertlog.txt")), moved);
    EXPECT_EQ(fs::exists(native("moved.txt")), moved);
  }
}

// Here only the change record file is refused. The message must name that file, not the settings
// file, and nothing may be moved.
TEST_F(AdvanceDialog, AMoveThatCannotBeStoredNamesTheFileThatCouldNotBeWritten) {
  store("Path", strLogPath);
  load();
  browseTo("moved.txt");
  const std::string record = platform::profileChangeRecordPath();
  platform::setProfileFileWriter([&record](const std::string& native, const std::string& bytes) {
    return native != record && platform::writeNativeFileAtomic(native, bytes);
  });
  dialog->cmdProgramOptionApply->click();
  platform::setProfileFileWriter(nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, "The settings could not be saved in " + record + ".");
  EXPECT_EQ(readText("logs/Alertlog.txt"), kLog);
  EXPECT_FALSE(fs::exists(native("moved.txt")));
  EXPECT_TRUE(applyEnabled());
}

// Cancelling returns nullopt, so the path field keeps the old log, and Apply leaves the log where
// it was.
TEST_F(AdvanceDialog, ACancelledBrowseKeepsThePath) {
  load();
  browseTo(std::nullopt);
  EXPECT_EQ(dialog->txtLogPath->text().toStdString(), native("logs/Alertlog.txt"));
  dialog->cmdProgramOptionApply->click();
  EXPECT_EQ(readText("logs/Alertlog.txt"), kLog);
}

TEST_F(AdvanceDialog, ViewWithoutATextViewerNamesTheLogAsTheUserWouldTypeIt) {
  load();
  {
    // The viewer is attempted while no programs are reachable; the scope ends that state before
    // the checks.
    NoProgramsOnPath none;
    dialog->cmdViewLog->click();
  }
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, "No text viewer could be started for " + native("logs/Alertlog.txt") + ".");
}

TEST_F(AdvanceDialog, ViewSaysWhenTheViewerStartsAndFails) {
  load();
  // Here the viewer fails after starting, so the message arrives later, and the test pumps events
  // until it appears.
  FailingOpener opener;
  dialog->cmdViewLog->click();
  ASSERT_TRUE(processEventsUntil([&] { return !messages.empty(); }));
  EXPECT_EQ(messages[0].prompt, "No text viewer could be started for " + native("logs/Alertlog.txt") + ".");
}

// The days stay within 1 to 9999. Typing 0 becomes 1 and 12345 becomes 9999, and the arrows stop
// at either end. Any change enables Apply.
TEST_F(AdvanceDialog, TheDaysBoxStaysBetweenOneAndTheMost) {
  load();
  dialog->txtAlertsDays->setText("0");
  EXPECT_EQ(days(), "1");
  EXPECT_TRUE(applyEnabled());
  key(dialog->Up_Down_AlertsDays, Qt::Key_Down);
  EXPECT_EQ(days(), "1");
  key(dialog->Up_Down_AlertsDays, Qt::Key_Up);
  EXPECT_EQ(days(), "2");
  dialog->txtAlertsDays->setText("12345");
  EXPECT_EQ(days(), "9999");
  key(dialog->Up_Down_AlertsDays, Qt::Key_Up);
  EXPECT_EQ(days(), "9999");
  // With the text selected, the letter is not entered and the digit replaces the selection,
  // leaving "4".
  dialog->txtAlertsDays->selectAll();
  key(dialog->txtAlertsDays, Qt::Key_X, "x");
  key(dialog->txtAlertsDays, Qt::Key_4, "4");
  EXPECT_EQ(days(), "4");
  dialog->cmdProgramOptionApply->click();
  EXPECT_EQ(stored("AlertDays"), "4");
  EXPECT_EQ(AlertDays, 7);  // archiving keeps its period until the next start
  // Reopened, the dialog shows the stored period.
  load();
  EXPECT_EQ(days(), "4");
}

// Both passes expect 30 to be stored. The Escape pass proves that Cancel discards 45, because the
// 30 comes from the Enter pass.
TEST_F(AdvanceDialog, TabEnterAndEscapeReachTheDialogFromTheDaysBox) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    load();
    // 7 retyped 30 with Enter: OK; 30 retyped 45 with Escape: Cancel.
    EXPECT_TRUE(mvtest::retypeThenPress(dialog.get(), dialog->txtAlertsDays, key == Qt::Key_Return ? "30" : "45", key));
    EXPECT_EQ(dialog->result(), key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(stored("AlertDays"), "30");
  }
}

// While archiving is off, the arrows are disabled and an Up key leaves the stored 7.
TEST_F(AdvanceDialog, ArchivingOffDisablesTheDaysAndTheirArrows) {
  load();
  dialog->chkAlertsDays->click();
  EXPECT_FALSE(dialog->txtAlertsDays->isEnabled());
  EXPECT_FALSE(dialog->Up_Down_AlertsDays->isEnabled());
  key(dialog->Up_Down_AlertsDays, Qt::Key_Up);
  EXPECT_EQ(days(), "7");
  dialog->chkAlertsDays->click();
  EXPECT_TRUE(dialog->Up_Down_AlertsDays->isEnabled());
}

// Default changes only the controls. Cancel then stores nothing; after reopening, Default followed
// by OK stores comma as 1, days as 2 and, because AlertDay was 0, archiving as 1.
TEST_F(AdvanceDialog, DefaultSetsTwoDaysArchivingAndCommaButSavesOnlyOnApply) {
  store("LogSeparation", "3");
  AlertDay = 0;
  load();
  dialog->cmdLogDefault->click();
  EXPECT_EQ(days(), "2");
  EXPECT_TRUE(dialog->chkAlertsDays->isChecked());
  EXPECT_TRUE(dialog->OptCommaSaperated->isChecked());
  EXPECT_EQ(stored("LogSeparation"), "3");
  dialog->cmdProgramOptionCancel->click();
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(stored("LogSeparation"), "3");
  EXPECT_EQ(stored("AlertDays"), "7");
  load();
  dialog->cmdLogDefault->click();
  dialog->cmdProgramOptionOk->click();
  EXPECT_EQ(stored("LogSeparation"), "1");
  EXPECT_EQ(stored("AlertDays"), "2");
  EXPECT_EQ(stored("AlertDay"), "1");
}

TEST_F(AdvanceDialog, DeleteRemovesTheLogAfterAskingAndAMissingLogKeepsItsSize) {
  load();
  // The answers are used in order: No keeps the log, and Yes deletes it.
  answers = {platform::vbNo, platform::vbYes, platform::vbYes};
  dialog->cmdDeleteLog->click();
  EXPECT_TRUE(fs::exists(native("logs/Alertlog.txt")));
  dialog->cmdDeleteLog->click();
  EXPECT_EQ(messages[1].prompt, "Are you sure you want to delete all logs?");
  EXPECT_EQ(messages[1].buttons, platform::vbYesNo + platform::vbQuestion);
  EXPECT_FALSE(fs::exists(native("logs/Alertlog.txt")));
  // After a delete the label reads "0 Bytes".
  EXPECT_EQ(dialog->lbFileSize->text(), "0 Bytes");
  // The label is set by hand so the next check can show that deleting when the log is already gone
  // leaves it untouched.
  dialog->lbFileSize->setText("before");
  dialog->cmdDeleteLog->click();
  EXPECT_EQ(dialog->lbFileSize->text(), "before");
}

TEST_F(AdvanceDialog, ViewHandsThePathToTheTextViewer) {
  std::vector<std::string> opened;
  bool started = true;
  // The handler records the path it is given and reports success through started. Switching it to
  // false must produce one "No text viewer" message.
  platform::setTextViewerHandler([&](const std::string& path) {
    opened.push_back(path);
    return started;
  });
  load();
  dialog->cmdViewLog->click();
  EXPECT_EQ(opened, std::vector<std::string>{strLogPath});
  EXPECT_TRUE(messages.empty());
  started = false;
  dialog->cmdViewLog->click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].prompt.find("No text viewer"), std::string::npos);
}

// Choosing the first tab only shows an information message, and the list starts empty. A row is
// added by hand, owned by the tree, to drive the buttons and clicks.
TEST_F(AdvanceDialog, TheEventsTabIsNotThereYetAndItsButtonsActOnWhateverRowsItHolds) {
  load();
  dialog->TabPrivacyCustom->setCurrentIndex(0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].prompt, "Alert event is not implemented yet.");
  EXPECT_EQ(messages[0].buttons, platform::vbInformation);
  EXPECT_EQ(dialog->lvwAlertsAndLogs->topLevelItemCount(), 0);

  auto* row = new QTreeWidgetItem(dialog->lvwAlertsAndLogs, QStringList{"Blocked loopback packets", "No", "No"});
  dialog->cmdCheckAll->click();
  EXPECT_EQ(row->text(1), "Yes");
  EXPECT_EQ(row->text(2), "Yes");
  dialog->cmdClearAll->click();
  EXPECT_EQ(row->text(2), "No");
  dialog->lvwAlertsAndLogs->setCurrentItem(row);
  // A left-button release at y 5 lands in the first row, at an x chosen to fall in a given column.
  auto mouseUp = [&](int x) {
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(x, 5), QPointF(x, 5), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(dialog->lvwAlertsAndLogs->viewport(), &up);
  };
  const int first = dialog->lvwAlertsAndLogs->columnWidth(0);
  // A release just inside column 1 leaves column 1 Yes and column 2 No. A release in column 2
  // makes it Yes, and one inside column 0 changes neither. None of this enables Apply.
  mouseUp(first + 5);
  EXPECT_EQ(row->text(1), "Yes");
  EXPECT_EQ(row->text(2), "No");
  mouseUp(first + dialog->lvwAlertsAndLogs->columnWidth(1) + 5);
  EXPECT_EQ(row->text(2), "Yes");
  mouseUp(first - 5);
  EXPECT_EQ(row->text(1), "Yes");
  EXPECT_FALSE(applyEnabled());  // nothing of the list is stored
}

}  // namespace
}  // namespace mvtest
