// The settings password: its two stored copies, the checks at start-up, the
// storage guard, the login gate with its window, and the set-password window.
#include <QLineEdit>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Registry.h"
#include "core/frmLogin.h"
#include "core/frmSetPassword.h"
#include "core/mdINIBas.h"
#include "core/mdlLogin.h"
#include "core/mdlMain.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/PrivateProfile.h"
#include "platform/ProfileChange.h"
#include "platform/Registry.h"
#include "tests/core/ModalDriver.h"
#include "tests/support/FolderLockHolder.h"
#include "tests/support/TestEnv.h"

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace mv;

// Thrown by the end-program handler installed in SetUp, so a path that would end the program
// unwinds into EXPECT_THROW instead of stopping the test process.
struct ProgramEnded {};

const std::string Key = "KXN 4718";
const std::string T1 = "Quiet fences hold night. ";
const std::string T2 = "Every gate keeps a ledger of rivers, roads, hills and harbors in the dusk. ";
const std::string SetupKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup";
const std::string PasswordFile = "System32/MVPSD.SYS";
const std::string Corrupted = "Password is corrupted.\r\nPlease reinstall the Morvantis";

class PasswordTest : public mvtest::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // strPassword and blnLoggedIn are globals shared by every test, so each test starts with no
    // password in force and nobody logged in.
    strPassword.clear();
    blnLoggedIn = false;
    // With this handler in place, getPassword's fatal paths become a catchable exception;
    // expectEndWith depends on it.
    platform::setEndProgramHandler([] { throw ProgramEnded{}; });
  }
  void TearDown() override {
    // The throwing handler is removed before the base teardown so nothing that runs later inherits
    // it.
    platform::setEndProgramHandler(nullptr);
    strPassword.clear();
    blnLoggedIn = false;
    ProgramFolderTest::TearDown();
  }

  // Both copies as the store keeps them, written directly.
  void storeCopies(const std::string& filePassword, const std::string& registryPassword) {
    // The file line is the whole text T1 + password + T2 scrambled with Key and ended by CRLF,
    // while the registry copy scrambles the password alone; the corrupt-store tests below build
    // one copy or the other by hand.
    writeText(PasswordFile, EncryptString(T1 + filePassword + T2, Key) + "\r\n");
    std::string copy = EncryptString(registryPassword, Key);
    EXPECT_TRUE(SetRegValue(platform::HKEY_LOCAL_MACHINE, SetupKey, "MVPSD", copy));
  }
  std::optional<std::string> registryCopy() const {
    platform::RegValue value;
    // Any failed query, including a missing value, gives nullopt, so a missing value is told apart
    // from one that exists but is empty.
    if (platform::regQueryValue(platform::HKEY_LOCAL_MACHINE, SetupKey, "MVPSD", value) != platform::ERROR_SUCCESS)
      return std::nullopt;
    return value.data;
  }
  // Exactly one message box was shown, titled with the application title,
  // with these buttons and icon and, when given, this text.
  void expectOneMessage(int buttons, const std::optional<std::string>& prompt = std::nullopt) {
    // ASSERT rather than EXPECT, so the helper stops before reading messages[0] when the count is
    // wrong.
    ASSERT_EQ(messages.size(), 1u);
    if (prompt) {
      EXPECT_EQ(messages[0].prompt, *prompt);
    }
    EXPECT_EQ(messages[0].buttons, buttons);
    EXPECT_EQ(messages[0].title, "Morvantis");
  }
  // getPassword must end the program with this message.
  void expectEndWith(const std::string& message) {
    // The message is checked only after the throw, because the box is recorded before the
    // end-program handler runs.
    EXPECT_THROW(getPassword(), ProgramEnded);
    expectOneMessage(platform::vbCritical, message);
  }
  // Makes every write of the registry fail while reads go on working: the
  // store's temporary file cannot be created.
  void blockRegistryWrites() {
    // A directory at the temporary file's path, named with this process's id, makes creating that
    // file fail, so every registry write fails while reads of the registry still work.
    std::filesystem::create_directories(native("System32/config/registry.~" + std::to_string(::getpid())));
  }
};

// ---------------------------------------------------------------------------
// The two copies.

