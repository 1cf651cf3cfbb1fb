/*
 * Checks by simulation that the game deals its odds evenly and that its races favour no lane.
 * Measure plays deals and races on headless engines at the same time and returns raw counts.
 * Analyse turns these into a Report of chi-square and z tests, setting the race lengths against a
 * distribution computed from the rules. PrintReport writes that Report for a reader and
 * PrintFigures as named values; neither computes a test of its own. The p-values rest on the gamma
 * and normal tail functions, which depend on nothing in the game.
 */
#include "programs/fairness/fairness.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <optional>
#include <stdexcept>

#include "race/headless_track.h"
#include "race/race_engine.h"

namespace tessaro::fairness {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// Bounds both expansions below. Reaching it raises no error: the value gathered so far is
// returned.
constexpr int kMaxIterations = 1'000'000;

// The series P(a, x) = x^a e^-x / Γ(a) * sum_n x^n / (a (a+1) ... (a+n)), for
// x < a + 1.
double GammaPSeries(double a, double x, double logPrefix) {
    // Since x < a + 1, each factor x / (a + n) is below 1, so the positive terms shrink from the
    // start and the loop can stop once a term no longer changes the sum. For a = 1, x = 1 the
    // terms 1, 1/2, 1/6, ... add up to e - 1, and the prefix e^-1 makes that 0.632.
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < kMaxIterations; ++n) {
        term *= x / (a + n);
        sum += term;
        if (term < sum * kEpsilon) {
            break;
        }
    }
    return sum * std::exp(logPrefix);
}

// The continued fraction Q(a, x) = x^a e^-x / Γ(a) * 1/(x+1-a- 1(1-a)/(x+3-a- 2(2-a)/(x+5-a-
// ...))), for x >= a + 1, evaluated by the modified Lentz method.
double GammaQContinuedFraction(double a, double x, double logPrefix) {
    constexpr double kTiny = 1e-300;
    // At least 2, because x >= a + 1, so the first division is sound. For a = 1, x = 3: b = 3 and
    // h = 1/3, then an = 0 gives delta = 1 and the loop ends at once, with Q = 3e^-3 / 3 = 0.0498.
    double b = x + 1.0 - a;
    // Stands in for an infinite first ratio, so that an / c adds practically nothing in the first
    // round.
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < kMaxIterations; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        // d is inverted below and c divides an in the next round, so neither may be zero; a tiny
        // value in its place lets the following rounds recover.
        if (std::fabs(d) < kTiny) {
            d = kTiny;
        }
        c = b + an / c;
        if (std::fabs(c) < kTiny) {
            c = kTiny;
        }
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < kEpsilon) {
            break;
        }
    }
    return std::exp(logPrefix) * h;
}

std::int64_t Sum(std::span<const std::int64_t> counts) {
    std::int64_t total = 0;
    for (const std::int64_t c : counts) {
        total += c;
    }
    return total;
}

// Gives the z tests a two-sided p-value, so that a figure too low counts against the game as much
// as one too high.
ZTest FromZ(double value, double expected, double z) {
    return {value, expected, z, NormalTwoSided(z)};
}

// Gives each horse a different odds value, \"1\" upwards, and a step delay of 0 so that simulated
// races are not paced.
RaceSettings HeadlessSettings() {
    RaceSettings settings;
    for (int k = 0; k < kHorses; ++k) {
        settings.Odds[k] = Value(std::to_string(k + 1));
    }
    settings.StepDelay = Value("0");
    return settings;
}

}  // namespace

double RegularizedGammaQ(double a, double x) {
    // Written as negated comparisons so that a NaN argument is refused too.
    if (!(a > 0.0) || !(x >= 0.0)) {
        throw std::domain_error("RegularizedGammaQ needs a > 0 and x >= 0");
    }
    if (x == 0.0) {
        return 1.0;
    }
    // The factor shared by both expansions is kept as a logarithm: for a large a, both x^a and
    // Γ(a) would overflow a double although their quotient is ordinary.
    const double logPrefix = a * std::log(x) - x - std::lgamma(a);
    if (x < a + 1.0) {
        // Rounding can bring P slightly above 1, and a probability must not come out negative.
        return std::max(0.0, 1.0 - GammaPSeries(a, x, logPrefix));
    }
    return GammaQContinuedFraction(a, x, logPrefix);
}

