#include "onboarding/Autoplayer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "avatar/Fighter.h"
#include "avatar/WeaponHandler.h"
#include "characters/Enemy.h"
#include "core/GameLayers.h"
#include "onboarding/RunSummary.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "support/GameHarness.h"
#include "support/TempAssets.h"
#include "ui/UIReviveScreen.h"

namespace kp {
namespace {

using test::GameHarness;
using test::TempAssets;

std::vector<nlohmann::ordered_json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::ordered_json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(nlohmann::ordered_json::parse(line));
  return lines;
}

// What the autoplayer pressed, and what the game looked like at that moment.
struct Press {
  Vec2 at;
  bool running = false;      // an attempt ran, with no offer or end screen up
  bool knifeReady = false;   // a knife was in the hand
  std::optional<Vec2> head;  // the nearest head in view, projected by the test
};

// Stands between the input and the autoplayer and writes down every press.
class PressRecorder final : public InputSource {
 public:
  PressRecorder(GameHarness& game, Autoplayer& player) : game_(game), player_(player) {}

  void Produce(int64_t frame, std::vector<InputEvent>& events) override {
    const size_t before = events.size();
    player_.Produce(frame, events);
    for (size_t i = before; i < events.size(); ++i)
      if (events[i].type == InputEvent::Type::Pointer && events[i].down) presses.push_back(Describe(events[i].position));
  }

  std::vector<Press> presses;

 private:
  Press Describe(Vec2 at) const {
    Press press;
    press.at = at;
    User* user = game_.user();
    if (!user) return press;
    const bool offer = game_.ui() && game_.ui()->reviveScreen && game_.ui()->reviveScreen->gameObject()->activeInHierarchy();
    press.running = user->gameIsRunning && !offer && !user->fighter->isFinish;
    press.knifeReady = user->fighter->weaponHandler->readyToThrow;
    press.head = NearestHead();
    return press;
  }

  // Heads are the enemies' colliders on the head layer; in view means in front
  // of the main camera and inside the screen. The point is raised by a knife's
  // fall over the flight to the head.
  std::optional<Vec2> NearestHead() const {
    const Camera* camera = game_.ui()->mainCamera.get();
    const Vec3 eye = camera->transform()->position();
    const float speed = game_.user()->settings.shellSpeed;
    const float fall = -PhysicsWorld::Of(game_.engine())->gravity().y;
    std::optional<Vec2> nearest;
    float best = 0;
    for (const Enemy* enemy : game_.scene().FindObjectsOfType<Enemy>()) {
      if (enemy->dead) continue;
      for (const Collider* col : enemy->GetComponentsInChildren<Collider>()) {
        if (col->gameObject()->layer() != GameLayers::kEnemyHead) continue;
        const Vec3 head = col->bounds().center;
        const Vec3 screen = camera->WorldToScreenPoint(head);
        const bool inView = screen.z > 0 && screen.x >= 0 && screen.y >= 0 && screen.x < camera->pixelWidth() &&
                            screen.y < camera->pixelHeight();
        const float distance = (head - eye).magnitude();
        if (inView && (!nearest || distance < best)) {
          const float flight = distance / speed;
          const Vec3 led = camera->WorldToScreenPoint(head + Vec3{0, 0.5f * fall * flight * flight, 0});
          nearest = Vec2{led.x, led.y};
          best = distance;
        }
      }
    }
    return nearest;
  }