TEST_F(PasswordTest, SetAndChangeWriteTheFileLineOf100PlusNAndTheRegistryCopy) {
  ASSERT_TRUE(setPassword("Secret7"));
  const std::string line = EncryptString(T1 + "Secret7" + T2, Key);
  // T1 has 25 characters and T2 has 75, so the line is 25 + 7 + 75 = 107 characters: scrambling
  // keeps the length of its input.
  EXPECT_EQ(line.size(), 107u);
  EXPECT_EQ(readText(PasswordFile), line + "\r\n");
  EXPECT_EQ(registryCopy(), EncryptString("Secret7", Key));
  // The registry copy has the same length as the password, 7 for "Secret7".
  EXPECT_EQ(registryCopy()->size(), 7u);
  EXPECT_EQ(getPassword(), "Secret7");
  // A change rewrites the whole line.
  ASSERT_TRUE(setPassword("ab"));
  // For "ab" the line is 25 + 2 + 75 = 102 characters, plus 2 for CRLF.
  EXPECT_EQ(readText(PasswordFile).size(), 102u + 2u);
  EXPECT_EQ(getPassword(), "ab");
  EXPECT_TRUE(messages.empty());
}

TEST_F(PasswordTest, ClearWritesTheEmptyLineAndAnEmptyRegistryValue) {
  ASSERT_TRUE(setPassword("old"));
  ASSERT_TRUE(setPassword(""));
  // Clearing still writes both filler texts; only the password between them is empty.
  EXPECT_EQ(readText(PasswordFile), EncryptString(T1 + T2, Key) + "\r\n");
  EXPECT_EQ(readText(PasswordFile).size(), 100u + 2u);
  // An empty string, not nullopt: clearing keeps the registry value and empties it.
  EXPECT_EQ(registryCopy(), std::string());
  EXPECT_EQ(getPassword(), "");
}

TEST_F(PasswordTest, BlanksInsideAndAroundThePasswordSurviveBothCopies) {
  ASSERT_TRUE(setPassword(" two words "));
  EXPECT_EQ(getPassword(), " two words ");
}

// ---------------------------------------------------------------------------
// Checks at start-up.

TEST_F(PasswordTest, MissingFileEndsTheProgram) {
  // With no file at all the message differs from Corrupted, which covers a file that exists but
  // cannot be read as valid.
  expectEndWith("Applicaation corrupted please reinstall it.");
}

TEST_F(PasswordTest, CopiesThatDisagreeEndTheProgram) {
  storeCopies("abc", "abd");
  expectEndWith(Corrupted);
}

// "abc" and "ABC" would match if case were ignored; here the program must still end.
TEST_F(PasswordTest, CopiesCompareCaseSensitively) {
  storeCopies("abc", "ABC");
  expectEndWith(Corrupted);
}

TEST_F(PasswordTest, MissingRegistryValueWhileTheFileHoldsAPasswordEndsTheProgram) {
  writeText(PasswordFile, EncryptString(T1 + "pw" + T2, Key) + "\r\n");
  expectEndWith(Corrupted);
}

// A missing registry value is accepted only while the file holds the empty password; compare the
// previous test, where "pw" ends the program.
TEST_F(PasswordTest, MissingRegistryValueWithTheEmptyPasswordRuns) {
  writeText(PasswordFile, EncryptString(T1 + T2, Key) + "\r\n");
  EXPECT_EQ(getPassword(), "");
  EXPECT_TRUE(messages.empty());
}

TEST_F(PasswordTest, LineTooShortForTheFillerTextsEndsTheProgram) {
  storeCopies("", "");
  std::string line = EncryptString(T1 + T2, Key);
  // 99 characters is one fewer than the 100 taken by T1 and T2, so the fillers cannot both be
  // found.
  writeText(PasswordFile, line.substr(0, 99) + "\r\n");
  expectEndWith(Corrupted);
}

TEST_F(PasswordTest, EmptyFileEndsTheProgram) {
  writeText(PasswordFile, "");
  expectEndWith(Corrupted);
}

// ---------------------------------------------------------------------------
// Failed writes keep the old password.

TEST_F(PasswordTest, FileWriteFailureRestoresTheRegistryAndTellsTheUser) {
  ASSERT_TRUE(setPassword("old"));
  const std::string fileBefore = readText(PasswordFile);
  const auto registryBefore = registryCopy();
  // Once the file is read-only the file write fails; the registry copy must then equal its earlier
  // value and the file must be byte for byte as before.
  ASSERT_TRUE(platform::setReadOnly(strSystemDir + "MVPSD.SYS", true));

  EXPECT_FALSE(setPassword("new"));
  EXPECT_EQ(readText(PasswordFile), fileBefore);
  EXPECT_EQ(registryCopy(), registryBefore);
  expectOneMessage(platform::vbCritical, "The password could not be saved in " + native("System32/MVPSD.SYS") +
                                             ".\r\nThe previous password is still in force.");
  messages.clear();
  EXPECT_EQ(getPassword(), "old");
}

