// The recording generator hands out exactly the draws of the generator it
// records, so a stream shows what play draws; its writer puts out what it is
// told, in the order and width it is told.
#include "programs/rng_stream/recording_generator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/event_pump.h"
#include "race/headless_track.h"
#include "race/race_engine.h"

namespace tessaro {
namespace {

// Generators built from this key and re-seeded at the same draws with the same readings must give
// the same numbers, so one can serve as the reference for another.
const ChaChaGenerator::Key kKey{0x0badcafe, 2, 3, 5, 7, 11, 13, 17};

// A temporary file, read back whole.
class TempFile {
  public:
    TempFile() : file_(std::tmpfile(), &std::fclose) {}
    std::FILE* Get() const { return file_.get(); }
    // The writer and this reader share one stream. C asks for a flush or a repositioning between
    // writing to a stream and reading from it, and the rewind makes the read start at the first
    // byte.
    std::vector<unsigned char> Bytes() const {
        std::fflush(file_.get());
        std::rewind(file_.get());
        std::vector<unsigned char> bytes;
        // The result stays an int until it has been compared with EOF; narrowed first, a byte of
        // 0xFF could pass for the end of the file.
        for (int c; (c = std::fgetc(file_.get())) != EOF;) {
            bytes.push_back(static_cast<unsigned char>(c));
        }
        return bytes;
    }

  private:
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

std::uint64_t LittleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    // Starts at the highest byte, so the bytes 67 45 23 01 read with size 4 give 0x01234567.
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + i];
    }
    return value;
}

// Draw for draw, across re-seeds that fall anywhere in a block, the recording
// generator returns what the generator itself returns, and writes the bits
// behind each draw.
TEST(RecordingGenerator, DrawsAreTheGeneratorsOwnAndTheirBitsAreWritten) {
    for (const auto width : {DrawWriter::Width::Top32, DrawWriter::Width::Full64}) {
        ChaChaGenerator plain(kKey);
        ChaChaGenerator recorded(kKey);
        // NextUniform does not show the bits behind a draw, so a third generator, re-seeded in
        // step with the other two, supplies them through NextBits.
        ChaChaGenerator bitsSource(kKey);
        TempFile file;
        DrawWriter writer(file.Get(), width, std::nullopt);
        RecordingGenerator recording(recorded, writer);
        std::vector<std::uint64_t> bits;
        constexpr int kDraws = 5000;
        for (int i = 0; i < kDraws; ++i) {
            // Re-seeds at 0, 3, 10, 17, 24, 31 and so on. The multiples of 31 break the step of
            // seven, as at 59, 62 and 66, so the distance between re-seeds varies.
            if (i % 7 == 3 || i % 31 == 0) {
                const double reading = 1000.0 + 0.001 * i;
                plain.Reseed(reading);
                recording.Reseed(reading);
                bitsSource.Reseed(reading);
            }
            ASSERT_EQ(recording.NextUniform(), plain.NextUniform()) << "draw " << i;
            bits.push_back(bitsSource.NextBits());
        }
        const int size = width == DrawWriter::Width::Top32 ? 4 : 8;
        const std::vector<unsigned char> bytes = file.Bytes();
        // 5000 draws make 20,000 or 40,000 bytes. The test must end here on a mismatch, since the
        // loop below indexes up to that size.
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kDraws) * size);
        for (int i = 0; i < kDraws; ++i) {
            const std::uint64_t expected = size == 4 ? bits[i] >> 32 : bits[i];
            ASSERT_EQ(LittleEndian(bytes, static_cast<std::size_t>(i) * size, size), expected)
                << "word " << i;
        }
        EXPECT_EQ(writer.Written(), bytes.size());
        EXPECT_EQ(writer.Error(), 0);
    }
}

// A clock whose time of day steps 1 ms at each reading.
class SteppingClock final : public Clock {
  public:
    // The two engines each have a clock of this kind, so both see 0.001, 0.002 and so on as long
    // as they read it equally often. One extra reading would set their re-seeds apart.
    double SecondsSinceMidnight() override { return reading_ += 0.001; }
    std::chrono::steady_clock::time_point Now() override { return {}; }

