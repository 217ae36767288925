#include "platform/system/HugePages.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace kp {
namespace {

TEST(HugePages, TunablesAskForThemOnlyWhenNothingSaysOtherwise) {
  struct Case {
    const char* current;
    const char* thpMode;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {nullptr, "always [madvise] never", "glibc.malloc.hugetlb=1"},
      {"", "[always] madvise never", "glibc.malloc.hugetlb=1"},
      // Other tunables stay as they are.
      {"glibc.malloc.check=3", "always [madvise] never", "glibc.malloc.check=3:glibc.malloc.hugetlb=1"},
      {"glibc.malloc.check=3:glibc.pthread.rseq=0", "always [madvise] never",
       "glibc.malloc.check=3:glibc.pthread.rseq=0:glibc.malloc.hugetlb=1"},
      // A choice already made stands, small pages included.
      {"glibc.malloc.hugetlb=0", "always [madvise] never", std::nullopt},
      {"glibc.malloc.check=3:glibc.malloc.hugetlb=2", "always [madvise] never", std::nullopt},
      // A longer name is another tunable.
      {"glibc.malloc.hugetlbx=0", "always [madvise] never", "glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1"},
      // No huge pages from the kernel: no reason to start again.
      {nullptr, "always madvise [never]", std::nullopt},
      {nullptr, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current ? c.current : "(unset)") + " / " + c.thpMode);
    EXPECT_EQ(TunablesAskingForHugePages(c.current, c.thpMode), c.expected);
  }
}

// Runs RestartWithHugePages in a child whose "executable" is env(1), and returns
// what the child printed after a newline: env's listing when it restarted, else a
// marker.
std::string RunRestartInChild(const char* tunables, const char* executable = "/usr/bin/env") {
  int out[2];
  if (pipe(out) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    if (tunables) setenv("GLIBC_TUNABLES", tunables, 1);
    else unsetenv("GLIBC_TUNABLES");
    char name[] = "env";
    char* const argv[] = {name, nullptr};
    RestartWithHugePages(executable, argv);
    const char stayed[] = "STAYED\n";
    (void)!write(STDOUT_FILENO, stayed, sizeof stayed - 1);
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return "\n" + text;
}

TEST(HugePages, RestartRunsTheExecutableAgainWithTheTunable) {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  const std::string mode((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!TunablesAskingForHugePages(nullptr, mode)) GTEST_SKIP() << "this kernel gives no transparent huge pages";

  const std::string fresh = RunRestartInChild(nullptr);
  EXPECT_NE(fresh.find("\nGLIBC_TUNABLES=glibc.malloc.hugetlb=1\n"), std::string::npos) << fresh;
  EXPECT_EQ(fresh.find("STAYED"), std::string::npos);

  const std::string kept = RunRestartInChild("glibc.malloc.check=3");
  EXPECT_NE(kept.find("\nGLIBC_TUNABLES=glibc.malloc.check=3:glibc.malloc.hugetlb=1\n"), std::string::npos) << kept;

  // Asked already (by the first start, or by the player): no second restart.
  EXPECT_EQ(RunRestartInChild("glibc.malloc.hugetlb=1"), "\nSTAYED\n");
  EXPECT_EQ(RunRestartInChild("glibc.malloc.hugetlb=0"), "\nSTAYED\n");
  // A restart that cannot happen leaves the program running as it was.
  EXPECT_EQ(RunRestartInChild(nullptr, "/nonexistent/knifepath"), "\nSTAYED\n");
}

}  // namespace
}  // namespace kp
