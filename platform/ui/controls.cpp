#include "platform/ui/controls.h"

#include "platform/ui/colours.h"
#include "platform/ui/pictures.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace tessaro {
namespace {

// Lines and rectangle outlines: drawn decorations that let clicks through.
// Straight ones are drawn on whole device pixels inside the widget: on a screen
// of a fractional device pixel ratio a widget's edge need not fall on a pixel
// edge, and a pen centred on it would lose its outer half to the clip.
class Decoration final : public QWidget {
  public:
    enum class Kind { Line, Rectangle };

    Decoration(QWidget& parent, Kind kind, QColor colour, int pixels = 1)
        : QWidget(&parent), kind_(kind), colour_(colour), pixels_(pixels) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // The ends of a line, in twips from the widget's top left corner.
    void SetEnds(QPoint from, QPoint to) {
        from_ = from;
        to_ = to;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QTransform toDevice = painter.deviceTransform();
        const bool straight =
            kind_ == Kind::Rectangle || from_.x() == to_.x() || from_.y() == to_.y();
        if (!straight || toDevice.type() > QTransform::TxScale) {
            PaintInLogicalPixels(painter);
            return;
        }
        // The device pixels the widget paints: those whose centres lie inside it.
        const QRectF area = toDevice.mapRect(QRectF(rect()));
        const QRect pixels(QPoint(qRound(area.left()), qRound(area.top())),
                           QPoint(qRound(area.right()) - 1, qRound(area.bottom()) - 1));
        // The pen across a vertical and a horizontal stroke, in device pixels.
        const int penX = std::max(1, qRound(PenPixels() * toDevice.m11()));
        const int penY = std::max(1, qRound(PenPixels() * toDevice.m22()));
        painter.setWorldTransform(toDevice.inverted(), true);  // counts in device pixels
        if (kind_ == Kind::Rectangle) {
            painter.fillRect(QRect(pixels.left(), pixels.top(), pixels.width(), penY), colour_);
            painter.fillRect(QRect(pixels.left(), pixels.bottom() - penY + 1, pixels.width(), penY),
                             colour_);
            painter.fillRect(QRect(pixels.left(), pixels.top(), penX, pixels.height()), colour_);
            painter.fillRect(QRect(pixels.right() - penX + 1, pixels.top(), penX, pixels.height()),
                             colour_);
        } else {
            const auto toPixel = [&](QPoint twips) {
                const QPointF at = toDevice.map(QPointF(LogicalPoint(twips)));
                return QPoint(qRound(at.x()), qRound(at.y()));
            };
            // A wide line grows right and down from its ends.
            const QRect band =
                QRect(toPixel(from_), toPixel(to_)).normalized().adjusted(0, 0, penX - 1, penY - 1);
            painter.fillRect(band & pixels, colour_);
        }
    }

  private:
    // The pen's width in logical pixels: the design's, zoomed with the window.
    int PenPixels() const { return std::max(1, qRound(pixels_ * ZoomOf(*this))); }

    QPoint LogicalPoint(QPoint twips) const {
        const double dpi = TwipsDpi(*this);
        return {TwipsToPixels(twips.x(), dpi), TwipsToPixels(twips.y(), dpi)};
    }

    // A slanting line, or a painter that rotates or shears.
    void PaintInLogicalPixels(QPainter& painter) const {
        const int pen = PenPixels();
        painter.setPen(QPen(colour_, pen));
        if (kind_ == Kind::Rectangle) {
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
            return;
        }
        // A wide pen is centred on the line: move it so it starts at the ends.
        const QPoint offset(pen / 2, pen / 2);
        painter.drawLine(LogicalPoint(from_) + offset, LogicalPoint(to_) + offset);
    }

