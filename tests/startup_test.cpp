// The start reads and lays out no more than its first window needs, and what it
// puts off, shortens or reads ahead on another thread gives exactly what the
// long way gives: the program's icon, read one size at a time or read ahead,
// draws as the icon of every size read at once;
// the standard buttons' pictures, read when first drawn, are the style's own; a
// design face named by its installed face draws as the toolkit's substitution
// of the design face; and a window that grows drops the scroll bars it no
// longer needs before its next paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game_rig.h"
#include "platform/ui/controls.h"
#include "platform/ui/program_icon.h"
#include "platform/ui/startup_preload.h"
#include "shell/frm_welcome.h"

namespace tessaro {
namespace {

using testing::GameRig;
using testing::SettleEvents;

QString Describe(QSize size, qreal ratio, QIcon::Mode mode) {
    return QString("%1x%2 at ratio %3, mode %4")
        .arg(size.width())
        .arg(size.height())
        .arg(ratio)
        .arg(int(mode));
}

// The same pixels, drawn by each icon at each size, ratio and mode.
void ExpectSamePictures(const QIcon& icon, const QIcon& expected) {
    for (const int side : {8, 16, 20, 22, 23, 30, 48, 100, 256, 400}) {
        for (const qreal ratio : {1.0, 2.0}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
                const QSize size(side, side);
                SCOPED_TRACE(Describe(size, ratio, mode).toStdString());
                const QPixmap drawn = icon.pixmap(size, ratio, mode);
                const QPixmap wanted = expected.pixmap(size, ratio, mode);
                EXPECT_EQ(drawn.size(), wanted.size());
                EXPECT_EQ(drawn.devicePixelRatio(), wanted.devicePixelRatio());
                EXPECT_TRUE(drawn.toImage() == wanted.toImage());
                if (ratio == 1.0) {
                    EXPECT_EQ(icon.actualSize(size, mode), expected.actualSize(size, mode));
                }
            }
        }
    }
    // Painted into a rectangle, as a title bar does.
    QImage painted(40, 40, QImage::Format_ARGB32_Premultiplied);
    QImage wanted = painted;
    painted.fill(Qt::transparent);
    wanted.fill(Qt::transparent);
    {
        QPainter onPainted(&painted);
        icon.paint(&onPainted, QRect(4, 4, 32, 24));
        QPainter onWanted(&wanted);
        expected.paint(&onWanted, QRect(4, 4, 32, 24));
    }
    EXPECT_TRUE(painted == wanted);
}

// Every size up to 128 pixels: the 256-pixel drawing is left to the desktop.
// The same whether the icon reads its drawings itself, takes them read ahead on
// another thread, or finds that none were read ahead.
TEST(StartupTest, TheProgramIconDrawsAsTheIconOfEverySize) {
    QIcon everySize;
    for (const int side : {16, 22, 24, 32, 48, 64, 128}) {
        everySize.addFile(QString(":/images/icon-%1.png").arg(side), QSize(side, side));
    }
    const auto readAhead = [](std::vector<QImage> drawings) {
        std::promise<std::vector<QImage>> read;
        read.set_value(std::move(drawings));
        return read.get_future().share();
    };
    const struct {
        const char* name;
        std::shared_future<std::vector<QImage>> drawings;
    } kCases[] = {
        {"read by the icon", {}},
        {"read ahead", readAhead(ReadWindowIconDrawings())},
        {"none read ahead", readAhead({})},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QIcon icon = ProgramIcon(c.drawings);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.availableSizes(), everySize.availableSizes());
        ExpectSamePictures(icon, everySize);
    }
    // The application's icon, which every window shows, is this one.
    EXPECT_EQ(QApplication::windowIcon().availableSizes(), everySize.availableSizes());
    ExpectSamePictures(QApplication::windowIcon(), everySize);
}

