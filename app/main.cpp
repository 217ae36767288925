// The knifepath executable: command line, a window when there is a display (or
// SDL's offscreen driver when headless), the game scene, the frame loop,
// screenshots, the autoplayer and input recording.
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

#include <fstream>

#include "KnivesDemo.h"
#include "PresentationDemo.h"
#include "avatar/Fighter.h"
#include "core/User.h"
#include "onboarding/Autoplayer.h"
#include "onboarding/GameRuntime.h"
#include "onboarding/RunSummary.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputReplay.h"
#include "platform/log/Log.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/system/DataDirectory.h"
#include "platform/system/HugePages.h"
#include "platform/window/Window.h"

namespace {

// The command line as parsed; the initial values apply when an option is left out. An empty string
// means the option was not given, which main tests to choose the kind of run.
struct Options {
  bool headless = false;
  std::string screenshot;
  double at = 0;
  std::string size;
  std::string dataDir;
  uint64_t seed = 1;
  std::string demo;
  double seconds = 3.5;
  bool autoplay = false;
  int stages = 3;
  std::string summaryJson;
  bool offline = false;
  std::string record;
  std::string replay;
};

// The revive demo: the attempt starts at 0.8 s and the avatar dies at 2 s, so the
// revive offer can be seen (and photographed) without an enemy to die to.
void StepReviveDemo(const kp::Engine& engine) {
  kp::User* user = kp::User::instance.get();
  if (!user) return;
  // Static, so that RunGame is called once in the process although the time test stays true on
  // later frames.
  static bool started = false;
  const double t = engine.time().unscaledTime();
  if (t >= 0.8 && !started) {
    started = true;
    user->RunGame();
  } else if (t >= 2.0 && user->gameIsRunning && user->fighter && !user->fighter->dead && !user->fighter->Cutscene) {
    user->fighter->GetKilled();
  }
}

// Game seconds an autoplayed attempt may take before the run gives up on it.
constexpr double kAutoplaySecondsPerAttempt = 240;

// Accepts text such as 720x1280 with nothing around it. At most five digits a side keep stoi from
// overflowing: 99999x99999 still parses and then fails the range test. `w` and `h` are written
// even when that test fails, so they count only after a true result.
bool ParseSize(const std::string& text, int& w, int& h) {
  static const std::regex pattern(R"((\d{1,5})x(\d{1,5}))");
  std::smatch m;
  if (!std::regex_match(text, m, pattern)) return false;
  w = std::stoi(m[1]);
  h = std::stoi(m[2]);
  return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// A fixed step ties the number of frames to game time and not to the speed of the machine: 2 s is
// 120 frames.
constexpr float kFixedFrame = 1.0f / 60.0f;

// Ctrl+C and kill end the run at the next frame, saving what the game saves
// on quit. The handler only raises the flag (and lets interrupted calls restart).
std::atomic<bool> gQuitRequested{false};
// A signal can arrive in the middle of other code, so the handler does no more than store to an
// atomic; both loops test it between frames.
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
  // Comes before anything else, because a restart of the process would lose whatever was set up
  // earlier.
  kp::RestartWithHugePages(argv);
  Options o;
  CLI::App app{"knifepath: throw knives, rescue hostages, bring down the helicopter."};
  app.add_flag("--headless", o.headless, "Run without a window (SDL's offscreen driver; renders when EGL is present)");
  app.add_option("--screenshot", o.screenshot, "Write the frame at --at seconds to this PNG file and exit");
  app.add_option("--at", o.at, "Seconds of game time (at 60 frames per second) before the screenshot")
      ->check(CLI::Range(0.0, 3600.0));
  app.add_option("--size", o.size, "Frame size WxH in pixels (headless and screenshots; default 720x1280)");
  app.add_option("--data-dir", o.dataDir, "Folder for the player's data (default $XDG_DATA_HOME/knifepath)");
  app.add_option("--seed", o.seed, "Seed of the random source");
  app.add_option("--demo", o.demo,
                 "presentation: the engine's test scene; revive: the game, whose avatar dies two seconds into the first stage; "
                 "knives: the game on the rooftops, where scripted knives pin, knock down and hit heads")
      ->check(CLI::IsMember({"presentation", "revive", "knives"}));
  app.add_option("--seconds", o.seconds, "How long a headless run without --screenshot or --autoplay lasts (game seconds)")
      ->check(CLI::Range(0.0, 86400.0));
  app.add_flag("--autoplay", o.autoplay, "The built-in player plays (taps the start control, the game view and the screens)");
  app.add_option("--stages", o.stages, "With --autoplay: how many stage attempts to play (default 3)")
      ->check(CLI::Range(1, 10000));
  app.add_option("--summary-json", o.summaryJson, "With --autoplay: write the run's summary to this JSON file");
  app.add_flag("--offline", o.offline, "Start without network reachability (no revive videos)");
  app.add_option("--record", o.record, "Record the pointer input of this run to a file");
  app.add_option("--replay", o.replay, "Play the pointer input recorded in a file")->check(CLI::ExistingFile);
  // Returns from main here for --help or a bad option, so the code below sees values that have
  // passed their checks.
  CLI11_PARSE(app, argc, argv);
  // The input takes one source, so drivers that want the pointer exclude each other. Exit code 2
  // stands for an argument that cannot be used, 1 for a run that failed and 3 for autoplay that
  // did not finish.
  if ((o.autoplay || !o.replay.empty()) && o.demo == "knives") {
    std::fprintf(stderr, "knifepath: the knives demo drives the pointer itself; drop --autoplay and --replay\n");
    return 2;
  }
  if (o.autoplay && !o.replay.empty()) {
    std::fprintf(stderr, "knifepath: --autoplay and --replay both want the pointer; pick one\n");
    return 2;
  }

  int frameWidth = 720, frameHeight = 1280;
  if (!o.size.empty() && !ParseSize(o.size, frameWidth, frameHeight)) {
    std::fprintf(stderr, "knifepath: --size wants WxH between 16 and 8192, e.g. 720x1280 (got '%s')\n", o.size.c_str());
    return 2;
  }
  const bool screenshotRun = !o.screenshot.empty();
  // From here on a signal during the setup is remembered and ends the run when a loop first tests
  // the flag.
  CatchQuitSignals();

  // The player's data folder and preferences.
  kp::DataDirectory data = o.dataDir.empty() ? kp::DataDirectory::FromEnvironment() : kp::DataDirectory(o.dataDir);
  std::filesystem::path dataDir;
  if (!data.Empty()) {
    std::string error;
    if (data.Create(&error)) {
      kp::Log::OpenFile(data.File("knifepath.log"));
      // Set once the folder is known to exist; otherwise the path stays empty and the runtime is
      // given no folder.
      dataDir = data.Root();
    } else {
      kp::LogWarning("{}; preferences and analytics are kept in memory for this run", error);
    }
  }

  // A window when there is a display; a screenshot run without one falls back
  // to the offscreen driver, a plain windowed run stops with the reason.
  std::string windowError;
  std::unique_ptr<kp::Window> window;
  // A copy, because a screenshot run that gets no window switches to headless below while the
  // option stays as typed.
  bool headless = o.headless;
  if (!headless) {
    kp::WindowOptions wo;
    if (screenshotRun) {
      wo.width = frameWidth;
      wo.height = frameHeight;
      // The picture's size is fixed by the options, so the window must not change size while the
      // frames run.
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
  // A test of its own and not an else, so that the fallback above comes through here too. Failure
  // does not end the run: the window stays null and the game goes on without drawing.
  if (headless) {
    kp::WindowOptions wo;
    wo.headless = true;
    window = kp::Window::Open(wo, windowError);
    if (!window) kp::LogWarning("Headless run without rendering: {}", windowError);
  }

  kp::GameRuntimeOptions ro;
  ro.seed = o.seed;
  // The knives demo picks its stage in preferences of its own, never the player's.
  ro.dataDir = o.demo == "knives" ? std::filesystem::path() : dataDir;
  ro.offline = o.offline;
  // Runs that nobody hears record their sound instead of playing it.
  ro.silentAudio = headless || screenshotRun;
  ro.screenWidth = frameWidth;
  ro.screenHeight = frameHeight;
  // OpenGL functions are looked up through the window's context, so the window has to be opened
  // before the runtime is built. Without a window the loader stays unset.
  if (window) ro.glLoader = &kp::Window::GetProcAddress;
  kp::GameRuntime runtime(ro);
  kp::Engine& engine = runtime.engine();
  kp::RenderSystem& render = runtime.render();
  kp::Input& input = runtime.input();
  if (window && !render.hasDevice()) window.reset();
  if (!render.hasDevice() && screenshotRun) {
    std::fprintf(stderr, "knifepath: no OpenGL device to take the screenshot with: %s\n",
                 windowError.empty() ? "the renderer did not start" : windowError.c_str());
    return 1;
  }
  // The drawable size in pixels can differ from the size asked for, for example on high-density
  // displays. Headless and screenshot runs keep the requested frame size.
  if (window && !headless && !screenshotRun) render.SetScreenSize(window->drawableWidth(), window->drawableHeight());

  // Who drives the pointer: the player, the autoplayer or a recording.
  std::unique_ptr<kp::Autoplayer> autoplayer;
  // The input is given bare pointers to these objects, so main owns them until it returns, past
  // the last frame.
  std::unique_ptr<kp::InputReplay> replay;
  std::unique_ptr<kp::demo::KnivesDemo> knives;
  if (o.demo == "knives") {
    // The game scene is loaded further down, and the stage has to be in the preferences by then.
    kp::demo::KnivesDemo::PickStage(engine);
    knives = std::make_unique<kp::demo::KnivesDemo>(engine);
    input.SetSource(knives.get());
  } else if (o.autoplay) {
    autoplayer = std::make_unique<kp::Autoplayer>(engine, o.seed, o.stages);
    input.SetSource(autoplayer.get());
  } else if (!o.replay.empty()) {
    auto recording = kp::InputRecording::Load(o.replay);
    if (!recording) {
      std::fprintf(stderr, "knifepath: '%s' is not an input recording\n", o.replay.c_str());
      return 2;
    }
    replay = std::make_unique<kp::InputReplay>(std::move(*recording));
    input.SetSource(replay.get());
  }
  kp::InputRecorder recorder;
  if (!o.record.empty()) {
    if (!recorder.Open(o.record)) {
      std::fprintf(stderr, "knifepath: cannot write the input recording '%s'\n", o.record.c_str());
      return 2;
    }
    input.SetRecorder(&recorder);
  }
  const auto wallStart = std::chrono::steady_clock::now();

  // Saves what the game saves on quit, then writes the autoplayer's summary.
  int exitCode = 0;
  // Runs after either loop. The recorder is detached before it is closed, so that no event reaches
  // a closed file. The lambda may change exitCode through its reference, so main has to call it
  // first and return the code afterwards.
  auto shutdown = [&] {
    input.SetRecorder(nullptr);
    recorder.Close();
    runtime.Shutdown();
    if (!autoplayer) return;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const std::string summary = kp::RunSummaryJson(autoplayer->attempts(), engine.time().unscaledTime(), wall);
    std::printf("%s\n", summary.c_str());
    if (!o.summaryJson.empty()) {
      std::ofstream file(o.summaryJson, std::ios::binary | std::ios::trunc);
      file << summary << '\n';
      // One test after the write covers a failed open as well, since writing to an unopened stream
      // leaves it in a failed state.
      if (!file) {
        std::fprintf(stderr, "knifepath: could not write the summary '%s'\n", o.summaryJson.c_str());
        exitCode = 1;
      }
    }
  };

  if (o.demo == "presentation") {
    // The stage goes first, because the interface reads the fog density it sets.
    engine.ReplaceScene("Presentation", 0, [&](kp::Scene& s) {
      kp::demo::BuildPresentation3D(s, &render);
      kp::demo::BuildAnimatedBox(s);
      kp::demo::BuildPresentationUi(s, engine);
    });
  } else if (!runtime.LoadScene("Game")) {
    std::fprintf(stderr, "knifepath: the game scene could not be loaded (see the log)\n");
    runtime.Shutdown();
    return 1;
  }

  // --- Headless, or a screenshot: fixed 1/60 s frames as fast as they go. ---
  if (headless || screenshotRun) {
    // The screenshot's time wins over the autoplay limit, which wins over --seconds. Three
    // attempts give 3 * 240 = 720 s; this is an upper bound, as the loop stops earlier once the
    // autoplayer is done.
    const double end = screenshotRun ? o.at
                       : autoplayer ? kAutoplaySecondsPerAttempt * o.stages
                                    : o.seconds;
    int frames = 0;
    std::vector<kp::WindowEvent> events;
    // The test comes last, so one frame is made even for --at 0 and there is a picture to read.
    // The slack of 1e-6 keeps a sum of steps that lands a hair below the end from costing an extra
    // frame.
    do {
      engine.Frame(kFixedFrame);
      ++frames;
      if (o.demo == "revive") StepReviveDemo(engine);
      if (window && !headless) {
        events.clear();
        window->PollEvents(events);
        render.PresentToWindow(window->drawableWidth(), window->drawableHeight());
        window->SwapBuffers();
      }
      if (autoplayer && !screenshotRun && autoplayer->done()) break;
    } while (engine.time().unscaledTime() < end - 1e-6 && !gQuitRequested);
    if (autoplayer && !screenshotRun && !autoplayer->done()) {
      kp::LogWarning("The autoplayer finished {} of {} attempts in {:.0f} s of game time; stopping", autoplayer->attempts().size(),
                     o.stages, end);
      exitCode = 3;
    }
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
    return exitCode;
  }

  // --- Windowed: real time, until the window closes. ---
  using ClockT = std::chrono::steady_clock;
  auto last = ClockT::now();
  // `pointerDown` remembers the last press or release, because move events are fed to the input
  // together with the current state.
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
          // Kept apart from `paused`, because focus may return while the window is still minimized
          // and must not resume the game. After FocusLost, Minimized and FocusGained the game
          // stays paused until Restored arrives.
          minimized = minimized || e.type == kp::WindowEvent::Type::Minimized;
          // The game is told once per change: FocusLost followed by Minimized sends a single
          // pause.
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
    // Tested before the frame, so no game time passes after the window closes or the last attempt
    // ends.
    if (!running || (autoplayer && autoplayer->done())) break;
    const auto now = ClockT::now();
    const float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    // Caps the step: after a stall of 3 s the game moves on by 0.25 s instead of making one huge
    // jump.
    engine.Frame(std::min(dt, 0.25f));
    if (o.demo == "revive") StepReviveDemo(engine);
    window->SetTextInput(input.textInputActive());
    if (minimized) {
      // Engine frames go on while the window is minimized, at most about 20 a second, and nothing
      // is presented.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    render.PresentToWindow(window->drawableWidth(), window->drawableHeight());
    window->SwapBuffers();
    if (!window->vsync() && engine.targetFrameRate > 0) {
      // Counted from the start of the frame, so the work done is included: at 60 frames a second,
      // a frame that took 5 ms sleeps for about 11.7 ms. When the moment has already passed, the
      // sleep returns at once.
      const auto frameEnd = now + std::chrono::duration_cast<ClockT::duration>(
                                      std::chrono::duration<double>(1.0 / engine.targetFrameRate));
      std::this_thread::sleep_until(frameEnd);
    }
  }
  shutdown();
  return exitCode;
}
