/*
 * Tests the settings-file layer: reading and writing INI-style files while keeping their layout,
 * the cache of parsed pictures and how it notices changes made by other processes, and
 * ProfileChange, which holds writes to several files and commits them together under a change
 * record on disk. setProfileFileWriter replaces the low-level writer so a case can count writes or
 * refuse any one of them, which ends a change at a chosen point. profileFinishPendingChange then
 * plays the next start, which must either finish the change or undo it. folderWriteStatus reports
 * why the last write was refused.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/ChangeRecord.h"
#include "platform/FileSystem.h"
#include "platform/FolderWrite.h"
#include "platform/Paths.h"
#include "platform/PrivateProfile.h"
#include "platform/ProfileChange.h"
#include "platform/ProfileText.h"
#include "tests/support/FolderLockHolder.h"
#include "tests/support/TestEnv.h"

using namespace mv::platform;

class PrivateProfile : public mvtest::ProgramFolderTest {
 protected:
  // file() names the file in backslash form, as the program passes it, while text() reads the same
  // file through its relative name, so the API results can be checked against the bytes on disk.
  std::string file() const { return folder + "\\Profiles\\test.ini"; }
  std::string text() const { return readText("Profiles/test.ini"); }
};

TEST_F(PrivateProfile, MissingFileReadsEmptyAndIsCreatedOnWrite) {
  // A missing file gives no value and a picture with no sections; the first write creates it with
  // CRLF line ends.
  EXPECT_FALSE(profileGetString("S", "k", file()).has_value());
  EXPECT_TRUE(profileRead(file())->sections().empty());
  ASSERT_TRUE(profileWriteString("S", "k", "v", file()));
  EXPECT_EQ(text(), "[S]\r\nk=v\r\n");
}

TEST_F(PrivateProfile, NamesMatchWithoutRegardToCaseAndBlanksAreTrimmed) {
  // Blanks around the key and the value are trimmed, while the quotes around a value are removed
  // and the blanks inside them are kept.
  writeText("Profiles/test.ini", "[Main]\r\n  Path  =  C:\\x y  \r\nQuoted=\"  a \"\r\n");
  EXPECT_EQ(profileGetString("MAIN", "path", file()).value(), "C:\\x y");
  EXPECT_EQ(profileGetString("main", "QUOTED", file()).value(), "  a ");
}

TEST_F(PrivateProfile, WritesChangeOnlyTheLinesTheyConcern) {
  std::string original =
      "; header comment\r\n[A]\r\nk1=1\r\n; inner\r\nk2=2\r\n\r\n[B]\r\nx=y\n";
  writeText("Profiles/test.ini", original);
  // Each write edits only its own line. k3 goes after A's last key, before the blank line; the new
  // section C goes at the end, and B's LF-ended line keeps its LF.
  ASSERT_TRUE(profileWriteString("a", "K2", "22", file()));
  ASSERT_TRUE(profileWriteString("A", "k3", "3", file()));
  ASSERT_TRUE(profileWriteString("C", "z", "9", file()));
  EXPECT_EQ(text(),
            "; header comment\r\n[A]\r\nk1=1\r\n; inner\r\nk2=22\r\nk3=3\r\n\r\n[B]\r\nx=y\n[C]\r\nz=9\r\n");
  // Deleting a key or a section removes only its lines, so the blank line that stood before [B]
  // stays.
  ASSERT_TRUE(profileDeleteKey("A", "k1", file()));
  ASSERT_TRUE(profileDeleteSection("b", file()));
  EXPECT_EQ(text(), "; header comment\r\n[A]\r\n; inner\r\nk2=22\r\nk3=3\r\n\r\n[C]\r\nz=9\r\n");
}

TEST_F(PrivateProfile, SeveralKeysGoInOneWriteInTheirPlaces) {
  writeText("Profiles/test.ini", "[A]\r\nk1=1\r\n\r\n[B]\r\nx=y\r\n");
  // An existing key is updated in place, and new keys are added after the section's last key in
  // the order given.
  ASSERT_TRUE(profileWriteKeys("a", {{"new1", "n"}, {"K1", "one"}, {"new2", "m"}}, file()));
  ASSERT_TRUE(profileWriteKeys("C", {{"p", "1"}, {"q", "2"}}, file()));
  EXPECT_EQ(text(), "[A]\r\nk1=one\r\nnew1=n\r\nnew2=m\r\n\r\n[B]\r\nx=y\r\n[C]\r\np=1\r\nq=2\r\n");
}

TEST_F(PrivateProfile, SectionsAreListedAndReplacedInFileOrder) {
  // Sections come in file order, not sorted, so "0002" is first.
  writeText("Profiles/test.ini", "[0002]\r\n1=a\r\n[0001]\r\n1=b\r\n2=c\r\n[0003]\r\n");
  auto data = profileRead(file());
  ASSERT_EQ(data->sections().size(), 3u);
  EXPECT_EQ(data->sections()[0].name, "0002");
  EXPECT_EQ(data->sections()[1].entries.size(), 2u);
  // profileWriteSection replaces all of a section's entries (two become one) and adds a missing
  // section even when it is empty.
  ASSERT_TRUE(profileWriteSection("0001", {{"1", "new"}}, file()));
  ASSERT_TRUE(profileWriteSection("0004", {}, file()));
  EXPECT_EQ(text(), "[0002]\r\n1=a\r\n[0001]\r\n1=new\r\n[0003]\r\n[0004]\r\n");
  // The picture taken before the writes is unchanged.
  EXPECT_EQ(data->sections()[1].entries.size(), 2u);
}

TEST_F(PrivateProfile, ValuesALineCannotCarryRoundTrip) {
  // Values with a NUL byte, a line break, outer blanks, quotes, percent signs or a control byte
  // must be written in an escaped form and come back unchanged.
  const std::string awkward[] = {std::string("a\0b", 3), "x\r\ny", " lead", "trail ", "\"quoted\"",
                                 "'single'", "100%", "%41", "\x1a"};
  for (const auto& v : awkward) {
    ASSERT_TRUE(profileWriteString("S", "k", v, file()));
    // The cache is cleared each round, so the read parses the escaped text on disk instead of the
    // cached value.
    profileClearCache();
    EXPECT_EQ(profileGetString("S", "k", file()).value(), v);
  }
  // Values a line carries stay byte for byte as they are.
  ASSERT_TRUE(profileWriteString("S", "k", "50% \"off\"", file()));
  // A value a line can carry is written raw, so a value with percent signs and quotes is not
  // escaped.
  EXPECT_EQ(text(), "[S]\r\nk=50% \"off\"\r\n");
  EXPECT_EQ(encodeProfileValue("plain"), "plain");
  // '=' and ';' inside a value need no escape.
  EXPECT_FALSE(valueNeedsEscape("a=b;c"));
}

TEST_F(PrivateProfile, FailedWritesAreReportedAndLoseNothing) {
  ASSERT_TRUE(profileWriteString("S", "k", "v", file()));
  ASSERT_TRUE(setReadOnly(file(), true));
  EXPECT_TRUE(isReadOnlyFile(file()));
  // The refused write leaves both the file and the cached value at "v".
  EXPECT_FALSE(profileWriteString("S", "k", "w", file()));
  EXPECT_EQ(profileGetString("S", "k", file()).value(), "v");
  // A write into a folder that does not exist fails instead of creating the folder.
  EXPECT_FALSE(profileWriteString("S", "k", "v", folder + "\\NoSuchFolder\\x.ini"));
}

TEST_F(PrivateProfile, ReadsSeeChangesMadeBehindTheCache) {
  ASSERT_TRUE(profileWriteString("S", "k", "v", file()));
  EXPECT_EQ(profileGetString("S", "k", file()).value(), "v");
  writeText("Profiles/test.ini", "[S]\r\nk=changed outside\r\n");
  // A read after another write to the file sees the new content, not the cached one.
  EXPECT_EQ(profileGetString("S", "k", file()).value(), "changed outside");
  // The same file named with another case of letters is the same file.
  EXPECT_EQ(profileGetString("S", "k", folder + "\\profiles\\TEST.INI").value(), "changed outside");
}

TEST_F(PrivateProfile, AChangeAnotherProcessMadeWhileTheCacheWasClearedIsStillCountedAsOne) {
  ASSERT_TRUE(profileWriteString("S", "k", "mine", file()));
  // The counter of outside changes is read before another process rewrites the file.
  const std::uint64_t before = profileLookForOutsideChanges({file()});
  const pid_t pid = ::fork();
  // _exit ends the child without running its copies of the parent's exit handlers and static
  // destructors.
  if (pid == 0) ::_exit(writeNativeFileAtomic(native("Profiles/test.ini"), "[S]\r\nk=another's\r\n") ? 0 : 3);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  profileClearCache();
  // Although the cache was cleared between the outside write and this check, the change counts
  // once: the counter goes up by exactly 1.
  EXPECT_EQ(profileLookForOutsideChanges({file()}), before + 1);
}

namespace {
// Everything a picture says, in file order: names, keys, values.
std::string describe(const ProfileData& data) {
  // Renders each section and its entries in file order; an entry without '=' shows only its key,
  // so "[A]\r\nk1=1\r\nnoequals" gives "[A] k1=1; noequals;".
  std::string out;
  for (const auto& s : data.sections()) {
    out += "[" + s.name + "]";
    for (const auto& e : s.entries) out += " " + e.key + (e.hasEquals ? "=" + e.value : "") + ";";
    out += "\n";
  }
  return out;
}
}  // namespace

TEST_F(PrivateProfile, APictureKeptThroughWritesIsTheOneAFreshReadGives) {
  writeText("Profiles/test.ini",
            "; head\r\nk=before any section\r\n[A]\r\nk1=1\r\n; note\r\nnoequals\r\n\r\n[b]\r\nx=\"  q \"\r\n"
            "[A]\r\nk1=second A\r\n[Last]\r\nend=1");
  auto held = profileRead(file());
  const std::string before = describe(*held);
  // The writes go to the first [A] only. [b] is first replaced, then deleted, and a later write of
  // B adds a new [B] at the end, after Fresh.
  ASSERT_TRUE(profileWriteString("a", "K1", "one", file()));
  ASSERT_TRUE(profileWriteString("A", "new", " lead", file()));
  ASSERT_TRUE(profileWriteKeys("Last", {{"end", "2"}, {"more", "3"}}, file()));
  ASSERT_TRUE(profileWriteSection("B", {{"y", "1"}, {"z", ""}}, file()));
  ASSERT_TRUE(profileWriteSection("Fresh", {{"1", "a"}}, file()));
  ASSERT_TRUE(profileDeleteKey("A", "noequals", file()));
  ASSERT_TRUE(profileDeleteSection("b", file()));
  ASSERT_TRUE(profileWriteString("B", "again", "x", file()));
  const std::string kept = describe(*profileRead(file()));
  // A picture held by a reader stays as it was read.
  EXPECT_EQ(describe(*held), before);
  profileClearCache();
  // After the cache is cleared, a fresh parse of the file gives the same picture as the one the
  // cache kept through all the edits.
  EXPECT_EQ(kept, describe(*profileRead(file())));
  EXPECT_EQ(kept,
            "[A] k1=one; new= lead;\n[A] k1=second A;\n[Last] end=2; more=3;\n[Fresh] 1=a;\n[B] again=x;\n");
}

// ---------------------------------------------------------------------------
// Changes of several files.

class ProfileChanges : public PrivateProfile {
 protected:
  // A change's record names only the program's own files: its settings
  // files and its password file.
  std::string file() const { return folder + "\\Profiles\\test.MVL"; }
  // The .MVL names matter: a change record covers only the program's settings files and the
  // password file.
  std::string text() const { return readText("Profiles/test.MVL"); }
  std::string second() const { return folder + "\\Profiles\\second.MVL"; }
  void SetUp() override {
    PrivateProfile::SetUp();
    // Each case starts in the state before() checks.
    lay();
  }
  void lay() {
    // Rewrites all three files, removes the password file and clears the cache. The kill test
    // calls this again each round, so every round starts from the same files.
    writeText("Profiles/test.MVL", "[A]\r\nk=old\r\n");
    writeText("Profiles/second.MVL", "[B]\r\nk=old\r\n");
    writeText("Profiles/gone.MVL", "history");
    deleteFile(folder + "\\System32\\MVPSD.SYS");
    profileClearCache();
  }
  void TearDown() override {
    // Resets the writer, so a refusing writer cannot carry into the next case.
    setProfileFileWriter(nullptr);
    PrivateProfile::TearDown();
  }
  // The change every case below makes: two settings files, a new whole file
  // and a removal.
  bool change() {
    // The change is opened first, so the two profile writes are held by it. The commit then writes
    // the record followed by three files; the count of 4 in the kill test shows that the removal
    // is not a call to the writer.
    ProfileChange c;
    EXPECT_TRUE(profileWriteString("A", "k", "new", file()));
    EXPECT_TRUE(profileWriteString("B", "k", "new", second()));
    c.writeFile(folder + "\\System32\\MVPSD.SYS", "whole");
    c.removeFile(folder + "\\Profiles\\gone.MVL");
    return c.commit();
  }
  // The change, with every write after the first `writes` failing, as if the
  // program had ended there.
  bool changeEndedAfter(int writes) {
    // Lets the first `writes` calls through and refuses the rest: with writes = 2, the record and
    // test.MVL are written, and second.MVL is refused.
    setProfileFileWriter([left = writes](const std::string& native, const std::string& bytes) mutable {
      return left-- > 0 && writeNativeFileAtomic(native, bytes);
    });
    const bool stored = change();
    setProfileFileWriter(nullptr);
    return stored;
  }
  bool before() {
    return text() == "[A]\r\nk=old\r\n" && readText("Profiles/second.MVL") == "[B]\r\nk=old\r\n" &&
           !fileExists(folder + "\\System32\\MVPSD.SYS") && readText("Profiles/gone.MVL") == "history";
  }
  bool after() {
    return text() == "[A]\r\nk=new\r\n" && readText("Profiles/second.MVL") == "[B]\r\nk=new\r\n" &&
           readText("System32/MVPSD.SYS") == "whole" && !fileExists(folder + "\\Profiles\\gone.MVL");
  }
};

TEST_F(ProfileChanges, HeldWritesAreReadBackAndDroppedUnlessCommitted) {
  {
    ProfileChange c;
    ASSERT_TRUE(profileWriteString("A", "k", "held", file()));
    // A held write is read back through the cache while the disk keeps the old value; it is
    // dropped when the change ends without a commit.
    EXPECT_EQ(profileGetString("a", "K", file()).value(), "held");
    EXPECT_EQ(text(), "[A]\r\nk=old\r\n");
  }
  EXPECT_EQ(profileGetString("A", "k", file()).value(), "old");
  EXPECT_TRUE(change());
  EXPECT_TRUE(after());
  // A successful commit removes the record and leaves no reason for a refusal.
  EXPECT_FALSE(fileExists(profileChangeRecordPath()));
  EXPECT_EQ(folderWriteStatus().why, FolderWriteStatus::None);
}

TEST_F(ProfileChanges, ARecordReadsBackAsTheEntriesWritten) {
  const std::vector<ChangeRecordEntry> entries{{ChangeRecordEntry::Write, native("Profiles/test.MVL"), "[A]\r\n"},
                                               {ChangeRecordEntry::Remove, native("Profiles/gone.MVL"), ""},
                                               {ChangeRecordEntry::Move, native("Logs/a.txt"), "/var/log/b.txt"}};
  // The lock is held while the record is written.
  FolderWriteLock lock;
  ASSERT_TRUE(writeChangeRecord(entries));
  std::string text;
  ASSERT_TRUE(readNativeFile(profileChangeRecordPath(), text));
  // The record is removed before the text is parsed, so no record is left behind.
  removeChangeRecord();
  const auto read = parseChangeRecord(text);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_TRUE((*read)[i].kind == entries[i].kind && (*read)[i].native == entries[i].native &&
                (*read)[i].bytes == entries[i].bytes);
  // Dropping the last byte makes the parse fail, so a cut-short record is caught.
  EXPECT_FALSE(parseChangeRecord(text.substr(0, text.size() - 1)).has_value());
}

TEST_F(ProfileChanges, AKillAfterAnyWriteIsFinishedOrUndoneAtTheNextStart) {
  int writes = 0;
  setProfileFileWriter([&](const std::string& native, const std::string& bytes) {
    ++writes;
    return writeNativeFileAtomic(native, bytes);
  });
  ASSERT_TRUE(change());
  ASSERT_EQ(writes, 4);  // the record and three files
  for (int done = 0; done < writes; ++done) {
    SCOPED_TRACE("ended after " + std::to_string(done) + " writes");
    lay();
    EXPECT_FALSE(changeEndedAfter(done));
    profileClearCache();
    profileFinishPendingChange();
    // done = 0 writes nothing, and done = 1 writes only the record, so the files are as before.
    // done = 2 or 3 means at least one file was changed, and the start finishes the change to
    // after().
    EXPECT_TRUE(done <= 1 ? before() : after());
    EXPECT_FALSE(fileExists(profileChangeRecordPath()));
    // A second start has nothing left to finish.
    EXPECT_FALSE(profileFinishPendingChange());
  }
}

TEST_F(ProfileChanges, AFileThatCannotBeWrittenLeavesEveryFileAsItWas) {
  ASSERT_TRUE(setReadOnly(second(), true));
  // The read-only second file makes the commit fail, and every file stays as it was.
  EXPECT_FALSE(change());
  setReadOnly(second(), false);
  EXPECT_TRUE(before());
  // A write that fails half-way puts back the files written before it.
  int writes = 0;
  setProfileFileWriter([&](const std::string& native, const std::string& bytes) {
    // Write 1 is the record, write 2 is test.MVL and write 3, second.MVL, is refused. The commit
    // then puts test.MVL back, names second() as the failed file and removes the record.
    return ++writes != 3 && writeNativeFileAtomic(native, bytes);
  });
  ProfileChange c;
  ASSERT_TRUE(profileWriteString("A", "k", "new", file()));
  ASSERT_TRUE(profileWriteString("B", "k", "new", second()));
  EXPECT_FALSE(c.commit());
  EXPECT_EQ(c.failedFile(), second());
  EXPECT_TRUE(before());
  EXPECT_FALSE(fileExists(profileChangeRecordPath()));
}

TEST_F(ProfileChanges, ARecordCutShortChangesNothing) {
  int writes = 0;
  std::string record;
  setProfileFileWriter([&](const std::string& native, const std::string& bytes) {
    // Keeps the record's bytes from the first write, lets only that write through and refuses all
    // the rest.
    if (++writes == 1) record = bytes;
    return writes == 1 && writeNativeFileAtomic(native, bytes);
  });
  EXPECT_FALSE(change());
  setProfileFileWriter(nullptr);
  // More than 10 bytes, so cutting 4 still leaves a partial record.
  ASSERT_GT(record.size(), 10u);
  const std::string native = profileChangeRecordPath();
  ASSERT_TRUE(writeNativeFileAtomic(native, record.substr(0, record.size() - 4)));
  // A record with its end cut off is not followed: the files stay as before and the record is
  // deleted.
  EXPECT_FALSE(profileFinishPendingChange());
  EXPECT_TRUE(before());
  EXPECT_FALSE(fileExists(native));
}

TEST_F(ProfileChanges, AChangeLeftByAKillIsFinishedInAProgramFolderMovedBeforeTheStart) {
  // Ended after the record and the first file.
  EXPECT_FALSE(changeEndedAfter(2));
  ASSERT_TRUE(fileExists(profileChangeRecordPath()));
  const std::string moved = folder + "-moved";
  // The folder is moved after the record was written; finishing then completes the change in the
  // moved folder and recreates nothing at the old path.
  ASSERT_EQ(::rename(folder.c_str(), moved.c_str()), 0);
  setProgramFolder(moved);
  profileClearCache();
  EXPECT_TRUE(profileFinishPendingChange());
  EXPECT_EQ(mvtest::slurp(moved + "/Profiles/test.MVL"), "[A]\r\nk=new\r\n");
  EXPECT_EQ(mvtest::slurp(moved + "/Profiles/second.MVL"), "[B]\r\nk=new\r\n");
  EXPECT_EQ(mvtest::slurp(moved + "/System32/MVPSD.SYS"), "whole");
  EXPECT_FALSE(fileExists(moved + "/Profiles/gone.MVL"));
  EXPECT_FALSE(fileExists(folder));
  // Moves the folder back so the fixture's paths are valid again.
  ASSERT_EQ(::rename(moved.c_str(), folder.c_str()), 0);
  setProgramFolder(folder);
}

TEST_F(ProfileChanges, AChangeThatCouldNotBePutBackIsFinishedBeforeTheNextWriteSoThatTheWriteStands) {
  // The second file cannot be written, nor the first put back: the record
  // stays while the program runs on.
  EXPECT_FALSE(changeEndedAfter(2));
  ASSERT_TRUE(fileExists(profileChangeRecordPath()));
  // While its completion fails, the record refuses every write and says where.
  setProfileFileWriter([](const std::string&, const std::string&) { return false; });
  // While the record cannot be completed, every new write is refused, and the status gives the
  // reason and the first file concerned.
  EXPECT_FALSE(profileWriteString("A", "later", "1", file()));
  setProfileFileWriter(nullptr);
  const FolderWriteStatus kept = folderWriteStatus();
  EXPECT_EQ(kept.why, FolderWriteStatus::RecordKept);
  EXPECT_TRUE(kept.lastTakingRefused);
  EXPECT_EQ(kept.files.front(), native("Profiles/test.MVL"));
  // A later write of the first file, then the next start.
  ASSERT_TRUE(profileWriteString("A", "later", "1", file()));
  profileClearCache();
  profileFinishPendingChange();
  EXPECT_EQ(text(), "[A]\r\nk=new\r\nlater=1\r\n");
  EXPECT_EQ(readText("Profiles/second.MVL"), "[B]\r\nk=new\r\n");
  EXPECT_FALSE(fileExists(profileChangeRecordPath()));
}

TEST_F(ProfileChanges, AChangeWhoseFileCannotBePutBackIsWrittenToItsEndThenAndThere) {
  // The second file fails once, and so does the first file's put-back.
  int writes = 0;
  setProfileFileWriter([&](const std::string& native, const std::string& bytes) {
    ++writes;
    // Write 3 (second.MVL) and write 4 (the put-back of test.MVL) fail. The commit then carries
    // the change on to its end with writes from 5 on, and reports it as stored, with nothing left
    // pending.
    return writes != 3 && writes != 4 && writeNativeFileAtomic(native, bytes);
  });
  {
    ProfileChange c;
    ASSERT_TRUE(profileWriteString("A", "k", "new", file()));
    ASSERT_TRUE(profileWriteString("B", "k", "new", second()));
    EXPECT_TRUE(c.commit());
    EXPECT_FALSE(c.pending());
  }
  EXPECT_EQ(text(), "[A]\r\nk=new\r\n");
  EXPECT_EQ(readText("Profiles/second.MVL"), "[B]\r\nk=new\r\n");
  EXPECT_FALSE(fileExists(profileChangeRecordPath()));
  // Where that fails too, the change is said to be left to complete.
  lay();
  // When every write after the second fails, the status says the change is left to complete.
  EXPECT_FALSE(changeEndedAfter(2));
  EXPECT_EQ(folderWriteStatus().why, FolderWriteStatus::ChangeLeft);
}

TEST_F(ProfileChanges, AChangeToAReadOnlyFileIsRefusedBeforeAnythingIsWritten) {
  ASSERT_TRUE(setReadOnly(second(), true));
  int writes = 0;
  setProfileFileWriter([&](const std::string& native, const std::string& bytes) {
    ++writes;
    return writeNativeFileAtomic(native, bytes);
  });
  EXPECT_FALSE(change());
  // The read-only file is found before the record is written, so no write happens at all.
  EXPECT_EQ(writes, 0);
  setReadOnly(second(), false);
  EXPECT_TRUE(before());
}

TEST_F(ProfileChanges, AChangeWhoseWaitForTheLockRanOutWritesNothing) {
  // The holder keeps the folder's write lock, so the commit's wait for it runs out.
  mvtest::FolderLockHolder holder;
  ASSERT_TRUE(holder.held());
  int writes = 0;
  setProfileFileWriter([&](const std::string& native, const std::string& bytes) {
    ++writes;
    return writeNativeFileAtomic(native, bytes);
  });
  {
    ProfileChange change;
    change.writeFile(folder + "\\System32\\MVPSD.SYS", "whole");
    change.writeFile(folder + "\\other.txt", "other");
    EXPECT_FALSE(change.commit());
  }
  EXPECT_TRUE(folderWriteStatus().waitRanOut);
  EXPECT_EQ(folderWriteStatus().why, FolderWriteStatus::OtherProgram);
  // The status reports that the wait ran out because another program holds the folder, and nothing
  // was written, not even the record.
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(before());
  EXPECT_FALSE(fileExists(folder + "\\other.txt"));
  EXPECT_TRUE(holder.release());
}

TEST_F(PrivateProfile, AFileReplacedWholeIsWrittenAlthoughTheCacheHeldItsBytesBeforeAnotherProcessChangedIt) {
  ASSERT_TRUE(profileWriteFile(file(), "[A]\r\nk=mine\r\n"));
  ASSERT_EQ(profileGetString("A", "k", file()).value(), "mine");
  // Another process replaces it behind the cache (same size, new file).
  ASSERT_TRUE(writeNativeFileAtomic(native("Profiles/test.ini"), "[A]\r\nk=othr\r\n"));
  // The second write has the same bytes as the first, and the outside file has the same size; the
  // write must still happen even though the cache held those exact bytes, because the disk now
  // says "othr".
  ASSERT_TRUE(profileWriteFile(file(), "[A]\r\nk=mine\r\n"));
  EXPECT_EQ(text(), "[A]\r\nk=mine\r\n");
}