TEST_F(PasswordTest, FileWriteFailureRemovesARegistryValueThatWasNotThere) {
  writeText(PasswordFile, EncryptString(T1 + T2, Key) + "\r\n");
  ASSERT_TRUE(platform::setReadOnly(strSystemDir + "MVPSD.SYS", true));
  EXPECT_FALSE(setPassword("new"));
  // nullopt: the registry value did not exist before the change, so undoing the change removes it
  // instead of leaving it empty.
  EXPECT_EQ(registryCopy(), std::nullopt);
  messages.clear();
  EXPECT_EQ(getPassword(), "");
}

TEST_F(PasswordTest, RegistryWriteFailureLeavesTheFileAndTellsTheUser) {
  ASSERT_TRUE(setPassword("old"));
  const std::string fileBefore = readText(PasswordFile);
  blockRegistryWrites();

  EXPECT_FALSE(setPassword("new"));
  EXPECT_EQ(readText(PasswordFile), fileBefore);
  // The file was not touched, and the registry copy still holds the old password because the write
  // never happened.
  EXPECT_EQ(registryCopy(), EncryptString("old", Key));
  expectOneMessage(platform::vbCritical, "The password could not be saved in " + native("System32/config/registry") +
                                             ".\r\nThe previous password is still in force.");
  messages.clear();
  EXPECT_EQ(getPassword(), "old");
}

TEST_F(PasswordTest, AChangeEndedAfterAnyWriteLeavesOneOfTheTwoPasswordsInBothCopies) {
  int writes = 0;
  ASSERT_TRUE(setPassword("old"));
  // This writer only counts the profile writes a single change needs, then passes each one through
  // to the real atomic writer.
  platform::setProfileFileWriter([&](const std::string& native, const std::string& bytes) {
    ++writes;
    return platform::writeNativeFileAtomic(native, bytes);
  });
  ASSERT_TRUE(setPassword("new"));
  // At least two writes are needed for the loop to test a change ended partway through.
  ASSERT_GE(writes, 2);
  for (int done = 0; done < writes; ++done) {
    SCOPED_TRACE("ended after " + std::to_string(done) + " writes");
    ASSERT_TRUE(setPassword("old"));
    // Every write after the first `done` fails, as if the program had ended.
    platform::setProfileFileWriter([left = done](const std::string& native, const std::string& bytes) mutable {
      // The first `done` calls write and return true; after that `left` has reached 0, the test is
      // false and nothing is written. With done = 1 the first write happens and the second fails.
      return left-- > 0 && platform::writeNativeFileAtomic(native, bytes);
    });
    // The result is ignored: the change may fail at any write, and the test looks only at what
    // survives.
    static_cast<void>(setPassword("new"));
    // The next start: the change is finished or taken back, then both
    // copies are read and must agree.
    platform::setProfileFileWriter(nullptr);
    // This stands for the next start-up, which finishes or undoes whatever change was left
    // pending, before getPassword compares the two copies.
    platform::profileFinishPendingChange();
    messages.clear();
    std::string password;
    EXPECT_NO_THROW(password = getPassword());
    // Either password may win depending on `done`; what must not happen is copies that disagree,
    // which would end the program.
    EXPECT_TRUE(password == "old" || password == "new") << password;
  }
}

TEST_F(PasswordTest, AChangeBesideAnotherProgramsRegistryWriteKeepsItsValue) {
  ASSERT_TRUE(setPassword("old"));
  // Another process has taken the folder's lock to store the run-at-start-up
  // value and has not written it yet.
  const std::string command = "C:\\Morvantis\\Morvantis.EXE";
  // The holder runs this lambda as the other program: it writes the run-at-start-up value while
  // holding the folder's lock.
  mvtest::FolderLockHolder other([command] {
    std::string data = command;
    return SetRegValue(platform::HKEY_LOCAL_MACHINE, RunKey, "Morvantis", data);
  });
  ASSERT_TRUE(other.held());
  bool stored = false;
  // The holder lets go of the lock once setPassword is waiting for it, so the two registry writes
  // happen one after the other rather than at the same moment.
  EXPECT_TRUE(mvtest::releaseWhenAwaited(other, [&] { stored = setPassword("new"); }));
  EXPECT_TRUE(stored);
  // Both changes are in the registry.
  EXPECT_EQ(GetRegValue(platform::HKEY_LOCAL_MACHINE, RunKey, "Morvantis", ""), command);
  EXPECT_EQ(registryCopy(), EncryptString("new", Key));
  EXPECT_EQ(getPassword(), "new");
}

