// tessaro-fairness: runs the race engine headless, at a step delay of 0, and
// tests the deal and the races against a fair game, each test at 99 %. Prints a
// report, then one "name: value" line per figure, and draws the win shares per
// lane, the deal table, the lengths of the races and the verdicts into a PNG.
//
//   tessaro-fairness [--deals N] [--orderings-deals N] [--races N]
//                    [--seed HEX | --system] [--png FILE] [--quick]
//
// --system (the default) keys the generators from the system's entropy and
// re-seeds them from the time of day, as in play. --seed HEX keys them from HEX
// (up to 64 hex digits) and re-seeds them from a clock that steps 1 ms at each
// reading, so that a run can be repeated exactly. --quick runs small numbers,
// to check that the tool works. The exit status is 0 when every test passes, 1
// when one fails, 2 on a usage error.
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/generator.h"
#include "programs/fairness/fairness.h"

namespace {

using namespace tessaro;
using namespace tessaro::fairness;

// What the command line settles. An empty `seed` stands for system entropy and the real clock;
// main picks the generators and clocks from it.
struct Options {
    Sizes sizes;
    std::optional<ChaChaGenerator::Key> seed;
    std::string png = "fairness.png";
};

// Goes to stderr, so the "name: value" lines on stdout stay clear of it.
void Usage() {
    std::fprintf(stderr,
                 "usage: tessaro-fairness [--deals N] [--orderings-deals N] [--races N]\n"
                 "                        [--seed HEX | --system] [--png FILE] [--quick]\n");
}

// Accepts the text when strtoll consumes it whole: "12x" stops at the x and is refused, the empty
// string moves `end` nowhere and is refused, and so is a negative number. Zero is a valid count;
// the drawing functions return after their title when they have nothing to show.
std::optional<std::int64_t> ParseCount(const char* text) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < 0) {
        return std::nullopt;
    }
    return value;
}

// Up to 64 hex digits, read as one 256-bit number: the first word of the key
// holds its highest 32 bits.
std::optional<ChaChaGenerator::Key> ParseSeed(std::string text) {
    // The prefix goes before the length check, so that it does not count towards the 64 digits. A
    // bare "0x" becomes empty and is refused below.
    if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
        text.erase(0, 2);
    }
    // The digit check also keeps std::stoul below from throwing or from accepting a sign or a
    // space, both of which it would otherwise take at the start of a group.
    if (text.empty() || text.size() > 64 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    // Padding on the left keeps the numeric value and gives each group of 8 digits a fixed place:
    // "0x1f" becomes 62 zeros and "1f", so the last word of the key is 0x1f and the others are 0.
    text.insert(0, 64 - text.size(), '0');
    ChaChaGenerator::Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint32_t>(std::stoul(text.substr(8 * i, 8), nullptr, 16));
    }
    return key;
}

// Reads the arguments left to right and gives nothing at the first bad one, after naming it on
// stderr. Of several --seed and --system options the last wins, because each overwrites or clears
// `options.seed`.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    // Explicit counts wait here until the loop ends, so that they override --quick wherever it
    // stands: both "--deals 5 --quick" and "--quick --deals 5" make 5 deals.
    std::optional<std::int64_t> deals;
    std::optional<std::int64_t> orderingsDeals;
    std::optional<std::int64_t> races;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Consumes the value after the option. A missing value leaves `into` empty, which fails
        // the option just as a malformed one does; the step past the end of argv then does no
        // harm, since the loop is left.
        const auto count = [&](std::optional<std::int64_t>& into) {
            into = value != nullptr ? ParseCount(value) : std::nullopt;
            ++i;
            return into.has_value();
        };
        bool ok = true;
        if (arg == "--deals") {
            ok = count(deals);
        } else if (arg == "--orderings-deals") {
            ok = count(orderingsDeals);
        } else if (arg == "--races") {
            ok = count(races);
        } else if (arg == "--seed") {
            options.seed = value != nullptr ? ParseSeed(value) : std::nullopt;
            ok = options.seed.has_value();
            ++i;
        } else if (arg == "--system") {
            options.seed.reset();
        } else if (arg == "--png" && value != nullptr) {
            options.png = value;
            ++i;
        } else if (arg == "--quick") {
            quick = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "tessaro-fairness: bad option %s\n", arg.c_str());
            return std::nullopt;
        }
    }
    if (quick) {
        // In the order of Sizes: deals, orderings deals, races. 200'000 deals over 40320 orderings
        // still leave about 5 expected in each, against about 99 with the default of 4'000'000.
        options.sizes = {20'000, 200'000, 2'000};
    }
    // Each count given by the user replaces the default or quick size; the others stay as they
    // are.
    options.sizes.deals = deals.value_or(options.sizes.deals);
    options.sizes.orderingsDeals = orderingsDeals.value_or(options.sizes.orderingsDeals);
    options.sizes.races = races.value_or(options.sizes.races);
    return options;
}

