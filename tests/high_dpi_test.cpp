// Pictures and drawn outlines on screens of more than one device pixel to a
// logical pixel. PictureTest calls the picture loader at any ratio; the
// HighDpiTest cases take the screen as the run has it: plainly at 1, and from
// CTest again at 1.25, 1.5 and 2 (QT_SCALE_FACTOR) and with two screens of
// different ratios.
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game_rig.h"
#include "info/frm_about.h"
#include "platform/ui/controls.h"
#include "platform/ui/pictures.h"
#include "platform/ui/twips.h"
#include "race/form1.h"
#include "temp_dir.h"

namespace tessaro {
namespace {

using testing::GameRig;
using testing::TempDir;

// The largest difference of one colour channel between two pixels.
int ChannelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The pixels of an image that are not the given colour.
int PixelsOtherThan(const QImage& image, QRgb colour) {
    int other = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            other += ChannelDistance(image.pixel(x, y), colour) > 8 ? 1 : 0;
        }
    }
    return other;
}

// A picture and its larger drawings in a folder, each a plain colour, so the
// colour of what comes back tells which drawing was taken.
class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Save("pic.bmp", {10, 6}, Qt::red);
        Save("pic@2x.bmp", {20, 12}, Qt::green);
        Save("pic@3x.png", {30, 18}, Qt::blue);  // another format: the PNG is found
        Save("gap.png", {10, 6}, Qt::red);
        Save("gap@3x.png", {30, 18}, Qt::blue);
        Save("alone.png", {10, 6}, Qt::red);
    }

    QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }

  private:
    void Save(const char* name, QSize size, Qt::GlobalColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Path(name))) << name;
    }

    TempDir dir_;
};

TEST_F(PictureTest, TakesTheSmallestDrawingThatCoversTheDevicePixels) {
    struct Case {
        const char* picture;
        QSize logical;
        qreal ratio;
        Qt::GlobalColor drawing;  // which drawing: red 1x, green 2x, blue 3x
        QSize device;
    };
    // clang-format off
    const Case cases[] = {
        {"pic.bmp",   {10, 6}, 1.0,  Qt::red,   {10, 6}},   // the design size
        {"pic.bmp",   { 5, 3}, 1.0,  Qt::red,   { 5, 3}},   // smaller than designed
        {"pic.bmp",   {10, 6}, 1.25, Qt::green, {13, 8}},   // 12.5 x 7.5, rounded
        {"pic.bmp",   {10, 6}, 1.5,  Qt::green, {15, 9}},
        {"pic.bmp",   {10, 6}, 2.0,  Qt::green, {20, 12}},
        {"pic.bmp",   {11, 6}, 2.0,  Qt::blue,  {22, 12}},  // wider than the 2x drawing
        {"pic.bmp",   {10, 6}, 2.5,  Qt::blue,  {25, 15}},
        {"pic.bmp",   {10, 6}, 3.0,  Qt::blue,  {30, 18}},
        {"pic.bmp",   {10, 6}, 4.0,  Qt::blue,  {40, 24}},  // past the largest: the largest
        {"pic.bmp",   {20, 12}, 1.0, Qt::green, {20, 12}},  // zoomed twice on a plain screen
        {"gap.png",   {10, 6}, 2.0,  Qt::blue,  {20, 12}},  // no 2x drawing: the 3x one
        {"alone.png", {10, 6}, 2.0,  Qt::red,   {20, 12}},  // no larger drawing at all
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " at " + std::to_string(c.logical.width()) + "x" +
                     std::to_string(c.logical.height()) + ", ratio " + std::to_string(c.ratio));
        const QPixmap picture = LoadPicture(Path(c.picture), c.logical, c.ratio);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), c.device);
        EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), c.ratio);
        EXPECT_EQ(PixelsOtherThan(picture.toImage(), QColor(c.drawing).rgb()), 0);
    }
}

TEST_F(PictureTest, NothingToShow) {
    EXPECT_TRUE(LoadPicture(Path("missing.png"), {10, 6}, 1.0).isNull());
    EXPECT_TRUE(LoadPicture(Path("pic.bmp"), {0, 6}, 2.0).isNull());
    EXPECT_TRUE(PictureSize(Path("missing.png")).isEmpty());
    EXPECT_EQ(PictureSize(Path("pic.bmp")), QSize(10, 6));
}

