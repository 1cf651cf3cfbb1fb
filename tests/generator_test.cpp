// The race generator: a correct ChaCha20 core, 53-bit uniform draws, and
// re-seeds that mix the timer in without ever repeating or being predictable
// from the clock.
#include "platform/system/generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessaro {
namespace {

// Word i is base times an odd constant plus i, wrapping at 32 bits, so a base reproduces its key
// and different bases differ already in word 0. KeyOf(1) begins 0x9E3779B9, 0x9E3779BA.
ChaChaGenerator::Key KeyOf(std::uint32_t base) {
    ChaChaGenerator::Key key{};
    for (std::uint32_t i = 0; i < key.size(); ++i) {
        key[i] = base * 0x9E3779B9u + i;
    }
    return key;
}

// Advances the generator by count draws, so a second call on one generator continues its stream
// instead of starting it over.
std::vector<double> Draws(Generator& generator, int count) {
    std::vector<double> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(generator.NextUniform());
    }
    return draws;
}

TEST(ChaCha20BlockTest, MatchesThePublishedTestVector) {
    // Key 00 01 .. 1f, nonce 00 00 00 09 00 00 00 4a 00 00 00 00, block counter 1.
    const std::array<std::uint32_t, 8> key = {0x03020100, 0x07060504, 0x0b0a0908, 0x0f0e0d0c,
                                              0x13121110, 0x17161514, 0x1b1a1918, 0x1f1e1d1c};
    const std::array<std::uint32_t, 16> expected = {0xe4e7f110, 0x15593bd1, 0x1fdd0f50, 0xc47120a3,
                                                    0xc7f4d1c7, 0x0368c033, 0x9aaa2204, 0x4e6cd4c3,
                                                    0x466482d2, 0x09aa9f07, 0x05d7c214, 0xa2028bd9,
                                                    0xd19c12b5, 0xb94e16de, 0xe883d0cb, 0x4e3c50a2};
    // The nonce goes in as little-endian words: the bytes 00 00 00 09 are 0x09000000.
    EXPECT_EQ(ChaCha20Block(key, 1, {0x09000000, 0x4a000000, 0x00000000}), expected);
}

TEST(ChaChaGeneratorTest, DrawsAreUniformFractionsWith53Bits) {
    ChaChaGenerator generator(KeyOf(1));
    double sum = 0;
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) {
        const double u = generator.NextUniform();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        // Scaling by a power of two changes just the exponent, so nothing is rounded: 0.5 becomes
        // 2^52, while a stray 2^-54 would become 0.5 and fail the floor comparison.
        const double scaled = std::ldexp(u, 53);
        ASSERT_EQ(scaled, std::floor(scaled)) << "not a multiple of 2^-53";
        sum += u;
    }
    // The mean of 100000 uniform draws has a standard error of about 0.0009, so the tolerance is
    // more than five of them.
    EXPECT_NEAR(sum / kCount, 0.5, 0.005);
}

TEST(ChaChaGeneratorTest, SameKeySameDraws) {
    ChaChaGenerator a(KeyOf(7));
    ChaChaGenerator b(KeyOf(7));
    a.Reseed(3600.25);
    b.Reseed(3600.25);
    EXPECT_EQ(Draws(a, 50), Draws(b, 50));
}

TEST(ChaChaGeneratorTest, ReseedsAtTheSameReadingDoNotRepeat) {
    ChaChaGenerator generator(KeyOf(7));
    generator.Reseed(100.0);
    const std::vector<double> first = Draws(generator, 8);
    // The same reading again: a difference can come only from state kept across the re-seed.
    generator.Reseed(100.0);
    const std::vector<double> second = Draws(generator, 8);
    EXPECT_NE(first, second);
}

TEST(ChaChaGeneratorTest, TheClockAloneDoesNotPredictTheDraws) {
    ChaChaGenerator a(KeyOf(1));
    ChaChaGenerator b(KeyOf(2));
    a.Reseed(42.5);
    b.Reseed(42.5);
    EXPECT_NE(Draws(a, 8), Draws(b, 8));
}

TEST(ChaChaGeneratorTest, ReseedChangesTheStream) {
    ChaChaGenerator a(KeyOf(3));
    ChaChaGenerator b(KeyOf(3));
    // Even a reading of zero has to move b off the stream that a, never re-seeded, still follows.
    b.Reseed(0.0);
    EXPECT_NE(Draws(a, 8), Draws(b, 8));
}

TEST(ChaChaGeneratorTest, SystemEntropyGivesDifferentGenerators) {
    ChaChaGenerator a = ChaChaGenerator::FromSystemEntropy();
    ChaChaGenerator b = ChaChaGenerator::FromSystemEntropy();
    EXPECT_NE(Draws(a, 4), Draws(b, 4));
}

}  // namespace
}  // namespace tessaro
