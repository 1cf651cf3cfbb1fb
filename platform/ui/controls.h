#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>
#include <concepts>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/colours.h"
#include "platform/ui/twips.h"

namespace tessaro {

// The windows are designed in two faces. MakeFont names the installed face that
// draws each: MS Sans Serif a sans-serif face and Times New Roman Liberation
// Serif where the face itself is missing; the toolkit's substitutions say the
// same for a font named by the design face.
inline constexpr char kMsSansSerif[] = "MS Sans Serif";
inline constexpr char kTimesNewRoman[] = "Times New Roman";

enum FontStyle : unsigned { kRegular = 0, kBold = 1, kItalic = 2, kUnderline = 4 };

struct FontChoice {
    const char* family = kMsSansSerif;
    double points = 8.25;
    unsigned style = kRegular;
};

// The font of a window that names none.
inline constexpr FontChoice kDefaultFont{kMsSansSerif, 8.25, kRegular};

// The first call looks the installed faces up and sets up the substitutions.
QFont MakeFont(FontChoice choice);

// A screen reader finds every control by its role and name. Labels and buttons
// are named by the caption they show, as it changes; every other control is
// given a name that says what it is.
void SetAccessibleName(QWidget& widget, const QString& name);

// Sets the order in which Tab moves the focus through a window's controls.
void SetTabOrder(const std::vector<QWidget*>& controls);

// The name of an element of a control array, as "Text1(0)".
QString Indexed(const char* name, int index);

// A window's controls are its own. From outside (tests, the benchmark) a control
// is found by the name its builder gave it. Throws std::out_of_range when the
// window has no control of that name and kind.
template <class Control>
Control* ControlNamed(const QObject& window, const QString& name) {
    auto* control = window.findChild<Control*>(name);
    if (control == nullptr) {
        throw std::out_of_range("no control \"" + name.toStdString() + "\" of that kind in \"" +
                                window.objectName().toStdString() + "\"");
    }
    return control;
}
// Also through a pointer to the window, plain or smart.
template <class Control, class Pointer>
requires std::derived_from<std::remove_cvref_t<decltype(*std::declval<Pointer>())>, QObject>
    Control* ControlNamed(const Pointer& window, const QString& name) {
    return ControlNamed<Control>(*window, name);
}
// The elements of a control array, from index 0 up.
template <class Control>
std::vector<Control*> ControlArray(const QObject& window, const char* name) {
    std::vector<Control*> elements;
    while (auto* element = window.findChild<Control*>(Indexed(name, int(elements.size())))) {
        elements.push_back(element);
    }
    if (elements.empty()) {
        throw std::out_of_range("no control array \"" + std::string(name) + "\" in \"" +
                                window.objectName().toStdString() + "\"");
    }
    return elements;
}
template <class Control, class Pointer>
requires std::derived_from<std::remove_cvref_t<decltype(*std::declval<Pointer>())>, QObject>
    std::vector<Control*> ControlArray(const Pointer& window, const char* name) {
    return ControlArray<Control>(*window, name);
}

enum class Align { Left, Centre, Right };

struct LabelStyle {
    Align align = Align::Left;
    Colour background = SystemColour::ButtonFace;
    Colour text = SystemColour::ButtonText;
    std::optional<FontChoice> font;  // the window's font when empty
};

// The controls of a window, each named and placed in twips on its window's
// client area, so that each control is one line of its window's table. A label
// wraps its caption at word boundaries within its width.
QLabel* AddLabel(QWidget& window, const QString& name, const QString& caption, TwipsRect rect,
                 const LabelStyle& style);
// A one-line text box, white, editable, without a length limit.
QLineEdit* AddTextBox(QWidget& window, const QString& name, const QString& accessibleName,
                      TwipsRect rect, std::optional<FontChoice> font = std::nullopt);
// A multi-line text box with a vertical scroll bar, white, editable, wrapping
// long lines at word boundaries. Tab moves the focus on, as in a form.
QPlainTextEdit* AddMultiLineTextBox(QWidget& window, const QString& name,
                                    const QString& accessibleName, TwipsRect rect);
QPushButton* AddButton(QWidget& window, const QString& name, const QString& caption, TwipsRect rect,
                       std::optional<FontChoice> font = std::nullopt);
// An option button. The option buttons of one window form one group: selecting
// one clears the others. None is selected at first.
QRadioButton* AddOptionButton(QWidget& window, const QString& name, const QString& caption,
                              TwipsRect rect);
// A picture from the program's resources, scaled to the control.
QLabel* AddImage(QWidget& window, const QString& name, const QString& resource,
                 const QString& accessibleName, TwipsRect rect);
// A picture box that sizes itself to its picture from the program's resources,
// with a sunken border two pixels wide and the given background.
QLabel* AddPictureBox(QWidget& window, const QString& name, const QString& resource,
                      const QString& accessibleName, int left, int top, QColor background);
// Gives a window that is not a dialog a default and a cancel button: Enter that
// no button takes clicks `defaultButton`, Esc clicks `cancelButton`, and a
// button with the focus takes Enter itself. Called once the window's buttons are
// made.
void SetDefaultAndCancel(QWidget& window, QPushButton& defaultButton, QPushButton& cancelButton);

}  // namespace tessaro
