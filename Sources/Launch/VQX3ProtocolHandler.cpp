/*
 * Receives the URLs the desktop opens with this program and manages its place as default handler
 * of their schemes. Incoming text goes to getUrl, which runs the event block or, while paused,
 * keeps the URL for start to deliver. Registering a scheme first puts the desktop entry in place,
 * then makes that entry the default; results come through completion blocks. Operations on several
 * schemes run the single-scheme ones in turn and stop at the first false. Pending callbacks hold
 * the handler weakly, so a chain ends without an answer once the handler has gone.
 */
#include "VQX3ProtocolHandler.h"

#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Desktop/URLEventCenter.h"
#include "Platform/Desktop/XdgMime.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <mutex>

namespace {

// xdg-mime's status for an operation that failed.
constexpr int DesktopEntryFailedStatus = 4;

} // namespace

// The slot stays locked while the instance is made and connected, so threads asking at the same
// time get the same one.
std::shared_ptr<VQX3ProtocolHandler> VQX3ProtocolHandler::sharedInstance() {
    static GuardedSharedSlot<std::shared_ptr<VQX3ProtocolHandler>> slot;
    const auto lock = slot.lock();
    auto& instance = *slot;
    if (!instance) {
        instance.reset(new VQX3ProtocolHandler());
        // The URL center keeps this callback, so a strong pointer in it would keep the handler
        // alive for as long as the callback is set.
        std::weak_ptr<VQX3ProtocolHandler> weak = instance;
        URLEventCenter::shared().setHandler([weak](const QString& text) {
            if (auto handler = weak.lock()) {
                handler->getUrl(text);
            }
        });
    }
    return instance;
}

VQX3ProtocolHandler::VQX3ProtocolHandler() : m_supportedURLSchemes(bundleURLSchemes()) {}

VQX3ProtocolHandler::~VQX3ProtocolHandler() = default;

void VQX3ProtocolHandler::log(const QString& message) const {
    if (m_loggerBlock) {
        m_loggerBlock(message);
    }
}

QString VQX3ProtocolHandler::logDescription(const QUrl& url) {
    static const QString mask = QStringLiteral("*****");
    QString text =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    if (url.hasQuery()) {
        // A piece without "=" may be a bare value (a passcode, an address); only the
        // names before "=" show.
        QStringList pieces = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        // The query is split while still encoded, so a "%26" inside a value does not count as a
        // separator.
        for (QString& piece : pieces) {
            if (piece.isEmpty()) {
                continue;
            }
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            // The cut is at the first "=", so "a=b=c" shows as "a=*****".
            piece = equals < 0 ? mask : piece.left(equals + 1) + mask;
        }
        text += QLatin1Char('?') + pieces.join(QLatin1Char('&'));
    }
    if (url.hasFragment()) {
        text += QLatin1Char('#') + mask;
    }
    return text;
}

QUrl VQX3ProtocolHandler::urlFromEventText(const QString& eventText, QUrl::ParsingMode mode) {
    const qsizetype colon = eventText.indexOf(QLatin1Char(':'));
    const QString scheme = colon > 0 ? eventText.left(colon).toLower() : QString();
    qsizetype slashes = colon + 1;
    while (slashes < eventText.size() && eventText.at(slashes) == QLatin1Char('/')) {
        ++slashes;
    }
    if ((scheme != QLatin1String("tel") && scheme != QLatin1String("callto")) || slashes - colon - 1 < 2) {
        return QUrl(eventText, mode);
    }
    return QUrl(
        eventText.left(colon + 1) + QStringLiteral("%2F").repeated(slashes - colon - 1) + eventText.mid(slashes), mode);
}

