/*
 * A holder for the delegate of a library sharing, together with the callback interface that
 * delegate implements. The callbacks do nothing by default, and those about a slide carry its
 * number and a participant.
 */
#pragma once

#include <memory>

class KXLibrarySharing;
class KXParticipant;

class KXLibrarySharingDelegate {
public:
    using Sharing = std::shared_ptr<KXLibrarySharing>;
    using Participant = std::shared_ptr<KXParticipant>;
    virtual ~KXLibrarySharingDelegate() = default;
    virtual void librarySharingDidStart(const Sharing&) {}
    virtual void librarySharingDidStartWithSlide(const Sharing&, quint32, const Participant&) {}
    virtual void librarySharingDidShareSlide(const Sharing&, quint32, const Participant&) {}
    virtual void librarySharingDidEnd(const Sharing&) {}
};

// Slides a participant shares from a content library; this client only receives it.
class KXLibrarySharing : public std::enable_shared_from_this<KXLibrarySharing> {
public:
    void setDelegate(std::weak_ptr<KXLibrarySharingDelegate> delegate) { m_delegate = std::move(delegate); }
    // Null when no delegate was set or its owner has released it. The returned pointer keeps the
    // delegate alive while the caller uses it.
    std::shared_ptr<KXLibrarySharingDelegate> delegate() const { return m_delegate.lock(); }

private:
    std::weak_ptr<KXLibrarySharingDelegate> m_delegate;
};
