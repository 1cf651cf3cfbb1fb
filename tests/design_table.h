#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/twips.h"

namespace tessaro::testing {

// One line of a window's table, written from the design's numbers: the
// control's name, its place and size in twips, and whatever else the design
// fixes for it. What is left empty is not checked.
struct DesignedControl {
    QString name;
    TwipsRect rect;
    std::optional<std::string> text = {};  // a caption, or a text box's text
    std::optional<FontChoice> font = {};   // size and style; the face stands in
    std::optional<Colour> background = {};
    std::optional<Colour> foreground = {};
    std::optional<Qt::Alignment> align = {};  // horizontal
};

// Checks a window's controls against its table: each is found by its name, is
// where the table puts it (in twips, and in pixels at the window's resolution),
// and has the text, font, colours and alignment the table gives. A label's text
// is never cut off.
inline void ExpectMatchesDesign(const QWidget& window, const std::vector<DesignedControl>& table) {
    const double dpiX = window.logicalDpiX();
    const double dpiY = window.logicalDpiY();
    for (const DesignedControl& d : table) {
        SCOPED_TRACE(d.name.toStdString());
        const auto* control = window.findChild<QWidget*>(d.name);
        ASSERT_NE(control, nullptr) << "no control of that name";
        const TwipsRect r = d.rect;
        EXPECT_EQ(TwipsGeometry(*control), r);
        const int left = TwipsToPixels(r.left, dpiX);
        const int top = TwipsToPixels(r.top, dpiY);
        EXPECT_EQ(control->geometry(),
                  QRect(left, top, TwipsToPixels(r.left + r.width, dpiX) - left,
                        TwipsToPixels(r.top + r.height, dpiY) - top));

        const auto* label = qobject_cast<const QLabel*>(control);
        const bool textBox = qobject_cast<const QLineEdit*>(control) != nullptr ||
                             qobject_cast<const QPlainTextEdit*>(control) != nullptr;
        if (d.text) {
            QString shown;
            if (label != nullptr) {
                shown = label->text();
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
                shown = button->text();
            } else if (const auto* box = qobject_cast<const QLineEdit*>(control)) {
                shown = box->text();
            } else if (const auto* box = qobject_cast<const QPlainTextEdit*>(control)) {
                shown = box->toPlainText();
            } else {
                ADD_FAILURE() << "a control without a text";
            }
            EXPECT_EQ(shown.toStdString(), *d.text);
        }
        if (d.font) {
            const QFont font = control->font();
            EXPECT_DOUBLE_EQ(font.pointSizeF(), d.font->points);
            EXPECT_EQ(font.bold(), (d.font->style & kBold) != 0);
            EXPECT_EQ(font.italic(), (d.font->style & kItalic) != 0);
            EXPECT_EQ(font.underline(), (d.font->style & kUnderline) != 0);
        }
        const QPalette palette = control->palette();
        if (d.background) {
            EXPECT_EQ(palette.color(textBox ? QPalette::Base : QPalette::Window),
                      Resolve(*d.background, QPalette()));
        }
        if (d.foreground) {
            EXPECT_EQ(palette.color(textBox ? QPalette::Text : QPalette::WindowText),
                      Resolve(*d.foreground, QPalette()));
        }
        if (d.align) {
            ASSERT_NE(label, nullptr) << "only labels are aligned";
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, *d.align);
        }
        if (label != nullptr && label->wordWrap()) {
            // No line is cut off: the text, wrapped at the label's width, fits its
            // height, but for the descent of its last line (the designed face ran
            // lower than the one that stands in for it).
            EXPECT_LE(label->heightForWidth(label->width()) - label->fontMetrics().descent(),
                      label->height());
        }
    }
}

}  // namespace tessaro::testing
