/*
 * Tests the SQLite store on real files in a temporary folder: exact round trips, the table layout,
 * and what happens to a file that cannot be used. Small helpers write raw bytes, run SQL and read
 * rows through the plain C API, so the file is prepared and inspected without the code under test.
 * A store that can be opened but not understood is moved aside and replaced by a fresh one. A
 * store that cannot be reached is left alone, and saving to it fails for the rest of the run.
 */
#include "platform/prefs/SqlitePrefsBackend.h"

#include "TempDir.h"
#include "platform/log/LogCapture.h"
#include "platform/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kp {
namespace {

using namespace std::string_literals;

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the caller opens it. An existing file is truncated first.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on a database file with the plain C API, as an outside tool would.
void ExecSql(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // Copy the message before sqlite3_free releases it. The handle is closed before the result is
  // asserted, so a failing statement does not keep the file open.
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

struct Row {
  std::string key;
  std::string type;
  std::string storage;  // typeof(value)
  std::string text;     // value as the sqlite3 tool prints it
  friend bool operator==(const Row&, const Row&) = default;
};

// Lets gtest print rows in readable form when two row lists differ.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.key << ", " << row.type << ", " << row.storage << ", " << row.text
             << "}";
}

std::vector<Row> ReadRows(const std::filesystem::path& path) {
  std::vector<Row> rows;
  sqlite3* db = nullptr;
  // Opened read-only, so inspecting a store cannot create one where none exists. EXPECT is used
  // because ASSERT returns without a value and would not compile in a function that returns rows.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "SELECT key, type, typeof(value), CAST(value AS TEXT) FROM prefs "
                               "ORDER BY key",
                               -1, &statement, nullptr),
            SQLITE_OK);
  auto text = [&](int column) {
    // A null pointer means SQL NULL, which becomes an empty text; the typeof column still tells it
    // from a real empty string. The length comes from sqlite3_column_bytes, so text with a zero
    // byte inside is not cut short.
    const auto* bytes = sqlite3_column_text(statement, column);
    return bytes == nullptr ? std::string()
                            : std::string(reinterpret_cast<const char*>(bytes),
                                          static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
  };
  while (sqlite3_step(statement) == SQLITE_ROW) {
    rows.push_back(Row{text(0), text(1), text(2), text(3)});
  }
  // The statement must be finalized first, as sqlite3_close refuses to close a connection that
  // still has one.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

class SqlitePrefsTest : public ::testing::Test {
 protected:
  std::filesystem::path StorePath() const { return dir_ / "prefs.sqlite"; }

  // Files in the folder other than the store itself.
  std::vector<std::filesystem::path> OtherFiles() const {
    // Journals and moved-aside copies live in the same folder as the store, so listing that folder
    // finds both.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
      if (entry.path() != StorePath()) {
        files.push_back(entry.path());
      }
    }
    return files;
  }

  TempDir dir_;
};

TEST_F(SqlitePrefsTest, NewFileStartsEmptyAndRoundTripsThroughAReopen) {
  {
    Prefs prefs = Prefs::OpenFile(StorePath());
    EXPECT_TRUE(prefs.Values().empty());
    prefs.SetInt("moneys", 50);
    prefs.SetFloat("UISkinProgress", 0.3f);
    prefs.SetString("nickname", "Player");
    ASSERT_TRUE(prefs.Save());
  }
  Prefs prefs = Prefs::OpenFile(StorePath());
  EXPECT_EQ(prefs.GetInt("moneys"), 50);
  EXPECT_EQ(prefs.GetFloat("UISkinProgress"), 0.3f);
  EXPECT_EQ(prefs.GetString("nickname"), "Player");
  EXPECT_EQ(prefs.Values().size(), 3u);
  EXPECT_TRUE(OtherFiles().empty()) << "no journal or copy is left beside the store";
}