void VQX3ProtocolHandler::getUrl(const QString& eventText) {
    const QUrl url = urlFromEventText(eventText);
    // Blank text has its own check, so refusing it does not depend on what the URL parser makes of
    // spaces.
    if (eventText.trimmed().isEmpty() || !url.isValid()) {
        log(QStringLiteral("Failed to decode URL from event descriptor"));
        return;
    }
    const QString shown = logDescription(url);
    log(cocoaFormat("New URL received: '%@'", shown));
    const QDateTime now = Clock::current().now();
    if (m_paused) {
        log(cocoaFormat("Saving URL to buffer: '%@'", shown));
        // The buffer holds one URL: a newer one that arrives during the pause replaces it, along
        // with its date.
        m_bufferURL = url;
        m_bufferDate = now;
        if (m_bufferBlock) {
            m_bufferBlock(url);
        }
        return;
    }
    log(cocoaFormat("Executing event block with URL: '%@'", shown));
    if (m_eventBlock) {
        m_eventBlock(url, now);
    }
}

// Ends the pause and delivers the buffered URL, if there is one. The event block must be set
// before this call, because the buffer is cleared whether or not there is a block to run.
void VQX3ProtocolHandler::start() {
    if (!m_paused) {
        log(QStringLiteral("WARNING: Trying to start ProtocolHandler when it's not paused!"));
        return;
    }
    // Cleared before the event block runs, so a URL that arrives during the block is delivered
    // directly and not buffered.
    m_paused = false;
    log(QStringLiteral("Started"));
    if (m_bufferURL.isEmpty()) {
        log(QStringLiteral("There is no URL buffered"));
        return;
    }
    const QUrl url = m_bufferURL;
    const QDateTime date = m_bufferDate;
    const QString shown = logDescription(url);
    log(cocoaFormat("Loading URL from buffer: '%@'", shown));
    log(cocoaFormat("Executing event block with URL: '%@' Original date: %@", shown, date));
    if (m_eventBlock) {
        // The block gets the time of arrival, not of delivery: a URL received at 10:00 and
        // delivered at 10:05 carries 10:00.
        m_eventBlock(url, date);
    }
    log(QStringLiteral("Clearing buffer"));
    resetBufferURL();
}

void VQX3ProtocolHandler::pause() {
    if (m_paused) {
        return;
    }
    m_paused = true;
    log(QStringLiteral("Paused"));
}

// The empty URL is what start takes as nothing buffered, so both fields are reset together.
void VQX3ProtocolHandler::resetBufferURL() {
    m_bufferURL = QUrl();
    m_bufferDate = QDateTime();
}

// Collects the schemes from each URL type of the bundle's information. Missing keys read as empty
// lists, values that are not strings are skipped, and a scheme declared twice is kept once.
QSet<QString> VQX3ProtocolHandler::bundleURLSchemes() {
    QSet<QString> schemes;
    const QVariantList types =
        Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleURLTypes")).toList();
    for (const QVariant& type : types) {
        for (const QVariant& scheme : type.toMap().value(QStringLiteral("CFBundleURLSchemes")).toList()) {
            if (scheme.typeId() == QMetaType::QString) {
                schemes.insert(scheme.toString());
            }
        }
    }
    return schemes;
}

QString VQX3ProtocolHandler::bundleIdentifier() const { return Bundle::mainBundle().bundleIdentifier().toLower(); }

QString VQX3ProtocolHandler::desktopEntryId() const { return bundleIdentifier() + QStringLiteral(".desktop"); }

// A QSet has no stable order between runs. Sorting keeps the MimeType line the same each time, so
// installDesktopEntry can recognise an entry that is already up to date.
QStringList VQX3ProtocolHandler::sortedSupportedSchemes() const {
    QStringList schemes(m_supportedURLSchemes.begin(), m_supportedURLSchemes.end());
    schemes.sort();
    return schemes;
}

// The comparison is case-sensitive: with "tel" declared, "TEL" is refused.
bool VQX3ProtocolHandler::isValidScheme(const QString& scheme) const {
    if (!scheme.isEmpty() && m_supportedURLSchemes.contains(scheme)) {
        return true;
    }
    log(cocoaFormat("Invalid '%@' scheme has been found", scheme));
    return false;
}

