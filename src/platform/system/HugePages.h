#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kp {

// The software rasterizer bins every frame into heap memory and walks it again
// on its threads; on 4 KiB pages that misses the TLB so often (worse in a
// virtual machine) that a frame costs about a fifth more. glibc backs its heap
// with transparent huge pages only when asked by GLIBC_TUNABLES, which it reads
// once at start-up, so an executable that wants them starts itself again.

// The GLIBC_TUNABLES value that asks for huge pages, keeping the tunables already
// set in `current` (null when unset). Nothing when no restart is wanted: the value
// names glibc.malloc.hugetlb already (so a player's own choice, 0 included,
// stands), or `thpMode` (the text of the kernel's transparent_hugepage/enabled)
// says the kernel gives none.
std::optional<std::string> TunablesAskingForHugePages(const char* current, std::string_view thpMode);

// Runs this program again with `argv` and GLIBC_TUNABLES asking for huge pages,
// when that is wanted on this system. Returns only when it is not wanted or the
// restart failed (logged); the caller then goes on as it is. Call first thing in
// main, before threads or open files matter.
void RestartWithHugePages(char* const argv[]);
// The same with another program in its place.
void RestartWithHugePages(const char* executable, char* const argv[]);

}  // namespace kp