TEST_F(SqlitePrefsTest, AwkwardValuesRoundTripExactly) {
  const std::vector<float> floats = {0.0f,
                                     -0.0f,
                                     0.1f,
                                     -1.5e-30f,
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::epsilon(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     16777217.0f,
                                     1.0f / 3.0f};
  // The s suffix on the literal with a zero byte keeps all of it; as a plain C string it would end
  // after "nul".
  const std::vector<std::string> strings = {"",
                                            "it's \"quoted\"; DROP TABLE prefs; --",
                                            "gr\xC3\xBC\xC3\x9F \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\xAA",
                                            "nul\0inside"s,
                                            "\xFF\xFE not utf-8",
                                            "line\nbreak\ttab\r",
                                            std::string(100000, 'x')};
  const std::vector<std::int32_t> ints = {0, -1, 1, std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max()};
  PrefsValues written;
  for (std::size_t i = 0; i < floats.size(); ++i) {
    written.emplace("float " + std::to_string(i), floats[i]);
  }
  for (std::size_t i = 0; i < strings.size(); ++i) {
    // The strings double as keys: keys may hold anything too.
    written.emplace(strings[i], strings[i]);
  }
  for (std::size_t i = 0; i < ints.size(); ++i) {
    written.emplace("int " + std::to_string(i), ints[i]);
  }
  // The suffix applies to the joined literal, so this key carries quote and comment characters as
  // well as a zero byte followed by more text.
  written.emplace("ShopData_" "'; --\0key"s, 1);

  {
    SqlitePrefsBackend backend(StorePath());
    EXPECT_TRUE(backend.Load().empty());
    ASSERT_TRUE(backend.Save(written));
  }
  SqlitePrefsBackend reopened(StorePath());
  const PrefsValues read = reopened.Load();
  // The 13 floats, 7 strings, 5 ints and this last key make 26 entries. Equal sizes together with
  // the lookups below rule out both lost and extra keys.
  ASSERT_EQ(read.size(), written.size());
  for (const auto& [key, value] : written) {
    SCOPED_TRACE(key);
    auto it = read.find(key);
    ASSERT_NE(it, read.end());
    // The variant index is compared first, so a value that came back as another type fails here
    // and std::get below cannot throw.
    ASSERT_EQ(it->second.index(), value.index());
    if (const auto* f = std::get_if<float>(&value)) {
      // Floats are compared by their bits, because 0.0f == -0.0f is true and would hide a lost
      // sign.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(it->second)),
                std::bit_cast<std::uint32_t>(*f));
    } else {
      EXPECT_EQ(it->second, value);
    }
  }
}

TEST_F(SqlitePrefsTest, NanIsStoredAsNullAndReadsAsNan) {
  {
    Prefs prefs = Prefs::OpenFile(StorePath());
    prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(prefs.Save());
  }
  // SQLite stores a NaN as NULL, so the type column is what still marks the row as a float.
  EXPECT_EQ(ReadRows(StorePath()), (std::vector<Row>{{"nan", "float", "null", ""}}));
  LogCapture capture(LogCapture::Console::Silence);
  Prefs prefs = Prefs::OpenFile(StorePath());
  // The default of 1.0 shows the difference: getting it back would mean that the NULL row was
  // taken for an absent key.
  EXPECT_TRUE(std::isnan(prefs.GetFloat("nan", 1.0f)));
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
}

TEST_F(SqlitePrefsTest, TheFileIsReadableWithPlainSqlite) {
  {
    Prefs prefs = Prefs::OpenFile(StorePath());
    prefs.SetInt("Stage", 12);
    prefs.SetFloat("UISkinProgress", 0.5f);
    prefs.SetString("ShopData_Knives", "default,axe");
    prefs.SetInt("gone", 1);
    ASSERT_TRUE(prefs.Save());
    // The key is already on disk from the first save, so the second save has to remove its row.
    prefs.DeleteKey("gone");
    ASSERT_TRUE(prefs.Save());
  }
  EXPECT_EQ(ReadRows(StorePath()), (std::vector<Row>{
                                       {"ShopData_Knives", "string", "text", "default,axe"},
                                       {"Stage", "int", "integer", "12"},
                                       {"UISkinProgress", "float", "real", "0.5"},
                                   }));
}

