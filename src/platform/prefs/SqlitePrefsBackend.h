#pragma once

#include "platform/prefs/PrefsBackend.h"

#include <filesystem>
#include <memory>

namespace kp {

// Preferences in one SQLite file, readable with the sqlite3 tool:
//   CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)
// `type` is 'int', 'float' or 'string'; `value` has no declared type, so it keeps
// what was bound: ints as INTEGER, floats as REAL (a 32-bit float widened to a
// double, so it narrows back bit-exactly) and strings as TEXT. SQLite cannot store
// a NaN (it becomes NULL); a float row holding NULL reads as a quiet NaN.
//
// Durability: rollback journal (journal_mode=DELETE) with synchronous=FULL. Each
// Save is one transaction, so a process killed or a machine losing power at any
// moment leaves the previous save or the new one; a save is on disk when Save()
// returns. Saves are rare (end of a stage, pause, quit), so the fsyncs cost
// nothing that matters, and the store stays one file when the game is not running.
//
// Recovery: when Load finds a file that is not a database, is damaged, has another
// schema or holds a row it cannot read, it renames the file (and any journal beside
// it) to "<path>.corrupt-<UTC time>", logs one warning naming both paths and starts
// a fresh store. A file that cannot be opened for other reasons (locked, no
// permission, missing folder) is left alone: the run keeps its values in memory
// and each Save warns (it does not retry: the file may hold the player's data,
// which this run's defaults must not overwrite).
class SqlitePrefsBackend final : public PrefsBackend {
 public:
  explicit SqlitePrefsBackend(std::filesystem::path path);
  ~SqlitePrefsBackend() override;
  SqlitePrefsBackend(const SqlitePrefsBackend&) = delete;
  SqlitePrefsBackend& operator=(const SqlitePrefsBackend&) = delete;

  PrefsValues Load() override;
  bool Save(const PrefsValues& values) override;

  const std::filesystem::path& Path() const;
  // Where Load moved an unreadable store; empty when it moved nothing.
  const std::filesystem::path& MovedAsidePath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kp
