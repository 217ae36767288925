/*
 * Checks how pointer, text and key events become per-frame state, whether they are fed directly,
 * scripted or replayed from a recording. Events wait in Input until BeginFrame, which lets at most
 * one button change through per frame, so the tests step frame by frame and compare what each one
 * shows. A source such as ScriptedInput or InputReplay takes the place of the app's feeds while it
 * is set. The recording tests run a script through a recorder, load the written file and replay it
 * in a second Input, expecting equal states; the rest cover bad lines and file failures.
 */
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/input/InputRecorder.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputReplay.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/Harness.h"

namespace kp {

// One frame's pointer as a short string: p(ressed) h(eld) r(eleased), then the position.
static std::string Describe(const PointerState& s) {
  std::string out;
  out += s.pressedThisFrame ? 'p' : '-';
  out += s.held ? 'h' : '-';
  out += s.releasedThisFrame ? 'r' : '-';
  // The casts drop the fraction, so 10.9 prints as 10. Exact positions are compared in
  // ExpectSameStates instead.
  out += " " + std::to_string(static_cast<int>(s.position.x)) + "," + std::to_string(static_cast<int>(s.position.y));
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to sit in kp itself and not in the
// unnamed namespace below. Failures then show entries as lines of the recording format.
void PrintTo(const InputRecording::Entry& entry, std::ostream* os) { *os << InputRecording::FormatLine(entry); }

namespace {

// Carries on from whatever state the input is in, so a second call on the same input continues
// where the first stopped.
std::vector<std::string> RunFrames(Input& input, int frames) {
  std::vector<std::string> out;
  for (int i = 0; i < frames; ++i) {
    input.BeginFrame();
    out.push_back(Describe(input.pointer()));
  }
  return out;
}

struct FeedCase {
  const char* name;
  // Events fed before the first frame, all at once (as one poll of the app would).
  std::vector<InputEvent> fed;
  // The expected result of each frame; its length also decides how many frames are run.
  std::vector<std::string> frames;
};

class InputFeedTest : public ::testing::TestWithParam<FeedCase> {};

TEST_P(InputFeedTest, FedEventsGiveOneButtonChangePerFrame) {
  Input input;
  for (const InputEvent& e : GetParam().fed) {
    // Passes on pointer events only; a text or key event in a case would have no effect.
    if (e.type == InputEvent::Type::Pointer) input.FeedPointer(e.down, e.position);
  }
  EXPECT_EQ(RunFrames(input, static_cast<int>(GetParam().frames.size())), GetParam().frames);
}

// Events that leave the button as it is join the current frame, the last position winning: down at
// 10,20 and at 30,40 give "ph- 30,40". A second change waits for the next frame, so a double tap
// takes four frames. A release while nothing is held is a plain move.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputFeedTest,
    ::testing::Values(
        FeedCase{"Nothing", {}, {"--- 0,0", "--- 0,0"}},
        FeedCase{"PressOnly", {InputEvent::Pointer(true, {10, 20})}, {"ph- 10,20", "-h- 10,20", "-h- 10,20"}},
        FeedCase{"PressAndReleaseInOnePoll",
                 {InputEvent::Pointer(true, {10, 20}), InputEvent::Pointer(false, {12, 22})},
                 {"ph- 10,20", "--r 12,22", "--- 12,22"}},
        FeedCase{"MovesAfterThePressStayInItsFrame",
                 {InputEvent::Pointer(true, {10, 20}), InputEvent::Pointer(true, {30, 40}),
                  InputEvent::Pointer(false, {50, 60}), InputEvent::Pointer(false, {70, 80})},
                 {"ph- 30,40", "--r 70,80", "--- 70,80"}},
        FeedCase{"DoubleTapInOnePoll",
                 {InputEvent::Pointer(true, {1, 1}), InputEvent::Pointer(false, {1, 1}),
                  InputEvent::Pointer(true, {5, 5}), InputEvent::Pointer(false, {5, 5})},
                 {"ph- 1,1", "--r 1,1", "ph- 5,5", "--r 5,5", "--- 5,5"}},
        FeedCase{"ReleaseWithoutPressOnlyMoves", {InputEvent::Pointer(false, {7, 8})}, {"--- 7,8", "--- 7,8"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputTest, ScriptedTapDragAndWait) {
  Input input;
  ScriptedInput script;
  // The tap takes 3 frames (press, hold, release), the wait 1 and the drag 5: a press at the
  // start, three steps of 10,20 and a release at the end. That makes 9 of the 11 frames run below,
  // and the last two stay idle.
  script.Tap({100, 200}, 2).Wait(1).Drag({0, 0}, {30, 60}, 3);
  input.SetSource(&script);
  EXPECT_EQ(RunFrames(input, 11), (std::vector<std::string>{
                                      "ph- 100,200", "-h- 100,200", "--r 100,200",  // tap held 2 frames
                                      "--- 100,200",                                // wait
                                      "ph- 0,0", "-h- 10,20", "-h- 20,40", "-h- 30,60", "--r 30,60",
                                      "--- 30,60", "--- 30,60"}));
  EXPECT_TRUE(script.done());
}

TEST(InputTest, ASourceShutsOutTheAppsEvents) {
  Input input;
  input.FeedPointer(true, {1, 1});  // waiting when the source comes: dropped
  ScriptedInput script;
  script.Press({50, 50});
  input.SetSource(&script);
  // Ignored while the source is set; otherwise the second frame would show a release at 9,9.
  input.FeedPointer(false, {9, 9});
  EXPECT_EQ(RunFrames(input, 2), (std::vector<std::string>{"ph- 50,50", "-h- 50,50"}));

  // The button stays held when the source goes, which is why the app's next release counts as a
  // change and not as a move.
  input.SetSource(nullptr);
  input.FeedPointer(false, {9, 9});
  EXPECT_EQ(RunFrames(input, 1), (std::vector<std::string>{"--r 9,9"}));
}

TEST(InputTest, TextEventsArriveInOrderForOneFrame) {
  Input input;
  input.FeedText("ab");
  input.FeedKey(TextKey::Backspace);
  input.FeedText("");  // nothing typed: no event
  // Two bytes that form one UTF-8 character; they have to arrive together in one event.
  input.FeedText("\xc3\xa9");
  input.BeginFrame();
  EXPECT_EQ(input.textEvents(), (std::vector<InputEvent>{InputEvent::Text("ab"), InputEvent::Key(TextKey::Backspace),
                                                         InputEvent::Text("\xc3\xa9")}));
  // Text is not carried over: a frame without new events has an empty list.
  input.BeginFrame();
  EXPECT_TRUE(input.textEvents().empty());
}

TEST(InputTest, TextTypedAfterADeferredReleaseWaitsWithIt) {
  Input input;
  input.FeedPointer(true, {1, 1});
  input.FeedPointer(false, {1, 1});
  // Typed after the release, so it may not overtake it. The first frame takes the press alone, the
  // second the release and then "x".
  input.FeedText("x");
  input.BeginFrame();
  EXPECT_TRUE(input.textEvents().empty());
  input.BeginFrame();
  EXPECT_EQ(input.textEvents(), (std::vector<InputEvent>{InputEvent::Text("x")}));
}

// A component that reads the pointer during Update, as game code does.
class PointerWatcher : public Component {
 public:
  // Must be set before the first Step, because Update dereferences it unchecked.
  Input* input = nullptr;
  std::vector<std::string> seen;
  void Update() override { seen.push_back(Describe(input->pointer())); }
};

TEST(InputTest, AddedToTheEngineItAppliesEventsBeforeUpdate) {
  Harness harness;
  Input input;
  // From here the engine's step has to begin the input's frame, and do so before components
  // update; otherwise the watcher would record each change one frame late.
  harness.engine().AddSystem(&input);
  auto* watcher = harness.Create("watcher")->AddComponent<PointerWatcher>();
  watcher->input = &input;
  input.FeedPointer(true, {3, 4});
  harness.Step();
  input.FeedPointer(false, {5, 6});
  harness.Step(2);
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"ph- 3,4", "--r 5,6", "--- 5,6"}));
  EXPECT_EQ(input.frame(), 3);
  // The input is declared after the harness and so is destroyed first; taking it out keeps the
  // engine from being left with a dead system.
  harness.engine().RemoveSystem(&input);
}

// --- Recording and replay. ---

void ExpectSameStates(const std::vector<PointerState>& a, const std::vector<PointerState>& b) {
  // Stops before the loop could index past the end of the shorter list. It leaves only this
  // helper, so the calling test goes on.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(a[i].pressedThisFrame, b[i].pressedThisFrame);
    EXPECT_EQ(a[i].held, b[i].held);
    EXPECT_EQ(a[i].releasedThisFrame, b[i].releasedThisFrame);
    EXPECT_EQ(a[i].position, b[i].position);  // exact: the file keeps every bit
  }
}

class InputRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(KNIFEPATH_BINARY_DIR) / "test-output" / "input";
    // Accepts a folder that already exists. It is not emptied, so files from an earlier run may
    // still be there.
    std::filesystem::create_directories(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(InputRecordingTest, ReplayOfARecordedFileGivesTheSamePointerStates) {
  constexpr int kFrames = 40;
  // Positions that do not print short, a press and release in one frame, text.
  ScriptedInput script;
  // The space and the percent sign in the text put the format's escapes through the round trip.
  script.Wait(2).Tap({101.3f, 1.0f / 3.0f}).Drag({0.1f, 719.9f}, {333.33f, 1279.5f}, 7).Type("hi there %").Wait(1);
  // Input has to put off this release by a frame, and the replay must reproduce that delay.
  script.Press({5, 5}).AlsoInSameFrame(InputEvent::Pointer(false, {6, 6}));
  script.Key(TextKey::Return);

  Input original;
  original.BeginFrame();  // frames before the recorder starts do not shift the replay
  InputRecorder recorder;
  const auto path = dir_ / "replay.txt";
  ASSERT_TRUE(recorder.Open(path));
  // Attached before the source, so that the first scripted frame is already recorded.
  original.SetRecorder(&recorder);
  original.SetSource(&script);
  std::vector<std::vector<InputEvent>> originalText;
  std::vector<PointerState> recorded;
  for (int i = 0; i < kFrames; ++i) {
    original.BeginFrame();
    recorded.push_back(original.pointer());
    originalText.push_back(original.textEvents());
  }
  recorder.Close();

  std::optional<InputRecording> loaded = InputRecording::Load(path);
  ASSERT_TRUE(loaded.has_value());
  // Compares file with memory before any replay: a failure here points to the text format, one
  // further down to the replay.
  EXPECT_EQ(loaded->entries, recorder.recording().entries);

  Input replayed;
  // Moves the entries out of loaded, which must not be read after this.
  InputReplay replay(std::move(*loaded));
  replayed.SetSource(&replay);
  std::vector<std::vector<InputEvent>> replayedText;
  std::vector<PointerState> states;
  for (int i = 0; i < kFrames; ++i) {
    replayed.BeginFrame();
    states.push_back(replayed.pointer());
    replayedText.push_back(replayed.textEvents());
  }
  ExpectSameStates(recorded, states);
  EXPECT_EQ(originalText, replayedText);
  EXPECT_TRUE(replay.finished());
}

TEST_F(InputRecordingTest, BadLinesAreSkippedWithAWarningNamingTheLine) {
  // Keeps the expected warnings off the console while still counting them.
  LogCapture log(LogCapture::Console::Silence);
  const InputRecording r = InputRecording::FromText(
      "knifepath-input 1\n"
      "# a comment\n"
      "\n"
      "0 P 1 10 20\n"
      "x P 1 10 20\n"       // line 5: bad frame
      "1 P 2 10 20\n"       // line 6: bad button
      "2 Q\n"               // line 7: unknown kind
      "3 T a%2\n"           // line 8: cut escape
      "4 K Tab\n"           // line 9: unknown key
      "5 T a%20b\r\n"
      "1 P 0 1 1\n"         // line 11: goes back in time
      "6 K Backspace\n",
      "rec.txt");
  EXPECT_EQ(r.entries, (std::vector<InputRecording::Entry>{{0, InputEvent::Pointer(true, {10, 20})},
                                                           {5, InputEvent::Text("a b")},
                                                           {6, InputEvent::Key(TextKey::Backspace)}}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 6u);
  // The comment and the blank line count towards the numbering, so each warning matches the line
  // an editor would show.
  for (const char* line : {"rec.txt:5", "rec.txt:6", "rec.txt:7", "rec.txt:8", "rec.txt:9", "rec.txt:11"})
    EXPECT_EQ(log.Count(LogLevel::Warning, {line}), 1u) << line;
}

TEST_F(InputRecordingTest, AMissingFileLoadsNothingWithOneWarning) {
  LogCapture log(LogCapture::Console::Silence);
  EXPECT_FALSE(InputRecording::Load(dir_ / "no-such-file.txt").has_value());
  EXPECT_EQ(log.Count(LogLevel::Warning, {"no-such-file.txt"}), 1u);
}

TEST_F(InputRecordingTest, AnUnwritableFileStillRecordsInMemory) {
  LogCapture log(LogCapture::Console::Silence);
  InputRecorder recorder;
  EXPECT_FALSE(recorder.Open(dir_ / "missing-folder" / "rec.txt"));
  EXPECT_EQ(log.Count(LogLevel::Warning, {"rec.txt"}), 1u);
  Input input;
  input.SetRecorder(&recorder);
  input.FeedPointer(true, {1, 2});
  input.BeginFrame();
  // The entry has frame 0 because this was the first frame begun with the recorder attached.
  EXPECT_EQ(recorder.recording().entries, (std::vector<InputRecording::Entry>{{0, InputEvent::Pointer(true, {1, 2})}}));
}

}  // namespace
}  // namespace kp
