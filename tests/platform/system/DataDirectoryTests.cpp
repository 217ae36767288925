/*
 * Checks how the data folder is chosen from the environment and how it is created on disk. The
 * choice is tested as a plain function over a table of values, then once through real environment
 * variables that are overridden for a scope. Creation runs inside a temporary folder made for each
 * test and covers missing parents, repeated calls, blocked or locked paths and an empty root.
 */
#include "platform/system/DataDirectory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace kp {
namespace {

struct DefaultRootCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only characters
  // that GoogleTest accepts there.
  const char* name;
  // Null stands for an unset variable and is tested apart from an empty string; both make the
  // choice fall back to home.
  const char* xdgDataHome;
  const char* home;
  // Empty when neither variable yields a folder.
  const char* expected;
};

class DefaultRootTest : public ::testing::TestWithParam<DefaultRootCase> {};

TEST_P(DefaultRootTest, FollowsTheXdgRule) {
  const DefaultRootCase& c = GetParam();
  EXPECT_EQ(DataDirectory::DefaultRoot(c.xdgDataHome, c.home), std::filesystem::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultRootTest,
    ::testing::Values(
        DefaultRootCase{"XdgWins", "/xdg/data", "/home/p", "/xdg/data/knifepath"},
        DefaultRootCase{"NoXdg", nullptr, "/home/p", "/home/p/.local/share/knifepath"},
        DefaultRootCase{"EmptyXdg", "", "/home/p", "/home/p/.local/share/knifepath"},
        DefaultRootCase{"RelativeXdgIgnored", "rel/data", "/home/p", "/home/p/.local/share/knifepath"},
        DefaultRootCase{"XdgWithoutHome", "/xdg", nullptr, "/xdg/knifepath"},
        DefaultRootCase{"Neither", nullptr, nullptr, ""},
        DefaultRootCase{"BothEmpty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied before the change, because setenv may invalidate the pointer that
  // getenv returned. A null value unsets the variable.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Overrides of one variable nest, since objects are destroyed in reverse order and each puts
  // back what it found.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

class DataDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Removing first clears what
    // an earlier run with the same id may have left.
    dir_ = std::filesystem::temp_directory_path() /
           ("knifepath-system-tests-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
};

TEST_F(DataDirectoryTest, FromEnvironmentReadsTheVariables) {
  ScopedEnv xdg("XDG_DATA_HOME", dir_.c_str());
  EXPECT_EQ(DataDirectory::FromEnvironment().Root(), dir_ / "knifepath");
  // Hides the value set above, so the lookup falls through to HOME.
  ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
  ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(DataDirectory::FromEnvironment().Root(), "/home/someone/.local/share/knifepath");
}

TEST_F(DataDirectoryTest, CreateMakesMissingParentsAndIsRepeatable) {
  const DataDirectory data(dir_ / "a" / "b" / "knifepath");
  std::string error;
  ASSERT_TRUE(data.Create(&error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(data.Root()));
  EXPECT_TRUE(data.Create(&error)) << error;
  EXPECT_EQ(data.File("prefs.sqlite"), dir_ / "a" / "b" / "knifepath" / "prefs.sqlite");
}

TEST_F(DataDirectoryTest, FileInTheWayIsAnErrorNamingThePath) {
  // The temporary stream closes at the end of the statement, so the file exists before the loop.
  // The loop tries it as the root itself and as the root's parent.
  std::ofstream(dir_ / "blocker") << "not a folder";
  for (const auto& root : {dir_ / "blocker", dir_ / "blocker" / "knifepath"}) {
    SCOPED_TRACE(root.string());
    std::string error;
    EXPECT_FALSE(DataDirectory(root).Create(&error));
    EXPECT_NE(error.find(root.string()), std::string::npos) << error;
  }
}

TEST_F(DataDirectoryTest, UnwritableParentIsAnError) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root ignores folder permissions";
  }
  std::filesystem::create_directories(dir_ / "locked");
  // Read and execute without write lets the folder be entered, but nothing can be created in it.
  std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_exec);
  std::string error;
  EXPECT_FALSE(DataDirectory(dir_ / "locked" / "knifepath").Create(&error));
  EXPECT_NE(error.find("locked"), std::string::npos) << error;
  // Deleting entries inside a folder needs write permission on it, so it is given back before
  // TearDown.
  std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::owner_all);
}

TEST_F(DataDirectoryTest, EmptyRootTellsHowToChooseOne) {
  std::string error;
  EXPECT_FALSE(DataDirectory().Create(&error));
  EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
  EXPECT_FALSE(DataDirectory().Create());  // the message is optional
}

}  // namespace
}  // namespace kp
