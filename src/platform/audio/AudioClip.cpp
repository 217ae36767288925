/*
 * Decodes WAV data into interleaved float samples and converts clips between sample rates. LoadWav
 * reads a file and hands its bytes to ParseWav, which walks the RIFF chunks and passes the decoded
 * samples to FromSamples. Resampled ends in FromSamples too, so a clip holds a whole number of
 * frames whichever way it was made. Parse errors travel as a LoadError up to LoadWav, which turns
 * them into a warning and a null clip.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/log/Log.h"

namespace kp {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kMaxSampleRate = 384000;

struct WavFormat {
  uint16_t encoding = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

// Reads little-endian values at byte offsets, whatever the byte order of the host. Nothing is
// bounds-checked here, so the caller must first make sure that the bytes exist, as ParseWav does
// with its size tests.
class WavReader {
 public:
  explicit WavReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes_[at] | (bytes_[at + 1] << 8)); }
  uint32_t U32(size_t at) const {
    return static_cast<uint32_t>(bytes_[at]) | (static_cast<uint32_t>(bytes_[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes_[at + 2]) << 16) | (static_cast<uint32_t>(bytes_[at + 3]) << 24);
  }
  bool Tag(size_t at, const char* tag) const { return std::memcmp(bytes_.data() + at, tag, 4) == 0; }

 private:
  std::span<const uint8_t> bytes_;
};

LoadError Fail(const std::string& name, std::string message) {
  LoadError e;
  e.file = name;
  e.message = std::move(message);
  return e;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int sampleRate, int channels,
                                                        std::vector<float> samples) {
  assert(channels == 1 || channels == 2);
  assert(sampleRate > 0);
  assert(samples.size() % static_cast<size_t>(std::max(channels, 1)) == 0);
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  // The fallbacks here and on the next line keep frames() and length() from dividing by zero when
  // asserts are compiled out.
  clip->channels_ = channels == 2 ? 2 : 1;
  clip->sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
  // Seven stereo samples shrink to six, so the last frame has both its channels.
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(clip->channels_));
  clip->samples_ = std::move(samples);
  return clip;
}

LoadResult<std::shared_ptr<const AudioClip>> AudioClip::ParseWav(std::span<const uint8_t> bytes, std::string name) {
  if (bytes.size() < 12) return Fail(name, fmt::format("too short for a RIFF header ({} bytes)", bytes.size()));
  const WavReader r(bytes);
  if (!r.Tag(0, "RIFF")) return Fail(name, "not a RIFF file");
  if (!r.Tag(8, "WAVE")) return Fail(name, "a RIFF file but not WAVE");

  bool haveFormat = false;
  WavFormat format;
  // Chunks start after "RIFF", a size field that is not checked, and "WAVE". The offset has 64
  // bits, so adding a 32-bit chunk size near its maximum cannot wrap around.
  uint64_t at = 12;
  // A chunk header takes 8 bytes; this test also keeps the subtraction for `available` from going
  // below zero.
  while (at + 8 <= bytes.size()) {
    const uint64_t chunkSize = r.U32(at + 4);
    const uint64_t body = at + 8;
    const uint64_t available = bytes.size() - body;
    if (r.Tag(at, "fmt ")) {
      // chunkSize is what the chunk claims and `available` what the file holds; both must cover
      // the fields read below.
      if (chunkSize < 16 || available < 16)
        return Fail(name,
                    fmt::format("'fmt ' chunk of {} bytes is too short (16 needed)", std::min(chunkSize, available)));
      format.encoding = r.U16(body);
      format.channels = r.U16(body + 2);
      format.sampleRate = r.U32(body + 4);
      format.blockAlign = r.U16(body + 12);
      format.bits = r.U16(body + 14);
      if (format.encoding == kFormatExtensible) {
        if (chunkSize < 40 || available < 40)
          return Fail(name, "extensible 'fmt ' chunk is too short (40 bytes needed)");
        format.encoding = r.U16(body + 24);  // the sub-format GUID starts with the plain format tag
      }
      if (format.encoding != kFormatPcm)
        return Fail(name, fmt::format("unsupported encoding {} (only uncompressed PCM)", format.encoding));
      if (format.channels != 1 && format.channels != 2)
        return Fail(name, fmt::format("unsupported channel count {} (mono or stereo only)", format.channels));
      if (format.bits != 8 && format.bits != 16)
        return Fail(name, fmt::format("unsupported sample size of {} bits (8 or 16 only)", format.bits));
      if (format.sampleRate == 0 || format.sampleRate > kMaxSampleRate)
        return Fail(name, fmt::format("bad sample rate {}", format.sampleRate));
      // 16-bit stereo needs 2 * 16 / 8 = 4 bytes per frame. Passing this test also means
      // blockAlign is at least 1, which the division by it in the data branch relies on.
      if (format.blockAlign != format.channels * format.bits / 8)
        return Fail(name, fmt::format("block align {} does not match {} channel(s) of {} bits", format.blockAlign,
                                      format.channels, format.bits));
      haveFormat = true;
    } else if (r.Tag(at, "data")) {
      // Samples are decoded as soon as the data chunk turns up, so the format has to be known by
      // then.
      if (!haveFormat) return Fail(name, "'data' chunk comes before the 'fmt ' chunk");
      uint64_t dataBytes = chunkSize;
      if (dataBytes > available) {
        LogWarning("audio clip '{}': the data chunk claims {} bytes but the file holds {}; playing what is there", name,
                   dataBytes, available);
        dataBytes = available;
      }
      // Rounds down to whole frames: 10 bytes of 16-bit stereo give 2 frames, hence 4 samples, and
      // the last 2 bytes are ignored.
      const uint64_t frameCount = dataBytes / format.blockAlign;
      const uint64_t count = frameCount * format.channels;
      std::vector<float> samples(static_cast<size_t>(count));
      const uint8_t* data = bytes.data() + body;
      if (format.bits == 8) {
        // Unsigned 8-bit sound has its silence at 128: 0 becomes -1, 128 becomes 0 and 255 about
        // 0.992.
        for (uint64_t i = 0; i < count; ++i) samples[i] = (static_cast<float>(data[i]) - 128.0f) / 128.0f;
      } else {
        for (uint64_t i = 0; i < count; ++i) {
          // The cast to int16_t restores the sign: bytes 00 80 form 0x8000, which is -32768 and
          // scales to exactly -1.
          const auto v = static_cast<int16_t>(static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)));
          samples[i] = static_cast<float>(v) / 32768.0f;
        }
      }
      return FromSamples(std::move(name), static_cast<int>(format.sampleRate), format.channels, std::move(samples));
    }
    // A 5-byte chunk with its body at 20 puts the next header at 26. A size beyond the end of the
    // file moves `at` past it, which ends the loop.
    at = body + chunkSize + (chunkSize & 1);  // chunks are padded to an even size
  }
  return Fail(name, haveFormat ? "no 'data' chunk" : "no 'fmt ' chunk");
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    LogWarning("audio clip '{}': cannot open the file; it stays silent", file.string());
    return nullptr;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto parsed = ParseWav(bytes, file.string());
  if (!parsed) {
    LogWarning("audio clip {}; it stays silent", parsed.error().ToString());
    return nullptr;
  }
  // Named after the file, without folder or extension, the way the game refers to clips.
  auto clip = std::const_pointer_cast<AudioClip>(parsed.value());
  // ParseWav was given the full path so that its messages name the file. The clip has not been
  // handed out yet, so changing its name here does not break its immutability for others.
  clip->name_ = file.stem().string();
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Resampled(int sampleRate) const {
  assert(sampleRate > 0);
  // shared_from_this works because FromSamples puts every clip into a shared_ptr.
  if (sampleRate == sampleRate_ || sampleRate <= 0) return shared_from_this();
  const int64_t inFrames = frames();
  // Rounded to the nearest frame, so the length changes by at most half an output frame: 22050
  // frames at 44100 Hz become 24000 at 48000 Hz.
  const auto outFrames =
      static_cast<int64_t>(std::llround(static_cast<double>(inFrames) * sampleRate / static_cast<double>(sampleRate_)));
  std::vector<float> out(static_cast<size_t>(outFrames * channels_));
  const double step = static_cast<double>(sampleRate_) / sampleRate;
  for (int64_t i = 0; i < outFrames; ++i) {
    // Computed from `i` each time rather than summed up, so rounding errors do not build up over a
    // long clip. Going from 22050 to 44100 Hz, the step is 0.5 and output frame 3 lies at 1.5,
    // halfway between input frames 1 and 2.
    const double position = static_cast<double>(i) * step;
    // Both indices stop at the last frame, which is held where no next one exists: 2 frames
    // stretched to 4 end at position 1.5, where i0 and i1 are both 1. An empty clip has no output
    // frames, so the loop never sees inFrames - 1 as -1.
    const auto i0 = std::min(static_cast<int64_t>(position), inFrames - 1);
    const int64_t i1 = std::min(i0 + 1, inFrames - 1);
    const auto frac = static_cast<float>(position - static_cast<double>(i0));
    for (int c = 0; c < channels_; ++c) {
      const float a = Sample(i0, c);
      const float b = Sample(i1, c);
      out[static_cast<size_t>(i * channels_ + c)] = a + (b - a) * frac;
    }
  }
  return FromSamples(name_, sampleRate, channels_, std::move(out));
}

}  // namespace kp
