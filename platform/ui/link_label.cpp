#include "platform/ui/link_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <utility>

#include "platform/ui/colours.h"
#include "platform/ui/twips.h"

namespace tessaro {
namespace {

// Opens a link label's caption when the left button is let go over it, or
// when a screen reader presses it.
class LinkClick final : public QObject {
  public:
    LinkClick(QLabel& label, std::function<void(const QString&)> open)
        : QObject(&label), label_(label), open_(std::move(open)) {
        label.installEventFilter(this);
    }

    void Open() const { open_(label_.text()); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                label_.rect().contains(mouse->position().toPoint())) {
                Open();
                return true;
            }
        }
        return false;
    }

  private:
    QLabel& label_;
    std::function<void(const QString&)> open_;
};

// The link a label was made into, or null.
LinkClick* LinkOf(const QObject& label) {
    for (QObject* child : label.children()) {
        if (auto* link = dynamic_cast<LinkClick*>(child)) {
            return link;
        }
    }
    return nullptr;
}

// A link label to a screen reader: a label named by the address it shows,
// with the press action a button has, which opens the address. Like every
// label it takes no focus.
class LinkAccessible final : public QAccessibleWidget {
  public:
    explicit LinkAccessible(QLabel& label)
        : QAccessibleWidget(&label, QAccessible::StaticText), label_(label) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && label_.accessibleName().isEmpty()) {
            return label_.text();
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override {
        if (const LinkClick* link = LinkOf(label_); link != nullptr && action == pressAction()) {
            link->Open();
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    const QLabel& label_;
};

}  // namespace

void MakeLinkLabel(QLabel& label, const QString& address,
                   std::function<void(const QString&)> open) {
    new LinkClick(label, std::move(open));  // owned by the label
    // A screen reader that met the label before it was a link gets it afresh.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(&label);
        known != nullptr && dynamic_cast<LinkAccessible*>(known) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    }
    label.setWordWrap(false);
    label.setText(address);
    QFont font = label.font();
    font.setUnderline(true);
    label.setFont(font);
    SetTextColour(label, kBlue);  // the background stays as designed
    label.setCursor(Qt::PointingHandCursor);
    // Automatic size: the place stays, the size follows the one-line caption.
    const TwipsRect place = TwipsGeometry(label);
    const double dpi = TwipsDpi(label);
    const QSize size = label.sizeHint();
    SetTwipsGeometry(label, {place.left, place.top, PixelsToTwips(size.width(), dpi),
                             PixelsToTwips(size.height(), dpi)});
}

QAccessibleInterface* LinkAccessibleInterface(QObject* object) {
    if (auto* label = qobject_cast<QLabel*>(object)) {
        if (LinkOf(*label) != nullptr) {
            return new LinkAccessible(*label);
        }
    }
    return nullptr;
}

}  // namespace tessaro
