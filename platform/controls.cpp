/*
 * Creates the controls of a window from positions in twips, and gives them their fonts, colours
 * and accessible names. The Add functions make each control a child of the window passed in, which
 * therefore owns it, and return a plain pointer. Colours go through SetColours, which attaches a
 * ColourBinding to the widget; the binding applies them at once and again whenever the
 * application's palette changes. Lines and rectangles are small widgets that paint themselves, and
 * InstallAccessibleDecorations lets assistive tools see them as graphics.
 */
#include "platform/controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace tessaro {
namespace {

// Lines and rectangle outlines: drawn decorations that let clicks through.
class Decoration final : public QWidget {
  public:
    enum class Kind { Line, Rectangle };

    Decoration(QWidget& parent, Kind kind, QColor colour)
        : QWidget(&parent), kind_(kind), colour_(colour) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // The ends of a line, in twips from the widget's top left corner.
    void SetEnds(QPoint from, QPoint to) {
        // Kept in twips and converted at each paint, so the line follows the resolution in force
        // at that moment.
        from_ = from;
        to_ = to;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(colour_, 1));
        if (kind_ == Kind::Rectangle) {
            // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so
            // both are reduced by one. In a widget of 100 by 50 pixels the outline then covers
            // columns 0 to 99 and rows 0 to 49, and its right and bottom edges are not clipped.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        } else {
            const double dpi = logicalDpiX();
            const auto toPixels = [dpi](QPoint twips) {
                return QPoint(TwipsToPixels(twips.x(), dpi), TwipsToPixels(twips.y(), dpi));
            };
            painter.drawLine(toPixels(from_), toPixels(to_));
        }
    }

  private:
    Kind kind_;
    QColor colour_;
    QPoint from_;
    QPoint to_;
};

// Qt offers objects of many kinds to this factory. The null result for anything but a Decoration
// leaves the object to Qt's other factories. The cast tests the C++ type because the class has no
// Q_OBJECT and so no class name of its own to compare.
QAccessibleInterface* DecorationAccessible(const QString&, QObject* object) {
    if (auto* decoration = dynamic_cast<Decoration*>(object)) {
        return new QAccessibleWidget(decoration, QAccessible::Graphic);
    }
    return nullptr;
}

// Gives the palette role that stands in for each system colour, so the actual shade comes from the
// user's desktop. A value outside the enumeration falls through to the window background.
QPalette::ColorRole RoleOf(SystemColour colour) {
    switch (colour) {
        case SystemColour::ButtonFace:
            return QPalette::Button;
        case SystemColour::ButtonText:
            return QPalette::ButtonText;
        case SystemColour::WindowText:
            return QPalette::WindowText;
        case SystemColour::ActiveTitleText:
            return QPalette::HighlightedText;
        case SystemColour::AppWorkspace:
            return QPalette::Dark;
    }
    return QPalette::Window;
}

// Puts a widget's colours back after the application's palette changed, so the
// system colours among them follow the user's settings.
class ColourBinding final : public QObject {
  public:
    // The widget is the parent, so the binding is destroyed with it and the stored reference stays
    // valid for the binding's whole life.
    ColourBinding(QWidget& widget, Colour background, Colour text)
        : QObject(&widget), widget_(widget), background_(background), text_(text) {
        widget.installEventFilter(this);
        Apply();
    }

    void Set(Colour background, Colour text) {
        background_ = background;
        text_ = text;
        Apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Reacts to the application's palette alone. Apply sets the widget's own palette, which
        // sends that widget a PaletteChange event; answering that one as well would call Apply
        // from within itself.
        if (watched == &widget_ && event->type() == QEvent::ApplicationPaletteChange) {
            Apply();
        }
        // The event is only observed: false lets the widget handle it as usual.
        return false;
    }