namespace {

// The program an entry's Exec starts, as a canonical path; empty when it is not there.
QString startedProgram(const QString& entryPath) {
    DesktopEntry::KeyFile entry;
    if (entryPath.isEmpty() || !DesktopEntry::readFile(entryPath, &entry, nullptr)) {
        return {};
    }
    QString program = DesktopEntry::execProgram(entry.string(QStringLiteral("Exec")));
    // Exec may give a bare program name, which is looked up in PATH.
    if (!program.isEmpty() && !QFileInfo(program).isAbsolute()) {
        program = QStandardPaths::findExecutable(program);
    }
    // The canonical path resolves symbolic links, so two spellings of one file compare equal; it
    // is empty when the file does not exist.
    return program.isEmpty() ? QString() : QFileInfo(program).canonicalFilePath();
}

} // namespace

bool VQX3ProtocolHandler::isInstalledProgram() const {
    const QString running = QFileInfo(Bundle::mainBundle().executablePath()).canonicalFilePath();
    // Without the check for an empty path, an unknown running program would equal an entry whose
    // program is not found, as both give an empty string.
    return !running.isEmpty() && startedProgram(XdgMime::systemDesktopEntryPath(desktopEntryId())) == running;
}

// Makes sure that an entry under this program's id starts the running executable, and returns 0 or
// a failure status. When the system's entry already does, nothing is written; otherwise the user's
// own entry is written from the bundled template or a minimal text.
int VQX3ProtocolHandler::installDesktopEntry() const {
    const Bundle& bundle = Bundle::mainBundle();
    const QString path = QDir(XdgMime::userApplicationsFolder()).filePath(desktopEntryId());
    if (isInstalledProgram()) {
        // An entry of the user's under the same id hides the installed one; one left by
        // a run from elsewhere (a build folder) would start that other program.
        const QString running = QFileInfo(bundle.executablePath()).canonicalFilePath();
        // An entry whose program no longer exists gives an empty path here, so it is removed as
        // well.
        if (QFileInfo::exists(path) && startedProgram(path) != running) {
            log(cocoaFormat("Removing the desktop entry '%@' that starts another program", path));
            QFile::remove(path);
        }
        return 0;
    }
    QString text;
    const QString templatePath = bundle.pathForResource(bundleIdentifier(), QStringLiteral("desktop"));
    QFile templateFile(templatePath);
    if (!templatePath.isEmpty() && templateFile.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(templateFile.readAll());
    } else {
        text = QStringLiteral("[Desktop Entry]\nType=Application\nNoDisplay=true\n");
        text = DesktopEntry::withKey(text, QStringLiteral("Name"), bundle.bundleName());
    }
    QString mimeTypes;
    // Each scheme is closed with a semicolon, the form desktop entries use for lists.
    for (const QString& scheme : sortedSupportedSchemes()) {
        mimeTypes += XdgMime::SchemeHandlerPrefix + scheme + QLatin1Char(';');
    }
    const QString executable = QFileInfo(bundle.executablePath()).absoluteFilePath();
    // The desktop puts the opened URL in place of "%u", which has to stand outside the quoted
    // program path to be replaced.
    text = DesktopEntry::withKey(text, QStringLiteral("Exec"),
                                 DesktopEntry::quoteExecArgument(executable) + QStringLiteral(" %u"));
    text = DesktopEntry::withKey(text, QStringLiteral("MimeType"), mimeTypes);
    QFile existing(path);
    // The parsed contents are compared, and an entry that already says the same is not written
    // again.
    if (existing.open(QIODevice::ReadOnly) &&
        DesktopEntry::parse(QString::fromUtf8(existing.readAll())) == DesktopEntry::parse(text)) {
        return 0;
    }
    return DesktopEntry::writeFile(path, text, nullptr) ? 0 : DesktopEntryFailedStatus;
}

// Queues an answer that is known at once to the main thread, so that completions for early
// refusals also arrive by callback. It is dropped if the handler has gone by then.
void VQX3ProtocolHandler::answerLater(CompletionBlock completion, bool result) const {
    std::weak_ptr<const VQX3ProtocolHandler> weak = weak_from_this();
    dispatchMain([weak, completion = std::move(completion), result] {
        if (!weak.expired() && completion) {
            completion(result);
        }
    });
}

