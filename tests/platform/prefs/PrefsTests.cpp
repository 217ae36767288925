/*
 * Checks the typed key-value behaviour of Prefs against a store held in memory: defaults, type
 * changes, deletion, and what a save does and does not keep. The fixture owns the storage and
 * hands it to a new backend on each Open, so opening twice within one test plays the part of a
 * restart. Tests also reach into that storage to read what was saved, count saves or make them
 * fail.
 */
#include "platform/prefs/Prefs.h"

#include "platform/log/LogCapture.h"
#include "platform/prefs/MemoryPrefsBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kp {
namespace {

class PrefsTest : public ::testing::Test {
 protected:
  // The backend shares storage_ with the fixture, so saved values outlive the Prefs object that
  // wrote them.
  Prefs Open() { return Prefs(std::make_unique<MemoryPrefsBackend>(storage_)); }

  std::shared_ptr<MemoryPrefsStorage> storage_ = std::make_shared<MemoryPrefsStorage>();
};

TEST_F(PrefsTest, MissingKeysReadAsTheReadersDefault) {
  Prefs prefs = Open();
  EXPECT_EQ(prefs.GetInt("moneys", 50), 50);
  EXPECT_EQ(prefs.GetInt("Stage"), 0);
  EXPECT_EQ(prefs.GetFloat("UISkinProgress", 0.25f), 0.25f);
  EXPECT_EQ(prefs.GetFloat("UISkinProgress"), 0.0f);
  EXPECT_EQ(prefs.GetString("nickname", "Player"), "Player");
  EXPECT_EQ(prefs.GetString("booster"), "");
  // Reading with a default of 50 must not store the 50, or the key would exist by now.
  EXPECT_FALSE(prefs.HasKey("moneys"));
}

// Each stored value read through each reader: only its own type sees it.
TEST_F(PrefsTest, AValueOfAnotherTypeReadsAsTheDefault) {
  Prefs prefs = Open();
  prefs.SetInt("i", 7);
  prefs.SetFloat("f", 7.5f);
  prefs.SetString("s", "7");
  EXPECT_EQ(prefs.GetInt("i", -1), 7);
  EXPECT_EQ(prefs.GetFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(prefs.GetString("i", "d"), "d");
  EXPECT_EQ(prefs.GetInt("f", -1), -1);
  EXPECT_EQ(prefs.GetFloat("f", -1.0f), 7.5f);
  EXPECT_EQ(prefs.GetString("f", "d"), "d");
  EXPECT_EQ(prefs.GetInt("s", -1), -1);
  EXPECT_EQ(prefs.GetFloat("s", -1.0f), -1.0f);
  EXPECT_EQ(prefs.GetString("s", "d"), "7");
  EXPECT_TRUE(prefs.HasKey("i") && prefs.HasKey("f") && prefs.HasKey("s"));
}

TEST_F(PrefsTest, SetOfAnotherTypeReplacesTheValueAndItsType) {
  Prefs prefs = Open();
  prefs.SetInt("key", 3);
  prefs.SetString("key", "three");
  EXPECT_EQ(prefs.GetInt("key", -1), -1);
  EXPECT_EQ(prefs.GetString("key"), "three");
  prefs.SetInt("key", 4);
  EXPECT_EQ(prefs.GetInt("key"), 4);
  EXPECT_EQ(prefs.Values().size(), 1u);
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
  Prefs prefs = Open();
  prefs.SetInt("a", 1);
  prefs.SetString("b", "2");
  prefs.DeleteKey("a");
  // Deleting an absent key does nothing, and "b" is still there afterwards.
  prefs.DeleteKey("never there");
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_EQ(prefs.GetInt("a", 9), 9);
  EXPECT_TRUE(prefs.HasKey("b"));
  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("b"));
  EXPECT_TRUE(prefs.Values().empty());
}

TEST_F(PrefsTest, OnlySavedStateSurvivesARestart) {
  {
    Prefs prefs = Open();
    prefs.SetInt("Stage", 4);
    prefs.SetString("nickname", "Ann");
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("Stage", 5);  // a win, then the process ends before the next save
    prefs.DeleteKey("nickname");
  }
  Prefs prefs = Open();
  EXPECT_EQ(prefs.GetInt("Stage"), 4);
  EXPECT_EQ(prefs.GetString("nickname"), "Ann");
  // The count stays at 1 because destroying a Prefs does not save; the later Stage of 5 and the
  // deleted nickname are lost with it.
  EXPECT_EQ(storage_->saveCount, 1);
}

TEST_F(PrefsTest, SaveWritesTheWholeStateIncludingDeletions) {
  Prefs prefs = Open();
  prefs.SetInt("a", 1);
  prefs.SetInt("b", 2);
  ASSERT_TRUE(prefs.Save());
  prefs.DeleteKey("a");
  prefs.SetFloat("c", 0.5f);
  ASSERT_TRUE(prefs.Save());
  // Comparing the full map proves that "a" is gone from storage too, not just from memory.
  EXPECT_EQ(storage_->values, (PrefsValues{{"b", 2}, {"c", 0.5f}}));
}

TEST_F(PrefsTest, FailedSaveWarnsKeepsMemoryAndALaterSaveRetries) {
  Prefs prefs = Open();
  prefs.SetInt("coins", 10);
  storage_->failSaves = true;
  {
    LogCapture capture(LogCapture::Console::Silence);
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
  }
  EXPECT_TRUE(storage_->values.empty());
  EXPECT_EQ(prefs.GetInt("coins"), 10);
  storage_->failSaves = false;
  // No value is set between the two saves, so a failed save must not count the state as already
  // written.
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(storage_->values, (PrefsValues{{"coins", 10}}));
}

TEST_F(PrefsTest, InMemoryPrefsStartEmptyAndSave) {
  Prefs prefs = Prefs::InMemory();
  EXPECT_TRUE(prefs.Values().empty());
  prefs.SetString("k", "v");
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(prefs.GetString("k"), "v");
}

}  // namespace
}  // namespace kp