// The chi-square tail is Q(df/2, x/2): x = 2 on 2 df gives Q(1, 1) = 1 - 0.632 = 0.368. A
// statistic of 0 is answered before the gamma function is called, so a df of 0 does not throw
// there.
double ChiSquareSurvival(double x, double df) {
    return x <= 0.0 ? 1.0 : RegularizedGammaQ(df / 2.0, x / 2.0);
}

// Uses erfc and not 1 minus the distribution function, which would lose the digits of a small tail
// to cancellation.
double NormalUpperTail(double z) {
    return 0.5 * std::erfc(z / std::sqrt(2.0));
}

double NormalTwoSided(double z) {
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

// Pearson's test that all boxes are equally likely. For counts 10 and 20 the expected share is 15,
// so the statistic is 25/15 + 25/15 = 3.33 on 1 df.
ChiSquareTest EqualShares(std::span<const std::int64_t> counts) {
    const double df = static_cast<double>(counts.size()) - 1.0;
    const std::int64_t total = Sum(counts);
    if (total == 0) {
        return {0.0, df, 1.0};  // nothing counted: nothing against equal shares
    }
    const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
    double chiSquare = 0.0;
    for (const std::int64_t c : counts) {
        const double d = static_cast<double>(c) - expected;
        chiSquare += d * d / expected;
    }
    return {chiSquare, df, ChiSquareSurvival(chiSquare, df)};
}

ChiSquareTest DealTableTest(const DealTable& table) {
    constexpr double n = kHorses;
    std::int64_t deals = 0;
    for (const auto& row : table) {
        deals += Sum(row);
    }
    // A deal adds one count per entry, so the table's total is kHorses times the number of deals.
    deals /= kHorses;
    const double df = (n - 1.0) * (n - 1.0);
    if (deals == 0) {
        return {0.0, df, 1.0};
    }
    const double expected = static_cast<double>(deals) / n;
    double pearson = 0.0;
    for (const auto& row : table) {
        for (const std::int64_t c : row) {
            const double d = static_cast<double>(c) - expected;
            pearson += d * d / expected;
        }
    }
    // The cells are not independent, since a deal puts each entry in one box and each box gets one
    // entry. With n = 8, fair deals give a Pearson sum averaging n(n - 1) = 56; times 7/8 that is
    // 49, the mean of a chi-square on 7 * 7 df.
    const double chiSquare = pearson * (n - 1.0) / n;
    return {chiSquare, df, ChiSquareSurvival(chiSquare, df)};
}

// Correlates each value with its successor. For 1, 2, 1, 2 the mean is 1.5, products is -0.75 and
// squares is 1, so r = -0.75. Independent values give about -1/n, here -0.25, with a standard
// error near 1/sqrt(n), so z = -0.5 * 2 = -1.
ZTest LagOneCorrelation(std::span<const int> sequence) {
    const auto n = static_cast<double>(sequence.size());
    if (sequence.size() < 3) {
        return {};
    }
    double mean = 0.0;
    for (const int x : sequence) {
        mean += x;
    }
    mean /= n;
    double squares = 0.0;
    double products = 0.0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const double d = sequence[i] - mean;
        squares += d * d;
        if (i + 1 < sequence.size()) {
            products += d * (sequence[i + 1] - mean);
        }
    }
    if (squares == 0.0) {
        return {};  // a constant sequence: no correlation to speak of
    }
    const double r = products / squares;
    const double expected = -1.0 / n;
    return FromZ(r, expected, (r - expected) * std::sqrt(n));
}

// Counts unbroken stretches of values below split and of values at or above it. For 0, 5, 6, 1
// with split 4 there are 3 runs; two low and two high values make twice = 8 and the expected count
// 1 + 8/4 = 3, so z = 0. Too few runs mean that winners cluster, too many that they alternate.
ZTest RunsTest(std::span<const int> sequence, int split) {
    double low = 0.0;
    double runs = 0.0;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const bool isLow = sequence[i] < split;
        low += isLow ? 1.0 : 0.0;
        if (i == 0 || isLow != (sequence[i - 1] < split)) {
            runs += 1.0;
        }
    }
    const auto n = static_cast<double>(sequence.size());
    const double high = n - low;
    // With one side empty the variance below would not be positive, so this case must leave before
    // the division.
    if (low == 0.0 || high == 0.0) {
        return {runs, runs, 0.0, 1.0};  // one side only: a single run, whatever the order
    }
    const double twice = 2.0 * low * high;
    const double expected = 1.0 + twice / n;
    const double variance = twice * (twice - n) / (n * n * (n - 1.0));
    return FromZ(runs, expected, (runs - expected) / std::sqrt(variance));
}