void VQX3ProtocolHandler::registerForURLScheme(const QString& scheme, CompletionBlock completion) {
    log(cocoaFormat("Registering for '%@' scheme", scheme));
    if (!isValidScheme(scheme)) {
        log(cocoaFormat("Failed to register for '%@' scheme. Invalid scheme", scheme));
        answerLater(std::move(completion), false);
        return;
    }
    // The entry has to be in place first, because the default handler is recorded by the entry's
    // id.
    const int entryStatus = installDesktopEntry();
    if (entryStatus != 0) {
        log(cocoaFormat("Failed to register for '%@' scheme. Status=%ull", scheme, entryStatus));
        answerLater(std::move(completion), false);
        return;
    }
    std::weak_ptr<VQX3ProtocolHandler> weak = weak_from_this();
    XdgMime::setDefaultSchemeHandler(
        scheme, desktopEntryId(), [weak, scheme, completion = std::move(completion)](int status) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (status != 0) {
                self->log(cocoaFormat("Failed to register for '%@' scheme. Status=%ull", scheme, status));
            } else {
                self->log(cocoaFormat("Successfully registered for '%@' scheme", scheme));
            }
            if (completion) {
                completion(status == 0);
            }
        });
}

void VQX3ProtocolHandler::isRegisteredForURLScheme(const QString& scheme, CompletionBlock completion) const {
    if (!isValidScheme(scheme)) {
        answerLater(std::move(completion), false);
        return;
    }
    std::weak_ptr<const VQX3ProtocolHandler> weak = weak_from_this();
    XdgMime::defaultSchemeHandler(scheme, [weak, completion = std::move(completion)](const QString& handler) {
        const auto self = weak.lock();
        if (!self || !completion) {
            return;
        }
        // An empty handler means the scheme has no default, which counts as not registered.
        completion(!handler.isEmpty() && handler.compare(self->desktopEntryId(), Qt::CaseInsensitive) == 0);
    });
}

// Gives up a scheme by making another program its default. Not being the default already counts as
// success, while having no other program to hand over to counts as failure and leaves this one in
// place.
void VQX3ProtocolHandler::unregisterFromURLScheme(const QString& scheme, CompletionBlock completion) {
    log(cocoaFormat("Unregistering from '%@' scheme %@", scheme, ClassName));
    if (!isValidScheme(scheme)) {
        log(cocoaFormat("Failed to unregister from '%@' scheme. Invalid scheme", scheme));
        answerLater(std::move(completion), false);
        return;
    }
    std::weak_ptr<VQX3ProtocolHandler> weak = weak_from_this();
    isRegisteredForURLScheme(scheme, [weak, scheme, completion = std::move(completion)](bool registered) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // Shared by the path without candidates and by promoteOtherHandler, so both log and answer
        // in the same way.
        const auto finish = [weak, scheme, completion](bool succeeded) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->log(succeeded ? cocoaFormat("Successfully unregistered from '%@' scheme", scheme)
                                : cocoaFormat("Failed to unregister from '%@' scheme", scheme));
            if (completion) {
                completion(succeeded);
            }
        };
        if (!registered) {
            self->log(cocoaFormat("Application is not registered for '%@' scheme", scheme));
            if (completion) {
                completion(true);
            }
            return;
        }
        const QStringList handlers = XdgMime::schemeHandlers(scheme);
        QStringList candidates;
        // Candidates are taken from the end of the list, without this program's own entry:
        // handlers a, own, b, c give c, b, a.
        for (auto it = handlers.crbegin(); it != handlers.crend(); ++it) {
            if (it->compare(self->desktopEntryId(), Qt::CaseInsensitive) != 0) {
                candidates.append(*it);
            }
        }
        if (candidates.isEmpty()) {
            finish(false);
            return;
        }
        self->promoteOtherHandler(scheme, candidates, finish);
    });
}

