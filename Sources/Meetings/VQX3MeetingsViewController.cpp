/*
 * Shows a fixed empty-state message and nothing else: the constructor sets the name and title,
 * then hands a new empty-state view to the fitting helper, so no meeting is read here.
 */
#include "VQX3MeetingsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Toolkit/VQX3EmptyStateView.h"

VQX3MeetingsViewController::VQX3MeetingsViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuMeetingsItemTitle", "Meetings"));
    VQX3NSViewExtension::fitView(new VQX3EmptyStateView(
        VQX3LocalizedString("VQX3Meetings.emptyTitle", "No more meetings today!"),
        VQX3LocalizedString("VQX3Meetings.emptyText", "Meetings from your calendars appear here"), this));
}
