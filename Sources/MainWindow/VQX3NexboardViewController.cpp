#include "VQX3NexboardViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3EmptyStateView.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"

VQX3NexboardViewController::VQX3NexboardViewController(void*, void*, QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuNexboardItemTitle", "Nexboard"));
    auto* view = new VQX3EmptyStateView(
        VQX3LocalizedString("VQX3Nexboard.emptyTitle", "Nothing planned today"),
        VQX3LocalizedString("VQX3Nexboard.emptyText", "Your meetings and recent calls appear here"), this);
    VQX3NSViewExtension::fitView(view);
}
