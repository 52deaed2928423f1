#include "VQX3EnhancedCallForwardingRowView.h"

#include "VQX3CallForwardingStatus.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

VQX3EnhancedCallForwardingRowView::VQX3EnhancedCallForwardingRowView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationEnhancedForwardingRowIdentifier);
    setFixedHeight(RowHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(6);
    m_titleContainerView = new QWidget(this);
    m_titleContainerView->setFixedHeight(26);
    m_titleContainerView->setAutoFillBackground(true);
    auto* band = new QHBoxLayout(m_titleContainerView);
    band->setContentsMargins(10, 0, 10, 0);
    m_titleTextField = new VQX3TextLabel(QString(), m_titleContainerView);
    band->addWidget(m_titleTextField);
    column->addWidget(m_titleContainerView);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(10, 0, 10, 0);
    grid->setVerticalSpacing(6);
    m_internalCallsCheckBox = new QCheckBox(this);
    m_externalCallsCheckBox = new QCheckBox(this);
    m_internalCallsDestinationTextField = new QLineEdit(this);
    m_externalCallsDestinationTextField = new QLineEdit(this);
    grid->addWidget(m_internalCallsCheckBox, 0, 0);
    grid->addWidget(m_internalCallsDestinationTextField, 0, 1);
    grid->addWidget(m_externalCallsCheckBox, 1, 0);
    grid->addWidget(m_externalCallsDestinationTextField, 1, 1);
    column->addLayout(grid);
    column->addStretch(1);
    // Clicks only: showing a status sets the boxes without telling the delegate.
    connect(m_internalCallsCheckBox, &QCheckBox::clicked, this, [this] { internalCheckboxClicked(); });
    connect(m_externalCallsCheckBox, &QCheckBox::clicked, this, [this] { externalCheckboxClicked(); });
    for (QLineEdit* field : {m_internalCallsDestinationTextField, m_externalCallsDestinationTextField}) {
        connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(field); });
    }
}

void VQX3EnhancedCallForwardingRowView::configureWithCallForwardingType(int type,
                                                                        const VQX3CallForwardingStatus* status,
                                                                        const QString& title) {
    m_callForwardingType = type;
    QPalette band = m_titleContainerView->palette();
    band.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_titleContainerView->setPalette(band);
    m_internalCallsCheckBox->setText(
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingInternalCalls", "Internal Calls"));
    m_externalCallsCheckBox->setText(
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingExternalCalls", "External Calls"));
    const QString placeholder =
        VQX3LocalizedString("VQX3EnhancedCallForwardingRowView.callForwardingNumberPlaceholder", "Number");
    m_titleTextField->setText(title.isNull() ? QStringLiteral("") : title);
    const VQX3CallForwardingStatus none;
    const VQX3CallForwardingStatus& shown = status ? *status : none;
    const struct {
        QLineEdit* field;
        QCheckBox* box;
        QString destination;
        bool enabled;
        QString kind;
    } kinds[] = {{m_internalCallsDestinationTextField, m_internalCallsCheckBox, shown.destinationForInternalCalls(),
                  shown.enabledForInternalCalls(), m_internalCallsCheckBox->text()},
                 {m_externalCallsDestinationTextField, m_externalCallsCheckBox, shown.destinationForExternalCalls(),
                  shown.enabledForExternalCalls(), m_externalCallsCheckBox->text()}};
    for (const auto& kind : kinds) {
        kind.field->setPlaceholderText(placeholder);
        // The destination is read by the title of its condition and its kind of call.
        kind.field->setAccessibleName(QStringLiteral("%1, %2").arg(m_titleTextField->text(), kind.kind));
        kind.field->setText(kind.destination.isNull() ? QStringLiteral("") : kind.destination);
        kind.field->setEnabled(kind.enabled);
        kind.box->setChecked(kind.enabled);
    }
}

void VQX3EnhancedCallForwardingRowView::internalCheckboxClicked() {
    const bool on = m_internalCallsCheckBox->checkState() == Qt::Checked;
    m_internalCallsDestinationTextField->setEnabled(on);
    if (m_rowViewDelegate) {
        m_rowViewDelegate->callForwardingWithTypeDidChangeInternalCallsEnabled(m_callForwardingType, on);
    }
}

void VQX3EnhancedCallForwardingRowView::externalCheckboxClicked() {
    const bool on = m_externalCallsCheckBox->checkState() == Qt::Checked;
    m_externalCallsDestinationTextField->setEnabled(on);
    if (m_rowViewDelegate) {
        m_rowViewDelegate->callForwardingWithTypeDidChangeExternalCallsEnabled(m_callForwardingType, on);
    }
}

void VQX3EnhancedCallForwardingRowView::controlTextDidChange(QLineEdit* field) {
    if (!m_rowViewDelegate) {
        return;
    }
    if (field == m_internalCallsDestinationTextField) {
        m_rowViewDelegate->callForwardingWithTypeDidChangeInternalCallsDestination(m_callForwardingType, field->text());
    } else if (field == m_externalCallsDestinationTextField) {
        m_rowViewDelegate->callForwardingWithTypeDidChangeExternalCallsDestination(m_callForwardingType, field->text());
    }
}
