/*
 * Builds WAV byte images and short float clips with known contents for the audio tests. A test
 * sets WavImage's fields, then Bytes() assembles the chunks and wraps them in a RIFF header; the
 * fields are not checked against each other, so contradictory ones are written as they stand.
 * Clip() and Ramp() bypass the WAV format and work with float samples directly.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace kp::audiotest {

// A RIFF/WAVE image built field by field, so that tests can spoil any of them.
struct WavImage {
  std::string riff = "RIFF";
  std::string wave = "WAVE";
  // Written only in the plain layout; the extensible one puts 0xFFFE here and carries `subFormat`
  // instead.
  uint16_t encoding = 1;
  uint16_t channels = 1;
  uint32_t sampleRate = 8000;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: channels * bits / 8
  // Ignored when `extensible` is set. Below 16 only the stated size shrinks, as the basic fields
  // are still written in full.
  uint32_t fmtSize = 16;
  bool extensible = false;
  uint16_t subFormat = 1;  // the extensible layout's real format tag
  bool fmtFirst = true;
  bool includeFmt = true;
  bool includeData = true;
  // Inserted before "fmt ": chunks the reader must step over (an odd size tests the pad byte).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;
  std::vector<uint8_t> data;
  // Changes the size stated in the header, not the bytes that follow it.
  int64_t dataSizeField = -1;  // -1: data.size()

  static void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
  }
  // Writes exactly four bytes: shorter tags are padded with spaces and longer ones cut.
  static void PutTag(std::vector<uint8_t>& out, const std::string& tag) {
    for (size_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(i < tag.size() ? tag[i] : ' '));
  }

  std::vector<uint8_t> FmtChunk() const {
    std::vector<uint8_t> c;
    PutTag(c, "fmt ");
    // The 40 bytes are the 16 basic ones, a two-byte extension size and the 22 bytes of the
    // extension.
    const uint32_t size = extensible ? 40 : fmtSize;
    Put32(c, size);
    Put16(c, extensible ? 0xFFFE : encoding);
    Put16(c, channels);
    Put32(c, sampleRate);
    const uint16_t align = static_cast<uint16_t>(blockAlign >= 0 ? blockAlign : channels * bits / 8);
    Put32(c, sampleRate * align);
    Put16(c, align);
    Put16(c, bits);
    if (extensible) {
      Put16(c, 22);
      Put16(c, bits);
      Put32(c, channels == 2 ? 3 : 4);
      Put16(c, subFormat);
      // The sub-format takes 16 bytes: the two-byte tag above and this fixed tail.
      const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
      c.insert(c.end(), guidTail, guidTail + 14);
    } else {
      // A size of 18 adds two zero bytes; 16 or less adds none.
      for (uint32_t i = 16; i < fmtSize; ++i) c.push_back(0);
    }
    return c;
  }

  std::vector<uint8_t> DataChunk() const {
    std::vector<uint8_t> c;
    PutTag(c, "data");
    Put32(c, static_cast<uint32_t>(dataSizeField >= 0 ? dataSizeField : static_cast<int64_t>(data.size())));
    c.insert(c.end(), data.begin(), data.end());
    return c;
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> body;
    PutTag(body, wave);
    for (const auto& [tag, content] : extraChunks) {
      PutTag(body, tag);
      Put32(body, static_cast<uint32_t>(content.size()));
      body.insert(body.end(), content.begin(), content.end());
      // Chunks start at even offsets, so odd content gets a pad byte that its size field leaves
      // out.
      if (content.size() % 2) body.push_back(0);
    }
    const std::vector<uint8_t> fmt = FmtChunk();
    const std::vector<uint8_t> dat = DataChunk();
    if (fmtFirst) {
      if (includeFmt) body.insert(body.end(), fmt.begin(), fmt.end());
      if (includeData) body.insert(body.end(), dat.begin(), dat.end());
    } else {
      if (includeData) body.insert(body.end(), dat.begin(), dat.end());
      if (includeFmt) body.insert(body.end(), fmt.begin(), fmt.end());
    }
    std::vector<uint8_t> out;
    PutTag(out, riff);
    // The RIFF size covers everything after this field, starting with the WAVE tag.
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

  // 16-bit little-endian samples.
  WavImage& Samples16(const std::vector<int16_t>& samples) {
    data.clear();
    // The cast keeps the two's complement bits: -200 becomes 0xFF38 and is stored as 38 FF.
    for (int16_t s : samples) Put16(data, static_cast<uint16_t>(s));
    return *this;
  }
};

// A mono clip of the given samples at `rate`.
inline std::shared_ptr<const AudioClip> Clip(std::string name, std::vector<float> samples, int rate = 8000,
                                             int channels = 1) {
  // With two channels the samples alternate left and right, so {1, -1, 0, 0} is two frames.
  return AudioClip::FromSamples(std::move(name), rate, channels, std::move(samples));
}

// `frames` samples of i / frames: a ramp that shows the cursor's position in every sample.
inline std::vector<float> Ramp(int frames) {
  // Four frames give 0, 0.25, 0.5, 0.75; the ramp never reaches 1.
  std::vector<float> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) out[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
  return out;
}

}  // namespace kp::audiotest
