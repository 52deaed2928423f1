/*
 * Turns the SDK's library sharing events into one flag and two calls to the owning collaboration.
 * The two start events are only logged; a shared slide raises the flag and the end event clears
 * it.
 */
#include "VQX3LibrarySharing.h"

#include "Platform/KXU/VQX3Log.h"

namespace {
void logLibraryCall(const char* method) {
    VQX3Log::info("[%@] Called method: %@", VQX3LibrarySharing::ClassName, QString::fromLatin1(method));
}
} // namespace

std::shared_ptr<VQX3LibrarySharing>
VQX3LibrarySharing::initWithLibrarySharing(std::shared_ptr<KXLibrarySharing> sharing) {
    // The wrapper must already be owned by a shared_ptr here, since the SDK object is given a weak
    // pointer to it.
    auto wrapper = std::make_shared<VQX3LibrarySharing>();
    wrapper->m_librarySharing = std::move(sharing);
    if (wrapper->m_librarySharing) {
        wrapper->m_librarySharing->setDelegate(std::weak_ptr<KXLibrarySharingDelegate>(wrapper));
    }
    return wrapper;
}

void VQX3LibrarySharing::librarySharingDidStart(const Sharing&) { logLibraryCall("librarySharingDidStart:"); }

void VQX3LibrarySharing::librarySharingDidStartWithSlide(const Sharing&, quint32, const Participant&) {
    logLibraryCall("librarySharing:didStartWithSlide:withParticipant:");
}

void VQX3LibrarySharing::librarySharingDidShareSlide(const Sharing&, quint32, const Participant& participant) {
    logLibraryCall("librarySharing:didShareSlide:byParticipant:");
    // Set before the delegate is told, so a delegate that asks isReceivingContent() sees the new
    // value. This runs for each shared slide, so the delegate can hear of a start repeatedly.
    m_receivingContent = true;
    if (auto delegate = librarySharingDelegate()) {
        delegate->didStartLibrarySharingWithPresenter(participant);
    }
}

void VQX3LibrarySharing::librarySharingDidEnd(const Sharing&) {
    logLibraryCall("librarySharingDidEnd:");
    m_receivingContent = false;
    if (auto delegate = librarySharingDelegate()) {
        delegate->didEndLibrarySharing();
    }
}