// The standard error comes from the expected deviation, not from the sample's own.
ZTest MeanTest(double mean, std::int64_t n, double expectedMean, double expectedSd) {
    const double z = (mean - expectedMean) / (expectedSd / std::sqrt(static_cast<double>(n)));
    return FromZ(mean, expectedMean, z);
}

// Numbers the orderings from 0 in lexicographic order by counting, for each place, the smaller
// values still to come. For 2, 0, 1: rank 2, then 2 * 2 + 0 = 4, then 4 * 1 + 0 = 4. The values
// must be distinct, or two orderings could share a rank; an int holds the ranks of up to 12
// entries.
int PermutationRank(std::span<const int> permutation) {
    int rank = 0;
    const int n = static_cast<int>(permutation.size());
    for (int i = 0; i < n; ++i) {
        int smallerAfter = 0;
        for (int j = i + 1; j < n; ++j) {
            smallerAfter += permutation[j] < permutation[i] ? 1 : 0;
        }
        rank = rank * (n - i) + smallerAfter;
    }
    return rank;
}

// Element n of the result is the chance that one lane is still short of units after n moves of its
// own, each 1 to maxStep with equal chance. For units 3 and maxStep 2 it is 1, 1, 0.25, 0: two
// moves fall short only as 1 + 1. Both arguments must be at least 1. Each move covers at least one
// unit, so the loop ends after at most units rounds.
std::vector<double> MovesNeededSurvival(int units, int maxStep) {
    // covered[s]: the probability of having covered s < units units after the
    // moves so far, that is of not having arrived yet.
    std::vector<double> covered(static_cast<std::size_t>(units), 0.0);
    covered[0] = 1.0;
    std::vector<double> survival{1.0};
    std::vector<double> next(covered.size());
    while (survival.back() > 1e-300) {
        // next[s] = (1/maxStep) * (covered[s-maxStep] + ... + covered[s-1]), by a running sum.
        double window = 0.0;
        double total = 0.0;
        for (int s = 0; s < units; ++s) {
            next[s] = window / maxStep;
            total += next[s];
            // Added only after next[s] is taken, because a move never covers 0 units; the
            // subtraction below then drops the start that would be too far behind for s + 1.
            window += covered[s];
            if (s - maxStep >= 0) {
                window -= covered[s - maxStep];
            }
        }
        covered.swap(next);
        survival.push_back(total);
    }
    return survival;
}

// Works out how long a race lasts when each move goes to a uniformly chosen lane and the first
// arrival ends it. Lanes are added one at a time to the chance that nobody has arrived yet.
// moveLimit must not be negative.
RaceLengthTheory RaceLength(int lanes, int units, int maxStep, int moveLimit) {
    const std::vector<double> needed = MovesNeededSurvival(units, maxStep);
    const auto own = [&](int n) { return n < static_cast<int>(needed.size()) ? needed[n] : 0.0; };
    // Factorials are held as logarithms because the plain values overflow a double from 171! on.
    std::vector<double> logFactorial(moveLimit + 1, 0.0);
    for (int m = 1; m <= moveLimit; ++m) {
        logFactorial[m] = logFactorial[m - 1] + std::log(static_cast<double>(m));
    }

    // none[m]: the probability that none of the first j lanes has arrived after
    // m moves spread uniformly over them.
    std::vector<double> none(moveLimit + 1);
    for (int m = 0; m <= moveLimit; ++m) {
        none[m] = own(m);
    }
    std::vector<double> next(none.size());
    for (int j = 2; j <= lanes; ++j) {
        const double logShare = std::log(1.0 / j);
        const double logRest = std::log((j - 1.0) / j);
        for (int m = 0; m <= moveLimit; ++m) {
            double sum = 0.0;
            // Beyond the end of needed the lane has surely arrived, so larger n add nothing.
            const int most = std::min(m, static_cast<int>(needed.size()) - 1);
            for (int n = 0; n <= most; ++n) {
                const double rest = none[m - n];
                if (rest == 0.0) {
                    continue;
                }
                // Of m moves, lane j gets n with binomial chance at share 1/j, and the other m - n
                // are spread over the j - 1 lanes before it. With needed = 1, 1, 0.25, 0 and two
                // lanes, m = 2 gives 0.25 * 0.25 + 0.5 * 1 + 0.25 * 0.25 = 0.625.
                const double logBinomial = logFactorial[m] - logFactorial[n] - logFactorial[m - n] +
                                           n * logShare + (m - n) * logRest;
                sum += std::exp(logBinomial) * needed[n] * rest;
            }
            next[m] = sum;
        }
        none.swap(next);
    }

    RaceLengthTheory theory;
    theory.survival = none;
    double mean = 0.0;
    double square = 0.0;
    // The mean is the sum of P(T > t) and the mean square that of (2t + 1) P(T > t). Stopping at
    // moveLimit counts an unfinished race as moveLimit moves. For survival 1, 1, 0.25, 0 the mean
    // is 2.25 and the square 1 + 3 + 1.25 = 5.25, a variance of 0.1875.
    for (int t = 0; t < moveLimit; ++t) {
        mean += none[t];
        square += (2.0 * t + 1.0) * none[t];
    }
    theory.mean = mean;
    theory.sd = std::sqrt(std::max(0.0, square - mean * mean));
    theory.unfinished = none[moveLimit];
    return theory;
}

