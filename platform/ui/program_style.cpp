#include "platform/ui/program_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <memory>

namespace tessaro {
namespace {

// A standard picture of the style, asked of it when first drawn or measured.
class DeferredStandardIcon final : public QIconEngine {
  public:
    DeferredStandardIcon(QStyle& style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : style_(&style), which_(which), direction_(direction) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // `size` counts device pixels; the icon asks for logical ones.
        const QSize logical(qRound(size.width() / scale), qRound(size.height() / scale));
        return Icon().pixmap(logical, scale, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }

    QString key() const override { return QStringLiteral("tessaro-deferred-standard-icon"); }

    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

    // The style draws every one of these pictures, so the icon is never null,
    // and saying so needs no picture read.
    void virtual_hook(int id, void* data) override {
        if (id == QIconEngine::IsNullHook) {
            *static_cast<bool*>(data) = false;
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

  private:
    const QIcon& Icon() {
        if (!icon_) {
            QStyle* style = style_ != nullptr ? style_.data() : QApplication::style();
            QStyleOption option;
            option.direction = direction_;
            icon_ = std::make_shared<QIcon>(style->standardIcon(which_, &option, nullptr));
        }
        return *icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    Qt::LayoutDirection direction_;
    std::shared_ptr<QIcon> icon_;  // shared with clones once read
};

// What a default button's face is drawn for. A style may keep a pulse going on
// a default button of the active window, redrawing it many times a second for
// as long as nothing else happens (Windows' own style does), and it keeps the
// pulse and a button's state transitions on the object named in the drawing's
// options. The face is drawn instead for an object of the button's own that
// refuses the style's animation updates, so that such a pulse ends at its first
// step without drawing the button again; in every other state it is drawn for
// no object at all, so that the button shows its state at once. Either way the
// style keeps no animation on the button itself.
QObject* DefaultButtonFace(const QWidget& button, const QStyleOptionButton& option) {
    if (!option.state.testFlags(QStyle::State_Enabled | QStyle::State_Active) ||
        option.state.testAnyFlags(QStyle::State_Sunken | QStyle::State_On |
                                  QStyle::State_MouseOver)) {
        return nullptr;
    }
    static const QString kName = QStringLiteral("tessaro-still-default-face");
    QObject* face = button.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
    if (face == nullptr) {
        // Owned by the button, which the drawing does not otherwise change.
        face = new QObject(const_cast<QWidget*>(&button));
        face->setObjectName(kName);
    }
    return face;
}

class ProgramStyle final : public QProxyStyle {
  public:
    explicit ProgramStyle(QStyle* base) : QProxyStyle(base) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if ((element == CE_PushButton || element == CE_PushButtonBevel) && button != nullptr &&
            widget != nullptr && (button->features & QStyleOptionButton::DefaultButton)) {
            QStyleOptionButton face = *button;
            face.styleObject = DefaultButtonFace(*widget, *button);
            QProxyStyle::drawControl(element, &face, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        switch (which) {
            case SP_ToolBarHorizontalExtensionButton:
            case SP_ToolBarVerticalExtensionButton:
            case SP_TitleBarMenuButton:
            case SP_TitleBarMinButton:
            case SP_TitleBarMaxButton:
            case SP_TitleBarCloseButton:
            case SP_TitleBarNormalButton:
            case SP_TitleBarShadeButton:
            case SP_TitleBarUnshadeButton:
            case SP_TitleBarContextHelpButton: {
                const Qt::LayoutDirection direction = option != nullptr ? option->direction
                                                      : widget != nullptr
                                                          ? widget->layoutDirection()
                                                          : QGuiApplication::layoutDirection();
                return QIcon(new DeferredStandardIcon(*baseStyle(), which, direction));
            }
            default:
                return QProxyStyle::standardIcon(which, option, widget);
        }
    }
};

}  // namespace

QStyle* NewProgramStyle(QStyle* base) {
    return new ProgramStyle(base);
}

void InstallProgramStyle() {
    QApplication::setStyle(NewProgramStyle(QApplication::style()));
}

}  // namespace tessaro
