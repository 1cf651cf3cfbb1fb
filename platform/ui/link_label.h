#pragma once

#include <QString>
#include <functional>

class QAccessibleInterface;
class QLabel;
class QObject;

namespace tessaro {

// Restyles a label as a web link: it sizes itself to the address on one line, in
// blue (0, 0, 255) and underlined, and a click with the left button, or a screen
// reader's press of it, hands its caption at that moment to `open`.
void MakeLinkLabel(QLabel& label, const QString& address, std::function<void(const QString&)> open);

// A link label as a screen reader meets it: a label named by the address it
// shows, with the press action a button has. Null for any other object.
QAccessibleInterface* LinkAccessibleInterface(QObject* object);

}  // namespace tessaro
