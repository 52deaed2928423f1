/*
 * Switches launch on login on and off and checks what that leaves in the autostart folder, in the
 * entry's text and in the log. The tests plant foreign entries, call the launcher and list the
 * folder again. The listings are compared whole, so a test needs a folder that holds nothing but
 * what it wrote itself.
 */
#include "Sources/Launch/VQX3Launcher.h"

#include "support/LaunchTestSupport.h"
#include "Platform/Desktop/Autostart.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Sorted by name to give a fixed order to compare with: '-' comes before '.', so
// com.vornu.lorimel-2.desktop is listed ahead of com.vornu.lorimel.desktop.
QStringList autostartFiles() { return QDir(Autostart::folder()).entryList({"*.desktop"}, QDir::Files, QDir::Name); }

// The folder is made first because opening a file for writing does not create missing folders. The
// QFile closes when it goes out of scope, so the text is on disk before the launcher looks.
void writeForeignEntry(const QString& name, const QString& text) {
    QDir().mkpath(Autostart::folder());
    QFile file(Autostart::folder() + QLatin1Char('/') + name);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

} // namespace

TEST(LauncherTest, AddsAHiddenEntryForTheRunningProgramAndRemovesEveryMatchingOne) {
    QStringList messages;
    const auto logger = [&messages](const QString& message) { messages.append(message); };
    writeForeignEntry(QStringLiteral("other.desktop"),
                      QStringLiteral("[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n"));
    EXPECT_FALSE(VQX3Launcher::launchOnLogin());

    VQX3Launcher::setLaunchOnLogin(true, logger);
    VQX3Launcher::setLaunchOnLogin(true, logger); // added again without looking: a duplicate
    EXPECT_TRUE(VQX3Launcher::launchOnLogin());
    EXPECT_EQ(autostartFiles(),
              (QStringList{"com.vornu.lorimel-2.desktop", "com.vornu.lorimel.desktop", "other.desktop"}));
    const QString entry =
        LaunchTestSupport::readFile(Autostart::folder() + QStringLiteral("/com.vornu.lorimel.desktop"));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=") + QCoreApplication::applicationFilePath()));
    EXPECT_TRUE(entry.contains(QLatin1String("X-Lorimel-HideOnLaunch=true")));
    EXPECT_EQ(messages.at(0), QStringLiteral("setting launch on login to '1'"));
    EXPECT_TRUE(messages.contains(
        QStringLiteral("releasing item reference after inserting auto start item. Cosidering this as a success.")));

    messages.clear();
    VQX3Launcher::setLaunchOnLogin(false, logger);
    EXPECT_FALSE(VQX3Launcher::launchOnLogin());
    EXPECT_EQ(autostartFiles(), QStringList{"other.desktop"});
    // The three are the two entries added above and other.desktop; the foreign one is counted but
    // stays.
    EXPECT_TRUE(
        messages.contains(QStringLiteral("searching for auto start item to be removed in array with '3' items.")));
    EXPECT_EQ(messages.count(QStringLiteral("found matching auto start item. Removing...")), 2);
}

TEST(LauncherTest, RemovingWhenAbsentChangesNothingAndUnreadableEntriesAreReported) {
    QStringList messages;
    writeForeignEntry(QStringLiteral("broken.desktop"), QStringLiteral("no group here"));
    VQX3Launcher::setLaunchOnLogin(false, [&messages](const QString& message) { messages.append(message); });
    EXPECT_TRUE(
        messages.contains(QStringLiteral("searching for auto start item to be removed in array with '1' items.")));
    // The broken entry is counted as an item although it cannot be read, and it is not deleted.
    EXPECT_TRUE(messages.last().startsWith(QLatin1String("error retrieving auto start item from list '")));
    EXPECT_EQ(autostartFiles(), QStringList{"broken.desktop"});
}

TEST(LauncherTest, AnEntryForAnotherPlaceOfTheProgramDoesNotMatch) {
    writeForeignEntry(QStringLiteral("moved.desktop"),
                      QStringLiteral("[Desktop Entry]\nType=Application\nExec=\"/old place/LorimelApp\" --x\n"));
    EXPECT_FALSE(VQX3Launcher::launchOnLogin());
    const QList<Autostart::Item> items = Autostart::items();
    ASSERT_EQ(items.size(), 1);
    // The program is the quoted path alone: the quotes go, the space inside stays and the argument
    // --x is left out.
    EXPECT_EQ(items.at(0).program, QStringLiteral("/old place/LorimelApp"));
}