  private:
    void Apply() {
        const QPalette system = QPalette();  // the application's palette
        // Starts from the widget's present palette so that roles not set below, such as the
        // selection colours, are kept.
        QPalette palette = widget_.palette();
        const QColor back = Resolve(background_, system);
        const QColor fore = Resolve(text_, system);
        // Both pairs are set because Qt's widgets differ in what they read: labels use Window and
        // WindowText, text boxes use Base and Text.
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::WindowText, fore);
        palette.setColor(QPalette::Base, back);
        palette.setColor(QPalette::Text, fore);
        widget_.setAutoFillBackground(true);
        widget_.setPalette(palette);
    }

    QWidget& widget_;
    Colour background_;
    Colour text_;
};

Qt::Alignment ToQt(Align align) {
    switch (align) {
        case Align::Centre:
            return Qt::AlignHCenter | Qt::AlignTop;
        case Align::Right:
            return Qt::AlignRight | Qt::AlignTop;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// Without a choice no font is set at all, which leaves the widget inheriting the window's font.
void ApplyFont(QWidget& widget, std::optional<FontChoice> font) {
    if (font) {
        widget.setFont(MakeFont(*font));
    }
}

}  // namespace

QFont MakeFont(FontChoice choice) {
    QFont font(QString::fromLatin1(choice.family));
    // The floating-point setter keeps half sizes such as 13.5, which setPointSize could not take.
    font.setPointSizeF(choice.points);
    // The style is a set of bits, tested one by one: kBold | kItalic turns on both and leaves the
    // underline off.
    font.setBold((choice.style & kBold) != 0);
    font.setItalic((choice.style & kItalic) != 0);
    font.setUnderline((choice.style & kUnderline) != 0);
    return font;
}

void InstallFontSubstitutions() {
    // Substitutes only stand in where the face itself is not installed.
    const QStringList installed = QFontDatabase::families();
    // Picks the first candidate that is installed, or the last one when none is, so a list must
    // not be empty and should end with its generic name. With only "DejaVu Sans" present, the
    // first list below gives "DejaVu Sans"; with neither named face it gives "Sans Serif".
    const auto firstInstalled = [&](const QStringList& candidates) {
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const QString& f) { return installed.contains(f); });
        return found != candidates.end() ? *found : candidates.back();
    };
    QFont::insertSubstitutions(QString::fromLatin1(kMsSansSerif),
                               {firstInstalled({"Liberation Sans", "DejaVu Sans", "Sans Serif"})});
    QFont::insertSubstitutions(QString::fromLatin1(kTimesNewRoman),
                               {firstInstalled({"Liberation Serif", "DejaVu Serif", "Serif"})});
}

void InstallAccessibleDecorations() {
    QAccessible::installFactory(DecorationAccessible);
}

QColor Resolve(const Colour& colour, const QPalette& palette) {
    // A fixed colour is returned unchanged and ignores the palette, so it stays the same when the
    // desktop's colours change.
    if (const auto* fixed = std::get_if<QColor>(&colour)) {
        return *fixed;
    }
    // The Active group is read whatever the window's state, so a control does not change its
    // colours when its window loses the focus.
    return palette.color(QPalette::Active, RoleOf(std::get<SystemColour>(colour)));
}

void SetColours(QWidget& widget, Colour background, Colour text) {
    // A widget keeps one binding: a second call updates the one it has. Two of them would both
    // answer a palette change, and the older colours could win.
    for (QObject* child : widget.children()) {
        if (auto* binding = dynamic_cast<ColourBinding*>(child)) {
            binding->Set(background, text);
            return;
        }
    }
    new ColourBinding(widget, background, text);  // owned by the widget
}

void SetAccessibleName(QWidget& widget, const QString& name) {
    widget.setAccessibleName(name);
}

void SetTabOrder(const std::vector<QWidget*>& controls) {
    // Links neighbours from front to back: three controls A, B, C give A to B, then B to C.
    // Starting at 1 means a list of none or one links nothing.
    for (std::size_t i = 1; i < controls.size(); ++i) {
        QWidget::setTabOrder(controls[i - 1], controls[i]);
    }
}

