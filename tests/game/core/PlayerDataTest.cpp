/*
 * Checks how the player's progress travels between a PlayerData value and the key-value store. The
 * in-memory tests cover defaults, key names, stored types and how odd values are read. The file
 * tests close the store, open it again and also read its rows with plain SQLite, so a save is
 * checked independently of the code that loads it. Both groups share one sample record whose
 * stored form is spelled out by hand.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "core/PlayerData.h"
#include "core/StoredKeys.h"
#include "platform/log/LogCapture.h"
#include "platform/prefs/Prefs.h"

namespace kp {
namespace {

// Each field differs from its default (moneys 1234 against 50, savedLastLevelPassed 12 against
// -1), so a field that is dropped on save or load shows up as a mismatch. The nickname carries a
// non-ASCII letter to exercise text encoding.
PlayerData Played() {
  PlayerData data;
  data.knife = 3;
  data.moneys = 1234;
  data.secondoryMoneys = 17;
  data.collectedKeys = 2;
  data.currentStage = 41;
  data.nickname = "Zoë the Knife";
  data.savedLastLevelPassed = 12;
  data.totalLevelsStarted = 57;
  return data;
}

TEST(PlayerData, AFreshInstallReadsTheDefaults) {
  const Prefs prefs = Prefs::InMemory();
  const PlayerData data = LoadPlayerData(prefs);
  EXPECT_EQ(data.knife, 0);
  EXPECT_EQ(data.moneys, 50);
  EXPECT_EQ(data.secondoryMoneys, 0);
  EXPECT_EQ(data.collectedKeys, 0);
  EXPECT_EQ(data.currentStage, 0);
  EXPECT_EQ(data.nickname, "Player");
  EXPECT_EQ(data.savedLastLevelPassed, -1);
  EXPECT_EQ(data.totalLevelsStarted, 0);
  EXPECT_EQ(data, PlayerData{});
}

TEST(PlayerData, SaveWritesTheKeysWithTheirStoredTypes) {
  Prefs prefs = Prefs::InMemory();
  ASSERT_TRUE(SavePlayerData(prefs, Played()));
  const std::map<std::string, PrefsValue, std::less<>> expected = {
      {"knife", std::int32_t{3}},         {"moneys", std::int32_t{1234}},
      {"secondoryMoneys", std::int32_t{17}}, {"Keys", std::int32_t{2}},
      {"Stage", std::int32_t{41}},        {"nickname", std::string("Zoë the Knife")},
      {"lastLevelNumber", std::int32_t{12}}, {"TotalLevelsStarted", std::int32_t{57}},
  };
  // Comparing the whole map also fails on an extra key, not just on a missing or mistyped one.
  EXPECT_EQ(prefs.Values(), expected);
  EXPECT_EQ(LoadPlayerData(prefs), Played());
}

TEST(PlayerData, SavingLeavesOtherOwnersKeysAlone) {
  Prefs prefs = Prefs::InMemory();
  prefs.SetString(StoredKeys::kBooster, "Bazooka");
  prefs.SetFloat(StoredKeys::kUISkinProgress, 0.25f);
  ASSERT_TRUE(SavePlayerData(prefs, Played()));
  EXPECT_EQ(prefs.GetString(StoredKeys::kBooster), "Bazooka");
  EXPECT_EQ(prefs.GetFloat(StoredKeys::kUISkinProgress), 0.25f);
}

TEST(PlayerData, AValueStoredWithAnotherTypeReadsAsItsDefault) {
  Prefs prefs = Prefs::InMemory();
  // The text "1000" is not parsed into a number and 4.0f is not narrowed to 4: both fall back to
  // 50 and 0. The correctly typed Keys value shows that one bad entry does not spoil the others.
  prefs.SetString(StoredKeys::kMoneys, "1000");
  prefs.SetFloat(StoredKeys::kStage, 4.0f);
  prefs.SetInt(StoredKeys::kNickname, 7);
  prefs.SetInt(StoredKeys::kKeys, 5);
  const PlayerData data = LoadPlayerData(prefs);
  EXPECT_EQ(data.moneys, 50);
  EXPECT_EQ(data.currentStage, 0);
  EXPECT_EQ(data.nickname, "Player");
  EXPECT_EQ(data.collectedKeys, 5);
}

TEST(PlayerData, ANegativeStageReadsAsTheFirstStageWithAWarning) {
  Prefs prefs = Prefs::InMemory();
  prefs.SetInt(StoredKeys::kStage, -3);
  prefs.SetInt(StoredKeys::kMoneys, -20);  // spending has no floor: kept as it is
  // The capture must exist before the load, because the warning is logged during it.
  LogCapture log(LogCapture::Console::Silence);
  const PlayerData data = LoadPlayerData(prefs);
  EXPECT_EQ(data.currentStage, 0);
  EXPECT_EQ(data.moneys, -20);
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Stage", "-3"}), 1u);
}

// A store file in a scratch folder of the test's own.
class PlayerDataFile : public ::testing::Test {
 protected:
  PlayerDataFile() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep runs in parallel from sharing a folder. The test info is
    // available here because the fixture is constructed while its test is current.
    dir = std::filesystem::temp_directory_path() /
          ("knifepath_playerdata_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    file = dir / "prefs.sqlite";
  }
  ~PlayerDataFile() override {
    // The overload with an error code does not throw on a file system error; an exception leaving
    // a destructor would end the process.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  struct Row {
    std::string type;
    int storage = 0;  // SQLITE_INTEGER, SQLITE_TEXT, ...
    std::string text;
  };
  // The rows as the sqlite3 tool sees them.
  std::map<std::string, Row> Rows() const {
    std::map<std::string, Row> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &statement, nullptr), SQLITE_OK);
    // A failed prepare leaves the statement null, and EXPECT does not stop the function, hence the
    // check before stepping.
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      Row row;
      row.type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      // The storage class has to be read before the text: asking for an integer column as text
      // converts it, and its reported type is undefined afterwards.
      row.storage = sqlite3_column_type(statement, 2);
      row.text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
      rows[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] = row;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
  }

  std::filesystem::path dir;
  std::filesystem::path file;
};

TEST_F(PlayerDataFile, ASaveReachesTheFileAndANewRunReadsItBack) {
  {
    // The block ends this store's lifetime before the file is opened again, so the values read
    // below come from the file.
    Prefs prefs = Prefs::OpenFile(file);
    EXPECT_EQ(LoadPlayerData(prefs), PlayerData{});
    ASSERT_TRUE(SavePlayerData(prefs, Played()));
  }
  Prefs reopened = Prefs::OpenFile(file);
  EXPECT_EQ(LoadPlayerData(reopened), Played());

  const auto rows = Rows();
  // Exactly as many rows as the list below, so finding each expected key also proves that no other
  // row was written.
  ASSERT_EQ(rows.size(), 8u);
  struct Expected {
    const char* key;
    const char* type;
    int storage;
    const char* text;
  };
  const Expected expected[] = {
      {"knife", "int", SQLITE_INTEGER, "3"},
      {"moneys", "int", SQLITE_INTEGER, "1234"},
      {"secondoryMoneys", "int", SQLITE_INTEGER, "17"},
      {"Keys", "int", SQLITE_INTEGER, "2"},
      {"Stage", "int", SQLITE_INTEGER, "41"},
      {"nickname", "string", SQLITE_TEXT, "Zoë the Knife"},
      {"lastLevelNumber", "int", SQLITE_INTEGER, "12"},
      {"TotalLevelsStarted", "int", SQLITE_INTEGER, "57"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.key);
    auto it = rows.find(e.key);
    ASSERT_NE(it, rows.end());
    EXPECT_EQ(it->second.type, e.type);
    EXPECT_EQ(it->second.storage, e.storage);
    EXPECT_EQ(it->second.text, e.text);
  }
}

TEST_F(PlayerDataFile, ValuesChangedAfterTheLastSaveAreNotStored) {
  {
    Prefs prefs = Prefs::OpenFile(file);
    PlayerData data = Played();
    // Stage 41 is saved here; the 42 set next never gets a save, so the reopened store must still
    // give 41.
    ASSERT_TRUE(SavePlayerData(prefs, data));
    // A win moves the stage in memory; the process ends before the next save.
    prefs.SetInt(StoredKeys::kStage, data.currentStage + 1);
  }
  Prefs reopened = Prefs::OpenFile(file);
  EXPECT_EQ(LoadPlayerData(reopened).currentStage, 41);
}

}  // namespace
}  // namespace kp
