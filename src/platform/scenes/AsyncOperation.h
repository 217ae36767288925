#pragma once

#include <optional>
#include <string>

#include "platform/assets/LoadResult.h"

namespace kp {

// A scene loading in the background (SceneManager::LoadSceneAsync). Its work
// (reading the file, parsing it, loading the templates it places, checking it)
// is spread over frames, one piece per frame, before the frame's updates.
class AsyncOperation {
 public:
  // 0 to 0.9 while the work goes on; holds at 0.9 while allowSceneActivation
  // is false; 1 once the new scene is active.
  float progress() const { return progress_; }
  // True once the new scene is active, or once the load failed.
  bool isDone() const { return done_; }
  // Set when the load failed; the old scene then stays.
  const std::optional<LoadError>& error() const { return error_; }
  const std::string& sceneName() const { return sceneName_; }

  // While false a loaded scene waits at 0.9. When it is (or becomes) true, the
  // switch happens at the end of that frame.
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;

  std::string sceneName_;
  int buildIndex_ = -1;
  float progress_ = 0;
  bool done_ = false;
  std::optional<LoadError> error_;
};

}  // namespace kp
