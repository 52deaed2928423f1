#pragma once

#include <QPointer>
#include <QWidget>

// A top-level window with a counted dimming shade: every request adds one count and
// every dismissal takes one away; the shade stays while a request is outstanding.
class VQX3BaseWindow : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3BaseWindow");

    explicit VQX3BaseWindow(QWidget* parent = nullptr);

    QWidget* requestShadeView();
    // With the flag a newly made shade swallows mouse clicks.
    QWidget* requestShadeViewConsumingMouseEvents(bool consumeMouseEvents);
    void dismissShadeView();
    int shadeRequestCount() const { return m_shadeCount; }
    qint64 shadeViewCounter() const { return m_shadeCount; }
    void setShadeViewCounter(qint64 count) { m_shadeCount = int(std::max<qint64>(0, count)); }
    QWidget* shadeView() const { return m_shade; }
    bool isShaded() const { return m_shade != nullptr; }
    // Shades only the main content area of the main window's controller; nothing for
    // other windows.
    virtual void requestContentShadeView() {}
    virtual void dismissContentShadeView() {}
    // Run when the window becomes the key window (also for an overlay laid over it).
    virtual void becomeKeyWindow() {}

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_shadeCount = 0;
    QPointer<QWidget> m_shade;
};

// A window that shows one conference call; alerts for that call pick it by call id.
class VQX3ConferenceWindow : public VQX3BaseWindow {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceWindow");
    explicit VQX3ConferenceWindow(qint64 conferenceCallId, QWidget* parent = nullptr);
    qint64 conferenceCallId() const { return m_callId; }

private:
    qint64 m_callId;
};