// ---- The picture ----

constexpr int kWidth = 1600;
constexpr int kHeight = 1040;
// The colours carry meaning across the panels: green and red are verdicts, blue is what was
// measured, orange is what the rules predict, and pale green is the range a fair lane is expected
// to keep to.
const QColor kInk(0x22, 0x22, 0x22);
const QColor kGrid(0xdd, 0xdd, 0xdd);
const QColor kPass(0x1b, 0x7a, 0x3d);
const QColor kFail(0xc0, 0x1f, 0x1f);
const QColor kBand(0xc8, 0xe6, 0xc9);
const QColor kMeasured(0x1f, 0x4e, 0x9a);
const QColor kTheory(0xe0, 0x6c, 0x00);

// Sizes are in pixels, not points, because the panels are laid out in fixed pixel rectangles; the
// text then fits whatever the resolution of the platform. The families are tried in order.
QFont Font(int pixels, bool bold = false) {
    QFont font;
    font.setFamilies({"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Rounds to a whole number and groups it the English way, 1000000 as 1,000,000, whatever the
// locale of the machine.
QString Thousands(double value) {
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(std::llround(value)));
}

// Three decimals would show a tiny p-value as 0.000, so below 0.001 it changes to two significant
// digits: 0.25 gives "0.250", 0.000123 gives "0.00012".
QString PValue(double p) {
    return p >= 0.001 ? QString::number(p, 'f', 3) : QString::number(p, 'g', 2);
}

void Title(QPainter& painter, const QRectF& panel, const QString& text) {
    painter.setFont(Font(19, true));
    painter.setPen(kInk);
    // Moving the bottom edge up by the height less 30 leaves a strip 30 pixels high at the top of
    // the panel. The plots start 62 pixels or more below the top, clear of it.
    painter.drawText(panel.adjusted(0, 0, 0, -panel.height() + 30),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
}

// Ticks at a round step that gives about `count` of them between lo and hi.
std::vector<double> Ticks(double lo, double hi, int count) {
    // Needs hi > lo and a positive count, since the logarithm is taken of their quotient. For 0 to
    // 23 and a count of 5, raw is 4.6 and magnitude 1; the factors 1, 2 and 2.5 fall short, 5 does
    // not, and the ticks are 0, 5, 10, 15 and 20.
    const double raw = (hi - lo) / count;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw) {
            break;
        }
    }
    std::vector<double> ticks;
    // Starts at the first multiple of the step not below lo. The small slack keeps a last tick
    // that belongs on hi but has drifted just above it through repeated addition.
    for (double t = std::ceil(lo / step) * step; t <= hi + 1e-9 * step; t += step) {
        ticks.push_back(t);
    }
    return ticks;
}

// A plot area with a linear y axis, gridlines and tick labels on its left.
struct YAxis {
    QRectF area;
    double lo;
    double hi;

    // Maps lo to the bottom edge and hi to the top, as pixel rows count downwards. lo and hi must
    // differ. The values are in the units of the labels: the callers, which hold shares as
    // fractions, multiply by 100 both here and in the limits.
    double Y(double value) const {
        return area.bottom() - (value - lo) / (hi - lo) * area.height();
    }
    void Draw(QPainter& painter, int ticks, int decimals, const QString& label) const {
        painter.setFont(Font(14));
        for (const double t : Ticks(lo, hi, ticks)) {
            painter.setPen(QPen(kGrid, 1));
            painter.drawLine(QPointF(area.left(), Y(t)), QPointF(area.right(), Y(t)));
            painter.setPen(kInk);
            painter.drawText(QRectF(area.left() - 70, Y(t) - 10, 62, 20),
                             Qt::AlignRight | Qt::AlignVCenter, QString::number(t, 'f', decimals));
        }
        painter.setPen(QPen(kInk, 1));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        painter.drawLine(area.bottomLeft(), area.topLeft());
        // The label is drawn in a coordinate system moved to the middle of the axis and turned to
        // read upwards; save and restore keep that turn from reaching whatever is drawn next.
        painter.save();
        painter.translate(area.left() - 78, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-area.height() / 2, -22, area.height(), 22), Qt::AlignCenter,
                         label);
        painter.restore();
    }
};

