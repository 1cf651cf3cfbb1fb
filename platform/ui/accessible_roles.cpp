#include "platform/ui/accessible_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1String>
#include <QWidget>

#include "platform/ui/decorations.h"
#include "platform/ui/link_label.h"

namespace tessaro {
namespace {

QAccessibleInterface* ProgramAccessible(const QString& key, QObject* object) {
    if (object != nullptr && IsDecoration(*object)) {
        return new QAccessibleWidget(qobject_cast<QWidget*>(object), QAccessible::Graphic);
    }
    if (QAccessibleInterface* link = LinkAccessibleInterface(object)) {
        return link;
    }
    // A top-level window made straight from a plain widget (the licence
    // agreement) would reach a screen reader as a bare client area, which it
    // does not announce: it is a dialog, named by its caption.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget != nullptr && widget->isWindow() &&
        (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog) &&
        widget->metaObject()->superClass() == &QWidget::staticMetaObject &&
        key == QLatin1String(widget->metaObject()->className())) {
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleRoles() {
    QAccessible::installFactory(ProgramAccessible);
}

}  // namespace tessaro
