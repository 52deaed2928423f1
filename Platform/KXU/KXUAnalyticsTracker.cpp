/*
 * Builds usage hits as field maps and appends them as JSON lines to a queue file. The recording
 * calls only gather fields; append() then checks the state, stamps the time and tracking
 * identifier, and writes. initializeTracking() has to succeed before start() has an effect, and
 * hits recorded while the tracker is not running are dropped, not held back. One mutex guards the
 * flags, identifier and folder.
 */
#include "KXUAnalyticsTracker.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {
GuardedSharedSlot<std::unique_ptr<KXUAnalyticsTracker>>& sharedSlot() {
    static GuardedSharedSlot<std::unique_ptr<KXUAnalyticsTracker>> slot;
    return slot;
}
} // namespace

// The lock ends on return, so it covers the making of the tracker but not its use. The reference
// must not be used after resetSharedInstance(), which destroys the object.
KXUAnalyticsTracker& KXUAnalyticsTracker::sharedInstance() {
    auto& slot = sharedSlot();
    const auto lock = slot.lock();
    return *slot.made([] { return std::make_unique<KXUAnalyticsTracker>(); });
}

void KXUAnalyticsTracker::resetSharedInstance() {
    auto& slot = sharedSlot();
    const auto lock = slot.lock();
    (*slot).reset();
}

bool KXUAnalyticsTracker::initializeTracking(const QString& trackingIdentifier, const QString& directoryPath, double,
                                             double, int, int, bool) {
    std::lock_guard lock(m_mutex);
    // Tested before the arguments, so a repeat call returns true even with an empty identifier,
    // and the first identifier and folder stay.
    if (m_initialized) {
        return true;
    }
    // mkpath() comes last, so an empty identifier creates no folder. On failure nothing has been
    // stored, and the call can be tried again.
    if (trackingIdentifier.isEmpty() || directoryPath.isEmpty() || !QDir().mkpath(directoryPath)) {
        return false;
    }
    m_trackingIdentifier = trackingIdentifier;
    m_directory = directoryPath;
    m_initialized = true;
    return true;
}

bool KXUAnalyticsTracker::isInitialized() const {
    std::lock_guard lock(m_mutex);
    return m_initialized;
}

QString KXUAnalyticsTracker::trackingIdentifier() const {
    std::lock_guard lock(m_mutex);
    return m_trackingIdentifier;
}

QString KXUAnalyticsTracker::queueFilePath() const {
    std::lock_guard lock(m_mutex);
    return m_directory.isEmpty() ? QString() : QDir(m_directory).filePath(QStringLiteral("analytics-queue.jsonl"));
}

void KXUAnalyticsTracker::start() {
    std::lock_guard lock(m_mutex);
    // Started too early, the tracker stays stopped; initializing it later does not start it, so
    // start() has to be called again.
    m_running = m_initialized;
}

void KXUAnalyticsTracker::pause() {
    std::lock_guard lock(m_mutex);
    m_running = false;
}