// Shows each lane's share as a dot with its own confidence interval, over the band where a fair
// lane's share should lie. Both use the normal approximation to the binomial. The shares are of
// races that had a winner, so races cut off at the move limit do not pull all lanes below 1/8.
void DrawWinShares(QPainter& painter, const QRectF& panel, const Report& report) {
    const double finished = static_cast<double>(report.races - report.unfinished);
    Title(painter, panel,
          QString("Win share per lane, %1 races").arg(Thousands(static_cast<double>(finished))));
    if (finished <= 0) {
        return;
    }
    const double fair = 1.0 / kHorses;
    // Half the width of the band, from the variance of a fair lane. For 100'000 finished races it
    // is 2.576 * sqrt(0.125 * 0.875 / 100'000), about 0.0027, so the band runs from about 12.23 %
    // to 12.77 %.
    const double band = kZ99 * std::sqrt(fair * (1 - fair) / finished);
    std::array<double, kHorses> share{};
    std::array<double, kHorses> whisker{};
    // The axis starts from the band with some margin and widens for any lane whose whisker reaches
    // further, so that no mark leaves the plot.
    double lo = fair - 1.6 * band;
    double hi = fair + 1.6 * band;
    for (int lane = 0; lane < kHorses; ++lane) {
        share[lane] = report.wins[lane] / finished;
        // The whisker takes its variance from the lane's measured share, not from 1/8, so its
        // length differs slightly from the band's and from lane to lane.
        whisker[lane] = kZ99 * std::sqrt(share[lane] * (1 - share[lane]) / finished);
        lo = std::min(lo, share[lane] - 1.2 * whisker[lane]);
        hi = std::max(hi, share[lane] + 1.2 * whisker[lane]);
    }
    const YAxis axis{panel.adjusted(95, 70, -15, -75), 100 * lo, 100 * hi};
    const QRectF& area = axis.area;

    // Painted before the axis, so that the gridlines stay visible over it. The upper limit fair +
    // band has the smaller y and is therefore the top of the rectangle.
    painter.fillRect(QRectF(area.left(), axis.Y(100 * (fair + band)), area.width(),
                            axis.Y(100 * (fair - band)) - axis.Y(100 * (fair + band))),
                     kBand);
    axis.Draw(painter, 6, 2, "share of wins, %");
    painter.setPen(QPen(kPass, 2, Qt::DashLine));
    painter.drawLine(QPointF(area.left(), axis.Y(100 * fair)),
                     QPointF(area.right(), axis.Y(100 * fair)));

    const double slot = area.width() / kHorses;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int lane = 0; lane < kHorses; ++lane) {
        const double x = area.left() + slot * (lane + 0.5);
        // The colour depends on the dot alone, not on the whisker. Each lane is judged singly at
        // 99 %, so one of the eight can turn red while the chi-square test of all the lanes
        // together still passes.
        const bool inside = std::fabs(share[lane] - fair) <= band;
        const QColor colour = inside ? kMeasured : kFail;
        painter.setPen(QPen(colour, 2));
        painter.drawLine(QPointF(x, axis.Y(100 * (share[lane] - whisker[lane]))),
                         QPointF(x, axis.Y(100 * (share[lane] + whisker[lane]))));
        for (const double end : {share[lane] - whisker[lane], share[lane] + whisker[lane]}) {
            painter.drawLine(QPointF(x - 8, axis.Y(100 * end)), QPointF(x + 8, axis.Y(100 * end)));
        }
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(x, axis.Y(100 * share[lane])), 6, 6);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(kInk);
        painter.setFont(Font(15));
        painter.drawText(QRectF(x - slot / 2, area.bottom() + 6, slot, 22), Qt::AlignCenter,
                         QString("lane %1").arg(lane + 1));
    }
    // Smoothing is meant for the dots and whiskers; it goes off again so that the rectangles and
    // straight lines drawn afterwards keep sharp edges.
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setFont(Font(14));
    const double legendY = panel.bottom() - 28;
    painter.fillRect(QRectF(area.left(), legendY + 4, 26, 14), kBand);
    painter.setPen(kInk);
    painter.drawText(QRectF(area.left() + 32, legendY, 300, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     "99 % of a fair lane's shares fall here");
    painter.setPen(QPen(kMeasured, 2));
    painter.drawLine(QPointF(area.left() + 330, legendY + 4),
                     QPointF(area.left() + 330, legendY + 18));
    painter.setBrush(kMeasured);
    painter.drawEllipse(QPointF(area.left() + 330, legendY + 11), 4, 4);
    // The painter is shared by the panels. A brush left set here would make the drawRect calls of
    // DrawDealTable fill the cells and hide their colours.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kInk);
    painter.drawText(QRectF(area.left() + 342, legendY, 300, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     "measured share, 99 % confidence");
}

// Blue below, white at, red above what a fair deal gives, by the cell's z-score.
QColor Diverging(double z) {
    // The scale saturates at 3.5 standard deviations on either side. The colour key in
    // DrawDealTable spans the same 3.5 with its own constants, so the two must change together.
    const double t = std::clamp(z / 3.5, -1.0, 1.0);
    const QColor cold(0x3b, 0x6f, 0xb6);
    const QColor hot(0xc8, 0x3a, 0x32);
    const QColor& end = t < 0 ? cold : hot;
    const double s = std::fabs(t);
    // Each channel moves from 1, white, towards the end colour by the fraction s. At z = 1.75 s is
    // 0.5, halfway to the red; at z = 0 s is 0 and the choice of end colour makes no difference.
    return QColor::fromRgbF(static_cast<float>(1 + s * (end.redF() - 1)),
                            static_cast<float>(1 + s * (end.greenF() - 1)),
                            static_cast<float>(1 + s * (end.blueF() - 1)));
}

// Draws the table as a heat map, a row per odds entry and a column per box, with the count and its
// z-score in each cell. The colours are a guide to the eye: the cells depend on one another, and
// the verdict on the table comes from DealTableTest.
void DrawDealTable(QPainter& painter, const QRectF& panel, const Report& report) {
    Title(painter, panel,
          QString("The deal: odds entry against odds box, %1 deals")
              .arg(Thousands(static_cast<double>(report.deals))));
    const double deals = static_cast<double>(report.deals);
    if (deals <= 0) {
        return;
    }
    // For 1'000'000 deals the fair count is 125'000 and the standard deviation about 331, so a
    // cell holding 125'500 has z of about 1.5.
    const double expected = deals / kHorses;
    // Each cell: binomial, N (1/8) (7/8).
    const double sd = std::sqrt(deals * (1.0 / kHorses) * (1.0 - 1.0 / kHorses));
    const QRectF grid(panel.left() + 95, panel.top() + 72, 8 * 72.0, 8 * 38.0);
    const double cw = grid.width() / kHorses;
    const double ch = grid.height() / kHorses;
    for (int entry = 0; entry < kHorses; ++entry) {
        for (int box = 0; box < kHorses; ++box) {
            const double count = static_cast<double>(report.table[entry][box]);
            const double z = (count - expected) / sd;
            const QRectF cell(grid.left() + box * cw, grid.top() + entry * ch, cw, ch);
            painter.fillRect(cell, Diverging(z));
            painter.setPen(QPen(Qt::white, 1));
            painter.drawRect(cell);
            painter.setPen(kInk);
            painter.setFont(Font(13));
            // The count takes the upper half of the cell and the z-score the lower half.
            painter.drawText(cell.adjusted(0, 2, 0, -ch / 2 + 2), Qt::AlignCenter,
                             Thousands(count));
            painter.setFont(Font(11));
            // Adding 0.0 turns a negative zero into a plain one: z = -0.04 rounds to -0.0, which
            // would otherwise print with a minus sign.
            painter.drawText(cell.adjusted(0, ch / 2 - 2, 0, -2), Qt::AlignCenter,
                             QString("z %1").arg(std::round(z * 10) / 10 + 0.0, 0, 'f', 1));
        }
    }
    painter.setPen(kInk);
    painter.setFont(Font(14));
    for (int i = 0; i < kHorses; ++i) {
        painter.drawText(QRectF(grid.left() + i * cw, grid.top() - 24, cw, 22), Qt::AlignCenter,
                         QString("box %1").arg(i + 1));
        painter.drawText(QRectF(grid.left() - 90, grid.top() + i * ch, 84, ch),
                         Qt::AlignRight | Qt::AlignVCenter, QString("entry %1").arg(i + 1));
    }

    // The colour key.
    const QRectF key(grid.right() + 30, grid.top(), 20, grid.height());
    // One strip per pixel row, from z = 3.5 at the top down to nearly -3.5 at the bottom; the
    // middle row, at half the height, is white.
    for (int y = 0; y < static_cast<int>(key.height()); ++y) {
        const double z = 3.5 - 7.0 * y / key.height();
        painter.fillRect(QRectF(key.left(), key.top() + y, key.width(), 1), Diverging(z));
    }
    painter.setPen(QPen(kInk, 1));
    painter.drawRect(key);
    painter.setFont(Font(13));
    for (int z = -3; z <= 3; ++z) {
        // The inverse of the mapping used for the strips, so each tick sits beside its own colour:
        // z = 3 lies 0.5/7 of the height below the top.
        const double y = key.top() + (3.5 - z) / 7.0 * key.height();
        painter.drawLine(QPointF(key.right(), y), QPointF(key.right() + 5, y));
        painter.drawText(QRectF(key.right() + 8, y - 9, 40, 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(z));
    }
    painter.drawText(QRectF(key.center().x() - 40, key.top() - 24, 80, 22), Qt::AlignCenter,
                     "z-score");
    painter.setFont(Font(14));
    painter.drawText(QRectF(grid.left(), grid.bottom() + 12, grid.width() + 120, 44),
                     Qt::AlignLeft | Qt::TextWordWrap,
                     QString("Count in each cell; colour and z: its distance from %1, the fair "
                             "count, in standard deviations.")
                         .arg(Thousands(expected)));
}

// Draws a histogram of the measured lengths in bins of 10 moves, with the shares predicted by the
// theory as a curve over it. `survival` must not be empty, because the bins and the curve are both
// derived from it.
void DrawRaceLengths(QPainter& painter, const QRectF& panel, const Report& report,
                     const std::vector<int>& moves) {
    Title(painter, panel, "Moves per race: measured against the rules");
    if (moves.empty()) {
        return;
    }
    const std::vector<double>& survival = report.theory.survival;
    const int last = static_cast<int>(survival.size()) - 1;
    int from = 0;
    // The plotted range comes from the theory, not from the sample, and leaves out about 0.05 % of
    // the probability at each end. Both loops stop at the last entry at the latest.
    while (from < last && survival[from] > 0.9995) {
        ++from;
    }
    int to = from;
    while (to < last && survival[to] > 0.0005) {
        ++to;
    }
    constexpr int kBin = 10;
    // Widens the range to whole bins: 147 to 612 becomes 140 to 620, which is 48 bins. `to` moves
    // up even from an exact multiple, so there is always at least one bin and the max_element
    // calls below have something to point to.
    from = from / kBin * kBin;
    to = (to / kBin + 1) * kBin;
    const int bins = (to - from) / kBin;
    std::vector<double> measured(bins, 0.0);
    std::vector<double> theory(bins, 0.0);
    for (const int m : moves) {
        if (m >= from && m < to) {
            // The divisor is the number of all races, including those outside the plotted range,
            // so the bars compare directly with the probabilities of the curve.
            measured[(m - from) / kBin] += 1.0 / static_cast<double>(moves.size());
        }
    }
    // P(from + b*kBin <= L < from + (b+1)*kBin) = P(L > start - 1) - P(L > end - 1).
    for (int b = 0; b < bins; ++b) {
        // The bin of 140 to 149 moves gets survival[139] - survival[149]. A bin starting at 0 uses
        // survival[0] for P(L > -1); both are 1, as no race is won before its first move. `end` is
        // capped so that the last bin does not read past the table.
        const int start = from + b * kBin;
        const int end = std::min(start + kBin, last + 1);
        theory[b] = survival[std::max(start - 1, 0)] - survival[end - 1];
    }
    // Leaves 15 % of headroom above the tallest bar or curve point, whichever is higher.
    const double top = 1.15 * std::max(*std::max_element(measured.begin(), measured.end()),
                                       *std::max_element(theory.begin(), theory.end()));
    const YAxis axis{panel.adjusted(95, 70, -15, -75), 0.0, 100 * top};
    axis.Draw(painter, 5, 1, "share of races, % per 10 moves");
    const QRectF& area = axis.area;
    const double bw = area.width() / bins;
    for (int b = 0; b < bins; ++b) {
        // The bar is a pixel narrower on each side than its bin, which keeps neighbouring bars
        // apart.
        painter.fillRect(QRectF(area.left() + b * bw + 1, axis.Y(100 * measured[b]), bw - 2,
                                area.bottom() - axis.Y(100 * measured[b])),
                         kMeasured.lighter(150));
    }
    QPolygonF curve;
    for (int b = 0; b < bins; ++b) {
        // A bin's probability is plotted at the middle of the bin, in line with the centre of its
        // bar.
        curve << QPointF(area.left() + (b + 0.5) * bw, axis.Y(100 * theory[b]));
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kTheory, 3));
    painter.drawPolyline(curve);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(kInk);
    painter.setFont(Font(14));
    for (const double t : Ticks(from, to, 8)) {
        const double x = area.left() + (t - from) / (to - from) * area.width();
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 5));
        painter.drawText(QRectF(x - 40, area.bottom() + 6, 80, 20), Qt::AlignCenter,
                         QString::number(t, 'f', 0));
    }
    const double legendY = panel.bottom() - 28;
    painter.fillRect(QRectF(area.left(), legendY + 4, 26, 14), kMeasured.lighter(150));
    painter.drawText(QRectF(area.left() + 32, legendY, 330, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QString("measured, mean %1").arg(report.moves.value, 0, 'f', 2));
    painter.setPen(QPen(kTheory, 3));
    painter.drawLine(QPointF(area.left() + 300, legendY + 11),
                     QPointF(area.left() + 326, legendY + 11));
    painter.setPen(kInk);
    painter.drawText(QRectF(area.left() + 334, legendY, 330, 22), Qt::AlignLeft | Qt::AlignVCenter,
                     QString("from the rules, mean %1").arg(report.theory.mean, 0, 'f', 2));
}

