/*
 * Declares the wrapper that listens to the SDK's library sharing and the interface through which
 * the collaboration hears of it. The SDK calls the overridden event methods, which update the
 * receiving flag and then notify the delegate if it still exists.
 */
#pragma once

#include "Platform/VornuKexcore/Collaboration/KXLibrarySharing.h"

#include <QString>

#include <memory>

// The owning collaboration.
class VQX3LibrarySharingDelegate {
public:
    virtual ~VQX3LibrarySharingDelegate() = default;
    // Can be called again for later slides of the same sharing, so an implementation must cope
    // with repeats and possibly a different presenter.
    virtual void didStartLibrarySharingWithPresenter(const std::shared_ptr<KXParticipant>& presenter) = 0;
    virtual void didEndLibrarySharing() = 0;
};

// Whether a participant shares slides from a content library in the call (this client
// only receives them). Main thread only.
class VQX3LibrarySharing : public KXLibrarySharingDelegate, public std::enable_shared_from_this<VQX3LibrarySharing> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3LibrarySharing");

    // Registers the wrapper as the SDK object's delegate. A null sharing still yields a wrapper,
    // but one that is registered nowhere.
    static std::shared_ptr<VQX3LibrarySharing> initWithLibrarySharing(std::shared_ptr<KXLibrarySharing> sharing);

    std::shared_ptr<KXLibrarySharing> librarySharingObject() const { return m_librarySharing; }
    std::shared_ptr<KXLibrarySharing> librarySharing() const { return m_librarySharing; }
    void setLibrarySharing(std::shared_ptr<KXLibrarySharing> sharing) { m_librarySharing = std::move(sharing); }
    bool isReceivingContent() const { return m_receivingContent; }
    void setReceivingContent(bool receiving) { m_receivingContent = receiving; }
    // Weak, so a collaboration can own this wrapper without forming a cycle.
    void setLibrarySharingDelegate(std::weak_ptr<VQX3LibrarySharingDelegate> delegate) {
        m_librarySharingDelegate = std::move(delegate);
    }
    // Null once the collaboration is gone; the event methods then still update the flag but notify
    // nobody.
    std::shared_ptr<VQX3LibrarySharingDelegate> librarySharingDelegate() const {
        return m_librarySharingDelegate.lock();
    }

    void librarySharingDidStart(const Sharing&) override;
    void librarySharingDidStartWithSlide(const Sharing&, quint32, const Participant&) override;
    void librarySharingDidShareSlide(const Sharing&, quint32, const Participant& participant) override;
    void librarySharingDidEnd(const Sharing&) override;

private:
    std::shared_ptr<KXLibrarySharing> m_librarySharing;
    std::weak_ptr<VQX3LibrarySharingDelegate> m_librarySharingDelegate;
    bool m_receivingContent = false;
};
