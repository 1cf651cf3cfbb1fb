// A default button is drawn as such, and a style that would keep it pulsing
// (Windows' own does, drawing the button again many times a second for as long
// as its window is active) draws it once.
#include <gtest/gtest.h>

#include <QCommonStyle>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QStyleOption>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <set>

#include "platform/ui/program_style.h"

namespace tessaro {
namespace {

// Pulses the default button of the active window as Windows' style does: an
// animation kept on the drawing's style object, one per object, that asks the
// object at every step to be drawn again and ends when the object does not take
// the request.
class PulsingStyle final : public QCommonStyle {
  public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element == CE_PushButtonBevel && button != nullptr &&
            (button->features & QStyleOptionButton::DefaultButton)) {
            ++defaultFaces;
            if (option->styleObject != nullptr && option->state.testFlag(State_Active) &&
                running_.count(option->styleObject) == 0) {
                Pulse(option->styleObject);
            }
        }
        QCommonStyle::drawControl(element, option, painter, widget);
    }

    int Running() const { return static_cast<int>(running_.size()); }

    mutable int defaultFaces = 0;
    mutable int pulses = 0;

  private:
    void Pulse(QObject* target) const {
        ++pulses;
        running_.insert(target);
        auto* step = new QTimer(target);
        QObject::connect(step, &QTimer::timeout, step, [this, target, step] {
            QEvent update(QEvent::StyleAnimationUpdate);
            update.setAccepted(false);
            QCoreApplication::sendEvent(target, &update);
            if (!update.isAccepted()) {
                running_.erase(target);
                step->deleteLater();
            }
        });
        step->start(16);
    }

    mutable std::set<QObject*> running_;
};

class PaintCount final : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int paints = 0;
};

TEST(ProgramStyleTest, ADefaultButtonIsDrawnAsSuchButNotKeptPulsing) {
    auto* pulsing = new PulsingStyle;
    const std::unique_ptr<QStyle> style(NewProgramStyle(pulsing));  // owns `pulsing`
    QWidget window;
    window.resize(300, 120);
    auto* button = new QPushButton(QStringLiteral("Start Race"), &window);
    button->setGeometry(20, 20, 120, 40);
    button->setStyle(style.get());
    button->setDefault(true);
    PaintCount count;
    button->installEventFilter(&count);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isActiveWindow(); }));

    count.paints = 0;
    button->repaint();
    // A pulse kept on the button would draw it again at every step.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (pulsing->pulses > 0 && pulsing->Running() == 0) || count.paints > 20; }));
    EXPECT_EQ(pulsing->Running(), 0);
    EXPECT_LE(count.paints, 2);
    EXPECT_GT(pulsing->defaultFaces, 0);

    // Pressed, it is drawn for no animation at all; let go, still once.
    const int pulses = pulsing->pulses;
    button->setDown(true);
    button->repaint();
    EXPECT_EQ(pulsing->pulses, pulses);
    button->setDown(false);
    count.paints = 0;
    button->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pulsing->Running() == 0 || count.paints > 20; }));
    EXPECT_LE(count.paints, 2);
}

}  // namespace
}  // namespace tessaro