// Lists the six tests as text. The rows are built first and the loop below only lays them out, so
// a further test needs a row here, and also a new wording of the note at the foot, which counts
// the tests.
void DrawVerdicts(QPainter& painter, const QRectF& panel, const Report& report) {
    Title(painter, panel, "The tests, each at 99 % (pass: p > 0.01)");
    struct Row {
        QString test;
        QString figure;
        double p;
        // Taken from Passes() and not from the printed p, which is rounded: a p of 0.0098 prints
        // as 0.010 and still fails.
        bool passes;
    };
    const auto chi = [](const ChiSquareTest& t) {
        // Degrees of freedom are held as a double but are whole numbers here, so they print
        // without decimals.
        return QString("chi-square %1 on %2 df").arg(t.chiSquare, 0, 'f', 1).arg(t.df, 0, 'f', 0);
    };
    const std::vector<Row> rows = {
        {"Deal table (8 x 8)", chi(report.dealTable), report.dealTable.p,
         report.dealTable.Passes()},
        {QString("Orderings, %1 deals").arg(Thousands(static_cast<double>(report.orderingsDeals))),
         chi(report.orderings), report.orderings.p, report.orderings.Passes()},
        {"Wins per lane", chi(report.laneWins), report.laneWins.p, report.laneWins.Passes()},
        {"Successive winners, lag 1",
         QString("r = %1, z = %2")
             .arg(report.lagOne.value, 0, 'f', 4)
             .arg(report.lagOne.z, 0, 'f', 2),
         report.lagOne.p, report.lagOne.Passes()},
        {"Runs of lanes 1-4 / 5-8",
         QString("%1 runs, z = %2").arg(Thousands(report.runs.value)).arg(report.runs.z, 0, 'f', 2),
         report.runs.p, report.runs.Passes()},
        {"Moves per race",
         QString("%1 vs %2, z = %3")
             .arg(report.moves.value, 0, 'f', 2)
             .arg(report.moves.expected, 0, 'f', 2)
             .arg(report.moves.z, 0, 'f', 2),
         report.moves.p, report.moves.Passes()},
    };
    const double left = panel.left() + 20;
    double y = panel.top() + 62;
    constexpr double kRow = 42;
    painter.setFont(Font(14, true));
    painter.setPen(kInk);
    painter.drawText(QRectF(left, y, 260, kRow), Qt::AlignLeft | Qt::AlignVCenter, "test");
    painter.drawText(QRectF(left + 260, y, 270, kRow), Qt::AlignLeft | Qt::AlignVCenter, "figure");
    painter.drawText(QRectF(left + 530, y, 80, kRow), Qt::AlignRight | Qt::AlignVCenter, "p");
    painter.drawText(QRectF(left + 630, y, 80, kRow), Qt::AlignLeft | Qt::AlignVCenter, "verdict");
    y += kRow;
    for (const Row& row : rows) {
        painter.setPen(QPen(kGrid, 1));
        painter.drawLine(QPointF(left, y), QPointF(left + 710, y));
        painter.setPen(kInk);
        painter.setFont(Font(15));
        painter.drawText(QRectF(left, y, 260, kRow), Qt::AlignLeft | Qt::AlignVCenter, row.test);
        painter.drawText(QRectF(left + 260, y, 270, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                         row.figure);
        painter.drawText(QRectF(left + 530, y, 80, kRow), Qt::AlignRight | Qt::AlignVCenter,
                         PValue(row.p));
        painter.setPen(row.passes ? kPass : kFail);
        painter.setFont(Font(15, true));
        painter.drawText(QRectF(left + 630, y, 80, kRow), Qt::AlignLeft | Qt::AlignVCenter,
                         row.passes ? "pass" : "FAIL");
        y += kRow;
    }
    painter.setPen(QPen(kGrid, 1));
    painter.drawLine(QPointF(left, y), QPointF(left + 710, y));
    painter.setPen(kInk);
    painter.setFont(Font(14));
    // The 1 in 17 is 1 - 0.99^6 = 0.0585, taking the six tests as independent. A single failure is
    // therefore no proof of an unfair game, while one that returns on repeated runs is strong
    // evidence.
    painter.drawText(QRectF(left, y + 10, 710, 60), Qt::AlignLeft | Qt::TextWordWrap,
                     QString("Races without a winner: %1 (from the rules: %2). "
                             "Six tests at 99 %: a fair game fails one of them about one run "
                             "in 17.")
                         .arg(report.unfinished)
                         .arg(report.theory.unfinished, 0, 'g', 2));
}

// Paints the heading and the four panels into an image in memory and gives false when the file
// cannot be written. Drawing text needs the QGuiApplication that main creates beforehand.
bool DrawPicture(const Report& report, const std::vector<int>& moves, const std::string& path) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.setFont(Font(26, true));
    painter.setPen(kInk);
    painter.drawText(QRectF(30, 14, 900, 40), Qt::AlignLeft | Qt::AlignVCenter,
                     "Tessaro: is the race fair?");
    painter.setPen(report.AllPass() ? kPass : kFail);
    painter.drawText(QRectF(kWidth - 730, 14, 700, 40), Qt::AlignRight | Qt::AlignVCenter,
                     report.AllPass() ? "Every test passes at 99 %" : "A test fails at 99 %");
    painter.setPen(QPen(kGrid, 2));
    painter.drawLine(30, 62, kWidth - 30, 62);

    const double half = kWidth / 2.0;
    // Two columns and two rows of panels: the upper pair covers y from 80 to 550, the lower from
    // 570 to 1020, within the height of 1040. The panels draw at fixed offsets inside these
    // rectangles, so a smaller one would cut into its neighbour.
    DrawWinShares(painter, QRectF(30, 80, half - 60, 470), report);
    DrawDealTable(painter, QRectF(half + 10, 80, half - 40, 470), report);
    DrawRaceLengths(painter, QRectF(30, 570, half - 60, 450), report, moves);
    DrawVerdicts(painter, QRectF(half + 10, 570, half - 40, 450), report);
    // Painting must be finished before the image is saved. The format is named outright, so the
    // file is a PNG whatever its extension.
    painter.end();
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    // The options are read before Qt sees the command line, so Qt's own switches, such as
    // -platform, are refused here as bad options.
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }

    // Measure deals on a second thread while the races run, so the two sides share neither
    // generator nor clock. A Source holds only references, so these four objects must outlive the
    // call to Measure.
    std::unique_ptr<Clock> dealClock;
    std::unique_ptr<Clock> raceClock;
    std::optional<ChaChaGenerator> dealGenerator;
    std::optional<ChaChaGenerator> raceGenerator;
    if (options->seed) {
        // The two stream numbers give the deals and the races different keys from the one seed.
        // Swapping or changing them would change the figures of every seeded run.
        dealGenerator.emplace(StreamKey(*options->seed, 0));
        raceGenerator.emplace(StreamKey(*options->seed, 1));
        dealClock = std::make_unique<SteppingClock>();
        raceClock = std::make_unique<SteppingClock>();
    } else {
        dealGenerator.emplace(ChaChaGenerator::FromSystemEntropy());
        raceGenerator.emplace(ChaChaGenerator::FromSystemEntropy());
        dealClock = std::make_unique<SystemClock>();
        raceClock = std::make_unique<SystemClock>();
    }

    // Timed on the steady clock, which setting the time of day does not disturb. The figure covers
    // the measuring and the analysis but not the drawing.
    const auto start = std::chrono::steady_clock::now();
    const Measurements measured =
        Measure(options->sizes, {*dealGenerator, *dealClock}, {*raceGenerator, *raceClock});
    const Report report = Analyse(measured);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Printed before the picture is attempted, so the figures are there even when the PNG cannot
    // be written.
    PrintReport(report, stdout);
    PrintFigures(report, stdout);
    // The one figure that differs between two runs with the same seed and sizes; leave it out when
    // comparing their output.
    std::printf("seconds: %.3g\n", seconds);

    // The offscreen platform lets the tool run without a display. It has to be chosen before
    // QGuiApplication is constructed, which is when Qt loads its platform plugin, and a value set
    // by the user is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    // A picture that cannot be written gives 2 whatever the tests say, so 0 and 1 speak of the
    // tests alone.
    if (!DrawPicture(report, measured.races.moves, options->png)) {
        std::fprintf(stderr, "tessaro-fairness: could not write %s\n", options->png.c_str());
        return 2;
    }
    std::fflush(stdout);
    return report.AllPass() ? 0 : 1;
}
