#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// One display that can be shared whole or in part; its frame is in the desktop's
// (top-left) coordinates.
class KXSharingDisplay {
public:
    KXSharingDisplay(int displayId, QRect frame, QString name)
        : m_displayId(displayId), m_frame(frame), m_name(std::move(name)) {}
    int displayId() const { return m_displayId; }
    QRect frame() const { return m_frame; }
    QString name() const { return m_name; }

private:
    int m_displayId = 0;
    QRect m_frame;
    QString m_name;
};

// Another application's window that can be shared.
class KXSharingApplicationWindow {
public:
    KXSharingApplicationWindow(quint32 winId, QString fullTitle, QString applicationName, QImage windowIcon,
                               QRect frame)
        : m_winId(winId), m_fullTitle(std::move(fullTitle)), m_applicationName(std::move(applicationName)),
          m_windowIcon(std::move(windowIcon)), m_frame(frame) {}
    quint32 winId() const { return m_winId; }
    QString fullTitle() const { return m_fullTitle; }
    QString applicationName() const { return m_applicationName; }
    QImage windowIcon() const { return m_windowIcon; }
    QRect frame() const { return m_frame; }

private:
    quint32 m_winId = 0;
    QString m_fullTitle;
    QString m_applicationName;
    QImage m_windowIcon;
    QRect m_frame;
};

// Receives the frames of someone else's sharing in a call; the received-sharing view
// reads the latest one. Frames arrive on the main thread.
class KXScreenSharingListener {
public:
    explicit KXScreenSharingListener(const QRect& frame) : m_frame(frame) {}
    QRect frame() const { return m_frame; }
    QImage latestFrame() const { return m_latest; }
    // Told of each new frame (the view repaints).
    void setFrameHandler(std::function<void(const QImage&)> handler) { m_handler = std::move(handler); }
    void receiveFrame(const QImage& frame) {
        m_latest = frame;
        if (m_handler) {
            m_handler(frame);
        }
    }

private:
    QRect m_frame;
    QImage m_latest;
    std::function<void(const QImage&)> m_handler;
};

// Text the controlling participant pastes into the presenter's computer.
class KXClipboardEvent {
public:
    KXClipboardEvent(QString string, bool asCopy) : m_string(std::move(string)), m_asCopy(asCopy) {}
    QString string() const { return m_string; }
    bool asCopy() const { return m_asCopy; }

private:
    QString m_string;
    bool m_asCopy = true;
};
