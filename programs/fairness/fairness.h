#pragma once

// The fairness of a race, measured on the real engine run headless, and the
// statistics that judge the measurements: the deal of the odds, the winning
// lanes, the order of successive winners and the length of a race.

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "settings/race_settings.h"

namespace tessaro::fairness {

// A test passes when its p-value is above this: the tests are made at 99 %.
inline constexpr double kLevel = 0.01;
// The two-sided normal quantile of 99 %.
inline constexpr double kZ99 = 2.5758293035489004;
inline constexpr int kOrderings = 40320;  // 8!: the possible deals

// ---- Distributions ----

// Q(a, x) = Γ(a, x) / Γ(a), the upper regularized incomplete gamma function,
// for a > 0 and x >= 0.
double RegularizedGammaQ(double a, double x);
// P(X >= x) for X chi-square distributed on `df` degrees of freedom.
double ChiSquareSurvival(double x, double df);
// P(Z >= z) for a standard normal Z.
double NormalUpperTail(double z);
// P(|Z| >= |z|).
double NormalTwoSided(double z);

// ---- Tests ----

struct ChiSquareTest {
    double chiSquare = 0.0;
    double df = 0.0;
    double p = 1.0;
    bool Passes() const { return p > kLevel; }
};

// A measured figure against what a fair game gives, as a z-score with its
// two-sided p-value.
struct ZTest {
    double value = 0.0;
    double expected = 0.0;
    double z = 0.0;
    double p = 1.0;
    bool Passes() const { return p > kLevel; }
};

// Pearson's chi-square of counts against equal shares, on k - 1 degrees of
// freedom.
ChiSquareTest EqualShares(std::span<const std::int64_t> counts);

// table[entry][box]: how often odds entry `entry` was shown in box `box`.
using DealTable = std::array<std::array<std::int64_t, kHorses>, kHorses>;

// The deal table against a uniform deal. Every deal adds one permutation
// matrix, so each row and each column of the table sums to the number of deals
// N. Each cell is binomial with variance N (1/n)(1 - 1/n), and the covariance
// of the n x n indicator matrix of one uniform permutation is
// (1 / (n - 1)) H ⊗ H, H = I - J / n the centring matrix: a projection of rank
// (n - 1)^2, scaled. Pearson's sum over the cells, with E = N / n, therefore
// tends to n / (n - 1) times a chi-square on (n - 1)^2 degrees of freedom, not to
// a plain chi-square: its mean is n (n - 1), each row contributing n - 1. (The
// textbook (n - 1)^2 holds for a contingency table of independent items, whose
// cells vary less.) The test scales the sum by (n - 1) / n and reads it on 49
// degrees of freedom. Testing the rows one by one instead would give eight
// dependent p-values to combine; the whole table gives one exact-size test that
// sees every cell.
ChiSquareTest DealTableTest(const DealTable& table);

// The lag-1 serial correlation r of a sequence, with its sample mean. For an
// independent sequence of n values r has mean -1/n and variance 1/n to order
// 1/n, and is nearly normal.
ZTest LagOneCorrelation(std::span<const int> sequence);

// The Wald–Wolfowitz runs test on values below `split` against the others: the
// number of runs, against its mean and variance given how many values fall on
// each side. For the winning lanes, split 4 parts lanes 1-4 from lanes 5-8,
// which a fair race makes equally likely: no value sits on the median itself.
ZTest RunsTest(std::span<const int> sequence, int split);

// A measured mean of n values against a theoretical mean and standard deviation.
ZTest MeanTest(double mean, std::int64_t n, double expectedMean, double expectedSd);

// The rank 0 .. n! - 1 of a permutation of 0 .. n - 1 in lexicographic order.
int PermutationRank(std::span<const int> permutation);

// ---- The length of a race, from the rules ----

// P(T > n) for n = 0, 1, ..., where T is the number of its own moves a horse
// needs to cover `units` units in moves of 1 to `maxStep` units, each equally
// likely. Ends at the first n where it is 0 or below 1e-300.
std::vector<double> MovesNeededSurvival(int units, int maxStep);

struct RaceLengthTheory {
    // survival[t] = P(L > t), t = 0 .. moveLimit, L the move on which a horse
    // first wins when the move limit is ignored.
    std::vector<double> survival;
    // Of the moves a race makes, min(L, moveLimit).
    double mean = 0.0;
    double sd = 0.0;
    // P(L > moveLimit): the race ends without a winner.
    double unfinished = 0.0;
};

// The length of a race of `lanes` lanes, each move going to a lane chosen
// uniformly and covering 1 to `maxStep` units uniformly, independently of the
// lane; a horse wins on the move that completes `units` units of its own. The
// moves of each lane are then independent of those of the others, so L > t
// exactly when no lane has received as many moves as it needs:
//   P(L > t) = E[ prod_k P(T_k > N_k(t)) ],  (N_1 .. N_lanes)(t) multinomial.
// The expectation is taken exactly by adding one lane at a time: of m moves
// among j lanes, Binomial(m, 1/j) go to lane j and the rest spread uniformly
// over the others.
RaceLengthTheory RaceLength(int lanes, int units, int maxStep, int moveLimit);

// The race of the game: 9310 twips from the start at 650 to the winning left
// edge at 9960, in moves of 5 to 100 twips, eight lanes, 2001 moves at most.
RaceLengthTheory GameRaceLength();

// ---- Measuring the engine ----

// A clock whose time of day goes forward by a fixed step at each reading and
// whose monotonic time stands still: it makes a run repeatable.
class SteppingClock final : public Clock {
  public:
    explicit SteppingClock(double start = 0.0, double step = 0.001)
        : reading_(start), step_(step) {}
    double SecondsSinceMidnight() override;
    std::chrono::steady_clock::time_point Now() override { return {}; }