  GameHarness& game_;
  Autoplayer& player_;
};

// The presses of `seconds` of autoplay from the start of the first stage.
std::vector<Press> Autoplay(std::uint64_t seed, double seconds) {
  GameHarness::Options options;
  options.seed = seed;
  GameHarness game(options);
  EXPECT_TRUE(game.loaded());
  Autoplayer player(game.engine(), seed, 1);
  PressRecorder recorder(game, player);
  game.runtime().input().SetSource(&recorder);
  game.RunSeconds(seconds);
  game.runtime().input().SetSource(&game.script);
  return recorder.presses;
}

// The whole loop through the real pointer: the start control, the knives at
// the enemies, the walk along the path, the win screen's button, the reload
// into the next stage; the data folder then holds what a player's would.
TEST(AutoplayerTest, WinsTheFirstStageByKillingItsEnemiesAndTheDataFolderHoldsTheRun) {
  TempAssets data("autoplay");
  {
    GameHarness::Options options;
    options.dataDir = data.root();
    GameHarness game(options);
    ASSERT_TRUE(game.loaded());
    const int enemies = static_cast<int>(game.scene().FindObjectsOfType<Enemy>().size());
    ASSERT_GT(enemies, 0);
    Autoplayer player(game.engine(), 5, 1);
    game.runtime().input().SetSource(&player);
    // A knife in a head slows the game down: each slow-down begun is a head hit.
    int headHits = 0;
    bool slowed = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
          const bool slow = game.engine().time().timeScale() < 0.5f;
          headHits += slow && !slowed;
          slowed = slow;
          return player.done();
        },
        120))
        << player.attempts().size() << " attempts ended";
    EXPECT_GE(headHits, 1) << "the aimed knives land on heads";
    // The win button's reload into the next stage.
    ASSERT_TRUE(game.RunUntil([&] { return game.user() && game.user()->currentStage == 1; }, 10));
    ASSERT_EQ(player.attempts().size(), 1u);
    const Autoplayer::Attempt& attempt = player.attempts()[0];
    EXPECT_TRUE(attempt.won);
    EXPECT_EQ(attempt.stage, 0);
    EXPECT_EQ(attempt.levelName, "stage_1_classic");
    EXPECT_GT(attempt.time, 1.0);
    EXPECT_EQ(attempt.kills, enemies) << "every stop's enemies die before the avatar passes it";
    game.runtime().input().SetSource(&game.script);
  }
  // The harness quit the game: it saved, and the analytics reached the file.
  Prefs prefs = Prefs::OpenFile(data.root() / "prefs.sqlite");
  EXPECT_EQ(prefs.GetInt("Stage", -1), 1);
  EXPECT_EQ(prefs.GetInt("TotalLevelsStarted", -1), 1);

  const auto events = ReadLines(data.root() / "analytics.jsonl");
  std::vector<nlohmann::ordered_json> starts, finishes;
  for (const auto& e : events) {
    if (e["event"] == "level_start") starts.push_back(e["params"]);
    if (e["event"] == "level_finish") finishes.push_back(e["params"]);
  }
  ASSERT_EQ(starts.size(), 1u);
  ASSERT_EQ(finishes.size(), 1u);
  std::vector<std::string> keys;
  for (auto it = finishes[0].begin(); it != finishes[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"level_number", "level_name", "level_count", "level_diff", "level_loop",
                                            "level_random", "level_type", "game_mode", "result", "time", "progress",
                                            "continue"}));
  EXPECT_EQ(starts[0]["level_name"], "stage_1_classic");
  EXPECT_EQ(starts[0]["level_count"], 1);
  EXPECT_EQ(starts[0]["level_random"], false);
  EXPECT_EQ(starts[0]["level_type"], "normal");
  EXPECT_EQ(finishes[0]["result"], "win");
  EXPECT_EQ(finishes[0]["progress"], 100);
  EXPECT_GT(finishes[0]["time"].get<int>(), 0);
}