    Kind kind_;
    QColor colour_;
    int pixels_;
    QPoint from_;
    QPoint to_;
};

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

QAccessibleInterface* ProgramAccessible(const QString& key, QObject* object) {
    if (auto* decoration = dynamic_cast<Decoration*>(object)) {
        return new QAccessibleWidget(decoration, QAccessible::Graphic);
    }
    if (auto* label = qobject_cast<QLabel*>(object)) {
        if (LinkOf(*label) != nullptr) {
            return new LinkAccessible(*label);
        }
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

// Marks a window that keeps the light scheme it was designed in.
constexpr char kLightSchemeProperty[] = "tessaroLightScheme";

// The standard light scheme, whole, so that a window drawn in it draws its
// buttons and frames in it too.
QPalette StandardScheme() {
    const QColor& windowText = kBlack;
    const QColor& button = kButtonFace;
    const QColor& light = kWhite;
    const QColor& dark = kAppWorkspace;
    const QColor mid(160, 160, 160);
    const QColor& text = kBlack;
    const QColor& brightText = kWhite;
    const QColor& base = kWhite;
    const QColor& window = kButtonFace;
    QPalette scheme(windowText, button, light, dark, mid, text, brightText, base, window);
    scheme.setColor(QPalette::ButtonText, kBlack);
    scheme.setColor(QPalette::Midlight, QColor(227, 227, 227));
    scheme.setColor(QPalette::Shadow, QColor(105, 105, 105));
    scheme.setColor(QPalette::Highlight, QColor(0, 120, 215));
    scheme.setColor(QPalette::HighlightedText, kWhite);
    scheme.setColor(QPalette::Link, kBlue);
    return scheme;
}

bool IsLight(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() >
           palette.color(QPalette::WindowText).lightness();
}

// The desktop's palette while it is light, else the standard light scheme.
QPalette LightScheme(const QPalette& system) {
    return IsLight(system) ? system : StandardScheme();
}

// Whether the widget, or the window it is in, keeps the light scheme.
bool KeepsLightScheme(const QWidget& widget) {
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        if (w->property(kLightSchemeProperty).toBool()) {
            return true;
        }
    }
    return false;
}

// A control's background and text, where a palette gives one or both. Two
// system colours that belong together (a face and the text drawn on it) follow
// the theme together. Where the design fixes one of the two, or pairs system
// colours that a theme sets apart, the system side comes from a light palette:
// the theme's own when it is light, else the standard scheme. The text then
// keeps the contrast it was designed with, also on a dark desktop.
std::pair<QColor, QColor> ResolvePair(const Colour& background, const Colour& text,
                                      const QPalette& system) {
    const auto* face = std::get_if<SystemColour>(&background);
    const auto* ink = std::get_if<SystemColour>(&text);
    if (face == nullptr && ink == nullptr) {
        return {std::get<QColor>(background), std::get<QColor>(text)};
    }
    if (face != nullptr && ink != nullptr && *face == SystemColour::ButtonFace) {
        if (*ink == SystemColour::ButtonText) {
            return {system.color(QPalette::Active, QPalette::Button),
                    system.color(QPalette::Active, QPalette::ButtonText)};
        }
        if (*ink == SystemColour::WindowText) {
            return {system.color(QPalette::Active, QPalette::Window),
                    system.color(QPalette::Active, QPalette::WindowText)};
        }
    }
    const QPalette palette = LightScheme(system);
    return {Resolve(background, palette), Resolve(text, palette)};
}

// Puts a widget's colours back after the application's palette changed, so the
// system colours among them follow the user's settings.
class ColourBinding final : public QObject {
  public:
    ColourBinding(QWidget& widget, Colour background, Colour text)
        : QObject(&widget), widget_(widget), background_(background), text_(text) {
        widget.installEventFilter(this);
        widget.setAutoFillBackground(true);
        Apply();
    }

    void SetText(Colour text) {
        text_ = text;
        Apply();
    }

    void Set(Colour background, Colour text) {
        background_ = background;
        text_ = text;
        widget_.setAutoFillBackground(true);
        Apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::ApplicationPaletteChange) {
            Apply();
        }
        return false;
    }

  private:
    void Apply() {
        const bool light = KeepsLightScheme(widget_);
        const QPalette system = light ? LightScheme(QPalette()) : QPalette();
        const auto [back, fore] = ResolvePair(background_, text_, system);
        // The window that keeps the light scheme takes all of it, for the
        // buttons and frames drawn on it.
        const bool window = widget_.property(kLightSchemeProperty).toBool();
        QPalette palette = window ? system : widget_.palette();
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::WindowText, fore);
        palette.setColor(QPalette::Base, back);
        palette.setColor(QPalette::Text, fore);
        widget_.setPalette(palette);
    }

    QWidget& widget_;
    Colour background_;
    Colour text_;
};

// The colours a widget was given, or null when it was given none.
ColourBinding* BindingOf(QWidget& widget) {
    for (QObject* child : widget.children()) {
        if (auto* binding = dynamic_cast<ColourBinding*>(child)) {
            return binding;
        }
    }
    return nullptr;
}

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

void ApplyFont(QWidget& widget, std::optional<FontChoice> font) {
    if (font) {
        widget.setFont(MakeFont(*font));
    }
}