  private:
    double reading_;
    double step_;
};

// The key of stream `stream` drawn from a seed key, so that the deals and the
// races of a seeded run come from unrelated streams.
ChaChaGenerator::Key StreamKey(const ChaChaGenerator::Key& seed, std::uint32_t stream);

// What draws the engine makes, and when it re-seeds.
struct Source {
    Generator& generator;
    Clock& clock;
};

struct Sizes {
    std::int64_t deals = 1'000'000;
    std::int64_t orderingsDeals = 4'000'000;
    std::int64_t races = 100'000;
};

struct DealCounts {
    DealTable table{};
    std::int64_t deals = 0;
    std::vector<std::int64_t> orderings;  // by PermutationRank of the deal
    std::int64_t orderingsDeals = 0;
};

struct RaceCounts {
    std::vector<int> winners;  // the winning lanes of the races that had a winner, in order
    std::vector<int> moves;    // the moves of every race
    std::int64_t unfinished = 0;
};

struct Measurements {
    DealCounts deals;
    RaceCounts races;
};

// `deals` deal rounds (ShuffleOdds) counted into the table, then
// `orderingsDeals` more counted by ordering.
DealCounts CountDeals(Source source, std::int64_t deals, std::int64_t orderingsDeals);
// Races as a player starts them: the horses at the start, the deal, the race.
RaceCounts RunRaces(Source source, std::int64_t races);
// Both, the deals on a second thread: each source is used by one thread alone.
Measurements Measure(const Sizes& sizes, Source deals, Source races);

struct Report {
    DealTable table{};
    std::int64_t deals = 0;
    ChiSquareTest dealTable;

    std::int64_t orderingsDeals = 0;
    ChiSquareTest orderings;

    std::int64_t races = 0;
    std::int64_t unfinished = 0;
    std::array<std::int64_t, kHorses> wins{};
    ChiSquareTest laneWins;
    ZTest lagOne;
    std::int64_t lowWins = 0;  // lanes 1-4
    ZTest runs;

    double movesSd = 0.0;
    RaceLengthTheory theory;
    ZTest moves;

    bool AllPass() const;
};

Report Analyse(const Measurements& measured);

// The report for a reader, then one "name: value" line per figure.
void PrintReport(const Report& report, std::FILE* out);
void PrintFigures(const Report& report, std::FILE* out);

}  // namespace tessaro::fairness
