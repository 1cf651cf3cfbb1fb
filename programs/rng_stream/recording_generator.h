#pragma once

// The race generator with every draw's bits written out as it is drawn, for
// tessaro-rng-stream and its test.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/system/generator.h"

namespace tessaro {

// Writes draws to a stream as little-endian words: the top 32 bits of each
// draw, or all 64. Stops for good once `limit` bytes are written (the last word
// cut short if need be) or the stream refuses a write.
class DrawWriter {
  public:
    enum class Width { Top32, Full64 };

    DrawWriter(std::FILE* out, Width width, std::optional<std::uint64_t> limit)
        : out_(out), width_(width), limit_(limit) {}

    // False once nothing more is written.
    bool Put(std::uint64_t bits) {
        if (Done()) {
            return false;
        }
        unsigned char bytes[8];
        std::size_t size = 8;
        if (width_ == Width::Top32) {
            bits >>= 32;
            size = 4;
        }
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
        }
        if (limit_ && *limit_ - written_ < size) {
            size = static_cast<std::size_t>(*limit_ - written_);
        }
        errno = 0;
        if (std::fwrite(bytes, 1, size, out_) != size) {
            error_ = errno != 0 ? errno : EIO;
            return false;
        }
        written_ += size;
        return !Done();
    }
    bool Done() const { return error_ != 0 || (limit_ && written_ >= *limit_); }
    // Why a write was refused, as an errno value (EPIPE: the reader went away);
    // 0 while none was.
    int Error() const { return error_; }
    std::uint64_t Written() const { return written_; }

  private:
    std::FILE* out_;
    Width width_;
    std::optional<std::uint64_t> limit_;
    std::uint64_t written_ = 0;
    int error_ = 0;
};

// Hands out the draws of a ChaChaGenerator, and hands the 64 bits of each to a
// DrawWriter as it goes. A draw is ChaChaGenerator::NextUniform's own
// conversion of NextBits: the top 53 bits as the fraction. Re-seeds go straight
// to the generator.
class RecordingGenerator final : public Generator {
  public:
    RecordingGenerator(ChaChaGenerator& generator, DrawWriter& writer)
        : generator_(generator), writer_(writer) {}

    double NextUniform() override {
        const std::uint64_t bits = generator_.NextBits();
        writer_.Put(bits);
        return Uniform(bits);
    }
    void Reseed(double timerSeconds) override { generator_.Reseed(timerSeconds); }

    static double Uniform(std::uint64_t bits) {
        constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;
        return static_cast<double>(bits >> 11) * kTwoToMinus53;
    }

  private:
    ChaChaGenerator& generator_;
    DrawWriter& writer_;
};

}  // namespace tessaro
