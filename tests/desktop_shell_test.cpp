// Web links reach the desktop's handler exactly as shown, or not at all.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <string>
#include <vector>

#include "info/publisher.h"
#include "platform/ui/desktop_shell.h"

namespace tessaro {
namespace {

// Stands in for the browser: takes the addresses the desktop would open.
class Browser final : public QObject {
    Q_OBJECT

  public:
    Browser() {
        QDesktopServices::setUrlHandler("http", this, "Open");
        QDesktopServices::setUrlHandler("https", this, "Open");
    }
    ~Browser() override {
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }
    Q_INVOKABLE void Open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }

    QStringList opened;
};

TEST(DesktopShellTest, HandsOverExactlyTheShownAddress) {
    const std::string host = kPublisherWebHost;
    struct Case {
        std::string address;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"http://" + host, true},
        {"http://" + host + "/orlevant/educat.php", true},
        {"https://" + host + "/a?b=c#d", true},
        // What a URL would change or cannot hold opens nothing.
        {"http://" + host + "/a b", false},
        {"http://" + host + "/\xC3\xA9t\xC3\xA9", false},
        {"http://" + host + "/\"quoted\"", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Browser browser;
        DesktopShell().OpenLink(c.address);
        if (c.opens) {
            EXPECT_EQ(browser.opened, QStringList{QString::fromStdString(c.address)});
        } else {
            EXPECT_TRUE(browser.opened.isEmpty()) << browser.opened.join(' ').toStdString();
        }
    }
}

}  // namespace
}  // namespace tessaro

#include "desktop_shell_test.moc"