void KXUAnalyticsTracker::stop() {
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool KXUAnalyticsTracker::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

void KXUAnalyticsTracker::event(const QString& category, const QString& action, qint64 value, const QString& label) {
    event(category, action, value, label, {}, {});
}

void KXUAnalyticsTracker::event(const QString& category, const QString& action, qint64 value, const QString& label,
                                const QVariantMap& metrics, const QVariantMap& dimensions) {
    QVariantMap hit{{QStringLiteral("type"), QStringLiteral("event")},
                    {QStringLiteral("category"), category},
                    {QStringLiteral("action"), action},
                    {QStringLiteral("value"), value},
                    {QStringLiteral("label"), label}};
    // An empty map leaves its key out rather than writing an empty object.
    if (!metrics.isEmpty()) {
        hit.insert(QStringLiteral("metrics"), metrics);
    }
    if (!dimensions.isEmpty()) {
        hit.insert(QStringLiteral("dimensions"), dimensions);
    }
    append(hit);
}

void KXUAnalyticsTracker::timing(const QString& category, const QString& name, qint64 value, const QString& label) {
    append({{QStringLiteral("type"), QStringLiteral("timing")},
            {QStringLiteral("category"), category},
            {QStringLiteral("name"), name},
            {QStringLiteral("value"), value},
            {QStringLiteral("label"), label}});
}

namespace {

void insertPresent(QVariantMap& hit, const QString& key, const QVariant& value) {
    // Zero and false are valid values and are written; only a missing value is skipped.
    if (value.isValid() && !value.isNull()) {
        hit.insert(key, value);
    }
}

} // namespace

void KXUAnalyticsTracker::event(int level, const QString& category, const QString& action, const QVariant& value,
                                const QString& label) {
    event(level, category, action, value, label, {}, {});
}

void KXUAnalyticsTracker::event(int level, const QString& category, const QString& action, const QVariant& value,
                                const QString& label, const QVariantMap& metrics, const QStringList& dimensions) {
    QVariantMap hit{{QStringLiteral("type"), QStringLiteral("event")},
                    {QStringLiteral("level"), level},
                    {QStringLiteral("category"), category}};
    // A QVariant holding a null QString may not count as null itself, so a null string is passed
    // as an invalid QVariant. An empty but non-null string is still written.
    insertPresent(hit, QStringLiteral("action"), action.isNull() ? QVariant() : QVariant(action));
    insertPresent(hit, QStringLiteral("value"), value);
    insertPresent(hit, QStringLiteral("label"), label.isNull() ? QVariant() : QVariant(label));
    if (!metrics.isEmpty()) {
        hit.insert(QStringLiteral("metrics"), metrics);
    }
    // A list here, so "dimensions" becomes a JSON array, while the overload without a level writes
    // an object under the same key.
    if (!dimensions.isEmpty()) {
        hit.insert(QStringLiteral("dimensions"), dimensions);
    }
    append(hit);
}

void KXUAnalyticsTracker::timing(int level, const QString& category, const QString& name, const QVariant& value,
                                 const QString& label) {
    QVariantMap hit{{QStringLiteral("type"), QStringLiteral("timing")},
                    {QStringLiteral("level"), level},
                    {QStringLiteral("category"), category},
                    {QStringLiteral("name"), name}};
    insertPresent(hit, QStringLiteral("value"), value);
    insertPresent(hit, QStringLiteral("label"), label.isNull() ? QVariant() : QVariant(label));
    append(hit);
}

void KXUAnalyticsTracker::exception(const QString& description, bool isFatal) {
    append({{QStringLiteral("type"), QStringLiteral("exception")},
            {QStringLiteral("description"), description},
            {QStringLiteral("fatal"), isFatal}});
}

// Locks the mutex itself, and it is not recursive, so no caller may hold it.
void KXUAnalyticsTracker::append(const QVariantMap& hitWithoutTime) {
    std::lock_guard lock(m_mutex);
    // Checked under the same lock as the write: once pause() or stop() has returned, no further
    // hit reaches the file.
    if (!m_initialized || !m_running) {
        return;
    }
    QVariantMap hit = hitWithoutTime;
    hit.insert(QStringLiteral("time"), Clock::current().now().toString(Qt::ISODateWithMs));
    hit.insert(QStringLiteral("tid"), m_trackingIdentifier);
    // Opened for each hit and closed on leaving the function, so no handle outlives the call. If
    // opening fails, the hit is dropped.
    QFile file(QDir(m_directory).filePath(QStringLiteral("analytics-queue.jsonl")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // Compact output escapes line breaks inside strings, so a hit stays on one line. Keys come
        // out sorted: exception("disk", true) gives description, fatal, tid, time, type.
        file.write(QJsonDocument(QJsonObject::fromVariantMap(hit)).toJson(QJsonDocument::Compact) + '\n');
    }
}

QString KXUAnalyticsVersion::version() { return QStringLiteral("1.0.0"); }
