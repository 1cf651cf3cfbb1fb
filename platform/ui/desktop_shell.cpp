/*
 * Opens an address only if strict parsing and full encoding give back the same text.
 */
#include "platform/ui/desktop_shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace tessaro {

void DesktopShell::OpenLink(const std::string& address) {
    const QString text = QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size()));
    const QUrl url(text, QUrl::StrictMode);
    // An uppercase host is valid yet stops here, since QUrl lowercases it.
    if (!url.isValid() || url.toString(QUrl::FullyEncoded) != text) {
        return;  // not reported, as on Windows: nothing opens
    }
    QDesktopServices::openUrl(url);
}

}  // namespace tessaro
