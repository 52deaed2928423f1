#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>

// One request of the desktop portal (org.freedesktop.portal.Request): its Response
// signal reaches the handler once, and the object then goes.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(uint response, const QVariantMap& results)>;
    PortalRequest(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {}

    // Ends the request without an answer (its session closed first).
    void drop() { m_handler = nullptr; }

public Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results) {
        auto handler = std::move(m_handler);
        m_handler = nullptr;
        deleteLater();
        if (handler) {
            handler(response, results);
        }
    }

private:
    Handler m_handler;
};
