#pragma once

// The knives demo: the real game on the rooftops stage, where the pointer
// throws at chosen parts of chosen enemies at chosen moments, through the
// real input and weapon, so that a knife in a head, a knocked-down enemy and
// an enemy pinned to the terrace wall can be photographed at fixed times.

#include <optional>
#include <string_view>
#include <vector>

#include "avatar/Fighter.h"
#include "avatar/WeaponHandler.h"
#include "characters/Enemy.h"
#include "core/StoredKeys.h"
#include "core/User.h"
#include "platform/engine/Engine.h"
#include "platform/input/InputSource.h"
#include "platform/log/Log.h"
#include "platform/math/Vec3.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "ui/UIManager.h"

namespace kp::demo {

// One knife: at `at` real seconds after the avatar first came to a stand
// with enemies ahead, a tap on `part` of the enemy named `enemy`.
struct KnifeThrow {
  double at;
  const char* enemy;
  const char* part;
};

class KnivesDemo final : public InputSource {
 public:
  // The stored count of stages won that puts the rooftops stage up.
  static constexpr int kStagesWon = 1;
  // The attempt starts once the start menu has settled.
  static constexpr double kRunAt = 0.8;

  // Before the scene loads: the rooftops stage, in the prefs of this run.
  static void PickStage(Engine& engine) { engine.prefs().SetInt(StoredKeys::kStage, kStagesWon); }

  // The script: a knife into the torso of the enemy walking up (knocked
  // down, it lies a while), one into the torso of the one before the left
  // terrace wall (which pins it there) and one into the head of the one on
  // the right.
  static std::vector<KnifeThrow> Script() {
    return {{0.3, "Enemy_1", "Spine"}, {1.5, "Enemy_2", "Spine"}, {3.0, "Enemy_3", "Head"}};
  }

  explicit KnivesDemo(Engine& engine) : engine_(&engine), script_(Script()) {}

  void Produce(int64_t /*frame*/, std::vector<InputEvent>& events) override {
    if (releaseAt_) {
      events.push_back(InputEvent::Pointer(false, *releaseAt_));
      releaseAt_.reset();
      return;
    }
    User* user = User::instance.get();
    if (!user || !user->fighter) return;
    const double now = engine_->time().unscaledTime();
    if (!started_) {
      if (now < kRunAt) return;
      started_ = true;
      user->RunGame();
      return;
    }
    if (!user->gameIsRunning || next_ >= script_.size()) return;
    if (!standingSince_) {
      WatchForStand(*user->fighter, now);
      return;
    }
    const KnifeThrow& knife = script_[next_];
    if (now - *standingSince_ < knife.at) return;
    const WeaponHandler* weapon = user->fighter->weaponHandler.get();
    if (weapon && (!weapon->readyToThrow || !weapon->canThrow)) return;
    ++next_;
    std::optional<Vec2> at = ScreenPointOf(*user, knife);
    if (!at) return;
    LogInfo("Knives demo: a knife at {}'s {} at {:.2f} s", knife.enemy, knife.part, now);
    events.push_back(InputEvent::Pointer(true, *at));
    releaseAt_ = *at;
  }

  bool done() const { return next_ >= script_.size(); }

 private:
  // The avatar has come to a stand at the enemies when it has not moved for a
  // few frames near the first one the script throws at (it also stands before
  // jumps on the way).
  void WatchForStand(const Fighter& fighter, double now) {
    const Vec3 position = fighter.transform()->position();
    const Enemy* first = FindEnemy(script_.front().enemy);
    const bool near = first && (first->transform()->position() - position).magnitude() < kNearEnemy;
    if (near && lastPosition_ && (position - *lastPosition_).magnitude() < 1e-4f) {
      if (++stillFrames_ == kStillFrames) {
        standingSince_ = now;
        LogInfo("Knives demo: the avatar stands at {:.2f} s", now);
      }
    } else {
      stillFrames_ = 0;
    }
    lastPosition_ = position;
  }

  std::optional<Vec2> ScreenPointOf(const User& user, const KnifeThrow& knife) const {
    const Camera* camera = user.UIManager ? user.UIManager->mainCamera.get() : nullptr;
    if (!camera) return std::nullopt;
    if (Enemy* enemy = FindEnemy(knife.enemy)) {
      if (Transform* part = enemy->transform()->FindDescendant(knife.part)) {
        // The top of the part's hit zone (its pivot sits at the joint):
        // the knife drops a little on its way.
        const Collider* zone = part->gameObject()->GetComponent<Collider>();
        const Vec3 aim = zone ? zone->bounds().center + Vec3{0, zone->bounds().extents.y, 0} : part->position();
        const Vec3 screen = camera->WorldToScreenPoint(aim);
        if (screen.z > 0) return Vec2{screen.x, screen.y};
      }
    }
    LogWarning("Knives demo: no {} of {} in view", knife.part, knife.enemy);
    return std::nullopt;
  }

  Enemy* FindEnemy(std::string_view name) const {
    for (Enemy* enemy : engine_->scene().FindObjectsOfType<Enemy>())
      if (enemy->gameObject()->name() == name) return enemy;
    return nullptr;
  }

  static constexpr int kStillFrames = 6;
  static constexpr float kNearEnemy = 6.0f;

  Engine* engine_;
  std::vector<KnifeThrow> script_;
  size_t next_ = 0;
  bool started_ = false;
  std::optional<Vec3> lastPosition_;
  int stillFrames_ = 0;
  std::optional<double> standingSince_;
  std::optional<Vec2> releaseAt_;
};

}  // namespace kp::demo