TEST_F(SqlitePrefsTest, RowsWrittenByTheSqliteToolAreRead) {
  {
    Prefs prefs = Prefs::OpenFile(StorePath());
    // Saving with no values still creates the table, which the INSERT below needs.
    ASSERT_TRUE(prefs.Save());
  }
  ExecSql(StorePath(),
          "INSERT INTO prefs VALUES ('Stage', 'int', 3), ('UISkinProgress', 'float', 1), "
          "('speed', 'float', 2.5), ('nickname', 'string', 'Bo')");
  LogCapture capture(LogCapture::Console::Silence);
  Prefs prefs = Prefs::OpenFile(StorePath());
  EXPECT_EQ(prefs.GetInt("Stage"), 3);
  EXPECT_EQ(prefs.GetFloat("UISkinProgress"), 1.0f);  // an integer typed into a float row
  EXPECT_EQ(prefs.GetFloat("speed"), 2.5f);
  EXPECT_EQ(prefs.GetString("nickname"), "Bo");
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
}

// Each way a store can be unreadable: the file is moved aside untouched, one warning
// names both paths, the run starts from defaults and the fresh store works.
struct Unreadable {
  // Becomes the last part of the test's name, so it must be unique and contain letters and digits
  // only.
  const char* name;
  void (*make)(const std::filesystem::path& path);
};

class SqlitePrefsUnreadableTest : public SqlitePrefsTest,
                                  public ::testing::WithParamInterface<Unreadable> {};

TEST_P(SqlitePrefsUnreadableTest, IsMovedAsideAndReplacedByAFreshStore) {
  GetParam().make(StorePath());
  const bool isFile = std::filesystem::is_regular_file(StorePath());
  // The bytes are read before the backend touches the file, to compare with the moved copy later.
  // A directory has no bytes, so for it only the move itself is checked.
  const std::string original = isFile ? ReadBytes(StorePath()) : "";

  std::filesystem::path aside;
  {
    LogCapture capture(LogCapture::Console::Silence);
    auto backend = std::make_unique<SqlitePrefsBackend>(StorePath());
    // Prefs takes ownership of the backend, so this pointer is valid only while prefs lives.
    SqlitePrefsBackend* raw = backend.get();
    Prefs prefs(std::move(backend));
    // The path is already set here, before any value is read or saved: constructing the Prefs
    // loads the store and moves the bad one away.
    aside = raw->MovedAsidePath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    // The moved file's name begins with the store's whole path, so searching for that path alone
    // would also match inside it. The closing quote makes sure the store itself is named.
    EXPECT_EQ(capture.Count(LogLevel::Warning, {StorePath().string() + "'", aside.string()}), 1u);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_TRUE(prefs.Values().empty());
    EXPECT_EQ(prefs.GetInt("moneys", 50), 50);
    prefs.SetInt("moneys", 60);
    ASSERT_TRUE(prefs.Save());
  }
  EXPECT_EQ(aside.parent_path(), dir_.Path());
  // rfind with position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(aside.filename().string().rfind("prefs.sqlite.corrupt-", 0), 0u) << aside;
  ASSERT_TRUE(std::filesystem::exists(aside));
  if (isFile) {
    EXPECT_EQ(ReadBytes(aside), original);
  }
  LogCapture capture(LogCapture::Console::Silence);
  // A second open without a warning shows that the replacement is a proper store and not just
  // usable in the run that made it.
  Prefs prefs = Prefs::OpenFile(StorePath());
  EXPECT_EQ(prefs.GetInt("moneys"), 60);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
}