// Enter and Esc that reach a window which is not a dialog.
class DialogKeys final : public QObject {
  public:
    DialogKeys(QWidget& window, QPushButton& defaultButton, QPushButton& cancelButton)
        : QObject(&window), window_(window), default_(defaultButton), cancel_(cancelButton) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) {
            return false;
        }
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                default_.click();
                return true;
            case Qt::Key_Escape:
                cancel_.click();
                return true;
            default:
                return false;
        }
    }

  private:
    QWidget& window_;
    QPushButton& default_;
    QPushButton& cancel_;
};

}  // namespace

namespace {

// The installed face that draws each design face, as InstallFontSubstitutions
// found it.
QHash<QString, QString>& InstalledFaces() {
    static QHash<QString, QString> faces;
    return faces;
}

}  // namespace

QFont MakeFont(FontChoice choice) {
    // Named by the installed face at once: a face the toolkit does not find
    // costs it a search through all fonts for fallbacks before it takes the
    // substitute, the same face in the end.
    const QString design = QString::fromLatin1(choice.family);
    QFont font(InstalledFaces().value(design, design));
    font.setPointSizeF(choice.points);
    font.setBold((choice.style & kBold) != 0);
    font.setItalic((choice.style & kItalic) != 0);
    font.setUnderline((choice.style & kUnderline) != 0);
    return font;
}

