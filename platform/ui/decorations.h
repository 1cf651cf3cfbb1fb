#pragma once

#include <QColor>
#include <QString>

#include "platform/ui/twips.h"

class QObject;
class QWidget;

namespace tessaro {

// Lines and rectangle outlines: drawn on a window's client area, named and
// placed in twips as its controls are, and never taking clicks or the focus.

// A straight line from (x1, y1) to (x2, y2), `pixels` wide; a wide line grows
// right and down from its ends.
QWidget* AddLine(QWidget& window, const QString& name, const QString& accessibleName, int x1,
                 int y1, int x2, int y2, QColor colour, int pixels = 1);
// A rectangle outline in black, one pixel wide, transparent inside.
QWidget* AddRectangle(QWidget& window, const QString& name, const QString& accessibleName,
                      TwipsRect rect);

// Whether `object` is a line or a rectangle outline made above.
bool IsDecoration(const QObject& object);

}  // namespace tessaro