// A knife thrown from the eye at the led point under gravity passes through the
// head: near and far, level, from above and from below, and under another gravity.
TEST(AutoplayerTest, TheLeadAboveAHeadIsWhatAThrownKnifeFallsOnTheWay) {
  struct Case {
    Vec3 eye, head;
    float speed;
    Vec3 gravity;
  };
  const Case cases[] = {
      {{0, 1.6f, 0}, {0, 1.7f, 5}, 55, {0, -9.81f, 0}},
      {{0, 1.6f, 0}, {1, 1.7f, 15}, 55, {0, -9.81f, 0}},
      {{0, 1.6f, 0}, {-2, 1.7f, 15}, 35, {0, -9.81f, 0}},
      {{0, 4.0f, 0}, {0, 1.7f, 12}, 55, {0, -9.81f, 0}},
      {{0, 0.5f, 0}, {0, 3.2f, 14}, 55, {0, -9.81f, 0}},
      {{0, 1.6f, 0}, {0, 1.7f, 15}, 40, {0, -20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "head at z " << c.head.z << " y " << c.head.y << ", speed " << c.speed);
    const Vec3 aim = Autoplayer::LeadForDrop(c.eye, c.head, c.speed, c.gravity);
    EXPECT_GT(aim.y, c.head.y) << "a thrown knife falls: aim above";
    const Vec3 velocity = (aim - c.eye).normalized() * c.speed;
    const Vec3 flat{c.head.x - c.eye.x, 0, c.head.z - c.eye.z};
    const Vec3 flatVelocity{velocity.x, 0, velocity.z};
    const float t = flat.magnitude() / flatVelocity.magnitude();
    const Vec3 at = c.eye + velocity * t + c.gravity * (0.5f * t * t);
    // A head's hit zone is about 0.25 across; the straight aim misses it at 15 units.
    EXPECT_NEAR(at.y, c.head.y, 0.05f);
    EXPECT_NEAR(at.x, c.head.x, 0.01f);
  }
  EXPECT_EQ(Autoplayer::LeadForDrop({0, 1.6f, 0}, {0, 1.7f, 15}, 0, {0, -9.81f, 0}), (Vec3{0, 1.7f, 15}))
      << "no speed known: at the head itself";
}

// A thumb on the nearest head in view (led by the knife's fall), a few pixels off, and only with a knife
// in the hand; with no head in view the taps go about the game view.
TEST(AutoplayerTest, EveryThrowWithAnEnemyInViewGoesAtTheNearestHead) {
  const std::vector<Press> presses = Autoplay(3, 20);
  int aimed = 0, idle = 0;
  for (const Press& press : presses) {
    if (!press.running) continue;
    EXPECT_TRUE(press.knifeReady) << "a tap at (" << press.at.x << ", " << press.at.y << ") with no knife in the hand";
    if (!press.head) {
      ++idle;
      continue;
    }
    ++aimed;
    EXPECT_LE(std::abs(press.at.x - press.head->x), Autoplayer::kAimErrorPixels + 0.01f);
    EXPECT_LE(std::abs(press.at.y - press.head->y), Autoplayer::kAimErrorPixels + 0.01f);
  }
  EXPECT_GE(aimed, 3) << "the first stop's enemies come into view";
  EXPECT_GE(idle, 1) << "the walk to them shows none at first";
}

TEST(AutoplayerTest, TheSameSeedPlaysTheSameTaps) {
  const std::vector<Press> first = Autoplay(9, 12);
  const std::vector<Press> again = Autoplay(9, 12);
  const std::vector<Press> other = Autoplay(10, 12);
  ASSERT_GE(first.size(), 4u);
  ASSERT_EQ(again.size(), first.size());
  bool differs = other.size() != first.size();
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].at, first[i].at) << "press " << i;
    if (i < other.size() && !(other[i].at == first[i].at)) differs = true;
  }
  EXPECT_TRUE(differs) << "another seed, other taps";
}

TEST(RunSummaryTest, ListsEveryAttemptWithTheTotals) {
  std::vector<Autoplayer::Attempt> attempts(2);
  attempts[0] = {0, "stage_1_classic", true, 9.3456, 3};
  attempts[1] = {1, "stage_2_classic", false, 4.0, 0};
  const auto summary = nlohmann::json::parse(RunSummaryJson(attempts, 20.25, 1.5));
  EXPECT_EQ(summary["won"], 1);
  EXPECT_EQ(summary["lost"], 1);
  EXPECT_DOUBLE_EQ(summary["sim_seconds"].get<double>(), 20.25);
  ASSERT_EQ(summary["attempts"].size(), 2u);
  EXPECT_EQ(summary["attempts"][0]["result"], "win");
  EXPECT_EQ(summary["attempts"][0]["kills"], 3);
  EXPECT_DOUBLE_EQ(summary["attempts"][0]["time"].get<double>(), 9.346);
  EXPECT_EQ(summary["attempts"][1]["result"], "lose");
  EXPECT_EQ(summary["attempts"][1]["level_name"], "stage_2_classic");
}

}  // namespace
}  // namespace kp