RaceLengthTheory GameRaceLength() {
    return RaceLength(kHorses, (kWinningLeft - kStartLeft) / kMoveUnit, kMoveUnits, kMoveLimit);
}

// Time moves only when it is read, by step_ each time, and wraps at midnight: with a step of 1,
// 86399.5 is followed by 0.5.
double SteppingClock::SecondsSinceMidnight() {
    reading_ = std::fmod(reading_ + step_, 86400.0);
    return reading_;
}

// Derives a separate generator key per stream number from one seed: the number selects the
// ChaCha20 block, whose first words become the key. The same seed and stream give the same key
// again, so a run can be repeated.
ChaChaGenerator::Key StreamKey(const ChaChaGenerator::Key& seed, std::uint32_t stream) {
    constexpr std::uint32_t kStreamDomain = 0x46414952;  // "FAIR"
    const std::array<std::uint32_t, 16> block = ChaCha20Block(seed, stream, {0, 0, kStreamDomain});
    ChaChaGenerator::Key key{};
    std::copy_n(block.begin(), key.size(), key.begin());
    return key;
}

DealCounts CountDeals(Source source, std::int64_t deals, std::int64_t orderingsDeals) {
    const RaceSettings settings = HeadlessSettings();
    HeadlessTrack track;
    IdlePump pump;
    RaceEngine engine(settings, track, pump, source.clock, source.generator);

    DealCounts counts;
    counts.deals = deals;
    for (std::int64_t i = 0; i < deals; ++i) {
        engine.ShuffleOdds();
        const std::array<int, kHorses>& slot = engine.OddsSlot();
        for (int entry = 0; entry < kHorses; ++entry) {
            ++counts.table[entry][slot[entry]];
        }
    }
    counts.orderingsDeals = orderingsDeals;
    counts.orderings.assign(kOrderings, 0);
    // The orderings are counted on further deals, not on those already in the table, so the two
    // tests do not judge the same deals.
    for (std::int64_t i = 0; i < orderingsDeals; ++i) {
        engine.ShuffleOdds();
        ++counts.orderings[PermutationRank(engine.OddsSlot())];
    }
    return counts;
}

RaceCounts RunRaces(Source source, std::int64_t races) {
    const RaceSettings settings = HeadlessSettings();
    HeadlessTrack track;
    IdlePump pump;
    RaceEngine engine(settings, track, pump, source.clock, source.generator);

    RaceCounts counts;
    counts.winners.reserve(static_cast<std::size_t>(races));
    counts.moves.reserve(static_cast<std::size_t>(races));
    for (std::int64_t i = 0; i < races; ++i) {
        // Must come before the race, which would otherwise start from where the last one left the
        // horses.
        track.ReturnToStart();
        engine.DealOdds();
        const std::optional<int> winner = engine.RunRace();
        // Recorded for unfinished races too, so moves has one entry per race while winners has one
        // per finished race. Analyse takes its number of races from moves.
        counts.moves.push_back(engine.MovesMade());
        if (winner) {
            counts.winners.push_back(*winner);
        } else {
            ++counts.unfinished;
        }
    }
    return counts;
}

