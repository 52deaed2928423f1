#pragma once

#include "VQX3EWSServerInfo.h"
#include "VQX3EWSWeakDelegates.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class VQX3EWSConnectionInfo;
class VQX3Timer;

class VQX3EWSConnectionInfoDelegate {
public:
    virtual ~VQX3EWSConnectionInfoDelegate() = default;
    virtual void ewsConnectionInfoDidBecomeInvalid(VQX3EWSConnectionInfo&) {}
};

// What the client knows of the user's calendar server after discovery or validation;
// valid until it expires or its owner invalidates it, and never valid again.
class VQX3EWSConnectionInfo : public std::enable_shared_from_this<VQX3EWSConnectionInfo> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSConnectionInfo");

    // Nothing for an empty e-mail address or a missing server info. An expiry above 0
    // starts the expiry timer; 0 or less never expires.
    static std::shared_ptr<VQX3EWSConnectionInfo> make(const QString& email,
                                                       std::shared_ptr<VQX3EWSServerInfo> serverInfo,
                                                       const QUrl& autodiscoverURL, double expirationTime);
    ~VQX3EWSConnectionInfo();

    const QString& email() const { return m_email; }
    std::shared_ptr<VQX3EWSServerInfo> serverInfo() const { return m_serverInfo; }
    const QUrl& autodiscoverURL() const { return m_autodiscoverURL; }
    bool isValid() const { return m_valid; }
    QDateTime expirationDate() const;

    void addDelegate(const std::shared_ptr<VQX3EWSConnectionInfoDelegate>& delegate);
    void removeDelegate(const std::shared_ptr<VQX3EWSConnectionInfoDelegate>& delegate);
    // Once only: clears validity, stops the timer and, when asked, tells the delegates.
    void invalidateAndNotify(bool notify);
    bool isReplaceableWith(const std::shared_ptr<VQX3EWSConnectionInfo>& other) const;
    QString description() const;

    VQX3EWSConnectionInfo(QString email, std::shared_ptr<VQX3EWSServerInfo> serverInfo, QUrl autodiscoverURL);

private:
    QString m_email;
    std::shared_ptr<VQX3EWSServerInfo> m_serverInfo;
    QUrl m_autodiscoverURL;
    bool m_valid = true;
    std::unique_ptr<VQX3Timer> m_timer;
    VQX3EWSWeakDelegates<VQX3EWSConnectionInfoDelegate> m_delegates;
};
