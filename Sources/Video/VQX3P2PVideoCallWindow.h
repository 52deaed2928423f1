#pragma once

#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/Video/VQX3VideoComponentViewController.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QGraphicsOpacityEffect;
class QMimeData;
class VQX3CallSession;
class VQX3MainWindowSession;

inline const QString VQX3AutomationP2PVideoCallWindowIdentifier =
    QStringLiteral("VQX3AutomationP2PVideoCallWindowIdentifier");
inline const QString VQX3AutomationP2PVideoCallWindowDropOverlayIdentifier =
    QStringLiteral("VQX3AutomationP2PVideoCallWindowDropOverlayIdentifier");

// The content of a two-party video call's window: the call's video component, and a
// tint while a call or a contact is dragged over it, which offers to merge the calls
// or transfer.
class VQX3P2PVideoCallWindow : public QWidget,
                               public VQX3VideoComponentViewControllerDelegte,
                               public VQX3P2PVideoCallContent {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3P2PVideoCallWindow");

    // Drops ask the session's contacts and calls.
    VQX3P2PVideoCallWindow(std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CallMenusSession> menus,
                           VQX3P2PVideoCallWindowController& controller, std::shared_ptr<VQX3CallSession> callSession,
                           QWidget* parent = nullptr);
    ~VQX3P2PVideoCallWindow() override;

    // Installs the content in every two-party video window (at launch), over the
    // signed-in user's session.
    static void install(const std::shared_ptr<VQX3MainWindowSession>& session,
                        const std::shared_ptr<VQX3CallMenusSession>& menus);

    VQX3VideoComponentViewController* videoComponentController() const { return m_videoComponent.get(); }
    QWidget* dragAndDropOverlay() const { return m_overlay; }
    // The call id of a drag: only from this program's own drags and only when it is
    // exactly one 8-byte id.
    static std::optional<qint64> draggedCallId(const QMimeData* data, bool fromThisProgram);
    // Whether the call with this id (the window's own) takes the dragged contacts or call.
    bool callWithId(qint64 callId, const QMimeData* data, bool fromThisProgram) const;
    // Offers to merge or transfer what was dropped on the call with this id; true once offered.
    bool performCallDropOperation(const QMimeData* data, bool fromThisProgram, qint64 callId);

    void videoComponentViewControllerDidChangeVideoViewAspectRatio(VQX3VideoComponentViewController* controller,
                                                                   double ratio) override;
    void showCollaborationOptions() override { m_videoComponent->showCollaborationOptionsButton(); }
    void openCollaborationOptions() override { m_videoComponent->openCollaborationOptions(); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showMergeTransferCallsAlertWithText(const QString& text, std::function<void(qint64 index)> handler);

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    const std::shared_ptr<VQX3CallMenusSession> m_menus;
    QPointer<VQX3P2PVideoCallWindowController> m_controller;
    std::shared_ptr<VQX3CallSession> m_callSession;
    std::shared_ptr<VQX3VideoComponentViewController> m_videoComponent;
    QGraphicsOpacityEffect* m_overlayAlpha = nullptr;
    void setupDragAndDropOverlay();
    void fadeOverlay(double alpha);
    QWidget* m_overlay = nullptr;
};
