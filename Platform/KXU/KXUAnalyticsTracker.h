#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <mutex>

// The usage-analytics tracker. This build keeps every hit in a local queue file
// ("<storage folder>/analytics-queue.jsonl", one JSON object a line) and sends
// nothing anywhere.
class KXUAnalyticsTracker {
public:
    static KXUAnalyticsTracker& sharedInstance();
    static void resetSharedInstance();

    // Sets the tracker up once; later calls are ignored. False for an empty
    // tracking identifier or a folder that cannot be made.
    bool initializeTracking(const QString& trackingIdentifier, const QString& directoryPath, double timeout,
                            double timeInterval, int maxConcurrentConnections, int maxRetries, bool validateRequests);
    bool isInitialized() const;
    QString trackingIdentifier() const;
    QString queueFilePath() const;

    void start();
    void pause();
    void stop();
    bool isRunning() const;

    void event(const QString& category, const QString& action, qint64 value, const QString& label);
    void event(const QString& category, const QString& action, qint64 value, const QString& label,
               const QVariantMap& metrics, const QVariantMap& dimensions);
    void timing(const QString& category, const QString& name, qint64 value, const QString& label);
    // With a level (2 ordinary or successful, 0 a failure). A null value, label or
    // action is sent as nothing: the hit leaves the field out.
    void event(int level, const QString& category, const QString& action, const QVariant& value, const QString& label);
    void event(int level, const QString& category, const QString& action, const QVariant& value, const QString& label,
               const QVariantMap& metrics, const QStringList& dimensions);
    void timing(int level, const QString& category, const QString& name, const QVariant& value, const QString& label);
    void exception(const QString& description, bool isFatal);

private:
    void append(const QVariantMap& hit);

    mutable std::mutex m_mutex;
    bool m_initialized = false;
    bool m_running = false;
    QString m_trackingIdentifier;
    QString m_directory;
};

class KXUAnalyticsVersion {
public:
    static QString version();
};
