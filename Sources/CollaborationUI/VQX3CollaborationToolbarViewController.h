#pragma once

#include "VQX3CollaborationToolbarView.h"

#include "Platform/Foundation/Notifications.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class KXActiveParticipant;

// What a collaboration component answers to its toolbar.
class VQX3CollaborationToolbarViewControllerDelegate {
public:
    virtual ~VQX3CollaborationToolbarViewControllerDelegate() = default;
    virtual void zoomIn() = 0;
    virtual void zoomOut() = 0;
    virtual void setCustomZoomValue(double value) = 0;
    virtual void fitToWindowSizeAndPreserve() = 0;
    virtual void detachComponent() = 0;
    virtual void swap() = 0;
    virtual void stopSharing() = 0;
    virtual qint64 contentMode() const = 0;
};

// Drives a collaboration component's toolbar: names the presenter, offers stop sharing
// to a lecturer, moderator or presenter, and sends every button's request to the
// component.
class VQX3CollaborationToolbarViewController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationToolbarViewController");

    VQX3CollaborationToolbarViewController(std::shared_ptr<KXActiveParticipant> localParticipant, QString presenterName,
                                           bool presenterIsLocal,
                                           VQX3CollaborationToolbarViewControllerDelegate* delegate);
    ~VQX3CollaborationToolbarViewController() override;

    VQX3CollaborationToolbarView* toolbarView() const { return m_view; }
    // Replaces the view (a subclass's own form) and wires its buttons.
    void setToolbarView(VQX3CollaborationToolbarView* view);
    unsigned mode() const;
    void setMode(unsigned mode);
    void show();
    void hide();
    void setPresenterName(const QString& name);
    void updateStopSharingButtonState();
    // Whether the local participant may stop the sharing.
    static bool mayStopSharing(const KXActiveParticipant* localParticipant);

private:
    void wire();

    std::shared_ptr<KXActiveParticipant> m_localParticipant;
    QString m_presenterName;
    bool m_presenterIsLocal = false;
    VQX3CollaborationToolbarViewControllerDelegate* m_delegate = nullptr;
    QPointer<VQX3CollaborationToolbarView> m_view;
    std::vector<ObserverToken> m_tokens;
};
