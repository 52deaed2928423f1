/*
 * Hands the connection manager, the menu item view factory and the label-edit sheet what they need
 * from the call features; only the first of these registrations uses the session.
 */
#include "VQX3CallFeaturesInstall.h"

#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallForwardMenuItemView.h"
#include "Sources/CallFeatures/VQX3EditLabelViewController.h"
#include "Sources/Support/VQX3EditLabelDelegate.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

void VQX3CallFeaturesInstall::install(const std::shared_ptr<VQX3CallFeaturesSession>& session) {
    VQX3CallFeatureManager::installInConnectionManager(session);
    VQX3CallForwardMenuItemView::registerWithMenuItemViewFactory();
    // Reports true only when the helper returned something, so a null result reads as nothing
    // opened.
    VQX3EditLabelSheet::setOpener(
        [](const std::shared_ptr<VQX3EditLabelDelegate>& item, QWidget* window, bool centered, bool background) {
            return VQX3EditLabelHelper::editLabelForItem(item, window, centered, background) != nullptr;
        });
    VQX3EditLabelSheet::setMainWindowFinder([] { return VQX3NSWindowExtension::getMainWindow(); });
}
