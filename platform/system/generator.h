#pragma once

#include <array>
#include <cstdint>

namespace tessaro {

// Source of the random draws of a race.
class Generator {
  public:
    virtual ~Generator() = default;
    // A uniform draw in [0, 1).
    virtual double NextUniform() = 0;
    // Mixes a timer reading into the state. The state is never replaced, so two
    // re-seeds at the same reading still lead to different draws, and knowing the
    // clock tells nothing about the draws that follow.
    virtual void Reseed(double timerSeconds) = 0;
};

// One ChaCha20 block (20 rounds, 32-bit counter, 96-bit nonce): the sixteen
// output words, before serialisation to bytes.
std::array<std::uint32_t, 16> ChaCha20Block(const std::array<std::uint32_t, 8>& key,
                                            std::uint32_t counter,
                                            const std::array<std::uint32_t, 3>& nonce);

// The race generator: the ChaCha20 stream cipher used as a random bit source,
// keyed with 256 bits. Each draw takes 64 bits of the stream and keeps the top
// 53 as the fraction. A re-seed derives a new key from the current key and the
// timer reading through one block of a separate nonce domain, so the key only
// ever moves forward.
class ChaChaGenerator final : public Generator {
  public:
    using Key = std::array<std::uint32_t, 8>;

    explicit ChaChaGenerator(const Key& key) : key_(key) {}
    // Keyed from the operating system's entropy source; throws std::system_error
    // when the system refuses.
    static ChaChaGenerator FromSystemEntropy();

    double NextUniform() override;
    void Reseed(double timerSeconds) override;
    // The next 64 bits of the stream, exactly the bits that NextUniform uses.
    std::uint64_t NextBits();

  private:
    void Refill();

    Key key_;
    std::uint64_t blockCounter_ = 0;
    std::array<std::uint32_t, 16> block_{};
    std::size_t used_ = 16;  // words of block_ already handed out
};

}  // namespace tessaro
