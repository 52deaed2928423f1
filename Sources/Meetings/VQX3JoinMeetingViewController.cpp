#include "VQX3JoinMeetingViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Toolkit/VQX3EmptyStateView.h"

VQX3JoinMeetingViewController::VQX3JoinMeetingViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuJoinMeetingItemTitle", "Join Lorimel Meeting"));
    VQX3NSViewExtension::fitView(new VQX3EmptyStateView(
        VQX3LocalizedString("VQX3JoinMeeting.title", "Join a Lorimel Meeting"),
        VQX3LocalizedString("VQX3JoinMeeting.text", "Open a meeting link to join it here"), this));
}