// ---------------------------------------------------------------------------
// What the stores can hold.

TEST_F(PasswordTest, EveryPrintableCharacterIsStorableAtEveryKeyPosition) {
  for (int c = 32; c <= 126; ++c) {
    // Eight copies of one character, one for each of Key's eight characters, so the character is
    // scrambled against every key position.
    const std::string password(8, static_cast<char>(c));
    EXPECT_TRUE(ScrambledFormsSafe(password)) << c;
    EXPECT_EQ(PasswordStorageProblem(password), "") << c;
  }
}

TEST_F(PasswordTest, ScrambledFormsWithBreaksNulOrOuterBlanksAreUnsafe) {
  // The first character meets key character "X" (88).
  EXPECT_FALSE(ScrambledFormsSafe("\xA8"));    // 168 + 88 = NUL
  EXPECT_FALSE(ScrambledFormsSafe("\xB2"));    // LF
  EXPECT_FALSE(ScrambledFormsSafe("\xB5"));    // CR
  EXPECT_FALSE(ScrambledFormsSafe("\xC8x"));   // a blank at the start
  // Same sum as the blank at the start, 0xD2 (210) + 78 = 288, which wraps to 32, the blank, but
  // now at the end of the scrambled text.
  EXPECT_FALSE(ScrambledFormsSafe("a\xD2"));   // second character meets "N" (78): a blank at the end
  // One more than the previous case gives 33, which is not a blank, so this form is safe.
  EXPECT_TRUE(ScrambledFormsSafe("a\xD3"));
}

TEST_F(PasswordTest, CharactersOutsideThePrintableRangeAreRefused) {
  for (const std::string& password :
       {std::string("tab\there"), std::string("del\x7f"), std::string("p\xC3\xA4ss"), std::string("nul\0x", 5)})
    EXPECT_NE(PasswordStorageProblem(password), "") << password;
}

TEST_F(PasswordTest, SetPasswordRefusesAnUnstorablePasswordAndWritesNothing) {
  ASSERT_TRUE(setPassword("old"));
  const std::string fileBefore = readText(PasswordFile);
  // "\xB5" is the case above whose scrambled form holds a CR, so it is refused before either store
  // is written.
  EXPECT_FALSE(setPassword("\xB5"));
  EXPECT_EQ(readText(PasswordFile), fileBefore);
  EXPECT_EQ(registryCopy(), EncryptString("old", Key));
  // Only the buttons and icon are checked; the text is whatever problem was found.
  expectOneMessage(platform::vbCritical);
}

// ---------------------------------------------------------------------------
// The login gate and the login window.

class LoginTest : public PasswordTest {
 protected:
  // Acts on each login window that opens.
  std::unique_ptr<mvtest::ModalDriver> onLogin(std::function<void(frmLogin&)> act) {
    // The first lambda finds the open login window and the second applies `act` to it; the driver
    // also counts windows opened and windows left open.
    return std::make_unique<mvtest::ModalDriver>([] { return LoginFormIfLoaded(); },
                                                 [act] { act(*LoginFormIfLoaded()); });
  }
  static void typeAndOk(frmLogin& form, const std::string& text) {
    form.txtPassword->setText(QString::fromStdString(text));
    // Pressing OK in code runs the same check as a click, without a real event loop.
    form.cmdOk_Click();
  }
};

TEST_F(LoginTest, WithoutAPasswordOrLoggedInTheGatePassesWithoutAWindow) {
  auto driver = onLogin([](frmLogin& f) { f.cmdCancel_Click(); });
  // No password is in force, so the gate passes at once and no window opens.
  EXPECT_TRUE(CheckLogin());
  strPassword = "pw";
  blnLoggedIn = true;
  // A password is in force, but being logged in already is enough to pass the gate.
  EXPECT_TRUE(CheckLogin());
  EXPECT_EQ(driver->opened, 0);
}

