/*
 * Two callback interfaces carry what happens in a KXContentSharing to whoever shows or controls
 * it, one for the sharing itself and one for the remote-control exchange. KXContentSharing holds
 * each through its own weak pointer, so they are set separately and an implementer must be kept
 * alive by another owner. The bodies are empty, so an implementer overrides just the events it
 * needs.
 */
#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QRect>
#include <QSizeF>

#include <memory>

class KXContentSharing;
class KXParticipant;

// Someone's sharing in the call, and the state of the local user's own.
class KXContentSharingDelegate {
public:
    using Sharing = std::shared_ptr<KXContentSharing>;
    using Participant = std::shared_ptr<KXParticipant>;
    virtual ~KXContentSharingDelegate() = default;
    virtual void contentSharingDidStartByParticipant(const Sharing&, const Participant&) {}
    virtual void contentSharingDidEnd(const Sharing&) {}
    virtual void contentSharingDidPause(const Sharing&) {}
    virtual void contentSharingDidResume(const Sharing&) {}
    virtual void contentSharingDidReceiveCursorPosition(const Sharing&, const QPointF&) {}
    // Carries a size alone, while the change of the sharing frame below carries a rectangle with
    // its position.
    virtual void contentSharingDidReceiveSharingFrame(const Sharing&, const QSizeF&) {}
    virtual void contentSharingDidChangeSharingFrame(const Sharing&, const QRect&) {}
    virtual void contentSharingDidChangeApplicationWindowState(const Sharing&, KXApplicationWindowState) {}
    virtual void contentSharingDidChangeCapabilities(const Sharing&) {}
};

// The remote-control exchange of a sharing, on either side.
class KXContentSharingRemoteControlDelegate {
public:
    using Sharing = std::shared_ptr<KXContentSharing>;
    using Participant = std::shared_ptr<KXParticipant>;
    virtual ~KXContentSharingRemoteControlDelegate() = default;
    // An override must repeat the const reference parameters exactly. With a different signature
    // it becomes a new method and this empty body still runs, which the override keyword turns
    // into a compile error.
    virtual void contentSharingDidReceiveRemoteControlRequest(const Sharing&, const Participant&) {}
    virtual void contentSharingDidReceiveRemoteControlOffer(const Sharing&, const Participant&) {}
    virtual void contentSharingDidReceiveRemoteControlGrant(const Sharing&, const Participant&) {}
    virtual void contentSharingDidReceiveRemoteControlStart(const Sharing&, const Participant&) {}
    virtual void contentSharingDidReceiveRemoteControlDeny(const Sharing&, const Participant&) {}
    virtual void contentSharingDidReceiveRemoteControlDecline(const Sharing&, const Participant&) {}
    virtual void contentSharingDidReceiveRemoteControlEnd(const Sharing&, const Participant&) {}
};
