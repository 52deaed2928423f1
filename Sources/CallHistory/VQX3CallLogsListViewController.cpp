#include "VQX3CallLogsListViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Toolkit/VQX3EmptyStateView.h"

VQX3CallLogsListViewController::VQX3CallLogsListViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuHistoryItemTitle", "History"));
    VQX3NSViewExtension::fitView(new VQX3EmptyStateView(
        VQX3LocalizedString("VQX3CallLogsList.emptyTitle", "No calls yet"),
        VQX3LocalizedString("VQX3CallLogsList.emptyText", "Calls you make and receive are listed here"), this));
}
