#include "platform/system/HugePages.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/log/Log.h"

namespace kp {

namespace {

constexpr std::string_view kTunable = "glibc.malloc.hugetlb";

// "always [madvise] never": the bracketed word is the kernel's mode.
bool KernelGivesHugePages(std::string_view thpMode) {
  const size_t open = thpMode.find('[');
  if (open == std::string_view::npos) return false;
  const size_t close = thpMode.find(']', open);
  if (close == std::string_view::npos) return false;
  const std::string_view mode = thpMode.substr(open + 1, close - open - 1);
  return mode == "always" || mode == "madvise";
}

bool NamesTunable(std::string_view tunables) {
  // Tunables are name=value pairs separated by colons.
  size_t start = 0;
  while (start <= tunables.size()) {
    size_t end = tunables.find(':', start);
    if (end == std::string_view::npos) end = tunables.size();
    const std::string_view pair = tunables.substr(start, end - start);
    if (pair.substr(0, pair.find('=')) == kTunable) return true;
    start = end + 1;
  }
  return false;
}

// Read before the restart and closed again, so the file is not handed on.
std::string KernelHugePageMode() {
  std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The program's own file by its real name: run as /proc/self/exe it would be
// listed as "exe" by ps, top and pkill.
std::string OwnExecutable() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("/proc/self/exe") : path.string();
}

}  // namespace

std::optional<std::string> TunablesAskingForHugePages(const char* current, std::string_view thpMode) {
  if (!KernelGivesHugePages(thpMode)) return std::nullopt;
  const std::string_view set = current ? std::string_view(current) : std::string_view();
  if (NamesTunable(set)) return std::nullopt;
  std::string value(set);
  if (!value.empty()) value += ':';
  value += kTunable;
  value += "=1";
  return value;
}

void RestartWithHugePages(const char* executable, char* const argv[]) {
#ifdef __GLIBC__
  const std::optional<std::string> tunables =
      TunablesAskingForHugePages(std::getenv("GLIBC_TUNABLES"), KernelHugePageMode());
  if (!tunables) return;
  if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
  execv(executable, argv);
  // Still here: run on small pages. The variable stays, so nothing started
  // from here tries again.
  LogWarning("Could not restart {} with huge pages ({}); running on small pages", executable, std::strerror(errno));
#else
  (void)executable;
  (void)argv;
#endif
}

void RestartWithHugePages(char* const argv[]) { RestartWithHugePages(OwnExecutable().c_str(), argv); }

}  // namespace kp
