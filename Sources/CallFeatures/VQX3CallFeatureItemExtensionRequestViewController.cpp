#include "VQX3CallFeatureItemExtensionRequestViewController.h"

#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QLineEdit>
#include <QPointer>

QString VQX3CallFeatureItemExtensionRequestViewController::titleForFeatureType(qint64 featureType) {
    switch (featureType) {
    case VQX3CallFeatureManager::Unpark:
        return VQX3LocalizedString("VQX3FeaturesManagerUnparkCallTitle", "Call Unpark");
    case VQX3CallFeatureManager::ExtendedGroupPickup:
        return VQX3LocalizedString("VQX3FeaturesManagerExtendedCallPickUpTitle", "Call Pickup Extended");
    case VQX3CallFeatureManager::DirectedPickup:
        return VQX3LocalizedString("VQX3FeaturesManagerDirectedCallPickUpTitle", "Call Pickup Directed");
    default:
        VQX3Log::error("[%@] Unexpected call feature type - %ld", ClassName, featureType);
        return QStringLiteral("");
    }
}

QString VQX3CallFeatureItemExtensionRequestViewController::descriptionForFeatureType(qint64 featureType) {
    switch (featureType) {
    case VQX3CallFeatureManager::Unpark:
        return VQX3LocalizedString("VQX3FeaturesManagerUnparkCallDescription", "Enter extension");
    case VQX3CallFeatureManager::ExtendedGroupPickup:
        return VQX3LocalizedString("VQX3FeaturesManagerExtendedCallPickUpDescription", "Enter the group extension");
    case VQX3CallFeatureManager::DirectedPickup:
        return VQX3LocalizedString("VQX3FeaturesManagerDirectedCallPickUpDescription", "Enter the extension");
    default:
        return QStringLiteral("");
    }
}

VQX3CallFeatureItemExtensionRequestViewController::VQX3CallFeatureItemExtensionRequestViewController(
    qint64 featureType, QWidget* host, PerformAction perform)
    : VQX3CallFeatureSheet(titleForFeatureType(featureType), host), m_featureType(featureType),
      m_perform(std::move(perform)) {
    m_extension = addEditor(descriptionForFeatureType(featureType), VQX3AutomationFeatureSheetExtensionFieldIdentifier,
                            QString());
    m_description = captionOf(m_extension);
    // Blanks are no extension: OK waits for something else.
    connect(m_extension, &QLineEdit::textChanged, this,
            [this] { okButton()->setEnabled(!m_extension->text().trimmed().isEmpty()); });
}

VQX3CallFeatureItemExtensionRequestViewController*
VQX3CallFeatureItemExtensionRequestViewController::showSheet(qint64 featureType, QWidget* host, PerformAction perform) {
    auto* sheet = new VQX3CallFeatureItemExtensionRequestViewController(featureType, host, std::move(perform));
    sheet->open();
    return sheet;
}

void VQX3CallFeatureItemExtensionRequestViewController::apply() {
    // The feature runs first, then the sheet closes; what it does may end the sheet itself.
    const QString extension = m_extension->text();
    auto perform = m_perform;
    const QPointer<VQX3CallFeatureItemExtensionRequestViewController> self(this);
    if (perform) {
        perform(extension);
    }
    if (self) {
        accept();
    }
}
