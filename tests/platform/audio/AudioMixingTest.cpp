// Sources, the mixer and the mix, heard through the silent recorder backend.
#include <gtest/gtest.h>

#include <vector>

#include "AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecorderAudioBackend.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/Harness.h"

namespace kp {
namespace {

using audiotest::Clip;
using audiotest::Ramp;
using Type = AudioEvent::Type;

// This is also the default rate of audiotest::Clip, so a clip made without a rate moves one clip
// frame per output frame at pitch 1.
constexpr int kRate = 8000;

// Left channel of a stereo mix.
std::vector<float> Left(const std::vector<float>& stereo) {
  std::vector<float> out;
  for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

// The size assertion leaves only this helper, not the calling test, but it keeps the loop from
// reading past the end of `actual`. The tolerance absorbs float rounding in summed and
// interpolated samples.
void ExpectSamples(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "frame " << i;
}

// Sound moves on only when a test mixes, so every sample is known.
class AudioMixingTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the audio system goes before the engine it was
  // built on.
  Harness h;
  // The audio system takes ownership through the unique_ptr below; this raw pointer is kept for
  // inspection and must not be deleted here. Passing false keeps sound from advancing with engine
  // frames.
  RecorderAudioBackend* recorder = new RecorderAudioBackend(kRate, false);
  AudioSystem audio{h.engine(), std::unique_ptr<AudioBackend>(recorder)};
  SceneObject* speaker = h.Create("Speaker");
  AudioSource* source = speaker->AddComponent<AudioSource>();

  std::vector<float> MixLeft(int frames) { return Left(recorder->Mix(frames)); }
};

TEST_F(AudioMixingTest, SystemIsFoundThroughTheEngine) {
  EXPECT_EQ(AudioSystem::Of(h.engine()), &audio);
  EXPECT_EQ(h.engine().GetSystem<AudioSystem>(), &audio);
  EXPECT_TRUE(audio.running());
  EXPECT_EQ(audio.sampleRate(), kRate);
}

TEST_F(AudioMixingTest, OneShotsOverlapAndAddUp) {
  source->PlayOneShot(Clip("long", std::vector<float>(6, 0.25f)), 1.0f);
  source->PlayOneShot(Clip("short", std::vector<float>(3, 0.25f)), 0.5f);
  // The short clip plays at half volume and adds 0.125 to the long one's 0.25 for three frames.
  // The long clip then carries on alone until frame 6.
  ExpectSamples(MixLeft(8), {0.375f, 0.375f, 0.375f, 0.25f, 0.25f, 0.25f, 0, 0});
  EXPECT_FALSE(source->isPlaying());

  // The source already reports silence straight after the mix; the Finish events and the emptied
  // voice list are checked once Sync() has run.
  audio.Sync();
  ASSERT_EQ(recorder->Count(Type::PlayOneShot), 2u);
  EXPECT_EQ(recorder->Find(Type::PlayOneShot, "short")[0].volume, 0.5f);
  EXPECT_EQ(recorder->Find(Type::PlayOneShot, "short")[0].source, "Speaker");
  EXPECT_EQ(recorder->Count(Type::Finish, "long"), 1u);
  EXPECT_EQ(recorder->Count(Type::Finish, "short"), 1u);
  EXPECT_TRUE(audio.Voices().empty());
}

TEST_F(AudioMixingTest, LoopRepeatsTheClipWhileOnceEndsIt) {
  source->clip = Clip("ramp", Ramp(4));
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    source->loop = loop;
    source->Play();
    // Ten output frames over a four-frame clip wrap at frames 4 and 8, so the looping mix ends on
    // the second sample, 0.25. The single run gives zeros after its fourth frame.
    if (loop)
      ExpectSamples(MixLeft(10), {0, 0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 0, 0.25f});
    else
      ExpectSamples(MixLeft(6), {0, 0.25f, 0.5f, 0.75f, 0, 0});
    EXPECT_EQ(source->isPlaying(), loop);
  }
  audio.Sync();
  // The looping voice was stopped by the second Play, which restarts the clip.
  EXPECT_EQ(recorder->Count(Type::Stop, "ramp"), 1u);
  // Only the second, unlooped run reaches its end; the looping one counts as a Stop.
  EXPECT_EQ(recorder->Count(Type::Finish, "ramp"), 1u);
  EXPECT_TRUE(recorder->Find(Type::Play, "ramp")[0].loop);
}

TEST_F(AudioMixingTest, PauseHoldsThePlaceAndUnPauseGoesOnFromIt) {
  source->clip = Clip("ramp", Ramp(8));
  source->Play();
  source->PlayOneShot(Clip("tone", std::vector<float>(8, 0.5f)));
  // The ramp gives 0 and 0.125 on top of the tone's steady 0.5. After the pause the ramp goes on
  // at 0.25, which makes 0.75 and shows that no frames were skipped.
  ExpectSamples(MixLeft(2), {0.5f, 0.625f});
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  ExpectSamples(MixLeft(3), {0, 0, 0});
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  ExpectSamples(MixLeft(2), {0.75f, 0.875f});
  // Pause, UnPause and Stop act on the clip's voice and on the one-shot alike, so each leaves two
  // events.
  EXPECT_EQ(recorder->Count(Type::Pause), 2u);
  EXPECT_EQ(recorder->Count(Type::UnPause), 2u);
  // Two frames before the pause and two after it count; the three silent ones between do not.
  EXPECT_FLOAT_EQ(source->playbackTime(), 4.0f / kRate);

  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(recorder->Count(Type::Stop), 2u);
  ExpectSamples(MixLeft(2), {0, 0});

  // A one-shot started on a paused source waits for UnPause.
  source->Pause();
  source->PlayOneShot(Clip("late", {0.25f, 0.25f}));
  ExpectSamples(MixLeft(1), {0});
  source->UnPause();
  ExpectSamples(MixLeft(3), {0.25f, 0.25f, 0});
}

TEST_F(AudioMixingTest, LoopInterpolatesAcrossTheSeamBackToTheStart) {
  source->clip = Clip("saw", {0.0f, 1.0f});
  source->loop = true;
  source->pitch = 0.5f;
  source->Play();
  // At half pitch the fourth output frame reads position 1.5, between the last sample, 1, and the
  // first, 0, so it gives 0.5. Without wrapping the neighbour it would hold 1.
  ExpectSamples(MixLeft(6), {0, 0.5f, 1, 0.5f, 0, 0.5f});
}

TEST_F(AudioMixingTest, MasterPitchReachesEverySourceOfTheMixer) {
  struct Case {
    float sourcePitch;
    float masterPitch;
    float effective;
  };
  // The effective pitch is the product of the two, so a source at 0.5 under a master at 0.6 plays
  // at 0.3.
  const Case cases[] = {{1, 1, 1}, {1, 0.6f, 0.6f}, {0.5f, 0.6f, 0.3f}, {2, 0.5f, 1}, {1.5f, 1, 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.sourcePitch << ", master " << c.masterPitch);
    // Events of the previous case are dropped so that events()[0] below belongs to this one.
    recorder->ClearEvents();
    ASSERT_TRUE(audio.master().SetFloat("masterPitch", c.masterPitch));
    source->pitch = c.sourcePitch;
    source->PlayOneShot(Clip("ramp", Ramp(16)));
    ASSERT_EQ(recorder->Count(Type::PlayOneShot), 1u);
    EXPECT_FLOAT_EQ(recorder->events()[0].pitch, c.effective);
    // The cursor moves `effective` clip frames per output frame: sample n reads ramp(n * effective).
    const std::vector<float> mix = MixLeft(4);
    for (int n = 0; n < 4; ++n) EXPECT_NEAR(mix[static_cast<size_t>(n)], n * c.effective / 16, 1e-5f) << "frame " << n;
    // The sixteen-frame ramp is far from finished after four frames and would add to the next
    // case's mix if left running.
    source->Stop();
  }
}

TEST_F(AudioMixingTest, MasterPitchChangedWhilePlayingReachesTheVoiceAtTheEndOfTheFrame) {
  SceneObject* other = h.Create("Music");
  auto* music = other->AddComponent<AudioSource>();
  music->clip = Clip("music", Ramp(64));
  music->Play();
  source->clip = Clip("loop", Ramp(64));
  source->Play();
  // Both voices read the same ramp in step, so every expected sample in this test is twice the
  // cursor position over 64.
  ExpectSamples(MixLeft(2), {0, 2.0f / 64});  // both voices at pitch 1

  audio.master().SetFloat("masterPitch", 0.5f);
  // The step carries the new master pitch to the voices already playing.
  h.Step();
  for (const AudioSystem::VoiceInfo& v : audio.Voices()) EXPECT_FLOAT_EQ(v.pitch, 0.5f) << v.clip;
  // Both cursors at frame 2, now moving half a frame per output frame.
  ExpectSamples(MixLeft(3), {4.0f / 64, 5.0f / 64, 6.0f / 64});

  audio.master().SetFloat("masterPitch", 1);
  h.Step();
  // Three half-frame moves took the cursors from 2 to 3.5, giving 7/64. The next frame is a full
  // one on, at 4.5, giving 9/64.
  ExpectSamples(MixLeft(2), {7.0f / 64, 9.0f / 64});
}

TEST_F(AudioMixingTest, SourceWithItsOwnMixerIgnoresTheMaster) {
  auto ui = std::make_shared<AudioMixer>("UI");
  ui->SetFloat("masterPitch", 2);
  source->output = ui;
  audio.master().SetFloat("masterPitch", 0.5f);
  source->PlayOneShot(Clip("ramp", Ramp(16)));
  // The source's own pitch of 1 is multiplied by the UI mixer's 2 only; with the master's 0.5
  // included the result would be 1.
  EXPECT_FLOAT_EQ(recorder->events().back().pitch, 2);
  ExpectSamples(MixLeft(3), {0, 2.0f / 16, 4.0f / 16});
}

TEST_F(AudioMixingTest, VolumeMuteAndMasterVolumeScaleTheGain) {
  source->clip = Clip("tone", std::vector<float>(32, 0.8f));
  source->loop = true;
  source->volume = 0.5f;
  source->Play();
  EXPECT_FLOAT_EQ(recorder->events().back().volume, 0.5f);
  // The volume set before Play applies from the first frame: 0.8 * 0.5.
  ExpectSamples(MixLeft(1), {0.4f});
  audio.master().SetFloat("masterVolume", 0.25f);
  source->volume = 1;
  ExpectSamples(MixLeft(1), {0.4f});  // not before the end of the frame
  h.Step();
  ExpectSamples(MixLeft(1), {0.2f});  // 0.8 * 1 * 0.25
  source->mute = true;
  // Muting, like the volume changes above, is given a step to reach the running voice before the
  // next mix.
  h.Step();
  ExpectSamples(MixLeft(1), {0});
  EXPECT_TRUE(source->isPlaying());  // muted sound still runs on
}

TEST_F(AudioMixingTest, StereoClipsKeepTheirSidesAndMonoFillsBoth) {
  source->PlayOneShot(Clip("lr", {0.5f, -0.25f, 0.5f, -0.25f}, kRate, 2));
  source->PlayOneShot(Clip("mono", {0.125f, 0.125f}));
  // The whole interleaved mix is compared here, two values per frame. The mono 0.125 is added to
  // both sides, giving 0.5 + 0.125 on the left and -0.25 + 0.125 on the right.
  ExpectSamples(recorder->Mix(3), {0.625f, -0.125f, 0.625f, -0.125f, 0, 0});
}

TEST_F(AudioMixingTest, ClipsOfAnotherRatePlayAtTheirOwnSpeed) {
  // 4000 Hz on an 8000 Hz output: every clip frame lasts two output frames.
  source->PlayOneShot(Clip("slow", {0.0f, 0.5f, 1.0f}, kRate / 2));
  // The cursor moves half a clip frame per output frame. The sixth reads position 2.5, which has
  // no following sample in an unlooped clip, so the last value is held.
  ExpectSamples(MixLeft(6), {0, 0.25f, 0.5f, 0.75f, 1, 1});
  audio.Sync();
  EXPECT_EQ(recorder->Count(Type::Finish, "slow"), 1u);
}

TEST_F(AudioMixingTest, MixIsClampedToTheOutputRange) {
  // Three voices add up to 1.8 and -1.8, which are cut to 1 and -1.
  for (int i = 0; i < 3; ++i) source->PlayOneShot(Clip("loud", {0.6f, -0.6f}));
  ExpectSamples(MixLeft(2), {1, -1});
}

TEST_F(AudioMixingTest, DisabledSourcesFallSilentAndRefuseToPlay) {
  source->clip = Clip("hum", Ramp(64));
  source->loop = true;
  source->Play();
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  // Disabling stops the looping voice at once, without waiting for a step or a Sync().
  EXPECT_EQ(recorder->Count(Type::Stop, "hum"), 1u);
  source->Play();
  source->PlayOneShot(Clip("beep", Ramp(4)));
  EXPECT_TRUE(audio.Voices().empty());
  ExpectSamples(MixLeft(2), {0, 0});

  source->SetEnabled(true);
  source->Play();
  // Deactivating the object has the same effect as disabling the source, hence a second Stop
  // event.
  speaker->SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(recorder->Count(Type::Stop, "hum"), 2u);
}

TEST_F(AudioMixingTest, PlayWithoutAClipWarnsOnceAndStaysSilent) {
  LogCapture log(LogCapture::Console::Silence);
  source->Play();
  source->Play();
  // Two failed calls leave one warning, which names the object so that the source can be found in
  // a scene.
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Speaker", "no clip"}), 1u);
  EXPECT_TRUE(audio.Voices().empty());
}

TEST_F(AudioMixingTest, PlayOnAwakeStartsWhenTheSourceIsEnabled) {
  SceneObject* radio = h.Create("Radio");
  // The object is inactive before the component is added, so the clip and playOnAwake are in place
  // by the time the source is first enabled.
  radio->SetActive(false);
  auto* music = radio->AddComponent<AudioSource>();
  music->clip = Clip("song", Ramp(64));
  music->playOnAwake = true;
  EXPECT_EQ(recorder->Count(Type::Play, "song"), 0u);
  radio->SetActive(true);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(recorder->Count(Type::Play, "song"), 1u);
}

TEST_F(AudioMixingTest, DestroyingTheSourceStopsItsSounds) {
  source->clip = Clip("hum", Ramp(64));
  // A looping sound cannot run out by itself, so the empty voice list below must come from the
  // destruction.
  source->loop = true;
  source->Play();
  h.scene().Destroy(speaker);
  h.Step();
  EXPECT_TRUE(audio.Voices().empty());
  EXPECT_EQ(recorder->Count(Type::Stop, "hum"), 1u);
}

TEST_F(AudioMixingTest, MixerRefusesUnexposedNamesAndBadValues) {
  LogCapture log(LogCapture::Console::Silence);
  AudioMixer& m = audio.master();
  float value = -1;
  EXPECT_FALSE(m.SetFloat("musicVolume", 0.5f));
  EXPECT_FALSE(m.SetFloat("musicVolume", 0.5f));
  EXPECT_FALSE(m.GetFloat("musicVolume", value));
  EXPECT_FLOAT_EQ(value, -1);
  // Three refused calls with the same name share one warning, and the failed GetFloat leaves
  // `value` as it was.
  EXPECT_EQ(log.Count(LogLevel::Warning, {"Master", "musicVolume"}), 1u);

  m.ExposeParameter("musicVolume", 0.8f);
  EXPECT_TRUE(m.GetFloat("musicVolume", value));
  EXPECT_FLOAT_EQ(value, 0.8f);
  // NaN is refused outright, whereas a pitch of 0 is accepted and raised to 0.01; at 0 a cursor
  // would stand still and its voice would not end.
  EXPECT_FALSE(m.SetFloat("masterPitch", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(m.SetFloat("masterPitch", 0));  // kept at the lowest pitch
  EXPECT_FLOAT_EQ(m.pitch(), 0.01f);
  EXPECT_TRUE(m.ClearFloat("masterPitch"));
  // Clearing the parameter brings back the default of 1 rather than the last value set.
  EXPECT_FLOAT_EQ(m.pitch(), 1);
}

// Sound advancing with the frames, as in a headless run.
class HeadlessAudioTest : public ::testing::Test {
 protected:
  Harness h;
  // Passing true makes sound advance with each engine step, so these tests call Step() and never
  // Mix().
  RecorderAudioBackend* recorder = new RecorderAudioBackend(kRate, true);
  AudioSystem audio{h.engine(), std::unique_ptr<AudioBackend>(recorder)};
};

TEST_F(HeadlessAudioTest, SoundsEndInRealTimeWhateverTheTimeScale) {
  SceneObject* speaker = h.Create("Speaker");
  auto* source = speaker->AddComponent<AudioSource>();
  // 0.0875 s: a frame of 1/60 s moves 133 1/3 output frames on, so it ends in the sixth frame.
  source->clip = Clip("blip", std::vector<float>(700, 0.1f));
  source->Play();
  // A time scale of zero halts scaled game time; the sound must still move on by real frame time.
  h.engine().time().SetTimeScale(0);
  // Five steps cover 666 2/3 of the 700 clip frames, and the sixth would reach 800.
  h.Step(5);
  EXPECT_TRUE(source->isPlaying());
  h.Step(1);
  EXPECT_FALSE(source->isPlaying());
  ASSERT_EQ(recorder->Count(Type::Finish, "blip"), 1u);
  EXPECT_EQ(recorder->Find(Type::Finish)[0].frame, h.engine().time().frameCount());
}

TEST_F(HeadlessAudioTest, ClipAtAPointPlaysOnceThenItsObjectGoes) {
  AudioSource* temp = AudioSource::PlayClipAtPoint(h.scene(), Clip("thud", std::vector<float>(350, 0.3f)), {1, 2, 3});
  ASSERT_NE(temp, nullptr);
  SceneObject* object = temp->gameObject();
  EXPECT_EQ(object->name(), "One shot audio");
  EXPECT_FLOAT_EQ(object->transform()->position().y, 2);
  // The handle turns false when the object is destroyed, while the raw pointers `temp` and
  // `object` would dangle, so only the handle is used after the steps.
  Handle<SceneObject> handle(object);
  EXPECT_EQ(recorder->Count(Type::Play, "thud"), 1u);
  h.Step(2);
  EXPECT_TRUE(handle);
  h.Step(2);  // 350 frames of sound are over in the third frame
  EXPECT_FALSE(handle);
  EXPECT_EQ(h.scene().Find("One shot audio"), nullptr);
  // A null clip creates no object and returns null.
  EXPECT_EQ(AudioSource::PlayClipAtPoint(h.scene(), nullptr, {}), nullptr);
}

TEST(AudioWithoutSystem, SourcesStaySilent) {
  Harness h;
  auto* source = h.Create("Speaker")->AddComponent<AudioSource>();
  source->clip = Clip("hum", Ramp(8));
  source->Play();
  source->PlayOneShot(source->clip);
  EXPECT_FALSE(source->isPlaying());
  // Even a valid clip gives null here, because the engine has no audio system to play it.
  EXPECT_EQ(AudioSource::PlayClipAtPoint(h.scene(), source->clip, {}), nullptr);
  h.Step();
}

TEST(AudioWithoutSystem, SourcesOutlivingTheSystemFallSilent) {
  Harness h;
  auto* source = h.Create("Speaker")->AddComponent<AudioSource>();
  source->clip = Clip("hum", Ramp(8));
  source->loop = true;
  {
    // The system lives only in this inner block, so it is destroyed while the source still has a
    // looping sound.
    AudioSystem audio(h.engine(), std::make_unique<RecorderAudioBackend>(kRate, true));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
  }
  EXPECT_EQ(AudioSystem::Of(h.engine()), nullptr);
  EXPECT_FALSE(source->isPlaying());
  // Stopping and stepping afterwards must not reach for the destroyed system.
  source->Stop();
  h.Step();
}

}  // namespace
}  // namespace kp