#ifndef _WIN32
// The thread of the start's read-ahead: the fonts are ready when it says so,
// the window icon is read only when every size is wanted, and an application
// object that never says what it wants (it failed before) still ends at once.
// (On Windows nothing is read ahead.)
TEST(StartupTest, TheReadAheadGivesWhatWasAskedAndEndsUnasked) {
    {
        StartupPreload preload;
        preload.WaitForFontConfiguration();
        EXPECT_FALSE(QFontDatabase::families().isEmpty());
        preload.ApplicationMade(true);
        const std::vector<QImage> drawings = preload.WindowIconDrawings().get();
        ASSERT_EQ(drawings.size(), std::size_t(7));
        EXPECT_EQ(drawings.front().size(), QSize(16, 16));
        EXPECT_EQ(drawings.back().size(), QSize(128, 128));
    }
    {
        StartupPreload preload;
        preload.ApplicationMade(false);
        EXPECT_TRUE(preload.WindowIconDrawings().get().empty());
    }
    {
        StartupPreload unasked;  // its end must not wait for an answer
    }
}
#endif

TEST(StartupTest, TheStandardButtonsPicturesAreTheStylesOwn) {
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    // A fresh style of the same kind, whose pictures are read at once.
    const std::unique_ptr<QStyle> own(QStyleFactory::create(style->baseStyle()->name()));
    ASSERT_NE(own, nullptr);
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarMaxButton,
          QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton,
          QStyle::SP_TitleBarShadeButton, QStyle::SP_TitleBarUnshadeButton,
          QStyle::SP_TitleBarContextHelpButton,
          // and one that is read at once, as the style reads it
          QStyle::SP_MessageBoxWarning}) {
        SCOPED_TRACE(int(which));
        const QIcon icon = style->standardIcon(which);
        const QIcon expected = own->standardIcon(which);
        EXPECT_EQ(icon.isNull(), expected.isNull());
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
        ExpectSamePictures(icon, expected);
    }
}

TEST(StartupTest, DesignFacesDrawAsTheirSubstitutes) {
    const std::initializer_list<unsigned> kStyles = {kRegular, kBold, kItalic, kBold | kItalic,
                                                     kUnderline};
    for (const char* face : {kMsSansSerif, kTimesNewRoman}) {
        for (const double points : {8.25, 9.75, 12.0, 14.25, 20.25, 48.0}) {
            for (const unsigned style : kStyles) {
                const FontChoice choice{face, points, style};
                SCOPED_TRACE(std::string(face) + " " + std::to_string(points) + " style " +
                             std::to_string(style));
                // The design face as the toolkit substitutes it.
                QFont design{QString::fromLatin1(face)};
                design.setPointSizeF(points);
                design.setBold((style & kBold) != 0);
                design.setItalic((style & kItalic) != 0);
                design.setUnderline((style & kUnderline) != 0);
                const QFont made = MakeFont(choice);
                const QFontInfo drawn(made);
                const QFontInfo wanted(design);
                EXPECT_EQ(drawn.family(), wanted.family());
                EXPECT_EQ(drawn.styleName(), wanted.styleName());
                EXPECT_EQ(drawn.bold(), wanted.bold());
                EXPECT_EQ(drawn.italic(), wanted.italic());
                EXPECT_EQ(made.underline(), design.underline());
                EXPECT_DOUBLE_EQ(drawn.pointSizeF(), wanted.pointSizeF());
                const QString sample = "Orlevant Associates Software 1.0.0 Wg";
                EXPECT_DOUBLE_EQ(QFontMetricsF(made).horizontalAdvance(sample),
                                 QFontMetricsF(design).horizontalAdvance(sample));
            }
        }
    }
}

TEST(StartupTest, AWindowThatGrowsDropsItsScrollBarsAtOnce) {
    GameRig rig;
    const frmWelcome* welcome = rig.frame->Find<frmWelcome>();
    ASSERT_NE(welcome, nullptr);
    auto* area =
        qobject_cast<QScrollArea*>(GameRig::SubWindow(const_cast<frmWelcome*>(welcome))->widget());
    ASSERT_NE(area, nullptr);
    // Smaller than the welcome screen's design: it scrolls.
    rig.frame->showNormal();
    rig.frame->resize(400, 300);
    SettleEvents();
    ASSERT_TRUE(area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible());

    // Large enough for the design: before any further pass of the event loop,
    // which is when the next paint would come, the bars are gone and the
    // design fills the area.
    rig.frame->resize(1000, 800);
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(welcome->size(), area->viewport()->size());
    EXPECT_EQ(area->viewport()->size(), area->size());
}

}  // namespace
}  // namespace tessaro
