#include "VQX3CallLogsListViewController.h"

#include "VQX3CallLogsListView.h"
#include "VQX3CallLogsManager.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3EmptyStateView.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"

VQX3CallLogsListViewController::VQX3CallLogsListViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuHistoryItemTitle", "History"));
    // The signed-in user's history; without a call-logs manager there is nothing to list.
    if (auto manager = VQX3Container::defaultContainer()->component<VQX3CallLogsManager>()) {
        VQX3NSViewExtension::fitView(new VQX3CallLogsListView(std::move(manager), this));
        return;
    }
    VQX3NSViewExtension::fitView(new VQX3EmptyStateView(
        VQX3LocalizedString("VQX3CallLogsList.emptyTitle", "No calls yet"),
        VQX3LocalizedString("VQX3CallLogsList.emptyText", "Calls you make and receive are listed here"), this));
}
