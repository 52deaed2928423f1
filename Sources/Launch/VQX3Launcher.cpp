/*
 * Tells and changes whether the running executable starts at login, by way of the user's autostart
 * entries. Entries are matched by the program they start, not by file name, so one written under
 * another name counts too. Adding writes the text built by entryText under the lower-cased bundle
 * identifier, and removing walks the list and takes out each match.
 */
#include "VQX3Launcher.h"

#include "Platform/Desktop/Autostart.h"
#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CocoaFormat.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// The path is made absolute but symbolic links are not resolved, so an item matches only when it
// spells the path the same way.
QString bundleExecutable() { return QFileInfo(Bundle::mainBundle().executablePath()).absoluteFilePath(); }

// Builds the entry key by key, each withKey call returning the extended text. The name falls back
// from display name to bundle name to identifier, since a desktop entry needs one.
QString entryText() {
    const Bundle& bundle = Bundle::mainBundle();
    QString name = bundle.objectForInfoDictionaryKey(QStringLiteral("CFBundleDisplayName")).toString();
    if (name.isEmpty()) {
        name = bundle.bundleName();
    }
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text = DesktopEntry::withKey(text, QStringLiteral("Name"), name.isEmpty() ? bundle.bundleIdentifier() : name);
    // Quoting keeps a path with spaces a single argument of the Exec line.
    text = DesktopEntry::withKey(text, QStringLiteral("Exec"), DesktopEntry::quoteExecArgument(bundleExecutable()));
    text = DesktopEntry::withKey(text, QStringLiteral("NoDisplay"), QStringLiteral("true"));
    text = DesktopEntry::withKey(text, QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
    return DesktopEntry::withKey(text, VQX3Launcher::HideOnLaunchKey, QStringLiteral("true"));
}

} // namespace

bool VQX3Launcher::launchOnLogin() {
    const QString executable = bundleExecutable();
    for (const Autostart::Item& item : Autostart::items()) {
        if (!item.program.isEmpty() && item.program == executable) {
            return true;
        }
    }
    return false;
}

void VQX3Launcher::setLaunchOnLogin(bool launch, const LoggerBlock& loggerBlock) {
    // Calling an empty std::function throws, so a missing logger is checked for here once.
    const auto log = [&loggerBlock](const QString& message) {
        if (loggerBlock) {
            loggerBlock(message);
        }
    };
    const QString executable = bundleExecutable();
    log(cocoaFormat("setting launch on login to '%hhd'", launch));
    log(cocoaFormat("bundle URL is '%@'", QUrl::fromLocalFile(executable).toString()));
    if (launch) {
        QString error;
        // An empty answer from addItem is taken as failure; anything else counts as added.
        if (!Autostart::addItem(Bundle::mainBundle().bundleIdentifier().toLower(), entryText(), &error).isEmpty()) {
            log(QStringLiteral(
                "releasing item reference after inserting auto start item. Cosidering this as a success."));
        } else {
            log(QStringLiteral("not releasing item reference after inserting auto start item, because it was returned "
                               "as NULL. Considering this as a failure."));
        }
        return;
    }
    const QList<Autostart::Item> items = Autostart::items();
    log(cocoaFormat("searching for auto start item to be removed in array with '%lu' items.", items.size()));
    for (const Autostart::Item& item : items) {
        if (item.program.isEmpty()) {
            log(cocoaFormat("error retrieving auto start item from list '%@'", item.error));
            continue;
        }
        // The loop goes on after a match, and after a failed removal, because several entries may
        // start the same program.
        if (item.program == executable) {
            log(QStringLiteral("found matching auto start item. Removing..."));
            QString error;
            if (!Autostart::removeItem(item.filePath, &error)) {
                log(cocoaFormat("failed to remove auto start item '%@' - %@", item.filePath, error));
            }
        }
    }
}
