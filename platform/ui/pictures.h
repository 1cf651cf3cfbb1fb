#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

class QLabel;

namespace tessaro {

// The program's pictures come at their design size ("horse1.jpg") and, beside
// it, drawn two and three times as large for screens of more device pixels to a
// logical pixel: "horse1@2x.jpg" and "horse1@3x.jpg", in the picture's own
// format or in PNG ("about.bmp" has "about@2x.png").

// A picture shown at `logicalSize` on a screen of `ratio` device pixels to a
// logical pixel. Of the design picture and its larger drawings, the smallest
// whose pixels cover the device pixels needed is taken, else the largest; it
// is scaled smoothly to exactly `logicalSize` times `ratio` device pixels,
// rounded, and carries `ratio` as its device pixel ratio. At ratio 1 and the
// design size, that is the design picture as it is. Null when the picture
// cannot be read or the size is empty.
QPixmap LoadPicture(const QString& resource, QSize logicalSize, qreal ratio);

// The design size of a picture, in pixels; empty when it cannot be read.
QSize PictureSize(const QString& resource);

// Shows a picture in a label, filling the label's contents, and keeps it sharp:
// whenever the label's size or its screen's device pixel ratio changes, the
// picture is loaded again for the new size. Moving the label loads nothing.
void ShowPicture(QLabel& label, const QString& resource);

}  // namespace tessaro
