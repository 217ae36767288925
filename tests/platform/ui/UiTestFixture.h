#pragma once

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/testing/Harness.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/UiSystem.h"

namespace kp {

// A headless engine with input (driven by a script) and the UI system, and an
// overlay canvas covering the default 720 x 1280 screen at one pixel per unit:
// canvas units are screen pixels, the canvas's centre is at (360, 640).
class UiTest : public ::testing::Test {
 protected:
  static constexpr Vec2 kCenter{360, 640};

  void SetUp() override {
    harness.engine().AddSystem(&input);
    harness.engine().AddSystem(&ui);
    input.SetSource(&script);
    canvas = UiFactory::CreateCanvas(harness.scene(), "Canvas");
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 1;
    canvas->UpdateCanvas();
  }
  void TearDown() override {
    harness.engine().RemoveSystem(&ui);
    harness.engine().RemoveSystem(&input);
  }

  Scene& scene() { return harness.scene(); }
  Transform* root() { return canvas->transform(); }
  // Taps at a screen point and runs until the release has been handled.
  void Tap(Vec2 at) {
    script.Tap(at);
    harness.Step(2);
  }

  Harness harness;
  Input input;
  UiSystem ui{harness.engine(), input};
  ScriptedInput script;
  Canvas* canvas = nullptr;
};

}  // namespace kp
