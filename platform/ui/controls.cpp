#include "platform/ui/controls.h"

#include "platform/ui/colours.h"
#include "platform/ui/pictures.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QPalette>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <utility>

namespace tessaro {
namespace {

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

// Maps the design faces to installed ones, for the toolkit too, and returns
// the installed face that draws each design face.
QHash<QString, QString> InstallFontSubstitutions() {
    // Substitutes only stand in where the face itself is not installed.
    const QStringList installed = QFontDatabase::families();
    const auto firstInstalled = [&](const QStringList& candidates) {
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const QString& f) { return installed.contains(f); });
        return found != candidates.end() ? *found : candidates.back();
    };
    QHash<QString, QString> faces;
    const auto substitute = [&](const char* face, const QStringList& candidates) {
        const QString design = QString::fromLatin1(face);
        const QString standIn = firstInstalled(candidates);
        QFont::insertSubstitutions(design, {standIn});
        faces.insert(design, installed.contains(design) ? design : standIn);
    };
    substitute(kMsSansSerif, {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    substitute(kTimesNewRoman, {"Liberation Serif", "DejaVu Serif", "Serif"});
    return faces;
}

// The installed face that draws each design face, looked up when the first
// font is made: by then the font database has been read, on the start's other
// thread (StartupPreload) while the program read its files.
const QHash<QString, QString>& InstalledFaces() {
    static const QHash<QString, QString> faces = InstallFontSubstitutions();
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

void SetDefaultAndCancel(QWidget& window, QPushButton& defaultButton, QPushButton& cancelButton) {
    defaultButton.setDefault(true);
    new DialogKeys(window, defaultButton, cancelButton);  // owned by the window
}

}  // namespace tessaro
