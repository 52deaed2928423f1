#pragma once

#include <tuple>

#include <QString>

#include <functional>
#include <memory>

class VQX3Collaboration;
class VQX3CollaborationUiDelegate;

// What the collaboration asks of the window manager above it; the composition root
// installs the hooks at launch. Without them nothing is shown.
struct VQX3CollaborationWindows {
    // The call's conference window (found or made) takes the collaboration; it answers
    // with itself as the collaboration's UI delegate, or nothing.
    std::function<std::shared_ptr<VQX3CollaborationUiDelegate>(qint64 callId,
                                                               const std::shared_ptr<VQX3Collaboration>& collaboration)>
        conferenceWindowTakesCollaboration;
    // The two-party call's video window offers the collaboration options.
    std::function<void(qint64 callId)> showCollaborationOptions;
    // The presenter's sharing window for the collaboration: shown (made once), or closed
    // when it belongs to this collaboration.
    std::function<void(const std::shared_ptr<VQX3Collaboration>& collaboration)> showContentSharingWindow;
    std::function<void(const std::shared_ptr<VQX3Collaboration>& collaboration)> removeContentSharingWindow;
    // Closes the conference window of a two-party call (or YQ conference) whose received
    // content ended.
    std::function<void(qint64 callId)> closeBFCPConferenceWindow;
    // Restores the first window with the identifier and brings it to the front.
    std::function<void(const QString& identifier)> deminiaturizeWindow;

    static VQX3CollaborationWindows& shared();
    // Every entry, for the check that a reset empties them.
    auto entries() const {
        return std::tie(conferenceWindowTakesCollaboration, showCollaborationOptions, showContentSharingWindow,
                        removeContentSharingWindow, closeBFCPConferenceWindow, deminiaturizeWindow);
    }
};
