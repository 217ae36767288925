/*
 * Kills a process with SIGKILL while it saves and checks that the file left behind holds one
 * complete save. Each round forks a child that writes numbered generations to the store in a loop
 * and reports its first finished save through a pipe. The parent waits for that byte, sleeps a
 * little, kills and reaps the child, then loads the same file itself. The file carries over from
 * round to round, so the generation number has to keep growing.
 */
#include "platform/prefs/SqlitePrefsBackend.h"

#include "TempDir.h"
#include "platform/log/LogCapture.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace kp {
namespace {

// Enough keys, with long enough values, that one save spans several database pages:
// a save that was not atomic would leave pages of two generations.
constexpr int kKeys = 200;

std::string KeyName(int i) { return "key " + std::to_string(i); }

std::string TextOf(std::int32_t generation) {
  // The generation is part of the text, so a value left from an older save differs from its
  // neighbours. At about 113 bytes each, 200 values come to over 22 kB.
  return "generation " + std::to_string(generation) + " " + std::string(100, 'g');
}

// The child: saves generation after generation until it is killed. After its first
// save it writes one byte to `ready`.
[[noreturn]] void SaveForever(const std::filesystem::path& path, int ready) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  Prefs prefs = Prefs::OpenFile(path);
  // Continues from the number on disk: if the last round left 40, the first save here writes 41.
  std::int32_t generation = prefs.GetInt("generation", 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool signalled = false;
  while (std::chrono::steady_clock::now() < deadline) {
    ++generation;
    prefs.SetInt("generation", generation);
    for (int i = 0; i < kKeys; ++i) {
      prefs.SetString(KeyName(i), TextOf(generation));
    }
    if (!prefs.Save()) {
      ::_exit(2);
    }
    if (!signalled) {
      signalled = true;
      const char byte = 1;
      if (::write(ready, &byte, 1) != 1) {
        ::_exit(3);
      }
    }
  }
  ::_exit(4);  // never killed: the parent is broken
}

TEST(PrefsCrashTest, KillingASavingProcessAlwaysLeavesOneWholeSave) {
  TempDir dir;
  const std::filesystem::path path = dir / "prefs.sqlite";
  constexpr int kRounds = 10;
  std::int32_t lastGeneration = 0;
  int roundsKilledMidTransaction = 0;

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      SaveForever(path, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    char byte = 0;
    // If the child dies before writing, read returns 0 instead of blocking, because the parent has
    // closed its own copy of the write end.
    const bool childSaved = ::read(pipeFds[0], &byte, 1) == 1;
    ::close(pipeFds[0]);
    // Kill at moments spread over several saves, never twice the same.
    std::this_thread::sleep_for(std::chrono::microseconds(300 + (round * 1733) % 9000));
    ::kill(child, SIGKILL);
    int status = 0;
    // Reap before asserting on childSaved, so that a failing round leaves no zombie behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(childSaved) << "the child failed before its first save, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    // Look for the journal before the backend opens the store, since SQLite rolls a leftover
    // journal back and removes it.
    if (std::filesystem::exists(path.string() + "-journal")) {
      ++roundsKilledMidTransaction;
    }

    LogCapture capture(LogCapture::Console::Silence);
    SqlitePrefsBackend backend(path);
    const PrefsValues values = backend.Load();
    EXPECT_TRUE(backend.MovedAsidePath().empty());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kKeys + 1));
    const auto generation = values.find("generation");
    ASSERT_NE(generation, values.end());
    const std::int32_t saved = std::get<std::int32_t>(generation->second);
    EXPECT_GE(saved, lastGeneration + 1) << "a finished save was lost";
    for (int i = 0; i < kKeys; ++i) {
      const auto it = values.find(KeyName(i));
      ASSERT_NE(it, values.end()) << KeyName(i);
      ASSERT_EQ(it->second, PrefsValue(TextOf(saved))) << KeyName(i);
    }
    lastGeneration = saved;
  }
  RecordProperty("roundsKilledMidTransaction", roundsKilledMidTransaction);
}

}  // namespace
}  // namespace kp