TEST_F(LoginTest, RightPasswordLogsIn) {
  strPassword = "pw";
  auto driver = onLogin([](frmLogin& f) { typeAndOk(f, "pw"); });
  EXPECT_TRUE(CheckLogin());
  EXPECT_TRUE(blnLoggedIn);
  EXPECT_EQ(driver->opened, 1);
  // leftOpen 0 means the window closed after the right password was accepted.
  EXPECT_EQ(driver->leftOpen, 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(LoginTest, WrongPasswordIsToldAndTheWindowStaysOpen) {
  strPassword = "Secret";
  bool stayedOpen = false;
  std::string selected;
  auto driver = onLogin([&](frmLogin& f) {
    typeAndOk(f, "secret");  // passwords compare case-sensitively
    // Checked between the two attempts: after the wrong password the window is still visible.
    stayedOpen = f.isVisible();
    // The wrong text is left selected so the user can type over it.
    selected = f.txtPassword->selectedText().toStdString();
    typeAndOk(f, "Secret");
  });
  EXPECT_TRUE(CheckLogin());
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(selected, "secret");
  expectOneMessage(platform::vbInformation, "Invalid password, please try again.");
}

TEST_F(LoginTest, CancelRefusesAndLogsOut) {
  strPassword = "pw";
  auto driver = onLogin([](frmLogin& f) { f.cmdCancel_Click(); });
  EXPECT_FALSE(CheckLogin());
  EXPECT_FALSE(blnLoggedIn);
  EXPECT_EQ(driver->leftOpen, 0);
}

TEST_F(LoginTest, GateCalledWhileTheWindowIsOpenRefusesAtOnce) {
  strPassword = "pw";
  bool nested = true;
  auto driver = onLogin([&](frmLogin& f) {
    // Calling the gate again while its own window is open returns false at once and opens no
    // second window.
    nested = CheckLogin();
    f.cmdCancel_Click();
  });
  EXPECT_FALSE(CheckLogin());
  EXPECT_FALSE(nested);
  EXPECT_EQ(driver->opened, 1);
  // After Cancel the window is unloaded, so no login window is left behind.
  EXPECT_EQ(LoginFormIfLoaded(), nullptr);
}

// ---------------------------------------------------------------------------
// The set-password window.

class SetPasswordWindowTest : public PasswordTest {
 protected:
  void SetUp() override {
    PasswordTest::SetUp();
    // Each test gets a new window; the base SetUp has already cleared the globals the window
    // reads.
    form = std::make_unique<frmSetPassword>();
  }
  void TearDown() override {
    // The window is destroyed before the base teardown resets the globals and the end-program
    // handler.
    form.reset();
    PasswordTest::TearDown();
  }
  // Types the three texts and presses OK.
  void submit(const std::string& oldPassword, const std::string& password, const std::string& confirm) {
    form->txtOldPassword->setText(QString::fromStdString(oldPassword));
    form->txtPassword->setText(QString::fromStdString(password));
    form->txtConfirmPassword->setText(QString::fromStdString(confirm));
    form->cmdOk_Click();
  }
  // A password stored and in force, as after a start.
  void protect(const std::string& password) {
    ASSERT_TRUE(setPassword(password));
    // The in-memory password is set as well, since the window checks the old password against what
    // is in force.
    strPassword = password;
  }
  std::unique_ptr<frmSetPassword> form;
};

TEST_F(SetPasswordWindowTest, NewPasswordIsStoredAndLogsIn) {
  form->show();
  // With no password in force an empty old password is accepted.
  submit("", "Secret", "Secret");
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(strPassword, "Secret");
  EXPECT_TRUE(blnLoggedIn);
  EXPECT_EQ(getPassword(), "Secret");
  EXPECT_TRUE(messages.empty());
}

TEST_F(SetPasswordWindowTest, WrongOldPasswordChangesNothing) {
  protect("old1");
  const std::string fileBefore = readText(PasswordFile);
  form->show();
  // "OLD1" differs from "old1" only in case, and the old password is compared case-sensitively.
  submit("OLD1", "new", "new");
  expectOneMessage(platform::vbInformation, "Invalid old password, please try again.");
  // The wrong old password is left selected, and nothing is stored.
  EXPECT_EQ(form->txtOldPassword->selectedText(), "OLD1");
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(strPassword, "old1");
  EXPECT_EQ(readText(PasswordFile), fileBefore);
}

TEST_F(SetPasswordWindowTest, TheOldPasswordAskedForIsTheOneAnotherProgramSetMeanwhile) {
  protect("old1");
  strPassword = getPassword();
  // The child stores "theirs" through both copies and then exits; the parent waits for it, so the
  // stores change while strPassword still says "old1".
  const pid_t other = ::fork();
  if (other == 0) ::_exit(setPassword("theirs") ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // "old1" is refused: the old password the window asks for is the one now in the stores,
  // "theirs", not the one held in strPassword.
  submit("old1", "new", "new");
  expectOneMessage(platform::vbInformation, "Invalid old password, please try again.");
  EXPECT_EQ(getPassword(), "theirs");
}

TEST_F(SetPasswordWindowTest, RightOldPasswordChangesIt) {
  protect("old1");
  submit("old1", "new2", "new2");
  EXPECT_EQ(strPassword, "new2");
  EXPECT_EQ(getPassword(), "new2");
}

TEST_F(SetPasswordWindowTest, MismatchWithoutAPasswordUsesItsOwnText) {
  // With no password in force the mismatch message starts "The password", while the one in the
  // next test starts "Password".
  submit("", "one", "two");
  expectOneMessage(platform::vbInformation,
                   "The password which you have typed do not match.\r\n"
                   "Please try again with same password in both text boxes.");
  EXPECT_EQ(form->txtConfirmPassword->selectedText(), "two");
  // The file was never created, so a mismatch writes nothing.
  EXPECT_FALSE(platform::fileExists(strSystemDir + "MVPSD.SYS"));
  EXPECT_EQ(strPassword, "");
}

TEST_F(SetPasswordWindowTest, MismatchWithAPasswordUsesItsOwnText) {
  protect("old");
  submit("old", "one", "two");
  expectOneMessage(platform::vbInformation,
                   "Password which you have typed do not match.\r\n"
                   "Please try again with same password in both text boxes.");
  EXPECT_EQ(strPassword, "old");
}

TEST_F(SetPasswordWindowTest, BlankPasswordAnsweredNoKeepsTheOldOne) {
  protect("old");
  const std::string fileBefore = readText(PasswordFile);
  form->show();
  // The queued answer is returned by the next message box, the question about clearing the
  // password.
  answers.push_back(platform::vbNo);
  submit("old", "", "");
  expectOneMessage(platform::vbYesNo + platform::vbQuestion,
                   "A blank password will clear password security.\r\n"
                   "It will allow any one to change Morvantis's settings.\r\n"
                   "Are you sure do you want to clear the password?");
  // Answering No keeps the window open and writes nothing.
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(strPassword, "old");
  EXPECT_EQ(readText(PasswordFile), fileBefore);
}

TEST_F(SetPasswordWindowTest, BlankPasswordAnsweredYesClearsIt) {
  protect("old");
  answers.push_back(platform::vbYes);
  submit("old", "", "");
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(strPassword, "");
  EXPECT_TRUE(blnLoggedIn);
  // A cleared password leaves only the two filler texts: 100 characters plus CRLF.
  EXPECT_EQ(readText(PasswordFile).size(), 102u);
  EXPECT_EQ(registryCopy(), std::string());
  EXPECT_EQ(getPassword(), "");
}

TEST_F(SetPasswordWindowTest, UnprintablePasswordIsRefusedWithAMessage) {
  protect("old");
  const std::string fileBefore = readText(PasswordFile);
  form->show();
  submit("old", "gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F");
  // The message shown is exactly the problem text that PasswordStorageProblem gives for this
  // input.
  expectOneMessage(platform::vbExclamation, PasswordStorageProblem("gr\xC3\xBC\xC3\x9F"));
  // The refused password stays selected in the new-password box.
  EXPECT_EQ(form->txtPassword->selectedText(), QString::fromUtf8("gr\xC3\xBC\xC3\x9F"));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(strPassword, "old");
  EXPECT_EQ(readText(PasswordFile), fileBefore);
}

TEST_F(SetPasswordWindowTest, FailedWriteKeepsTheOldPasswordAndTheWindowOpen) {
  protect("old");
  // Cleared so the test can show that a failed write does not log the user in.
  blnLoggedIn = false;
  ASSERT_TRUE(platform::setReadOnly(strSystemDir + "MVPSD.SYS", true));
  form->show();
  submit("old", "new", "new");
  expectOneMessage(platform::vbCritical);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(strPassword, "old");
  EXPECT_FALSE(blnLoggedIn);
  messages.clear();
  // The stores still hold "old", so the next start-up finds both copies agreeing on the old
  // password.
  EXPECT_EQ(getPassword(), "old");
}

}  // namespace
