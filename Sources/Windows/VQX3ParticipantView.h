#pragma once

#include <QPointF>
#include <QWidget>

#include <memory>

// Told where the user asked for a participant item's context menu.
class VQX3ParticipantViewDelegate {
public:
    virtual ~VQX3ParticipantViewDelegate() = default;
    // The point is in window coordinates.
    virtual void menuRequestedAtLocation(const QPointF& location) = 0;
};

// The view of a participant item in the staging area: a right click goes to the
// delegate, never to the platform's own context menu.
class VQX3ParticipantView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ParticipantView");
    explicit VQX3ParticipantView(QWidget* parent = nullptr);

    std::weak_ptr<VQX3ParticipantViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<VQX3ParticipantViewDelegate> delegate) { m_delegate = std::move(delegate); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::weak_ptr<VQX3ParticipantViewDelegate> m_delegate;
};