void InstallFontSubstitutions() {
    // Substitutes only stand in where the face itself is not installed.
    const QStringList installed = QFontDatabase::families();
    const auto firstInstalled = [&](const QStringList& candidates) {
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const QString& f) { return installed.contains(f); });
        return found != candidates.end() ? *found : candidates.back();
    };
    const auto substitute = [&](const char* face, const QStringList& candidates) {
        const QString design = QString::fromLatin1(face);
        const QString standIn = firstInstalled(candidates);
        QFont::insertSubstitutions(design, {standIn});
        InstalledFaces().insert(design, installed.contains(design) ? design : standIn);
    };
    substitute(kMsSansSerif, {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    substitute(kTimesNewRoman, {"Liberation Serif", "DejaVu Serif", "Serif"});
}

void InstallAccessibleRoles() {
    QAccessible::installFactory(ProgramAccessible);
}

QColor Resolve(const Colour& colour, const QPalette& palette) {
    if (const auto* fixed = std::get_if<QColor>(&colour)) {
        return *fixed;
    }
    return palette.color(QPalette::Active, RoleOf(std::get<SystemColour>(colour)));
}

void KeepLightScheme(QWidget& window) {
    window.setProperty(kLightSchemeProperty, true);
}

void SetColours(QWidget& widget, Colour background, Colour text) {
    if (ColourBinding* binding = BindingOf(widget)) {
        binding->Set(background, text);
    } else {
        new ColourBinding(widget, background, text);  // owned by the widget
    }
}

QString Indexed(const char* name, int index) {
    return QString("%1(%2)").arg(QLatin1String(name)).arg(index);
}

void SetAccessibleName(QWidget& widget, const QString& name) {
    widget.setAccessibleName(name);
}

void SetTabOrder(const std::vector<QWidget*>& controls) {
    for (std::size_t i = 1; i < controls.size(); ++i) {
        QWidget::setTabOrder(controls[i - 1], controls[i]);
    }
}

QLabel* AddLabel(QWidget& window, const QString& name, const QString& caption, TwipsRect rect,
                 const LabelStyle& style) {
    auto* label = new QLabel(caption, &window);
    label->setObjectName(name);
    label->setAlignment(ToQt(style.align));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    ApplyFont(*label, style.font);
    SetColours(*label, style.background, style.text);
    SetTwipsGeometry(*label, rect);
    return label;
}

QLineEdit* AddTextBox(QWidget& window, const QString& name, const QString& accessibleName,
                      TwipsRect rect, std::optional<FontChoice> font) {
    auto* box = new QLineEdit(&window);
    box->setObjectName(name);
    box->setMaxLength(std::numeric_limits<int>::max());
    ApplyFont(*box, font);
    SetColours(*box, QColor(Qt::white), SystemColour::WindowText);
    box->setAutoFillBackground(false);
    SetAccessibleName(*box, accessibleName);
    SetTwipsGeometry(*box, rect);
    return box;
}

QPlainTextEdit* AddMultiLineTextBox(QWidget& window, const QString& name,
                                    const QString& accessibleName, TwipsRect rect) {
    auto* box = new QPlainTextEdit(&window);
    box->setObjectName(name);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WordWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setTabChangesFocus(true);
    SetColours(*box, QColor(Qt::white), SystemColour::WindowText);
    SetAccessibleName(*box, accessibleName);
    SetTwipsGeometry(*box, rect);
    return box;
}

QRadioButton* AddOptionButton(QWidget& window, const QString& name, const QString& caption,
                              TwipsRect rect) {
    auto* option = new QRadioButton(caption, &window);
    option->setObjectName(name);
    // The circle is white as a text box is, with a black dot and a dark ring
    // (drawn a shade darker than the indicator's window colour), so that it
    // stands out from a dark window as well as from a light one. The caption
    // keeps its window's colours: the button fills no background.
    QPalette indicator = option->palette();
    indicator.setColor(QPalette::Base, kWhite);
    indicator.setColor(QPalette::Text, kBlack);
    indicator.setColor(QPalette::Window, kGrey);
    option->setPalette(indicator);
    SetTwipsGeometry(*option, rect);
    return option;
}

QPushButton* AddButton(QWidget& window, const QString& name, const QString& caption, TwipsRect rect,
                       std::optional<FontChoice> font) {
    auto* button = new QPushButton(caption, &window);
    button->setObjectName(name);
    // Enter presses the button that has the focus, as the space bar does.
    button->setAutoDefault(true);
    ApplyFont(*button, font);
    SetTwipsGeometry(*button, rect);
    return button;
}

QLabel* AddImage(QWidget& window, const QString& name, const QString& resource,
                 const QString& accessibleName, TwipsRect rect) {
    auto* image = new QLabel(&window);
    image->setObjectName(name);
    image->setScaledContents(true);
    SetAccessibleName(*image, accessibleName);
    SetTwipsGeometry(*image, rect);
    // Drawn for the control's size and screen, and again when either changes.
    ShowPicture(*image, resource);
    return image;
}

QLabel* AddPictureBox(QWidget& window, const QString& name, const QString& resource,
                      const QString& accessibleName, int left, int top, QColor background) {
    auto* box = new QLabel(&window);
    box->setObjectName(name);
    box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    box->setLineWidth(2);
    SetColours(*box, background, SystemColour::ButtonText);
    SetAccessibleName(*box, accessibleName);
    // The picture's design size, zoomed with the window.
    const QSize picture = PictureSize(resource) * ZoomOf(window);
    const double dpi = TwipsDpi(window);
    const int border = 2 * box->frameWidth();
    SetTwipsGeometry(*box, {left, top, PixelsToTwips(picture.width() + border, dpi),
                            PixelsToTwips(picture.height() + border, dpi)});
    ShowPicture(*box, resource);
    return box;
}

QWidget* AddLine(QWidget& window, const QString& name, const QString& accessibleName, int x1,
                 int y1, int x2, int y2, QColor colour, int pixels) {
    auto* line = new Decoration(window, Decoration::Kind::Line, colour, pixels);
    line->setObjectName(name);
    SetAccessibleName(*line, accessibleName);
    // The widget spans the line's bounding box plus its pen.
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int pen = PixelsToTwips(pixels, TwipsDpi(window));
    SetTwipsGeometry(*line, {left, top, std::abs(x2 - x1) + pen, std::abs(y2 - y1) + pen});
    line->SetEnds(QPoint(x1 - left, y1 - top), QPoint(x2 - left, y2 - top));
    return line;
}

QWidget* AddRectangle(QWidget& window, const QString& name, const QString& accessibleName,
                      TwipsRect rect) {
    auto* outline = new Decoration(window, Decoration::Kind::Rectangle, Qt::black);
    outline->setObjectName(name);
    SetAccessibleName(*outline, accessibleName);
    SetTwipsGeometry(*outline, rect);
    return outline;
}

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
    if (ColourBinding* binding = BindingOf(label)) {
        binding->SetText(kBlue);  // the background stays as designed
    } else {
        SetColours(label, SystemColour::ButtonFace, kBlue);
    }
    label.setCursor(Qt::PointingHandCursor);
    // Automatic size: the place stays, the size follows the one-line caption.
    const TwipsRect place = TwipsGeometry(label);
    const double dpi = TwipsDpi(label);
    const QSize size = label.sizeHint();
    SetTwipsGeometry(label, {place.left, place.top, PixelsToTwips(size.width(), dpi),
                             PixelsToTwips(size.height(), dpi)});
}

void SetDefaultAndCancel(QWidget& window, QPushButton& defaultButton, QPushButton& cancelButton) {
    defaultButton.setDefault(true);
    new DialogKeys(window, defaultButton, cancelButton);  // owned by the window
}

}  // namespace tessaro
