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
#include <QPointer>
#include <QVBoxLayout>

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
    // The row takes the change first, then the sheet closes; what the row does may end the
    // sheet itself.
    auto onApply = m_onApply;
    const QPointer<VQX3CallFeatureItemEditViewController> self(this);
    if (onApply) {
        onApply(label, number);
    }
    if (self) {
        accept();
    }
}
