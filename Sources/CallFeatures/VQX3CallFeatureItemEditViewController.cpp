#include "VQX3CallFeatureItemEditViewController.h"

#include "VQX3CallFeatureItem.h"
#include "VQX3CallFeatureManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The extension typed for a pickup or unpark; OK once something is typed.
class ExtensionRequestSheet : public VQX3CallFeatureSheet {
public:
    ExtensionRequestSheet(const QString& title, const QString& description, QWidget* host,
                          std::function<void(const QString&)> onApply)
        : VQX3CallFeatureSheet(title, host), m_onApply(std::move(onApply)) {
        m_extension = addEditor(description, VQX3AutomationFeatureSheetExtensionFieldIdentifier, QString());
        connect(m_extension, &QLineEdit::textChanged, this,
                [this] { okButton()->setEnabled(!m_extension->text().trimmed().isEmpty()); });
    }

protected:
    void apply() override {
        const QString extension = m_extension->text();
        auto onApply = m_onApply;
        accept();
        if (onApply) {
            onApply(extension);
        }
    }

private:
    std::function<void(const QString&)> m_onApply;
    QLineEdit* m_extension = nullptr;
};

} // namespace

VQX3CallFeatureItemEditViewController::VQX3CallFeatureItemEditViewController(std::shared_ptr<VQX3CallFeatureItem> item,
                                                                             QWidget* host, Apply onApply)
    : VQX3CallFeatureSheet(item->titleForEditSheet().isNull()
                               ? VQX3LocalizedString("VQX3FeaturesManagerEditSheetTitle", "Edit Autodial")
                               : item->titleForEditSheet(),
                           host),
      m_item(std::move(item)), m_onApply(std::move(onApply)) {
    m_label = addEditor(VQX3LocalizedString("VQX3FeaturesManagerEditSheetLabel", "Label"),
                        VQX3AutomationFeatureSheetLabelFieldIdentifier, m_item->title());
    m_number = addEditor(VQX3LocalizedString("VQX3FeaturesManagerEditSheetNumber", "Number"),
                         VQX3AutomationFeatureSheetNumberFieldIdentifier, m_item->numberString());
    // A number the server keeps is grey and cannot be changed.
    QPalette number = m_number->palette();
    number.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(m_item->isNumberStringEditable()
                                                                            ? QStringLiteral("VQX3White")
                                                                            : QStringLiteral("VQX3Fiord")));
    m_number->setPalette(number);
    updateTooltip(m_label, m_number, m_item->isNumberStringEditable());
    if (!m_item->isNumberStringEditable()) {
        // The number is the server's: the label editor stands alone.
        m_number->setReadOnly(true);
        m_number->hide();
        editorsLayout()->itemAt(editorsLayout()->indexOf(m_number) - 1)->widget()->hide();
    }
    connect(m_label, &QLineEdit::textChanged, this, [this] { textDidChange(); });
    connect(m_number, &QLineEdit::textChanged, this, [this] { textDidChange(); });
}

VQX3CallFeatureItemEditViewController*
VQX3CallFeatureItemEditViewController::showSheet(std::shared_ptr<VQX3CallFeatureItem> item, QWidget* host,
                                                 Apply onApply) {
    auto* sheet = new VQX3CallFeatureItemEditViewController(std::move(item), host, std::move(onApply));
    sheet->open();
    return sheet;
}

VQX3CallFeatureSheet*
VQX3CallFeatureItemEditViewController::showExtensionRequestSheet(qint64 featureType, QWidget* host,
                                                                 std::function<void(const QString&)> onApply) {
    QString title;
    QString description;
    switch (featureType) {
    case VQX3CallFeatureManager::Unpark:
        title = VQX3LocalizedString("VQX3FeaturesManagerUnparkCallTitle", "Call Unpark");
        description = VQX3LocalizedString("VQX3FeaturesManagerUnparkCallDescription", "Enter extension");
        break;
    case VQX3CallFeatureManager::ExtendedGroupPickup:
        title = VQX3LocalizedString("VQX3FeaturesManagerExtendedCallPickUpTitle", "Call Pickup Extended");
        description =
            VQX3LocalizedString("VQX3FeaturesManagerExtendedCallPickUpDescription", "Enter the group extension");
        break;
    case VQX3CallFeatureManager::DirectedPickup:
        title = VQX3LocalizedString("VQX3FeaturesManagerDirectedCallPickUpTitle", "Call Pickup Directed");
        description = VQX3LocalizedString("VQX3FeaturesManagerDirectedCallPickUpDescription", "Enter the extension");
        break;
    default:
        VQX3Log::error("[%@] Unexpected call feature type - %ld",
                       QStringLiteral("VQX3CallFeatureItemExtensionRequestViewController"), featureType);
        break;
    }
    auto* sheet = new ExtensionRequestSheet(title, description, host, std::move(onApply));
    sheet->setObjectName(VQX3FeaturesManagerAlertIdentifier);
    sheet->open();
    return sheet;
}

void VQX3CallFeatureItemEditViewController::textDidChange() {
    bool enabled = m_label->text() != m_item->title() || m_number->text() != m_item->numberString();
    if (const auto limit = m_item->labelCharactersLimit()) {
        // Counted in UTF-16 code units, as the server counts.
        m_limitAlertShown = m_label->text().size() > *limit;
        if (m_limitAlertShown) {
            enabled = false;
            showHeaderAlertWithText(VQX3LocalizedString("VQX3FeaturesManagerEditSheetCharactersLimit",
                                                        "Your label exceeds the maximum characters allowed."));
        } else {
            showNormalHeader();
        }
    }
    okButton()->setEnabled(enabled);
    updateTooltip(m_label, m_number, m_item->isNumberStringEditable());
}

void VQX3CallFeatureItemEditViewController::apply() {
    QString blanksRemoved = m_label->text();
    blanksRemoved.remove(QLatin1Char(' '));
    if (blanksRemoved.isEmpty() && m_item->featureType() != VQX3CallFeatureManager::Autodials) {
        // A hunt group needs a label: offer its number and stay open.
        m_label->setText(m_item->numberString());
        return;
    }
    const QString label = m_label->text();
    const QString number = m_number->text();
    auto onApply = m_onApply;
    accept();
    if (onApply) {
        onApply(label, number);
    }
}