// The program's own pictures: at the design size on a plain screen each comes
// exactly as it is stored, and at twice or three times exactly as drawn at that
// size, whatever format the larger drawing is kept in.
TEST(PictureResourceTest, ComeExactlyAsDrawn) {
    struct Case {
        const char* resource;
        qreal ratio;
        const char* drawing;
    };
    const Case cases[] = {
        {":/images/horse1.jpg", 1.0, ":/images/horse1.jpg"},
        {":/images/horse1.jpg", 2.0, ":/images/horse1@2x.jpg"},
        {":/images/horse8.jpg", 3.0, ":/images/horse8@3x.jpg"},
        {":/images/about.bmp", 1.0, ":/images/about.bmp"},
        {":/images/about.bmp", 2.0, ":/images/about@2x.png"},
        {":/images/about.bmp", 3.0, ":/images/about@3x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resource) + " at " + std::to_string(c.ratio));
        const QImage expected = QImage(c.drawing).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        const QPixmap picture = LoadPicture(c.resource, PictureSize(c.resource), c.ratio);
        EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), c.ratio);
        QImage shown = picture.toImage().convertToFormat(QImage::Format_RGB32);
        shown.setDevicePixelRatio(1.0);
        EXPECT_TRUE(shown == expected);
    }
}

frmAbout* OpenAbout(GameRig& rig) {
    ControlNamed<QAction>(rig.frame, "mnuabout")->trigger();
    return rig.frame->Find<frmAbout>();
}

// The device pixels a control covers in a grab of its window: those whose
// centres lie inside it.
QRect DeviceArea(const QWidget& control, const QWidget& window, qreal ratio) {
    const QRect r(control.mapTo(&window, QPoint(0, 0)), control.size());
    return {QPoint(qRound(r.left() * ratio), qRound(r.top() * ratio)),
            QPoint(qRound((r.right() + 1) * ratio) - 1, qRound((r.bottom() + 1) * ratio) - 1)};
}

// Every picture of the race window and the About box is drawn for its screen:
// its device pixel ratio is the window's, and it has a device pixel for each
// one the control covers.
TEST(HighDpiTest, PicturesAreDrawnForTheScreen) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    ASSERT_NE(form, nullptr);
    const qreal ratio = form->devicePixelRatioF();
    const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
    if (!factor.isEmpty()) {
        EXPECT_DOUBLE_EQ(ratio, factor.toDouble()) << "the run's screen";
    }
    std::vector<QLabel*> pictures = ControlArray<QLabel>(form, "Image1");
    frmAbout* about = OpenAbout(rig);
    ASSERT_NE(about, nullptr);
    pictures.push_back(ControlNamed<QLabel>(about, "picIcon"));
    for (const QLabel* picture : pictures) {
        SCOPED_TRACE(picture->objectName().toStdString());
        const QPixmap shown = picture->pixmap();
        ASSERT_FALSE(shown.isNull());
        EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), picture->window()->devicePixelRatioF());
        EXPECT_EQ(shown.size(), picture->contentsRect().size() * ratio);
    }
}

// A window taken to a screen of another ratio has its pictures drawn again for
// that screen, and again when it comes back. Needs a second screen: CTest runs
// it on an off-screen platform with screens of 1 and 2 device pixels to a
// logical pixel.
TEST(HighDpiTest, PicturesFollowTheirWindowToAScreenOfAnotherRatio) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    ASSERT_NE(form, nullptr);
    QWindow* window = rig.frame->windowHandle();
    ASSERT_NE(window, nullptr);
    QScreen* const first = window->screen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto other = std::ranges::find_if(screens, [first](const QScreen* screen) {
        return screen->devicePixelRatio() != first->devicePixelRatio();
    });
    if (other == screens.end()) {
        GTEST_SKIP() << "no screen of another ratio";
    }
    const std::vector<QLabel*> horses = ControlArray<QLabel>(form, "Image1");
    for (QScreen* screen : {*other, first}) {
        SCOPED_TRACE(screen->name().toStdString());
        window->setScreen(screen);
        testing::SettleEvents();
        const qreal ratio = form->devicePixelRatioF();
        ASSERT_DOUBLE_EQ(ratio, screen->devicePixelRatio());
        for (const QLabel* horse : horses) {
            SCOPED_TRACE(horse->objectName().toStdString());
            EXPECT_DOUBLE_EQ(horse->pixmap().devicePixelRatio(), ratio);
            EXPECT_EQ(horse->pixmap().size(), horse->contentsRect().size() * ratio);
        }
    }
}