  private:
    double reading_ = 0.0;
};

// The engine deals and races the same on the recorded generator as on the
// generator alone.
TEST(RecordingGenerator, TheEngineRacesAlikeOnIt) {
    RaceSettings settings;
    settings.StepDelay = Value("0");
    // Each engine gets a rig of its own: a shared clock or generator would be advanced by both and
    // neither would see the full sequence.
    struct Rig {
        HeadlessTrack track;
        IdlePump pump;
        SteppingClock clock;
        ChaChaGenerator generator{kKey};
    };
    Rig plainRig;
    Rig recordedRig;
    TempFile file;
    DrawWriter writer(file.Get(), DrawWriter::Width::Top32, std::nullopt);
    RecordingGenerator recording(recordedRig.generator, writer);
    RaceEngine plain(settings, plainRig.track, plainRig.pump, plainRig.clock, plainRig.generator);
    RaceEngine recorded(settings, recordedRig.track, recordedRig.pump, recordedRig.clock,
                        recording);
    for (int race = 0; race < 20; ++race) {
        plainRig.track.ReturnToStart();
        recordedRig.track.ReturnToStart();
        ASSERT_TRUE(plain.DealOdds());
        ASSERT_TRUE(recorded.DealOdds());
        EXPECT_EQ(recorded.OddsSlot(), plain.OddsSlot());
        EXPECT_EQ(recorded.RunRace(), plain.RunRace());
        EXPECT_EQ(recorded.MovesMade(), plain.MovesMade());
    }
    // Two draws a move, about 23 a deal round: some 50,000 words a race.
    EXPECT_GT(writer.Written(), 20u * 4 * 2 * 1000);
}

TEST(DrawWriter, StopsAtItsLimitEvenMidWord) {
    struct Case {
        DrawWriter::Width width;
        std::uint64_t limit;
    };
    // With 4-byte words, 10 ends two bytes into the third word and 12 falls on a word's edge; with
    // 8-byte words, 3 ends inside the first word and 0 admits no byte.
    const Case cases[] = {
        {DrawWriter::Width::Top32, 10},
        {DrawWriter::Width::Top32, 12},
        {DrawWriter::Width::Full64, 3},
        {DrawWriter::Width::Full64, 0},
    };
    const std::uint64_t word = 0x0123456789abcdefull;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit);
        TempFile file;
        DrawWriter writer(file.Get(), c.width, c.limit);
        int accepted = 0;
        // The cap only keeps the loop finite should the writer never stop. Ten words are at least
        // 40 bytes, well past the largest limit of 12.
        while (accepted < 10 && writer.Put(word)) {
            ++accepted;
        }
        EXPECT_TRUE(writer.Done());
        EXPECT_FALSE(writer.Put(word));
        const std::vector<unsigned char> bytes = file.Bytes();
        ASSERT_EQ(bytes.size(), c.limit);
        const int size = c.width == DrawWriter::Width::Top32 ? 4 : 8;
        const std::uint64_t shown = size == 4 ? word >> 32 : word;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // The modulus restarts the pattern at each word: with limit 10, bytes 8 and 9 are 67
            // and 45 again, the low end of a cut third word.
            EXPECT_EQ(bytes[i], static_cast<unsigned char>(shown >> (8 * (i % size))));
        }
    }
}

TEST(DrawWriter, AStreamThatRefusesEndsTheWriting) {
    // A stream opened for reading refuses writes, so the very first Put meets an error without a
    // full disk being needed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> readOnly(std::fopen("/dev/null", "r"),
                                                             &std::fclose);
    ASSERT_NE(readOnly, nullptr);
    DrawWriter writer(readOnly.get(), DrawWriter::Width::Top32, std::nullopt);
    EXPECT_FALSE(writer.Put(1));
    EXPECT_TRUE(writer.Done());
    EXPECT_NE(writer.Error(), 0);
    EXPECT_EQ(writer.Written(), 0u);
}

}  // namespace
}  // namespace tessaro
