#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class VQX3HoverButton;
class VQX3EmptyStateView;

inline const QString VQX3ToggleFeaturesManagerNotification = QStringLiteral("VQX3ToggleFeaturesManagerNotification");
inline const QString VQX3ToggleFeaturesManagerAttachedStateNotification =
    QStringLiteral("VQX3ToggleFeaturesManagerAttachedStateNotification");
inline const QString VQX3CloseFeaturesManagerWindowNotification =
    QStringLiteral("VQX3CloseFeaturesManagerWindowNotification");

// The call-features panel: a header with its attach/detach and close buttons over the
// list of the user's call features. It lives beside the main view or in a floating
// window of its own and remembers where that window last was.
class VQX3CallFeaturesManagerViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeaturesManagerViewController");
    // Level with the main window's title bar.
    inline static constexpr int HeaderHeight = 30;
    // The delegate of its bridged-line rows; not used by the panel itself yet.
    explicit VQX3CallFeaturesManagerViewController(void* BLADelegate, QWidget* parent = nullptr);

    bool attached() const { return m_attached; }
    void setAttached(bool attached);
    // The floating window's last frame (Qt coordinates), or an empty rectangle.
    QRect detachedViewRect() const { return m_detachedViewRect; }
    void setDetachedViewRect(const QRect& rect) { m_detachedViewRect = rect; }
    int viewWidth() const { return m_viewWidth; }
    void showBridgedLineAppearanceMenu() { ++m_bridgedLineMenuRequests; }
    int bridgedLineMenuRequests() const { return m_bridgedLineMenuRequests; }

    // The attach/detach button: tells the main window first (it reads the old state),
    // then flips and forgets the floating frame.
    void toggleAttachedStateAction();
    // The close button: closes the attached panel or the floating window.
    void closeAction();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_attached = true;
    QRect m_detachedViewRect;
    int m_viewWidth = 280;
    int m_bridgedLineMenuRequests = 0;
    VQX3HoverButton* m_attachButton = nullptr;
    VQX3HoverButton* m_closeButton = nullptr;
};