// A race moves the horses every step: that loads nothing. A zoom resizes them,
// and they are drawn again for their new size.
TEST(HighDpiTest, MovingAHorseLoadsNothingAndAZoomRedrawsIt) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    ASSERT_NE(form, nullptr);
    const qreal ratio = form->devicePixelRatioF();
    QLabel* horse = ControlArray<QLabel>(form, "Image1")[0];
    // At this zoom no drawing fits exactly at the runs' ratios, so every load
    // scales one into a picture of its own, and a load would show.
    SetZoom(*form, 1.25);
    const qint64 loaded = horse->pixmap().cacheKey();
    for (const int left : {700, 5000, 650}) {
        form->SetLaneLeft(0, left);
        EXPECT_EQ(horse->pixmap().cacheKey(), loaded) << "at " << left;
    }
    const QSize before = horse->size();
    SetZoom(*form, 2);
    ASSERT_NE(horse->size(), before);
    const QPixmap zoomed = horse->pixmap();
    EXPECT_NE(zoomed.cacheKey(), loaded);
    EXPECT_DOUBLE_EQ(zoomed.devicePixelRatio(), ratio);
    EXPECT_EQ(zoomed.size(), horse->contentsRect().size() * ratio);
}

// Shown at twice its design pixels or more (zoomed on a screen of a lower
// ratio), a horse is a larger drawing, not the design picture enlarged: more
// than one pixel in twenty differs by over 48 from that enlargement (the 2x
// drawing differs in some one in fifteen; the enlargement itself in none, a
// blocky one in one in thirty).
TEST(HighDpiTest, AHorseAtTwiceItsSizeIsDrawnNotEnlarged) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    ASSERT_NE(form, nullptr);
    if (form->devicePixelRatioF() < 2) {
        SetZoom(*form, 2);
    }
    QImage shown = ControlArray<QLabel>(form, "Image1")[0]->pixmap().toImage().convertToFormat(
        QImage::Format_RGB32);
    shown.setDevicePixelRatio(1.0);
    ASSERT_GE(shown.width(), 192);
    ASSERT_GE(shown.height(), 114);
    const QImage enlarged =
        QImage(":/images/horse1.jpg")
            .convertToFormat(QImage::Format_RGB32)
            .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            differing += ChannelDistance(shown.pixel(x, y), enlarged.pixel(x, y)) > 48 ? 1 : 0;
        }
    }
    EXPECT_GT(differing, shown.width() * shown.height() / 20);
}

// The race window's outlines and its finishing line, as painted: each edge of
// both rectangle outlines is dark along its whole length, in the outermost
// device pixels of the outline's place (the lane-1 outline over the top of the
// lane-1 number), and the red line runs unbroken from top to bottom, one
// design pixel wide.
TEST(HighDpiTest, OutlinesAndTheFinishingLineAreWhole) {
    GameRig rig;
    Form1* form = rig.OpenRace();
    ASSERT_NE(form, nullptr);
    // Room for the whole course, whatever the screen's size in logical pixels.
    rig.frame->showNormal();
    rig.frame->resize(1024, 768);
    testing::SettleEvents();
    // As during a race. Before it, the odds boxes lie over the bottom row of the
    // row-number outline: the design overlaps them by 15 twips.
    for (QLineEdit* box : ControlArray<QLineEdit>(form, "Text1")) {
        box->hide();
    }
    const QImage image = form->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const auto dark = [&image](int x, int y) {
        return ChannelDistance(image.pixel(x, y), qRgb(0, 0, 0)) <= 64;
    };
    for (const char* name : {"LaneNumberFrame", "RowNumberFrame"}) {
        SCOPED_TRACE(name);
        const QRect area = DeviceArea(*ControlNamed<QWidget>(form, name), *form, ratio);
        ASSERT_TRUE(image.rect().contains(area));
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            top += dark(x, area.top()) ? 0 : 1;
            bottom += dark(x, area.bottom()) ? 0 : 1;
        }
        for (int y = area.top(); y <= area.bottom(); ++y) {
            left += dark(area.left(), y) ? 0 : 1;
            right += dark(area.right(), y) ? 0 : 1;
        }
        EXPECT_EQ(top, 0) << "pixels missing from the top edge";
        EXPECT_EQ(bottom, 0) << "pixels missing from the bottom edge";
        EXPECT_EQ(left, 0) << "pixels missing from the left edge";
        EXPECT_EQ(right, 0) << "pixels missing from the right edge";
    }

    const QRect line = DeviceArea(*ControlNamed<QWidget>(form, "FinishLine"), *form, ratio);
    ASSERT_TRUE(image.rect().contains(line));
    const auto red = [&image](int x, int y) {
        return ChannelDistance(image.pixel(x, y), qRgb(255, 0, 0)) <= 32;
    };
    int gaps = 0;
    for (int y = line.top(); y <= line.bottom(); ++y) {
        gaps += red(line.left(), y) ? 0 : 1;
    }
    EXPECT_EQ(gaps, 0) << "rows of " << line.height() << " without the line";
    const int middle = line.center().y();
    int width = 0;
    while (red(line.left() + width, middle)) {
        ++width;
    }
    EXPECT_EQ(width, std::max(1, qRound(ratio)));
}

}  // namespace
}  // namespace tessaro
