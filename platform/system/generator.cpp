/*
 * Produces random numbers from the ChaCha20 block function. A key from the system's random source
 * is expanded block by block: Refill makes 16 words, and NextBits hands them out two at a time.
 * Reseed replaces the key with one derived from the old key and a timer reading, then forces a new
 * block. The key, the block counter and the count of used words are the state that these methods
 * share.
 */
#include "platform/system/generator.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
// bcrypt.h needs the types of windows.h.
#include <bcrypt.h>
#elif defined(__linux__)
#include <sys/random.h>
#else
#include <unistd.h>
#endif

namespace tessaro {

namespace {

// The last nonce word of re-seed blocks; output blocks use 0, so the two never meet.
constexpr std::uint32_t kReseedDomain = 0x52535344;

// Additions wrap at 32 bits, as the cipher requires. The comma expressions run from left to right,
// and each step uses the result of the one before.
inline void QuarterRound(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d) {
    a += b, d ^= a, d = std::rotl(d, 16);
    c += d, b ^= c, b = std::rotl(b, 12);
    a += b, d ^= a, d = std::rotl(d, 8);
    c += d, b ^= c, b = std::rotl(b, 7);
}

void FillFromSystem(void* buffer, std::size_t size) {
#ifdef _WIN32
    const NTSTATUS status =
        BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0) {
        throw std::system_error(static_cast<int>(status), std::system_category(),
                                "the system's random source failed");
    }
#elif defined(__linux__)
    auto* bytes = static_cast<unsigned char*>(buffer);
    // getrandom may return fewer bytes than asked for, or be interrupted by a signal before it
    // returns any, so the loop goes on until the buffer is full.
    while (size > 0) {
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(),
                                    "the system's random source failed");
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
#else
    if (::getentropy(buffer, size) != 0) {
        throw std::system_error(errno, std::generic_category(),
                                "the system's random source failed");
    }
#endif
}

}  // namespace

std::array<std::uint32_t, 16> ChaCha20Block(const std::array<std::uint32_t, 8>& key,
                                            std::uint32_t counter,
                                            const std::array<std::uint32_t, 3>& nonce) {
    const std::array<std::uint32_t, 16> input = {
        0x61707865, 0x3320646e, 0x79622d32, 0x6b206574,  // "expand 32-byte k"
        key[0],     key[1],     key[2],     key[3],      //
        key[4],     key[5],     key[6],     key[7],      //
        counter,    nonce[0],   nonce[1],   nonce[2],
    };
    std::array<std::uint32_t, 16> x = input;
    // Each pass is two rounds, one over the columns and one over the diagonals of the 4 by 4
    // state, which makes 20 rounds.
    for (int i = 0; i < 10; ++i) {
        QuarterRound(x[0], x[4], x[8], x[12]);
        QuarterRound(x[1], x[5], x[9], x[13]);
        QuarterRound(x[2], x[6], x[10], x[14]);
        QuarterRound(x[3], x[7], x[11], x[15]);
        QuarterRound(x[0], x[5], x[10], x[15]);
        QuarterRound(x[1], x[6], x[11], x[12]);
        QuarterRound(x[2], x[7], x[8], x[13]);
        QuarterRound(x[3], x[4], x[9], x[14]);
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Adding the input back keeps the block from being run backwards to the key.
        x[i] += input[i];
    }
    return x;
}

ChaChaGenerator ChaChaGenerator::FromSystemEntropy() {
    Key key{};
    FillFromSystem(key.data(), sizeof key);
    return ChaChaGenerator(key);
}

void ChaChaGenerator::Refill() {
    // The 64-bit block counter spans the block counter word and the first nonce
    // word; the last nonce word stays 0 for output.
    block_ = ChaCha20Block(key_, static_cast<std::uint32_t>(blockCounter_),
                           {static_cast<std::uint32_t>(blockCounter_ >> 32), 0, 0});
    ++blockCounter_;
    used_ = 0;
}

std::uint64_t ChaChaGenerator::NextBits() {
    // A block serves eight calls: at used_ 14 the last two words are taken, and at 16 a new block
    // is made.
    if (used_ + 2 > block_.size()) {
        Refill();
    }
    const std::uint64_t low = block_[used_];
    const std::uint64_t high = block_[used_ + 1];
    used_ += 2;
    return (high << 32) | low;
}

double ChaChaGenerator::NextUniform() {
    constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;
    // The top 53 bits fill a double's precision exactly, so nothing is rounded. The result runs
    // from 0 to 1 - 2^-53 and never reaches 1.
    return static_cast<double>(NextBits() >> 11) * kTwoToMinus53;
}

void ChaChaGenerator::Reseed(double timerSeconds) {
    // All 64 bits of the reading go into the nonce, so even a tiny difference in time gives
    // another key.
    const auto reading = std::bit_cast<std::uint64_t>(timerSeconds);
    const std::array<std::uint32_t, 16> derived =
        ChaCha20Block(key_, 0,
                      {static_cast<std::uint32_t>(reading),
                       static_cast<std::uint32_t>(reading >> 32), kReseedDomain});
    for (std::size_t i = 0; i < key_.size(); ++i) {
        // The first eight words become the new key. As the old key went into them, the same
        // reading given twice in a row still leads to different keys.
        key_[i] = derived[i];
    }
    blockCounter_ = 0;
    // Marks the block as used up, so the next NextBits refills with the new key instead of handing
    // out words of the old one.
    used_ = block_.size();
}

}  // namespace tessaro