// Tries the first candidate and, if that fails, calls itself with the rest until one is accepted
// or none is left. The list must not be empty on entry; both callers check this.
void VQX3ProtocolHandler::promoteOtherHandler(const QString& scheme, QStringList candidates,
                                              CompletionBlock completion) {
    const QString id = candidates.takeFirst();
    // The 8 is the length of ".desktop": "org.foo.desktop" is logged as "org.foo", while the full
    // id is what gets registered.
    const QString handler = id.chopped(id.endsWith(QLatin1String(".desktop")) ? 8 : 0);
    std::weak_ptr<VQX3ProtocolHandler> weak = weak_from_this();
    XdgMime::setDefaultSchemeHandler(
        scheme, id, [weak, scheme, handler, candidates, completion = std::move(completion)](int status) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (status == 0) {
                self->log(cocoaFormat("Successfully registered '%@' as new default handler for '%@' scheme", handler,
                                      scheme));
                if (completion) {
                    completion(true);
                }
                return;
            }
            self->log(cocoaFormat("Failed to register '%@' as new default handler for '%@' scheme", handler, scheme));
            if (candidates.isEmpty()) {
                if (completion) {
                    completion(false);
                }
                return;
            }
            self->promoteOtherHandler(scheme, candidates, completion);
        });
}

// Runs the operation on one scheme at a time, each starting from the completion of the one before.
// With a, b and c, a failure on b answers false, c is not tried, and what was done for a is not
// undone.
void VQX3ProtocolHandler::forEachScheme(QStringList schemes, SchemeOperation operation, CompletionBlock completion) {
    if (schemes.isEmpty()) {
        if (completion) {
            completion(true);
        }
        return;
    }
    const QString scheme = schemes.takeFirst();
    // The first scheme has been taken off before this capture, so the callback carries only those
    // still to do and the recursion ends at the empty list.
    operation(scheme, [schemes, operation, completion = std::move(completion)](bool result) {
        if (!result) {
            if (completion) {
                completion(false);
            }
            return;
        }
        forEachScheme(schemes, operation, completion);
    });
}

// Self may be const or not, so the query and the two changing operations share this code.
template <class Self, class Operation>
void VQX3ProtocolHandler::onEachScheme(Self& self, const QStringList& schemes, Operation operation,
                                       CompletionBlock completion) {
    // Answered through the queue here, since forEachScheme would call the completion before this
    // method returned.
    if (schemes.isEmpty()) {
        self.answerLater(std::move(completion), true);
        return;
    }
    auto weak = self.weak_from_this();
    forEachScheme(
        schemes,
        [weak, operation](const QString& scheme, CompletionBlock next) {
            // If the handler has gone, next is not called, so the chain stops and the completion
            // stays unanswered.
            if (const auto handler = weak.lock()) {
                ((*handler).*operation)(scheme, std::move(next));
            }
        },
        std::move(completion));
}

void VQX3ProtocolHandler::registerForURLSchemes(const QStringList& schemes, CompletionBlock completion) {
    onEachScheme(*this, schemes, &VQX3ProtocolHandler::registerForURLScheme, std::move(completion));
}

void VQX3ProtocolHandler::unregisterFromURLSchemes(const QStringList& schemes, CompletionBlock completion) {
    onEachScheme(*this, schemes, &VQX3ProtocolHandler::unregisterFromURLScheme, std::move(completion));
}

// Answers true only when this program is the default for each scheme in the list; the first one it
// does not hold ends the search. An empty list gives true.
void VQX3ProtocolHandler::isRegisteredForURLSchemes(const QStringList& schemes, CompletionBlock completion) const {
    onEachScheme(*this, schemes, &VQX3ProtocolHandler::isRegisteredForURLScheme, std::move(completion));
}

void VQX3ProtocolHandler::registerForAllSupportedURLSchemes(CompletionBlock completion) {
    registerForURLSchemes(sortedSupportedSchemes(), std::move(completion));
}

// A scheme held by another program counts as done and the chain moves on, but one with no other
// handler to promote stops it and leaves the later schemes untouched.
void VQX3ProtocolHandler::unregisterFromAllSupportedURLSchemes(CompletionBlock completion) {
    unregisterFromURLSchemes(sortedSupportedSchemes(), std::move(completion));
}

void VQX3ProtocolHandler::isRegisteredForAllSupportedURLSchemes(CompletionBlock completion) const {
    isRegisteredForURLSchemes(sortedSupportedSchemes(), std::move(completion));
}
