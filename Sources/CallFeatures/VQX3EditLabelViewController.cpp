#include "VQX3EditLabelViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString orDefault(const QString& text, const QString& fallback) { return text.isNull() ? fallback : text; }

} // namespace

VQX3EditLabelViewController::VQX3EditLabelViewController(const std::shared_ptr<VQX3EditLabelDelegate>& delegate,
                                                         QWidget* host)
    : VQX3CallFeatureSheet(orDefault(delegate->titleForEditSheet(),
                                     VQX3LocalizedString("VQX3FeaturesManagerEditSheetTitle", "Edit Autodial")),
                           host),
      m_delegate(delegate) {
    setObjectName(VQX3EditLabelWindowIdentifier);
    const QString caption =
        orDefault(delegate->titleLabelText(), VQX3LocalizedString("VQX3FeaturesManagerEditSheetLabel", "Label"));
    m_label = addEditor(caption, VQX3AutomationEditLabelSheetLabelFieldIdentifier, delegate->title());
    m_number = addEditor(VQX3LocalizedString("VQX3FeaturesManagerEditSheetNumber", "Number"),
                         VQX3AutomationEditLabelSheetNumberFieldIdentifier, delegate->subtitle());
    if (!delegate->isSubtitleEditable()) {
        m_number->setReadOnly(true);
        m_number->hide();
        editorsLayout()->itemAt(editorsLayout()->indexOf(m_number) - 1)->widget()->hide();
    }
    if (const QString confirm = delegate->confirmButtonText(); !confirm.isNull()) {
        okButton()->setButtonTitle(confirm);
        okButton()->setAccessibleName(confirm);
    }
    if (const QString cancel = delegate->cancelButtonText(); !cancel.isNull()) {
        cancelButton()->setButtonTitle(cancel);
        cancelButton()->setAccessibleName(cancel);
    }
    connect(m_label, &QLineEdit::textChanged, this, [this] { textDidChange(); });
    connect(m_number, &QLineEdit::textChanged, this, [this] { textDidChange(); });
    updateTooltip();
}

void VQX3EditLabelViewController::textDidChange() {
    const auto delegate = m_delegate.lock();
    if (!delegate) {
        return;
    }
    const QString label = m_label->text();
    const QString title = delegate->title();
    const QString subtitle = delegate->subtitle();
    const bool unchanged = !title.isNull() && !subtitle.isNull() && label == title && m_number->text() == subtitle;
    bool enabled = !unchanged && !label.isEmpty();
    QString warning;
    if (!delegate->validateTitle(label, warning)) {
        enabled = false;
    } else if (const auto limit = delegate->titleCharactersLimit(); limit && label.size() > *limit) {
        // Counted in UTF-16 code units, as the server counts.
        warning = orDefault(delegate->titleCharactersLimitMessage(),
                            VQX3LocalizedString("VQX3FeaturesManagerEditSheetCharactersLimit",
                                                "Your label exceeds the maximum characters allowed."));
        enabled = false;
    }
    if (!warning.isEmpty()) {
        showHeaderAlertWithText(warning);
    } else {
        showNormalHeader();
    }
    if (okButton()->isEnabled() != enabled) {
        okButton()->setEnabled(enabled);
    }
    updateTooltip();
}

void VQX3EditLabelViewController::showHeaderAlertWithText(const QString& text) {
    m_alertText = text;
    VQX3CallFeatureSheet::showHeaderAlertWithText(text);
}

void VQX3EditLabelViewController::showNormalHeader() {
    m_alertText.clear();
    VQX3CallFeatureSheet::showNormalHeader();
}

void VQX3EditLabelViewController::updateTooltip() {
    const auto delegate = m_delegate.lock();
    VQX3CallFeatureSheet::updateTooltip(m_label, m_number, delegate && delegate->isSubtitleEditable());
}

void VQX3EditLabelViewController::apply() {
    const auto delegate = m_delegate.lock();
    QString blanksRemoved = m_label->text();
    blanksRemoved.remove(QLatin1Char(' '));
    if (delegate && blanksRemoved.isEmpty()) {
        // Blanks are no label: the starting one comes back and nothing is sent.
        m_label->setText(delegate->title());
    } else if (delegate) {
        delegate->updateFeatureItemWithTitle(m_label->text(), m_number->text());
    }
    accept();
}

VQX3EditLabelViewController* VQX3EditLabelHelper::editLabelForItem(const std::shared_ptr<VQX3EditLabelDelegate>& item,
                                                                   QWidget* window, bool centered, bool background) {
    Q_UNUSED(centered);
    QWidget* host = window ? window->window() : QApplication::activeWindow();
    if (!host || !item) {
        return nullptr;
    }
    auto* sheet = new VQX3EditLabelViewController(item, host);
    if (auto* base = qobject_cast<VQX3BaseWindow*>(host); base && background) {
        base->requestShadeView();
        QPointer<VQX3BaseWindow> dimmed(base);
        QObject::connect(sheet, &VQX3CallFeatureSheet::finished, base, [dimmed] {
            if (dimmed) {
                dimmed->dismissShadeView();
            }
        });
    }
    sheet->open();
    return sheet;
}
