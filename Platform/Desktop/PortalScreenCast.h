#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include "PortalSession.h"

#include <functional>

// A screen-cast session of the desktop portal (org.freedesktop.portal.ScreenCast), the
// way a Wayland desktop lets a program see its screens: the portal asks the person
// what to share, then hands over a PipeWire connection and the streams of what they
// chose. Every step answers through the portal's request objects; nothing waits on
// the bus. Main thread.
class PortalScreenCast : public PortalSession {
    Q_OBJECT
public:
    // What the portal may offer (its "types" option).
    enum SourceType : uint { Monitor = 1, Window = 2 };
    struct Stream {
        quint32 nodeId = 0;
        // Where the stream lies on the desktop, in logical pixels; empty when the
        // portal does not say (a window).
        QPoint position;
        QSize size;
        uint sourceType = Monitor;
    };
    // The PipeWire connection (a file descriptor the receiver then owns, -1 on
    // failure), the streams, and why it failed (empty on success; "cancelled" when the
    // person declined).
    using StartHandler = std::function<void(int pipeWireFd, const QList<Stream>& streams, const QString& error)>;

    explicit PortalScreenCast(QObject* parent = nullptr);
    ~PortalScreenCast() override;

    // Whether the session bus has a screen-cast portal, running or to be started on
    // demand; when not, why (for the person). Asks only the bus, never the portal.
    static bool isAvailable(QString* reason = nullptr);

    // Opens a session for one source of the given types (embedding the pointer where
    // the portal can). The handler is called once, later.
    void start(uint sourceTypes, StartHandler handler);

private:
    using Answer = std::function<void(uint response, const QVariantMap& results)>;
    void request(const QString& method, const QList<QVariant>& leadingArguments, QVariantMap options, Answer answer);
    void fail(const QString& error);
    void failStart(const QString& error) override { fail(error); }
    void dropStartHandler() override { m_handler = nullptr; }
    void selectSources(uint cursorModes);
    void startSession();
    void openPipeWireRemote(const QList<Stream>& streams);

    uint m_sourceTypes = Monitor;
    StartHandler m_handler;
};

// The streams of a portal's Start answer ("streams": a(ua{sv})); exposed for tests.
QList<PortalScreenCast::Stream> portalStreamsFromResults(const QVariantMap& results);
