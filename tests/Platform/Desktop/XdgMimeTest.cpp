#include "Platform/Desktop/XdgMime.h"

#include "Platform/Desktop/Autostart.h"
#include "Platform/Desktop/DesktopEntry.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>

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

// The program makes its own files private (umask 077); the entries and the list the
// desktop and other programs read are still written readable to all.
TEST_F(XdgMimeTest, WhatOtherProgramsReadIsWrittenReadableUnderAPrivateUmask) {
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    const QString list = TestSupport::homeDirectory() + QStringLiteral("/.config/mimeapps.list");
    QFile::remove(list);
    const QString entry =
        TestSupport::homeDirectory() + QStringLiteral("/.local/share/applications/lorimel-new.desktop");
    QFile::remove(entry);
    const mode_t before = ::umask(077);
    QString error;
    const bool written = DesktopEntry::writeFile(entry, QStringLiteral("[Desktop Entry]\nType=Application\n"), &error);
    ::chmod(QFile::encodeName(entry).constData(), 0600);
    const bool rewritten = DesktopEntry::writeFile(entry, QStringLiteral("[Desktop Entry]\nName=B\n"), &error);
    const QString item = Autostart::addItem(QStringLiteral("lorimel-mode"),
                                            QStringLiteral("[Desktop Entry]\nType=Application\n"), &error);
    const int set = status(QStringLiteral("x-lorimel-test"), QStringLiteral("lorimel-test.desktop"));
    ::umask(before);
    EXPECT_TRUE(written && rewritten) << error.toStdString();
    EXPECT_EQ(modeOf(entry), 0644u);
    ASSERT_FALSE(item.isEmpty()) << error.toStdString();
    EXPECT_EQ(modeOf(item), 0644u);
    EXPECT_EQ(set, 0);
    EXPECT_EQ(modeOf(list), 0644u);
    QFile::remove(entry);
    QFile::remove(item);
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
        // The default is read from the files, so a broken or missing tool does not
        // change it: the only entry that lists the scheme.
        EXPECT_EQ(handler(QStringLiteral("x-lorimel-test")), QStringLiteral("lorimel-test.desktop"));
    }
    // Without a scheme or a handler the tool is not run, and the answer still comes later.
    EXPECT_EQ(status(QString(), QStringLiteral("lorimel-test.desktop")), -1);
    EXPECT_EQ(status(QStringLiteral("x-lorimel-test"), QString()), -1);
    EXPECT_TRUE(handler(QString()).isEmpty());
}

namespace {

void writeText(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// What the desktop's own tool answers, for comparison.
QString toolAnswer(const QString& type) {
    QProcess tool;
    tool.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!tool.waitForFinished(XdgMime::ToolTimeoutMs)) {
        return QStringLiteral("(tool did not finish)");
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

// The default read in-process gives the tool's answer without running it: the order
// of the files, a desktop's own list, applications that are not installed, the legacy
// lists and the entries' own preference.
TEST_F(XdgMimeTest, TheDefaultIsReadFromTheFilesInTheToolsOrder) {
    const QString home = TestSupport::homeDirectory();
    const QString config = home + QStringLiteral("/.config");
    const QString applications = home + QStringLiteral("/.local/share/applications");
    const auto entry = [&](const char* id, const char* extra, const char* program = "/bin/true") {
        writeText(applications + QLatin1Char('/') + QLatin1String(id),
                  QByteArray("[Desktop Entry]\nType=Application\nName=X\nExec=") + program +
                      " %u\nMimeType=x-scheme-handler/x-lorimel-order;\n" + extra);
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* expected;
    };
    const Case cases[] = {
        {"a listed default that is not installed is passed over",
         [&] {
             entry("a.desktop", "");
             writeText(config + QStringLiteral("/mimeapps.list"),
                       "[Default Applications]\nx-scheme-handler/x-lorimel-order=missing.desktop;a.desktop;\n");
         },
         "a.desktop"},
        {"a default whose program is missing is passed over",
         [&] {
             entry("a.desktop", "");
             entry("b.desktop", "", "/nonexistent/program");
             writeText(config + QStringLiteral("/mimeapps.list"),
                       "[Default Applications]\nx-scheme-handler/x-lorimel-order=b.desktop;a.desktop\n");
         },
         "a.desktop"},
        {"the desktop's own list comes before the shared one",
         [&] {
             entry("a.desktop", "");
             entry("b.desktop", "");
             writeText(config + QStringLiteral("/mimeapps.list"),
                       "[Default Applications]\nx-scheme-handler/x-lorimel-order=a.desktop\n");
             writeText(config + QStringLiteral("/x-generic-mimeapps.list"),
                       "[Default Applications]\nx-scheme-handler/x-lorimel-order=b.desktop\n");
         },
         "b.desktop"},
        {"the config folder comes before the data folder",
         [&] {
             entry("a.desktop", "");
             entry("b.desktop", "");
             writeText(applications + QStringLiteral("/mimeapps.list"),
                       "[Default Applications]\nx-scheme-handler/x-lorimel-order=a.desktop\n");
             writeText(config + QStringLiteral("/mimeapps.list"),
                       "[Added Associations]\nx-scheme-handler/x-lorimel-order=a.desktop\n"
                       "[Default Applications]\nx-scheme-handler/x-lorimel-order=b.desktop\n");
         },
         "b.desktop"},
        {"the legacy defaults list",
         [&] {
             entry("a.desktop", "");
             entry("c.desktop", "InitialPreference=9\n");
             writeText(applications + QStringLiteral("/defaults.list"),
                       "[Default Applications]\nx-scheme-handler/x-lorimel-order=a.desktop\n");
         },
         "a.desktop"},
        {"no list: the entry with the highest preference",
         [&] {
             entry("a.desktop", "InitialPreference=2\n");
             entry("c.desktop", "InitialPreference=7\n");
             entry("d.desktop", "InitialPreference=7\n");
         },
         "c.desktop"},
        {"no list and no entry", [] {}, ""},
    };
    const QString type = QStringLiteral("x-scheme-handler/x-lorimel-order");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(config).removeRecursively();
        QDir(applications).removeRecursively();
        c.setUp();
        EXPECT_EQ(handler(QStringLiteral("x-lorimel-order")), QLatin1String(c.expected));
        EXPECT_EQ(toolAnswer(type), QLatin1String(c.expected));
    }
}