// The two sources are drawn from on different threads at once, so they must not share a generator
// or a clock. The task refers to this function's arguments; get() waits for it, and if RunRaces
// throws, the future's destructor does, so they outlive it.
Measurements Measure(const Sizes& sizes, Source deals, Source races) {
    std::future<DealCounts> dealt = std::async(
        std::launch::async, [&] { return CountDeals(deals, sizes.deals, sizes.orderingsDeals); });
    Measurements measured;
    measured.races = RunRaces(races, sizes.races);
    measured.deals = dealt.get();
    return measured;
}

// Unfinished races are reported but do not enter the verdict. As each test has its own 99 % level,
// even a fair game fails at least one of the six in up to about 6 % of runs.
bool Report::AllPass() const {
    return dealTable.Passes() && orderings.Passes() && laneWins.Passes() && lagOne.Passes() &&
           runs.Passes() && moves.Passes();
}

Report Analyse(const Measurements& measured) {
    Report report;
    report.table = measured.deals.table;
    report.deals = measured.deals.deals;
    report.dealTable = DealTableTest(report.table);
    report.orderingsDeals = measured.deals.orderingsDeals;
    report.orderings = EqualShares(measured.deals.orderings);

    const RaceCounts& races = measured.races;
    report.races = static_cast<std::int64_t>(races.moves.size());
    report.unfinished = races.unfinished;
    for (const int lane : races.winners) {
        ++report.wins[lane];
        // Lanes count from 0 here. The dividing lane must stay the one given to RunsTest, since
        // the report prints lowWins beside the runs.
        report.lowWins += lane < kHorses / 2 ? 1 : 0;
    }
    report.laneWins = EqualShares(report.wins);
    report.lagOne = LagOneCorrelation(races.winners);
    report.runs = RunsTest(races.winners, kHorses / 2);

    double sum = 0.0;
    double square = 0.0;
    for (const int m : races.moves) {
        sum += m;
        square += static_cast<double>(m) * m;
    }
    const auto n = static_cast<double>(races.moves.size());
    const double mean = n > 0 ? sum / n : 0.0;
    // The sample deviation, for display only; the z test uses the theory's. For 2 and 4 moves:
    // square = 20, mean = 3, so sqrt((20 - 18) / 1) = 1.41. The clamp absorbs rounding when all
    // races are equally long.
    report.movesSd = n > 1 ? std::sqrt(std::max(0.0, (square - n * mean * mean) / (n - 1))) : 0.0;
    report.theory = GameRaceLength();
    report.moves = MeanTest(mean, report.races, report.theory.mean, report.theory.sd);
    return report;
}

namespace {

const char* Verdict(bool passes) {
    return passes ? "pass" : "FAIL";
}

void PrintChiSquare(std::FILE* out, const ChiSquareTest& test) {
    std::fprintf(out, "  chi-square %.2f on %.0f df, p = %.4f: %s\n", test.chiSquare, test.df,
                 test.p, Verdict(test.Passes()));
}

void PrintFigure(std::FILE* out, const std::string& name, double value) {
    std::fprintf(out, "%s: %.6g\n", name.c_str(), value);
}

// Counts are kept apart from PrintFigure because its six significant digits would turn 1234567
// into 1.23457e+06.
void PrintCount(std::FILE* out, const std::string& name, std::int64_t count) {
    std::fprintf(out, "%s: %lld\n", name.c_str(), static_cast<long long>(count));
}

}  // namespace

