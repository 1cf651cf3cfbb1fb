#include "platform/ui/colours.h"

#include <QEvent>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <utility>

namespace tessaro {
namespace {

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

}  // namespace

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

void SetTextColour(QWidget& widget, Colour text) {
    if (ColourBinding* binding = BindingOf(widget)) {
        binding->SetText(text);  // the background stays as it was given
    } else {
        SetColours(widget, SystemColour::ButtonFace, text);
    }
}

}  // namespace tessaro
