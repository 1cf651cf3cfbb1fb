// The fairness tests behind tessaro-fairness: the distributions against
// published tables and closed forms, the statistics against what they must give
// under chance, the length of a race derived from the rules, and whole runs of
// the engine with a fixed key and a stepping clock, once fair and once with each
// of three faulty generators, which the tests must catch.
#include "programs/fairness/fairness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "race/race_engine.h"

namespace tessaro::fairness {
namespace {

// ---- Distributions ----

struct TailCase {
    double x;
    double df;
    double p;
};

TEST(Distributions, ChiSquareSurvivalMatchesTheCriticalValuesOfTheTables) {
    // Upper-tail critical values, as printed to three decimals in the standard
    // chi-square table.
    const TailCase cases[] = {
        {3.841, 1, 0.05},    {6.635, 1, 0.01},     {10.828, 1, 0.001},   {5.991, 2, 0.05},
        {9.210, 2, 0.01},    {2.167, 7, 0.95},     {14.067, 7, 0.05},    {18.475, 7, 0.01},
        {23.209, 10, 0.01},  {34.764, 50, 0.95},   {67.505, 50, 0.05},   {76.154, 50, 0.01},
        {77.929, 100, 0.95}, {124.342, 100, 0.05}, {135.807, 100, 0.01},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << ", df " << c.df);
        EXPECT_NEAR(ChiSquareSurvival(c.x, c.df), c.p, 1e-3 * c.p);
    }
}

TEST(Distributions, ChiSquareSurvivalMatchesClosedFormsDeepIntoTheTail) {
    const std::map<double, std::function<double(double)>> closedForms = {
        {1.0, [](double x) { return std::erfc(std::sqrt(x / 2)); }},
        {2.0, [](double x) { return std::exp(-x / 2); }},
        {4.0, [](double x) { return std::exp(-x / 2) * (1 + x / 2); }},
        {6.0, [](double x) { return std::exp(-x / 2) * (1 + x / 2 + x * x / 8); }},
    };
    for (const auto& [df, survival] : closedForms) {
        for (const double x : {0.01, 0.5, 1.0, 3.0, 7.5, 20.0, 80.0, 300.0}) {
            SCOPED_TRACE(testing::Message() << "x " << x << ", df " << df);
            const double expected = survival(x);
            EXPECT_NEAR(ChiSquareSurvival(x, df), expected, 1e-10 * expected);
        }
    }
    EXPECT_EQ(ChiSquareSurvival(0.0, 7), 1.0);
}

// The orderings test reads a chi-square on 40319 degrees of freedom, where the
// Wilson-Hilferty cube root transformation is accurate far beyond the tolerance.
TEST(Distributions, ChiSquareSurvivalOnManyDegreesOfFreedomFollowsWilsonHilferty) {
    for (const double df : {1000.0, 40319.0}) {
        const double s = std::sqrt(2 / (9 * df));
        for (const double z : {-3.0, -2.326348, -1.0, 0.0, 0.5, 1.0, 2.326348, 3.090232}) {
            SCOPED_TRACE(testing::Message() << "z " << z << ", df " << df);
            const double x = df * std::pow(1 - 2 / (9 * df) + z * s, 3);
            const double expected = NormalUpperTail(z);
            EXPECT_NEAR(ChiSquareSurvival(x, df), expected, 2e-3 * expected);
        }
    }
}

TEST(Distributions, NormalTailsMatchTheTables) {
    const std::pair<double, double> upper[] = {
        {0.0, 0.5},       {1.0, 0.158655},   {1.644854, 0.05},   {1.959964, 0.025},
        {2.326348, 0.01}, {3.090232, 0.001}, {-1.959964, 0.975},
    };
    for (const auto& [z, p] : upper) {
        SCOPED_TRACE(testing::Message() << "z " << z);
        EXPECT_NEAR(NormalUpperTail(z), p, 1e-5 * p);
        EXPECT_NEAR(NormalTwoSided(z), 2 * std::min(p, 1 - p), 1e-5 * p);
    }
    EXPECT_NEAR(NormalTwoSided(kZ99), kLevel, 1e-9);
}

// ---- Statistics ----

TEST(Statistics, EqualSharesOnCountsWorkedByHand) {
    struct Case {
        std::vector<std::int64_t> counts;
        double chiSquare;
        double df;
    };
    const Case cases[] = {
        {{10, 20, 30}, 10.0, 2},     // E = 20: (100 + 0 + 100) / 20
        {{50, 50, 50, 50}, 0.0, 3},  // exactly even
        {{0, 0, 0, 40}, 120.0, 3},   // E = 10: (100 * 3 + 900) / 10
        {{0, 0}, 0.0, 1},            // nothing counted
    };
    for (const Case& c : cases) {
        const ChiSquareTest test = EqualShares(c.counts);
        EXPECT_DOUBLE_EQ(test.chiSquare, c.chiSquare);
        EXPECT_EQ(test.df, c.df);
        EXPECT_DOUBLE_EQ(test.p, ChiSquareSurvival(c.chiSquare, c.df));
    }
}

TEST(Statistics, PermutationRanksCountTheOrderingsInLexicographicOrder) {
    std::vector<int> permutation(kHorses);
    std::iota(permutation.begin(), permutation.end(), 0);
    int expected = 0;
    do {
        ASSERT_EQ(PermutationRank(permutation), expected);
        ++expected;
    } while (std::next_permutation(permutation.begin(), permutation.end()));
    EXPECT_EQ(expected, kOrderings);
}

// Over every arrangement of a fixed set of low and high values, the number of
// runs has exactly the mean and variance the test uses, so the z-scores have
// mean 0 and mean square 1.
TEST(Statistics, RunsTestIsExactOverEveryArrangement) {
    const std::pair<int, int> sizes[] = {{2, 2}, {3, 5}, {4, 6}, {6, 6}};
    for (const auto& [lows, highs] : sizes) {
        std::vector<int> values(lows, 0);
        values.resize(lows + highs, 7);
        std::sort(values.begin(), values.end());
        double sumZ = 0.0;
        double sumZ2 = 0.0;
        int arrangements = 0;
        do {
            const ZTest test = RunsTest(values, 4);
            sumZ += test.z;
            sumZ2 += test.z * test.z;
            ++arrangements;
        } while (std::next_permutation(values.begin(), values.end()));
        SCOPED_TRACE(testing::Message() << lows << " low, " << highs << " high");
        EXPECT_NEAR(sumZ / arrangements, 0.0, 1e-12);
        EXPECT_NEAR(sumZ2 / arrangements, 1.0, 1e-12);
    }
    const int alternating[] = {0, 7, 1, 6, 2, 5, 3, 4};
    EXPECT_EQ(RunsTest(alternating, 4).value, 8);
    const int blocks[] = {0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(RunsTest(blocks, 4).value, 2);
}

TEST(Statistics, LagOneCorrelationOfPatternedSequences) {
    std::vector<int> alternating;
    std::vector<int> blocks;
    for (int i = 0; i < 400; ++i) {
        alternating.push_back(i % 2 == 0 ? 0 : 7);
        blocks.push_back(i < 200 ? 0 : 7);
    }
    EXPECT_NEAR(LagOneCorrelation(alternating).value, -1.0, 0.01);
    EXPECT_FALSE(LagOneCorrelation(alternating).Passes());
    EXPECT_NEAR(LagOneCorrelation(blocks).value, 1.0, 0.01);
    EXPECT_FALSE(LagOneCorrelation(blocks).Passes());
}

// Under chance the z-scores of the serial tests are standard normal: over many
// independent sequences of fair lanes, their mean is near 0 and their variance
// near 1 (the bounds are more than four standard errors wide).
TEST(Statistics, SerialTestsAreStandardNormalUnderChance) {
    ChaChaGenerator generator(ChaChaGenerator::Key{11, 12, 13, 14, 15, 16, 17, 18});
    constexpr int kSequences = 2000;
    const std::map<std::string, std::function<double(std::span<const int>)>> statistics = {
        {"lag 1", [](std::span<const int> s) { return LagOneCorrelation(s).z; }},
        {"runs", [](std::span<const int> s) { return RunsTest(s, kHorses / 2).z; }},
    };
    for (const auto& [name, statistic] : statistics) {
        double sum = 0.0;
        double square = 0.0;
        for (int i = 0; i < kSequences; ++i) {
            std::vector<int> lanes(500);
            for (int& lane : lanes) {
                lane = static_cast<int>(kHorses * generator.NextUniform());
            }
            const double z = statistic(lanes);
            sum += z;
            square += z * z;
        }
        const double mean = sum / kSequences;
        SCOPED_TRACE(name);
        EXPECT_NEAR(mean, 0.0, 0.1);
        EXPECT_NEAR(square / kSequences - mean * mean, 1.0, 0.15);
    }
}

// Fair deals from the engine give deal-table statistics with the mean of a
// chi-square on 49 degrees of freedom, and reject at 1 % about 1 % of the time.
// Pearson's plain sum, read on 49 degrees of freedom, would average 56 and
// reject about 5.7 % of fair tables.
TEST(Statistics, DealTableTestHoldsItsLevelOnFairDeals) {
    ChaChaGenerator generator(ChaChaGenerator::Key{21, 22, 23, 24, 25, 26, 27, 28});
    SteppingClock clock;
    constexpr int kTables = 1000;
    double sum = 0.0;
    int rejected = 0;
    for (int i = 0; i < kTables; ++i) {
        const ChiSquareTest test = DealTableTest(CountDeals({generator, clock}, 400, 0).table);
        sum += test.chiSquare;
        rejected += test.Passes() ? 0 : 1;
    }
    // The mean of 1000 chi-squares on 49 df has a standard error of 0.31.
    EXPECT_NEAR(sum / kTables, 49.0, 1.5);
    // About 10 of 1000, with a standard deviation of 3.1.
    EXPECT_LE(rejected, 25);
}

// ---- The length of a race ----

TEST(RaceLength, MovesNeededByHand) {
    // Three units in moves of 1 or 2: never after one move, after two unless
    // both moves were 1, always after three.
    EXPECT_EQ(MovesNeededSurvival(3, 2), (std::vector<double>{1.0, 1.0, 0.25, 0.0}));
    EXPECT_EQ(MovesNeededSurvival(1, 5), (std::vector<double>{1.0, 0.0}));
    EXPECT_EQ(MovesNeededSurvival(4, 1), (std::vector<double>{1.0, 1.0, 1.0, 1.0, 0.0}));
}

TEST(RaceLength, SmallRacesWorkedByHand) {
    struct Case {
        int lanes;
        int units;
        int maxStep;
        int moveLimit;
        double mean;
        double sd;
        double unfinished;
    };
    const Case cases[] = {
        // One lane: the race lasts as long as its horse needs, 2 or 3 moves.
        {1, 3, 2, 100, 2.25, std::sqrt(3.0) / 4, 0.0},
        // The same, cut at 2 moves: a quarter of the races end without a winner.
        {1, 3, 2, 2, 2.0, 0.0, 0.25},
        // Two lanes, two moves each: 2 or 3 moves, equally often.
        {2, 2, 1, 100, 2.5, 0.5, 0.0},
        {2, 1, 1, 100, 1.0, 0.0, 0.0},
        // Three lanes, two moves each: P(L > 2) = 2/3, P(L > 3) = 2/9, never more.
        {3, 2, 1, 100, 26.0 / 9, std::sqrt(80.0 / 9 - 676.0 / 81), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lanes << " lanes, " << c.units << " units, steps to "
                                        << c.maxStep << ", limit " << c.moveLimit);
        const RaceLengthTheory theory = RaceLength(c.lanes, c.units, c.maxStep, c.moveLimit);
        EXPECT_NEAR(theory.mean, c.mean, 1e-12);
        EXPECT_NEAR(theory.sd, c.sd, 1e-6);
        EXPECT_NEAR(theory.unfinished, c.unfinished, 1e-12);
    }
}

// By Wald's identity E[T] = E[S_T] / mu, and for moves of 1 to 20 units the
// overshoot past the target settles to its renewal distribution,
// P(overshoot = k) = P(X > k) / mu, with mean (E[X^2] - mu) / (2 mu). For a
// target this far it has settled to well within the tolerance.
TEST(RaceLength, MovesAHorseNeedsAgreeWithRenewalTheory) {
    // As designed: from the start at 650 twips to the winning edge at 9960, in
    // moves of 1 to 20 units of 5 twips.
    constexpr int kUnits = (9960 - 650) / 5;
    constexpr int kMoveSizes = 20;
    double mu = 0.0;
    double square = 0.0;
    for (int x = 1; x <= kMoveSizes; ++x) {
        mu += static_cast<double>(x) / kMoveSizes;
        square += static_cast<double>(x) * x / kMoveSizes;
    }
    const double expected = (kUnits + (square - mu) / (2 * mu)) / mu;
    const std::vector<double> survival = MovesNeededSurvival(kUnits, kMoveSizes);
    EXPECT_NEAR(std::accumulate(survival.begin(), survival.end(), 0.0), expected, 1e-9);
}

// ---- Whole runs of the engine ----

// Passes every draw through, bent by `Bend`; re-seeds go to the real generator.
class FaultyGenerator : public Generator {
  public:
    explicit FaultyGenerator(Generator& inner) : inner_(inner) {}
    double NextUniform() override { return Bend(inner_.NextUniform()); }
    void Reseed(double timerSeconds) override { inner_.Reseed(timerSeconds); }

  protected:
    virtual double Bend(double u) = 0;
    Generator& inner_;
};

// Leans every draw slightly towards 0: u - 0.02 u (1 - u). Lane 1 is chosen
// about 1.8 % more often than a fair share, lane 8 as much less often, and
// moves come out a little shorter.
class LeaningGenerator final : public FaultyGenerator {
  public:
    using FaultyGenerator::FaultyGenerator;

  private:
    double Bend(double u) override { return u - 0.02 * u * (1 - u); }
};

// Leans its draws towards 0, then as much towards 1, in turns of 10,000 draws,
// about three races: successive races favour the same lanes.
class DriftingGenerator final : public FaultyGenerator {
  public:
    using FaultyGenerator::FaultyGenerator;

  private:
    double Bend(double u) override {
        const double lean = (drawn_++ / 10'000) % 2 == 0 ? 0.05 : -0.05;
        return u - lean * u * (1 - u);
    }
    long long drawn_ = 0;
};

// Now and then, one draw in 20 on average, hands out again the draw it gave two
// draws before: in a race, a move then takes the previous move's lane (or
// distance). Each draw on its own stays uniform.
class RepeatingGenerator final : public FaultyGenerator {
  public:
    using FaultyGenerator::FaultyGenerator;

  private:
    double Bend(double u) override {
        if (twoBack_ >= 0.0 && inner_.NextUniform() < 0.05) {
            u = twoBack_;
        }
        twoBack_ = oneBack_;
        oneBack_ = u;
        return u;
    }
    double oneBack_ = -1.0;
    double twoBack_ = -1.0;
};

using GeneratorFactory = std::function<std::unique_ptr<Generator>(Generator&)>;

struct RunCase {
    std::string name;
    GeneratorFactory wrap;
    // The tests that must fail; empty for a fair generator, which must pass all.
    std::vector<std::string> mustFail;
};

// Names the case where a test lists its parameter.
void PrintTo(const RunCase& run, std::ostream* out) {
    *out << run.name;
}

template <typename Faulty>
GeneratorFactory Wrap() {
    return [](Generator& inner) { return std::make_unique<Faulty>(inner); };
}

std::map<std::string, bool> Verdicts(const Report& report) {
    return {
        {"deal table", report.dealTable.Passes()},
        {"orderings", report.orderings.Passes()},
        {"lane wins", report.laneWins.Passes()},
        {"lag 1", report.lagOne.Passes()},
        {"runs", report.runs.Passes()},
        {"moves", report.moves.Passes()},
    };
}

class EngineRun : public testing::TestWithParam<RunCase> {};

TEST_P(EngineRun, TestsJudgeTheGeneratorRightly) {
    const RunCase& run = GetParam();
    const ChaChaGenerator::Key seed{0x7e55a60, 1, 2, 3, 4, 5, 6, 7};
    ChaChaGenerator dealChaCha(StreamKey(seed, 0));
    ChaChaGenerator raceChaCha(StreamKey(seed, 1));
    SteppingClock dealClock;
    SteppingClock raceClock;
    std::unique_ptr<Generator> dealWrapper;
    std::unique_ptr<Generator> raceWrapper;
    Generator* dealGenerator = &dealChaCha;
    Generator* raceGenerator = &raceChaCha;
    if (run.wrap) {
        dealWrapper = run.wrap(dealChaCha);
        raceWrapper = run.wrap(raceChaCha);
        dealGenerator = dealWrapper.get();
        raceGenerator = raceWrapper.get();
    }

    const Sizes sizes{100'000, 400'000, 5'000};
    const Report report =
        Analyse(Measure(sizes, {*dealGenerator, dealClock}, {*raceGenerator, raceClock}));
    ASSERT_EQ(report.deals, sizes.deals);
    ASSERT_EQ(report.orderingsDeals, sizes.orderingsDeals);
    ASSERT_EQ(report.races, sizes.races);

    const std::map<std::string, bool> verdicts = Verdicts(report);
    if (run.mustFail.empty()) {
        for (const auto& [test, passes] : verdicts) {
            EXPECT_TRUE(passes) << test << " fails on a fair generator";
        }
        EXPECT_TRUE(report.AllPass());
        EXPECT_EQ(report.unfinished, 0);
    }
    for (const std::string& test : run.mustFail) {
        ASSERT_TRUE(verdicts.contains(test)) << test;
        EXPECT_FALSE(verdicts.at(test)) << test << " passes a faulty generator";
    }
    if (!run.mustFail.empty()) {
        EXPECT_FALSE(report.AllPass());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Generators, EngineRun,
    testing::Values(RunCase{"Fair", nullptr, {}},
                    RunCase{
                        "Leaning", Wrap<LeaningGenerator>(), {"deal table", "lane wins", "moves"}},
                    RunCase{"Drifting", Wrap<DriftingGenerator>(), {"lag 1", "runs"}},
                    RunCase{"Repeating", Wrap<RepeatingGenerator>(), {"moves"}}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tessaro::fairness
