// The pictures in resources/images, as the program loads them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "resources/icon_sizes.h"

namespace {

// Image plugins such as JPEG load through an application object.
class GuiEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "artwork_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

const auto* const kGuiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

enum class Kind { Horse, About, Icon };

struct Artwork {
    std::string file;
    const char* format;
    QSize size;
    Kind kind;
    int scale = 1;  // 2 and 3 for the larger drawings of a picture
};

void PrintTo(const Artwork& artwork, std::ostream* out) {
    *out << artwork.file;
}

// The horses and the About picture as listed, and the icon at each of its sizes.
std::vector<Artwork> WithIcons(std::vector<Artwork> pictures) {
    for (const int size : tessaro::kIconSizes) {
        pictures.push_back(
            {"icon-" + std::to_string(size) + ".png", "png", {size, size}, Kind::Icon});
    }
    return pictures;
}

const std::vector<Artwork> kArtwork = WithIcons({
    {"horse1.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse2.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse3.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse4.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse5.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse6.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse7.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse8.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse1@2x.jpg", "jpeg", {192, 114}, Kind::Horse, 2},
    {"horse2@2x.jpg", "jpeg", {192, 114}, Kind::Horse, 2},
    {"horse3@2x.jpg", "jpeg", {192, 114}, Kind::Horse, 2},
    {"horse4@2x.jpg", "jpeg", {192, 114}, Kind::Horse, 2},
    {"horse5@2x.jpg", "jpeg", {192, 114}, Kind::Horse, 2},
    {"horse6@2x.jpg", "jpeg", {192, 114}, Kind::Horse, 2},
    {"horse7@2x.jpg", "jpeg", {192, 114}, Kind::Horse, 2},
    {"horse8@2x.jpg", "jpeg", {192, 114}, Kind::Horse, 2},
    {"horse1@3x.jpg", "jpeg", {288, 171}, Kind::Horse, 3},
    {"horse2@3x.jpg", "jpeg", {288, 171}, Kind::Horse, 3},
    {"horse3@3x.jpg", "jpeg", {288, 171}, Kind::Horse, 3},
    {"horse4@3x.jpg", "jpeg", {288, 171}, Kind::Horse, 3},
    {"horse5@3x.jpg", "jpeg", {288, 171}, Kind::Horse, 3},
    {"horse6@3x.jpg", "jpeg", {288, 171}, Kind::Horse, 3},
    {"horse7@3x.jpg", "jpeg", {288, 171}, Kind::Horse, 3},
    {"horse8@3x.jpg", "jpeg", {288, 171}, Kind::Horse, 3},
    {"about.bmp", "bmp", {83, 71}, Kind::About},
    {"about@2x.png", "png", {166, 142}, Kind::About, 2},
    {"about@3x.png", "png", {249, 213}, Kind::About, 3},
});

std::vector<Artwork> Matching(const std::function<bool(const Artwork&)>& wanted) {
    std::vector<Artwork> found;
    std::copy_if(std::begin(kArtwork), std::end(kArtwork), std::back_inserter(found), wanted);
    return found;
}

std::vector<Artwork> OfKind(Kind kind) {
    return Matching([kind](const Artwork& artwork) { return artwork.kind == kind; });
}

QString PathOf(const Artwork& artwork) {
    return QDir(QStringLiteral(TESSARO_IMAGES_DIR)).filePath(QString::fromStdString(artwork.file));
}

QImage Load(const Artwork& artwork) {
    return QImage(PathOf(artwork)).convertToFormat(QImage::Format_RGB32);
}

// The design-size picture that a larger drawing belongs to.
Artwork DesignSizeOf(const Artwork& larger) {
    const QByteArray file = QByteArray::fromStdString(larger.file);
    const QByteArray stem = file.left(file.indexOf('@'));
    const std::vector<Artwork> found = Matching([&](const Artwork& artwork) {
        return artwork.scale == 1 && QByteArray::fromStdString(artwork.file).startsWith(stem + '.');
    });
    return found.empty() ? Artwork{} : found.front();
}

// The number on the saddle cloth, widened to the 16 x 16 JPEG blocks it touches
// and the pixel or two their smoothing reaches beyond them, at each scale.
QRect NumberArea(int scale) {
    switch (scale) {
        case 2:
            return {62, 30, 36, 36};
        case 3:
            return {94, 46, 52, 52};
        default:
            return {30, 14, 20, 20};
    }
}

// How far from white a border pixel may be: JPEG leaves a faint tint next to
// the coloured edges within the same block.
constexpr int kNearWhite = 16;

// The largest difference of one colour channel between two pixels.
int ChannelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

class ArtworkFile : public ::testing::TestWithParam<Artwork> {};

TEST_P(ArtworkFile, ReadsInItsFormatAtItsSize) {
    const Artwork& artwork = GetParam();
    QImageReader reader(PathOf(artwork));
    EXPECT_EQ(reader.format(), QByteArray(artwork.format));
    EXPECT_EQ(reader.size(), artwork.size);
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << qPrintable(reader.errorString());
    EXPECT_EQ(image.size(), artwork.size);
}

INSTANTIATE_TEST_SUITE_P(Images, ArtworkFile, ::testing::ValuesIn(kArtwork));

TEST(AboutPicture, IsTwentyFourBitBmp) {
    const std::vector<Artwork> about = Matching(
        [](const Artwork& artwork) { return artwork.kind == Kind::About && artwork.scale == 1; });
    ASSERT_EQ(about.size(), 1u);
    QFile file(PathOf(about.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    ASSERT_EQ(header.size(), 30);
    EXPECT_EQ(header.left(2), QByteArray("BM"));
    // The bits per pixel sit at byte 28 of the file, least significant first.
    const int bitCount =
        static_cast<unsigned char>(header[28]) | (static_cast<unsigned char>(header[29]) << 8);
    EXPECT_EQ(bitCount, 24);
}

class HorsePicture : public ::testing::TestWithParam<Artwork> {};

TEST_P(HorsePicture, HasWhiteBorders) {
    const QImage image = Load(GetParam());
    ASSERT_FALSE(image.isNull());
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (int x = 0; x <= right; ++x) {
        for (int y : {0, bottom}) {
            EXPECT_LE(ChannelDistance(image.pixel(x, y), qRgb(255, 255, 255)), kNearWhite)
                << "at " << x << "," << y;
        }
    }
    for (int y = 0; y <= bottom; ++y) {
        for (int x : {0, right}) {
            EXPECT_LE(ChannelDistance(image.pixel(x, y), qRgb(255, 255, 255)), kNearWhite)
                << "at " << x << "," << y;
        }
    }
}

TEST_P(HorsePicture, DiffersFromEveryOtherHorseOnlyInTheNumber) {
    const Artwork& horse = GetParam();
    const QImage image = Load(horse);
    ASSERT_FALSE(image.isNull());
    const QRect numberArea = NumberArea(horse.scale);
    for (const Artwork& other : OfKind(Kind::Horse)) {
        if (other.file == horse.file || other.scale != horse.scale) {
            continue;
        }
        const QImage otherImage = Load(other);
        ASSERT_EQ(otherImage.size(), image.size()) << other.file;
        int changedOutside = 0;
        int changedInside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int distance = ChannelDistance(image.pixel(x, y), otherImage.pixel(x, y));
                if (!numberArea.contains(x, y)) {
                    changedOutside += distance > 2 ? 1 : 0;
                } else {
                    // Another digit turns some dark strokes into cloth.
                    changedInside += distance > 96 ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(changedOutside, 0) << "against " << other.file;
        EXPECT_GE(changedInside, 4) << "against " << other.file;
    }
}

INSTANTIATE_TEST_SUITE_P(Images, HorsePicture, ::testing::ValuesIn(OfKind(Kind::Horse)));

// A larger drawing shows what its design-size picture shows: brought down to
// that size, it matches it but for the softening of edges. No pixel is far off
// (another number on the cloth leaves some twenty), and on the whole they stay
// close (the drawing one design pixel aside differs by some 16 on average).
constexpr double kSameDrawingMean = 8.0;
class LargerDrawing : public ::testing::TestWithParam<Artwork> {};

TEST_P(LargerDrawing, ShowsTheDesignSizePicture) {
    const Artwork& larger = GetParam();
    const Artwork design = DesignSizeOf(larger);
    ASSERT_FALSE(design.file.empty()) << "no design-size picture for " << larger.file;
    const QImage expected = Load(design);
    const QImage image = Load(larger);
    ASSERT_EQ(image.size(), expected.size() * larger.scale);
    const QImage reduced =
        image.scaled(expected.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long long total = 0;
    int far = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const int distance = ChannelDistance(reduced.pixel(x, y), expected.pixel(x, y));
            total += distance;
            far += distance > 96 ? 1 : 0;
        }
    }
    const double mean = double(total) / (expected.width() * expected.height());
    EXPECT_LT(mean, kSameDrawingMean) << "against " << design.file;
    EXPECT_EQ(far, 0) << "against " << design.file;
}

INSTANTIATE_TEST_SUITE_P(Images, LargerDrawing,
                         ::testing::ValuesIn(Matching([](const Artwork& artwork) {
                             return artwork.kind != Kind::Icon && artwork.scale > 1;
                         })));

// The icon's corners are clear, so it sits on any panel, and its middle is
// solid.
class IconPicture : public ::testing::TestWithParam<Artwork> {};

TEST_P(IconPicture, HasClearCornersAndASolidMiddle) {
    const QImage image = QImage(PathOf(GetParam())).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.hasAlphaChannel());
    const int last = image.width() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
}

INSTANTIATE_TEST_SUITE_P(Icons, IconPicture, ::testing::ValuesIn(OfKind(Kind::Icon)));

}  // namespace
