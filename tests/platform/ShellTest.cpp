// The programs the desktop's shell starts: the opener and the text viewer
// get the path they are handed as it is, byte for byte, and an empty input.
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestEnv.h"

using namespace mv::platform;
namespace fs = std::filesystem;

namespace {

TEST(Shell, TheOpenerAndTheViewerGetAPathThatIsNotUtf8ByteForByte) {
  // The desktop's opener, the one program on the search path (the viewer
  // falls back on it): it writes down the argument it got.
  const std::string folder = mvtest::makeTemporaryFolder("mvshell");
  // It writes down the line it reads from its input, too.
  std::ofstream(folder + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << folder << "/got.new'\n"
                                      << "IFS= read -r line; printf '%s' \"$line\" > '" << folder << "/input'\n"
                                      << "/bin/mv '" << folder << "/got.new' '" << folder << "/got'\n";
  fs::permissions(folder + "/xdg-open", fs::perms::owner_all);
  const mvtest::EnvironmentVariable path("PATH", folder);
  const std::string named = folder + "/caf\xE9";
  fs::create_directory(named);
  std::ofstream(named + "/notes\xFC.txt") << "notes";

  const auto handed = [&folder](bool started) {
    std::string got;
    if (started && mvtest::processEventsUntil([&] { return fs::exists(folder + "/got"); }))
      got = mvtest::slurp(folder + "/got");
    fs::remove(folder + "/got");
    return got;
  };
  // This process's input holds a line; the program started reads none of
  // it: its own input is empty.
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::write(input[1], "ours\n", 5), 5);
  ::close(input[1]);
  const int ownInput = ::dup(0);
  ::dup2(input[0], 0);
  EXPECT_EQ(handed(shellOpen(named, nullptr)), named);
  ::dup2(ownInput, 0);
  for (int fd : {input[0], ownInput}) ::close(fd);
  EXPECT_EQ(mvtest::slurp(folder + "/input"), "");
  EXPECT_EQ(handed(openTextViewer(named + "/notes\xFC.txt", nullptr)), named + "/notes\xFC.txt");
  fs::remove_all(folder);
}

}  // namespace