void PrintReport(const Report& report, std::FILE* out) {
    std::fprintf(out, "Tessaro fairness, every test at 99 %% (a test passes when p > %.2f)\n\n",
                 kLevel);

    std::fprintf(out, "The deal: odds entry (rows) against the box it is shown in, %lld deals\n",
                 static_cast<long long>(report.deals));
    // As wide as the \"  entry N \" label of the rows, and each box heading is as wide as a count,
    // so that the columns line up.
    std::fprintf(out, "          ");
    for (int box = 0; box < kHorses; ++box) {
        std::fprintf(out, "   box %d", box + 1);
    }
    std::fprintf(out, "\n");
    for (int entry = 0; entry < kHorses; ++entry) {
        std::fprintf(out, "  entry %d ", entry + 1);
        for (int box = 0; box < kHorses; ++box) {
            std::fprintf(out, " %7lld", static_cast<long long>(report.table[entry][box]));
        }
        std::fprintf(out, "\n");
    }
    // The 7/8 here, like the lane ranges 1-4 and 5-8 below, is fixed text and does not follow
    // kHorses.
    std::fprintf(out, "  (Pearson's sum times 7/8: each deal fills every row and column once)\n");
    PrintChiSquare(out, report.dealTable);

    std::fprintf(out, "\nThe orderings: %lld deals over the %d orderings, %.1f expected each\n",
                 static_cast<long long>(report.orderingsDeals), kOrderings,
                 static_cast<double>(report.orderingsDeals) / kOrderings);
    PrintChiSquare(out, report.orderings);

    std::fprintf(out, "\nThe winners: %lld races, %lld without a winner\n",
                 static_cast<long long>(report.races), static_cast<long long>(report.unfinished));
    // The lane percentages are shares of the finished races, so they add up to 100 even when some
    // races had no winner.
    const std::int64_t finished = report.races - report.unfinished;
    for (int lane = 0; lane < kHorses; ++lane) {
        std::fprintf(out, "  lane %d: %7lld wins, %6.3f %%\n", lane + 1,
                     static_cast<long long>(report.wins[lane]),
                     finished > 0 ? 100.0 * report.wins[lane] / finished : 0.0);
    }
    PrintChiSquare(out, report.laneWins);

    std::fprintf(out, "\nSuccessive winners, lag-1 serial correlation of the winning lanes\n");
    std::fprintf(out, "  r = %.5f (expected %.5f), z = %.2f, p = %.4f: %s\n", report.lagOne.value,
                 report.lagOne.expected, report.lagOne.z, report.lagOne.p,
                 Verdict(report.lagOne.Passes()));
    std::fprintf(out,
                 "Successive winners, runs of lanes 1-4 and lanes 5-8 (Wald-Wolfowitz), %lld "
                 "low of %lld\n",
                 static_cast<long long>(report.lowWins), static_cast<long long>(finished));
    std::fprintf(out, "  %.0f runs (expected %.1f), z = %.2f, p = %.4f: %s\n", report.runs.value,
                 report.runs.expected, report.runs.z, report.runs.p, Verdict(report.runs.Passes()));

    std::fprintf(out, "\nMoves per race\n");
    std::fprintf(out, "  measured %.2f (sd %.2f), from the rules %.2f (sd %.2f)\n",
                 report.moves.value, report.movesSd, report.theory.mean, report.theory.sd);
    std::fprintf(out, "  z = %.2f, p = %.4f: %s\n", report.moves.z, report.moves.p,
                 Verdict(report.moves.Passes()));

    std::fprintf(out, "\n%s\n\n",
                 report.AllPass() ? "Every test passes." : "At least one test FAILS.");
}

// Names are built from a test's prefix and a suffix, such as winner_lag1_r and winner_lag1_p, so
// changing either renames the figure for whatever reads the output.
void PrintFigures(const Report& report, std::FILE* out) {
    const auto chiSquare = [&](const std::string& name, const ChiSquareTest& test) {
        PrintFigure(out, name + "_chi2", test.chiSquare);
        PrintFigure(out, name + "_df", test.df);
        PrintFigure(out, name + "_p", test.p);
    };
    const auto zTest = [&](const std::string& name, const std::string& value, const ZTest& test) {
        PrintFigure(out, name + "_" + value, test.value);
        PrintFigure(out, name + "_expected", test.expected);
        PrintFigure(out, name + "_z", test.z);
        PrintFigure(out, name + "_p", test.p);
    };
    PrintCount(out, "deals", report.deals);
    chiSquare("deal_table", report.dealTable);
    PrintCount(out, "orderings_deals", report.orderingsDeals);
    chiSquare("orderings", report.orderings);
    PrintCount(out, "races", report.races);
    PrintCount(out, "races_unfinished", report.unfinished);
    for (int lane = 0; lane < kHorses; ++lane) {
        PrintCount(out, "wins_lane_" + std::to_string(lane + 1), report.wins[lane]);
    }
    chiSquare("lane_wins", report.laneWins);
    zTest("winner_lag1", "r", report.lagOne);
    zTest("winner_runs", "count", report.runs);
    zTest("moves", "mean", report.moves);
    PrintFigure(out, "moves_sd", report.movesSd);
    PrintFigure(out, "moves_theory_sd", report.theory.sd);
    PrintFigure(out, "moves_theory_unfinished", report.theory.unfinished);
    PrintCount(out, "all_pass", report.AllPass() ? 1 : 0);
}

}  // namespace tessaro::fairness
