#include "VQX3NexboardViewController.h"

#include "VQX3MainWindowHosts.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3EmptyStateView.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"

#include <QVBoxLayout>

VQX3NexboardViewController::VQX3NexboardViewController(void*, void*, QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuNexboardItemTitle", "Nexboard"));
    // The History section, when the call history provides it.
    if (VQX3MainWindowHosts::hasViewFactory(HistorySectionClassName)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(VQX3MainWindowHosts::makeView(HistorySectionClassName, this));
        column->addStretch(1);
        return;
    }
    auto* view = new VQX3EmptyStateView(
        VQX3LocalizedString("VQX3Nexboard.emptyTitle", "Nothing planned today"),
        VQX3LocalizedString("VQX3Nexboard.emptyText", "Your meetings and recent calls appear here"), this);
    VQX3NSViewExtension::fitView(view);
}
