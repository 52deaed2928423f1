#include "Platform/Desktop/XdgMime.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// xdg-mime in its generic form, with the private HOME's own desktop entries.
class XdgMimeTest : public testing::Test {
protected:
    void SetUp() override {
        m_desktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", "X-Generic");
        const QString folder = TestSupport::homeDirectory() + QStringLiteral("/.local/share/applications");
        QDir().mkpath(folder);
        QFile entry(folder + QStringLiteral("/lorimel-test.desktop"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Test\nExec=/bin/true %u\n"
                    "MimeType=x-scheme-handler/x-lorimel-test;\n");
    }
    void TearDown() override {
        if (m_desktop.isNull()) {
            qunsetenv("XDG_CURRENT_DESKTOP");
        } else {
            qputenv("XDG_CURRENT_DESKTOP", m_desktop);
        }
    }

    // The operations answer later, never inside the call.
    static int status(const QString& scheme, const QString& desktopId) {
        std::optional<int> result;
        XdgMime::setDefaultSchemeHandler(scheme, desktopId, [&result](int status) { result = status; });
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        EXPECT_TRUE(TestSupport::runUntil([&] { return result.has_value(); }, 2 * XdgMime::ToolTimeoutMs));
        return result.value_or(-2);
    }
    static QString handler(const QString& scheme) {
        std::optional<QString> result;
        XdgMime::defaultSchemeHandler(scheme, [&result](const QString& id) { result = id; });
        EXPECT_FALSE(result.has_value()) << "answered inside the call";
        EXPECT_TRUE(TestSupport::runUntil([&] { return result.has_value(); }, 2 * XdgMime::ToolTimeoutMs));
        return result.value_or(QStringLiteral("(no answer)"));
    }

    QByteArray m_desktop;
};

} // namespace

TEST_F(XdgMimeTest, TheDefaultHandlerIsSetAndReadThroughTheTool) {
    EXPECT_EQ(XdgMime::schemeHandlers(QStringLiteral("x-lorimel-test")), QStringList{"lorimel-test.desktop"});
    EXPECT_TRUE(handler(QStringLiteral("x-lorimel-other")).isEmpty());
    EXPECT_EQ(status(QStringLiteral("x-lorimel-test"), QStringLiteral("lorimel-test.desktop")), 0);
    EXPECT_EQ(handler(QStringLiteral("x-lorimel-test")), QStringLiteral("lorimel-test.desktop"));
    QFile list(TestSupport::homeDirectory() + QStringLiteral("/.config/mimeapps.list"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("x-scheme-handler/x-lorimel-test=lorimel-test.desktop"));
}

TEST_F(XdgMimeTest, AToolThatFailsOrCannotRunGivesItsStatusOrNoHandler) {
    struct Case {
        const char* name;
        const char* script; // null: no xdg-mime on PATH at all
        int status;
    };
    const Case cases[] = {
        {"exits with a status", "#!/bin/sh\necho someone.desktop\nexit 3\n", 3},
        {"is killed", "#!/bin/sh\nkill -9 $$\n", -1},
        {"is missing", nullptr, -1},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.script) {
            qputenv("PATH", path);
            TestSupport::installFakeTool(QStringLiteral("xdg-mime"), QString::fromUtf8(c.script));
        } else {
            qputenv("PATH", (TestSupport::homeDirectory() + QStringLiteral("/nothing")).toUtf8());
        }
        EXPECT_EQ(status(QStringLiteral("x-lorimel-test"), QStringLiteral("lorimel-test.desktop")), c.status);
        EXPECT_TRUE(handler(QStringLiteral("x-lorimel-test")).isEmpty());
    }
    // Without a scheme or a handler the tool is not run, and the answer still comes later.
    EXPECT_EQ(status(QString(), QStringLiteral("lorimel-test.desktop")), -1);
    EXPECT_EQ(status(QStringLiteral("x-lorimel-test"), QString()), -1);
    EXPECT_TRUE(handler(QString()).isEmpty());
}
