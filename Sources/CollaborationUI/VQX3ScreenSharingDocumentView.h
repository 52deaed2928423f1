#pragma once

#include "VQX3MagnifyingScrollView.h"

#include <memory>

class KXScreenSharingView;

inline const QString VQX3AutomationScreenSharingDocumentViewIdentifier =
    QStringLiteral("VQX3AutomationScreenSharingDocumentViewIdentifier");

// Shows the SDK's screen-sharing view at the scroll view's magnification and hands it
// the pointer and the keys, in frame coordinates.
class VQX3ScreenSharingDocumentView : public VQX3MagnifiedDocumentView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ScreenSharingDocumentView");

    explicit VQX3ScreenSharingDocumentView(std::unique_ptr<KXScreenSharingView> sharingView, QWidget* parent = nullptr);
    ~VQX3ScreenSharingDocumentView() override;

    KXScreenSharingView* screenSharingView() const { return m_sharingView.get(); }
    QSizeF contentSize() const override;
    // A screen-sharing view that draws nothing (the library sharing's).
    void setDrawsContent(bool draws) { m_drawsContent = draws; }

signals:
    // A frame of another size arrived.
    void contentSizeChanged(const QSizeF& size);

protected:
    void paintContent(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void sendMouse(QMouseEvent* event, bool pressed);
    void sendKey(QKeyEvent* event, bool pressed);

    std::unique_ptr<KXScreenSharingView> m_sharingView;
    bool m_drawsContent = true;
};
