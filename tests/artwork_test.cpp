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
#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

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
    const char* file;
    const char* format;
    QSize size;
    Kind kind;
};

void PrintTo(const Artwork& artwork, std::ostream* out) {
    *out << artwork.file;
}

const Artwork kArtwork[] = {
    {"horse1.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse2.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse3.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse4.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse5.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse6.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse7.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"horse8.jpg", "jpeg", {96, 57}, Kind::Horse},
    {"about.bmp", "bmp", {83, 71}, Kind::About},
    {"icon-16.png", "png", {16, 16}, Kind::Icon},
    {"icon-22.png", "png", {22, 22}, Kind::Icon},
    {"icon-24.png", "png", {24, 24}, Kind::Icon},
    {"icon-32.png", "png", {32, 32}, Kind::Icon},
    {"icon-48.png", "png", {48, 48}, Kind::Icon},
    {"icon-64.png", "png", {64, 64}, Kind::Icon},
    {"icon-128.png", "png", {128, 128}, Kind::Icon},
    {"icon-256.png", "png", {256, 256}, Kind::Icon},
};

std::vector<Artwork> OfKind(Kind kind) {
    std::vector<Artwork> found;
    std::copy_if(std::begin(kArtwork), std::end(kArtwork), std::back_inserter(found),
                 [kind](const Artwork& artwork) { return artwork.kind == kind; });
    return found;
}

QString PathOf(const Artwork& artwork) {
    return QDir(QStringLiteral(TESSARO_IMAGES_DIR)).filePath(QString::fromLatin1(artwork.file));
}

QImage Load(const Artwork& artwork) {
    return QImage(PathOf(artwork)).convertToFormat(QImage::Format_RGB32);
}

// The number on the saddle cloth, widened to the JPEG blocks it touches and
// the pixel or two their smoothing reaches beyond them.
const QRect kNumberArea(30, 14, 20, 20);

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
    const std::vector<Artwork> about = OfKind(Kind::About);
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
    for (const Artwork& other : OfKind(Kind::Horse)) {
        if (QByteArray(other.file) == QByteArray(horse.file)) {
            continue;
        }
        const QImage otherImage = Load(other);
        ASSERT_EQ(otherImage.size(), image.size()) << other.file;
        int changedOutside = 0;
        int changedInside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int distance = ChannelDistance(image.pixel(x, y), otherImage.pixel(x, y));
                if (!kNumberArea.contains(x, y)) {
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