QLabel* AddLabel(QWidget& window, const QString& caption, TwipsRect rect, const LabelStyle& style) {
    auto* label = new QLabel(caption, &window);
    label->setAlignment(ToQt(style.align));
    label->setWordWrap(true);
    // Keeps Qt from guessing the format, so a text that looks like HTML is shown as written.
    label->setTextFormat(Qt::PlainText);
    ApplyFont(*label, style.font);
    SetColours(*label, style.background, style.text);
    SetTwipsGeometry(*label, rect);
    return label;
}

QLineEdit* AddTextBox(QWidget& window, const QString& accessibleName, TwipsRect rect,
                      std::optional<FontChoice> font) {
    auto* box = new QLineEdit(&window);
    // Lifts QLineEdit's default limit of 32767 characters.
    box->setMaxLength(std::numeric_limits<int>::max());
    ApplyFont(*box, font);
    SetColours(*box, QColor(Qt::white), SystemColour::WindowText);
    box->setAutoFillBackground(false);
    SetAccessibleName(*box, accessibleName);
    SetTwipsGeometry(*box, rect);
    return box;
}

QPlainTextEdit* AddMultiLineTextBox(QWidget& window, const QString& accessibleName,
                                    TwipsRect rect) {
    auto* box = new QPlainTextEdit(&window);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WordWrap);
    // A bar that is always there keeps the wrapping width the same however long the text grows.
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the box.
    box->setTabChangesFocus(true);
    SetColours(*box, QColor(Qt::white), SystemColour::WindowText);
    SetAccessibleName(*box, accessibleName);
    SetTwipsGeometry(*box, rect);
    return box;
}

QRadioButton* AddOptionButton(QWidget& window, const QString& caption, TwipsRect rect) {
    // Qt makes radio buttons with the same parent exclusive, so all the options added to one
    // window form a single group.
    auto* option = new QRadioButton(caption, &window);
    SetTwipsGeometry(*option, rect);
    return option;
}

QPushButton* AddButton(QWidget& window, const QString& caption, TwipsRect rect,
                       std::optional<FontChoice> font) {
    // An ampersand in the caption marks the shortcut letter: "&System Info..." answers to Alt+S.
    auto* button = new QPushButton(caption, &window);
    ApplyFont(*button, font);
    SetTwipsGeometry(*button, rect);
    return button;
}

QLabel* AddImage(QWidget& window, const QString& resource, const QString& accessibleName,
                 TwipsRect rect) {
    auto* image = new QLabel(&window);
    image->setPixmap(QPixmap(resource));
    // The picture is stretched to fill the rectangle, so its proportions are those of the
    // rectangle given.
    image->setScaledContents(true);
    SetAccessibleName(*image, accessibleName);
    SetTwipsGeometry(*image, rect);
    return image;
}

QWidget* AddLine(QWidget& window, const QString& accessibleName, int x1, int y1, int x2, int y2,
                 QColor colour) {
    auto* line = new Decoration(window, Decoration::Kind::Line, colour);
    SetAccessibleName(*line, accessibleName);
    // The widget spans the line's bounding box plus its one-pixel pen.
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    // Without this pixel a horizontal line would have a widget of zero height and not be seen. At
    // 96 dpi it is 15 twips, so a line from (225, 2760) to (5657, 2760) gets a widget of 5447 by
    // 15 twips.
    const int onePixel = PixelsToTwips(1, window.logicalDpiX());
    SetTwipsGeometry(*line,
                     {left, top, std::abs(x2 - x1) + onePixel, std::abs(y2 - y1) + onePixel});
    // The ends are made relative to the widget's corner and keep their order, so the slope
    // survives: (300, 100) to (100, 400) becomes (200, 0) to (0, 300).
    line->SetEnds(QPoint(x1 - left, y1 - top), QPoint(x2 - left, y2 - top));
    return line;
}

QWidget* AddRectangle(QWidget& window, const QString& accessibleName, TwipsRect rect) {
    // Only the outline is drawn, with no fill, and the mouse passes through, so controls inside
    // the rectangle stay usable.
    auto* outline = new Decoration(window, Decoration::Kind::Rectangle, Qt::black);
    SetAccessibleName(*outline, accessibleName);
    SetTwipsGeometry(*outline, rect);
    return outline;
}

}  // namespace tessaro