void MakeTable(const std::filesystem::path& path, const char* sql) { ExecSql(path, sql); }

// The cases go from files that are no database, through databases with the wrong table, to a
// correct table with one bad row. A single bad row is enough to set the whole store aside.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlitePrefsUnreadableTest,
    ::testing::Values(
        Unreadable{"GarbageBytes",
                   [](const auto& path) {
                     std::string bytes;
                     for (int i = 0; i < 5000; ++i) {
                       // Gives the same bytes on each run, starting 0, 138, so the file lacks the
                       // header text that SQLite looks for.
                       bytes += static_cast<char>((i * 7919) % 251);
                     }
                     WriteBytes(path, bytes);
                   }},
        Unreadable{"TextFile", [](const auto& path) { WriteBytes(path, "moneys=50\n"); }},
        Unreadable{"TruncatedDatabase",
                   [](const auto& path) {
                     MakeTable(path,
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT "
                               "NULL, value); INSERT INTO prefs VALUES ('a', 'int', 1);");
                     // The first 1500 bytes keep the database header intact but cut into the first
                     // page, which is 4096 bytes by default. A check of the header alone would
                     // accept this file.
                     WriteBytes(path, ReadBytes(path).substr(0, 1500));
                   }},
        Unreadable{"OtherTableOnly",
                   [](const auto& path) { MakeTable(path, "CREATE TABLE scores (n INTEGER)"); }},
        Unreadable{"PrefsTableWithOtherColumns",
                   [](const auto& path) {
                     MakeTable(path, "CREATE TABLE prefs (name TEXT, data BLOB)");
                   }},
        Unreadable{"PrefsValueColumnWithAffinity",
                   [](const auto& path) {
                     // The column names are right, but TEXT affinity would turn a stored integer 1
                     // into the text '1', so ints could not keep their storage type.
                     MakeTable(path,
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT "
                               "NULL, value TEXT)");
                   }},
        Unreadable{"PrefsIsAView",
                   [](const auto& path) {
                     // The view offers the right column names and even a valid row, so a check
                     // that only selects from prefs would pass. A plain view cannot be written to,
                     // though.
                     MakeTable(path, "CREATE VIEW prefs AS SELECT 'a' AS key, 'int' AS type, 1 AS value");
                   }},
        Unreadable{"UnknownType",
                   [](const auto& path) {
                     MakeTable(path,
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT "
                               "NULL, value); INSERT INTO prefs VALUES ('a', 'bool', 1);");
                   }},
        Unreadable{"TextInAnIntRow",
                   [](const auto& path) {
                     // The value column has no declared type, so SQLite keeps 'seven' as text and
                     // the mismatch appears only when the row is read.
                     MakeTable(path,
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT "
                               "NULL, value); INSERT INTO prefs VALUES ('a', 'int', 'seven');");
                   }},
        Unreadable{"IntBeyond32Bits",
                   [](const auto& path) {
                     // 4294967296 is 2 to the power 32; cut down to 32 bits it would silently read
                     // as 0.
                     MakeTable(path,
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT "
                               "NULL, value); INSERT INTO prefs VALUES ('a', 'int', 4294967296);");
                   }},
        Unreadable{"BlobInAStringRow",
                   [](const auto& path) {
                     // The type column says string, but x'00ff' is a blob, and a blob is not
                     // accepted as text.
                     MakeTable(path,
                               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT "
                               "NULL, value); INSERT INTO prefs VALUES ('a', 'string', x'00ff');");
                   }},
        Unreadable{"Directory",
                   [](const auto& path) { std::filesystem::create_directories(path / "inside"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsTest, JournalsBesideAnUnreadableStoreDoNotReachTheFreshStore) {
  WriteBytes(StorePath(), "not a database at all, not even close to one");
  const auto journal = dir_ / "prefs.sqlite-journal";
  const auto wal = dir_ / "prefs.sqlite-wal";
  // SQLite finds these files by the store's name alone, so if they stayed they would be taken as
  // belonging to the fresh store.
  WriteBytes(journal, std::string(512, '\x01'));
  WriteBytes(wal, std::string(512, '\x02'));
  LogCapture capture(LogCapture::Console::Silence);
  SqlitePrefsBackend backend(StorePath());
  EXPECT_TRUE(backend.Load().empty());
  EXPECT_FALSE(backend.MovedAsidePath().empty());
  // SQLite discards journals it cannot use when it closes the unreadable file; any
  // it left would have moved aside with the store.
  EXPECT_FALSE(std::filesystem::exists(journal));
  EXPECT_FALSE(std::filesystem::exists(wal));
  EXPECT_TRUE(backend.Save({{"a", 1}}));
  // Read back through the C API, the fresh store holds just the row saved above.
  EXPECT_EQ(ReadRows(StorePath()).size(), 1u);
}

TEST_F(SqlitePrefsTest, SecondCorruptionOnTheSameSecondGetsItsOwnName) {
  LogCapture capture(LogCapture::Console::Silence);
  std::vector<std::filesystem::path> asides;
  for (int i = 0; i < 2; ++i) {
    // The number makes the two files differ, so the checks below can tell which content ended up
    // under which name.
    WriteBytes(StorePath(), "garbage number " + std::to_string(i) + std::string(600, '#'));
    SqlitePrefsBackend backend(StorePath());
    backend.Load();
    asides.push_back(backend.MovedAsidePath());
  }
  ASSERT_NE(asides[0], asides[1]);
  // "garbage number 0" is exactly 16 characters. Finding it intact shows that the second move did
  // not overwrite the first copy.
  EXPECT_EQ(ReadBytes(asides[0]).substr(0, 16), "garbage number 0");
  EXPECT_EQ(ReadBytes(asides[1]).substr(0, 16), "garbage number 1");
}

TEST_F(SqlitePrefsTest, StoreOutOfReachIsLeftAloneAndSavesFail) {
  // The parent folder does not exist, so there is no file to read and none to move aside.
  const auto path = dir_ / "no-such-folder" / "prefs.sqlite";
  LogCapture capture(LogCapture::Console::Silence);
  auto backend = std::make_unique<SqlitePrefsBackend>(path);
  SqlitePrefsBackend* raw = backend.get();
  Prefs prefs(std::move(backend));
  EXPECT_TRUE(raw->MovedAsidePath().empty());
  EXPECT_EQ(capture.Count(LogLevel::Warning, {path.string()}), 1u);
  prefs.SetInt("a", 1);
  EXPECT_FALSE(prefs.Save());
  // The capture covers the whole test, so this is the warning from opening plus one from the
  // failed save.
  EXPECT_EQ(capture.Count(LogLevel::Warning, {path.string()}), 2u);
  EXPECT_EQ(prefs.GetInt("a"), 1);
  // Creating the folder later does not make this run overwrite a store it never read.
  std::filesystem::create_directories(path.parent_path());
  // The path could be written now, but the load at the start failed, and the backend keeps
  // refusing for as long as it lives.
  EXPECT_FALSE(prefs.Save());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SqlitePrefsTest, SaveWithoutLoadWritesTheGivenState) {
  {
    SqlitePrefsBackend backend(StorePath());
    ASSERT_TRUE(backend.Save({{"x", 1}, {"y", 2}}));
  }
  {
    SqlitePrefsBackend backend(StorePath());
    // This backend never loaded x and y. Had Save merged its values into the table, three rows
    // would be left; it replaces the contents, so only z remains.
    ASSERT_TRUE(backend.Save({{"z", "3"}}));
  }
  EXPECT_EQ(ReadRows(StorePath()), (std::vector<Row>{{"z", "string", "text", "3"}}));
}

}  // namespace
}  // namespace kp
