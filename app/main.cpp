// The knifepath executable: command line, a window when there is a display (or
// SDL's offscreen driver when headless), the frame loop and screenshots. The
// game scene arrives with the game's own code; until then a run plays the
// engine's hello scene, or a demo.
#include <CLI/CLI.hpp>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "HelloScene.h"
#include "PresentationDemo.h"
#include "platform/assets/Assets.h"
#include "platform/assets/LayerTableFile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/registry/PlatformComponents.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/system/DataDirectory.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/ui/UiSystem.h"
#include "platform/window/Window.h"

namespace {

struct Options {
  bool headless = false;
  std::string screenshot;
  double at = 0;
  std::string size;
  std::string dataDir;
  uint64_t seed = 1;
  std::string demo;
  double seconds = 3.5;
};

bool ParseSize(const std::string& text, int& w, int& h) {
  static const std::regex pattern(R"((\d{1,5})x(\d{1,5}))");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return false;
  w = std::stoi(m[1]);
  h = std::stoi(m[2]);
  return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

constexpr float kFixedFrame = 1.0f / 60.0f;

// Ctrl+C and kill end the run at the next frame, saving what the game saves
// on quit. The handler only raises the flag (and lets interrupted calls restart).
std::atomic<bool> gQuitRequested{false};
void RequestQuit(int) { gQuitRequested = true; }
void CatchQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = RequestQuit;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App app{"knifepath: throw knives, rescue hostages, bring down the helicopter."};
  app.add_flag("--headless", o.headless, "Run without a window (SDL's offscreen driver; renders when EGL is present)");
  app.add_option("--screenshot", o.screenshot, "Write the frame at --at seconds to this PNG file and exit");
  app.add_option("--at", o.at, "Seconds of game time (at 60 frames per second) before the screenshot")
      ->check(CLI::Range(0.0, 3600.0));
  app.add_option("--size", o.size, "Frame size WxH in pixels (headless and screenshots; default 720x1280)");
  app.add_option("--data-dir", o.dataDir, "Folder for the player's data (default $XDG_DATA_HOME/knifepath)");
  app.add_option("--seed", o.seed, "Seed of the random source");
  app.add_option("--demo", o.demo, "Run a demo scene instead of the game")->check(CLI::IsMember({"presentation"}));
  app.add_option("--seconds", o.seconds, "How long a headless run without --screenshot lasts (game seconds)")
      ->check(CLI::Range(0.0, 86400.0));
  CLI11_PARSE(app, argc, argv);

  int frameWidth = 720, frameHeight = 1280;
  if (!o.size.empty() && !ParseSize(o.size, frameWidth, frameHeight)) {
    std::fprintf(stderr, "knifepath: --size wants WxH between 16 and 8192, e.g. 720x1280 (got '%s')\n", o.size.c_str());
    return 2;
  }
  const bool screenshotRun = !o.screenshot.empty();
  CatchQuitSignals();

  // The player's data folder and preferences.
  kp::DataDirectory data = o.dataDir.empty() ? kp::DataDirectory::FromEnvironment() : kp::DataDirectory(o.dataDir);
  std::unique_ptr<kp::Prefs> prefs;
  if (!data.Empty()) {
    std::string error;
    if (data.Create(&error)) {
      kp::Log::OpenFile(data.File("knifepath.log"));
      prefs = std::make_unique<kp::Prefs>(kp::Prefs::OpenFile(data.File("prefs.sqlite")));
    } else {
      kp::LogWarning("{}; preferences are kept in memory for this run", error);
    }
  }

  // A window when there is a display; a screenshot run without one falls back
  // to the offscreen driver, a plain windowed run stops with the reason.
  std::string windowError;
  std::unique_ptr<kp::Window> window;
  bool headless = o.headless;
  if (!headless) {
    kp::WindowOptions wo;
    if (screenshotRun) {
      wo.width = frameWidth;
      wo.height = frameHeight;
      wo.resizable = false;
    } else if (!o.size.empty()) {
      wo.width = frameWidth;
      wo.height = frameHeight;
    }
    window = kp::Window::Open(wo, windowError);
    if (!window) {
      if (!screenshotRun) {
        std::fprintf(stderr, "knifepath: cannot open a window: %s\n", windowError.c_str());
        return 1;
      }
      kp::LogInfo("No window ({}); taking the screenshot offscreen", windowError);
      headless = true;
    }
  }
  if (headless) {
    kp::WindowOptions wo;
    wo.headless = true;
    window = kp::Window::Open(wo, windowError);
    if (!window) kp::LogWarning("Headless run without rendering: {}", windowError);
  }

  kp::Engine engine(o.seed);
  if (prefs) engine.SetPrefs(std::move(prefs));

  // Authored files: the project's layer names and every engine component type.
  kp::TypeRegistry registry;
  kp::RegisterPlatformComponents(registry);
  const auto assetsRoot = kp::Assets::DefaultRoot();
  if (auto layers = kp::LoadLayerTable(assetsRoot / "settings/layers.json", engine.layers()); !layers.ok())
    kp::LogWarning("{}; the built-in layer names stay", layers.error().ToString());
  kp::Assets assets(registry, engine.layers(), assetsRoot);
  engine.AddSystem(&assets);
  // Physics: the authored world settings when the project has them, else the defaults.
  kp::PhysicsSettings physicsSettings;
  if (assets.Resolve("settings/physics", {".json"}).ok()) {
    if (auto loaded = assets.LoadData<kp::PhysicsSettings>("settings/physics", "PhysicsSettings"); loaded.ok())
      physicsSettings = loaded.value();
    else
      kp::LogWarning("{}; default physics settings", loaded.error().ToString());
  }
  kp::PhysicsWorld physics(engine, physicsSettings);
  // Systems begin frames in this order: input, then the interface that reads it.
  kp::Input input;
  engine.AddSystem(&input);
  kp::UiSystem ui(engine, input);
  engine.AddSystem(&ui);
  kp::RenderSystem render(engine);
  engine.AddSystem(&render);
  // Runs that nobody hears record their sound instead of playing it.
  std::unique_ptr<kp::AudioSystem> audio = kp::AudioSystem::Create(engine, headless || screenshotRun);
  if (window && !render.InitializeGl(&kp::Window::GetProcAddress)) window.reset();
  if (!render.hasDevice() && screenshotRun) {
    std::fprintf(stderr, "knifepath: no OpenGL device to take the screenshot with: %s\n",
                 windowError.empty() ? "the renderer did not start" : windowError.c_str());
    return 1;
  }
  if (window && !headless && !screenshotRun) render.SetScreenSize(window->drawableWidth(), window->drawableHeight());
  else render.SetScreenSize(frameWidth, frameHeight);

  // The scene goes while the systems its components reach are still there;
  // then the systems leave the engine before they are destroyed.
  auto shutdown = [&] {
    engine.NotifyApplicationQuit();
    engine.prefs().Save();
    engine.ReplaceScene("Quit", -1, [](kp::Scene&) {});
    if (kp::Scene* persistent = engine.persistentScene()) persistent->DestroyAll();
    if (audio) engine.RemoveSystem(audio.get());
    audio.reset();
    engine.RemoveSystem(&render);
    engine.RemoveSystem(&ui);
    engine.RemoveSystem(&input);
    engine.RemoveSystem(&physics);
    engine.RemoveSystem(&assets);
    render.ShutdownDevice();
  };

  if (o.demo == "presentation") {
    engine.ReplaceScene("Presentation", 0, [&](kp::Scene& s) {
      kp::demo::BuildPresentation3D(s, &render);
      kp::demo::BuildAnimatedBox(s);
      kp::demo::BuildPresentationUi(s, engine);
    });
  } else {
    engine.ReplaceScene("Hello", 0, [](kp::Scene& s) { kp::BuildHelloScene(s); });
  }

  // --- Headless, or a screenshot: fixed 1/60 s frames as fast as they go. ---
  if (headless || screenshotRun) {
    const double end = screenshotRun ? o.at : o.seconds;
    int frames = 0;
    std::vector<kp::WindowEvent> events;
    do {
      engine.Frame(kFixedFrame);
      ++frames;
      if (window && !headless) {
        events.clear();
        window->PollEvents(events);
        render.PresentToWindow(window->drawableWidth(), window->drawableHeight());
        window->SwapBuffers();
      }
    } while (engine.time().unscaledTime() < end - 1e-6 && !gQuitRequested);
    if (screenshotRun) {
      kp::Texture frame(1, 1);
      if (!render.ReadFrame(frame) || !frame.SavePng(o.screenshot)) {
        std::fprintf(stderr, "knifepath: could not write the screenshot '%s'\n", o.screenshot.c_str());
        return 1;
      }
      kp::LogInfo("Screenshot of frame {} ({:.2f} s, {}x{}) written to {}", frames, engine.time().unscaledTime(),
                  frame.width(), frame.height(), o.screenshot);
    }
    shutdown();
    return 0;
  }

  // --- Windowed: real time, until the window closes. ---
  using ClockT = std::chrono::steady_clock;
  auto last = ClockT::now();
  bool running = true, paused = false, minimized = false, pointerDown = false;
  std::vector<kp::WindowEvent> events;
  while (running && !gQuitRequested) {
    events.clear();
    window->PollEvents(events);
    for (const kp::WindowEvent& e : events) {
      switch (e.type) {
        case kp::WindowEvent::Type::Quit: running = false; break;
        case kp::WindowEvent::Type::FocusLost:
        case kp::WindowEvent::Type::Minimized:
          minimized = minimized || e.type == kp::WindowEvent::Type::Minimized;
          if (!paused) engine.NotifyApplicationPause(paused = true);
          break;
        case kp::WindowEvent::Type::FocusGained:
        case kp::WindowEvent::Type::Restored:
          if (e.type == kp::WindowEvent::Type::Restored) minimized = false;
          if (paused && !minimized) engine.NotifyApplicationPause(paused = false);
          break;
        case kp::WindowEvent::Type::Resized: render.SetScreenSize(e.width, e.height); break;
        case kp::WindowEvent::Type::PointerDown:
        case kp::WindowEvent::Type::PointerUp:
          pointerDown = e.type == kp::WindowEvent::Type::PointerDown;
          input.FeedPointer(pointerDown, e.position);
          break;
        case kp::WindowEvent::Type::PointerMove: input.FeedPointer(pointerDown, e.position); break;
        case kp::WindowEvent::Type::Text: input.FeedText(e.text); break;
        case kp::WindowEvent::Type::Key: input.FeedKey(e.key); break;
      }
    }
    if (!running) break;
    const auto now = ClockT::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    engine.Frame(std::min(dt, 0.25f));
    window->SetTextInput(input.textInputActive());
    if (minimized) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    render.PresentToWindow(window->drawableWidth(), window->drawableHeight());
    window->SwapBuffers();
    if (!window->vsync() && engine.targetFrameRate > 0) {
      const auto frameEnd = now + std::chrono::duration_cast<ClockT::duration>(
                                      std::chrono::duration<double>(1.0 / engine.targetFrameRate));
      std::this_thread::sleep_until(frameEnd);
    }
  }
  shutdown();
  return 0;
}
