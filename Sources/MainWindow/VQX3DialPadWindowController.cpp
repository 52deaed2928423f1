#include "VQX3DialPadWindowController.h"

#include "Sources/MainWindow/VQX3DialPadHelper.h"
#include "Platform/Foundation/Localization.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

VQX3DialPadWindowController::VQX3DialPadWindowController(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("VQX3DialPadWindow"));
    setAccessibleName(VQX3LocalizedString("VQX3DialPad.AccessibleName", "Dial pad"));
    auto* column = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("VQX3AutomationDialPadTextFieldIdentifier"));
    m_field->setAccessibleName(VQX3LocalizedString("VQX3DialPad.Number", "Number"));
    m_field->setReadOnly(true); // filled by the keys, which apply the dial-character rule
    column->addWidget(m_field);
    auto* grid = new QGridLayout;
    // Laid out as on a phone: 1-9, then * 0 #.
    const int order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11};
    for (int i = 0; i < 12; ++i) {
        m_keys << nullptr;
    }
    for (int i = 0; i < 12; ++i) {
        const int buttonType = order[i];
        const QString key = VQX3DialPadHelper::stringForButtonType(buttonType);
        auto* button = new QPushButton(key, this);
        button->setObjectName(QStringLiteral("VQX3AutomationDialPadKey%1Identifier").arg(buttonType));
        button->setAccessibleName(key);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(48, 40);
        connect(button, &QPushButton::clicked, this, [this, buttonType] { press(buttonType); });
        grid->addWidget(button, i / 3, i % 3);
        m_keys[buttonType] = button;
    }
    column->addLayout(grid);
    m_callButton = new QPushButton(VQX3LocalizedString("VQX3DialPad.Call", "Call"), this);
    m_callButton->setObjectName(QStringLiteral("VQX3AutomationDialPadCallButtonIdentifier"));
    m_callButton->setAccessibleName(m_callButton->text());
    connect(m_callButton, &QPushButton::clicked, this, [this] {
        if (m_delegate && !dialPadText().isEmpty()) {
            m_delegate->audioCallWithNumber(dialPadText());
        }
    });
    column->addWidget(m_callButton);
    auto* row = new QHBoxLayout;
    m_transferButton = new QPushButton(VQX3LocalizedString("VQX3DialPad.Transfer", "Transfer"), this);
    m_transferButton->setObjectName(QStringLiteral("VQX3AutomationDialPadTransferButtonIdentifier"));
    m_transferButton->setAccessibleName(m_transferButton->text());
    m_addButton = new QPushButton(VQX3LocalizedString("VQX3DialPad.Add", "Add"), this);
    m_addButton->setObjectName(QStringLiteral("VQX3AutomationDialPadAddButtonIdentifier"));
    m_addButton->setAccessibleName(m_addButton->text());
    row->addWidget(m_transferButton);
    row->addWidget(m_addButton);
    column->addLayout(row);
    connect(m_transferButton, &QPushButton::clicked, this, &VQX3DialPadWindowController::transfer);
    connect(m_addButton, &QPushButton::clicked, this, &VQX3DialPadWindowController::add);
}

void VQX3DialPadWindowController::transfer() {
    if (m_delegate && m_mode == TransferMode && !dialPadText().isEmpty()) {
        m_delegate->transferCallWithNumberToCallWithId(dialPadText(), m_boundCallId);
    }
}

void VQX3DialPadWindowController::add() {
    if (!m_delegate || dialPadText().isEmpty()) {
        return;
    }
    if (m_mode == AddMode) {
        const QString number = dialPadText();
        m_field->clear(); // ready for the next number
        m_delegate->addPeer(number);
        return;
    }
    if (m_mode != TransferMode) {
        return;
    }
    if (m_boundCallId != 0) {
        m_delegate->addPeerToCallWithId(dialPadText(), m_boundCallId);
    } else {
        m_delegate->addPeer(dialPadText());
    }
}

void VQX3DialPadWindowController::showDialPadWindowOfType(int type, int mode, QWidget* relatedTo,
                                                          const QRect& buttonBounds,
                                                          VQX3DialPadWindowDelegate* delegate) {
    m_type = type;
    m_mode = mode;
    m_delegate = delegate;
    m_boundCallId = 0;
    m_field->clear();
    const bool transferPad = mode == TransferMode;
    m_callButton->setVisible(!transferPad && mode != AddMode);
    m_transferButton->setVisible(transferPad);
    m_addButton->setVisible(transferPad || mode == AddMode);
    adjustSize();
    if (relatedTo) {
        move(relatedTo->mapToGlobal(buttonBounds.bottomLeft()));
    }
    show();
    raise();
    if (m_delegate) {
        m_delegate->dialPadDidShow();
    }
}

void VQX3DialPadWindowController::hideDialPad() { hide(); }

void VQX3DialPadWindowController::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A call bound by a transfer opening is not carried over to the next opening.
    m_boundCallId = 0;
    if (m_delegate) {
        m_delegate->dialPadDidHide();
    }
}

QString VQX3DialPadWindowController::dialPadText() const { return m_field->text(); }

void VQX3DialPadWindowController::setDialPadText(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (VQX3DialPadHelper::isProperDialPadDigit(QString(c))) {
            digits += c;
        }
    }
    m_field->setText(digits);
}

QPushButton* VQX3DialPadWindowController::keyButton(int buttonType) const {
    return buttonType >= 0 && buttonType < m_keys.size() ? m_keys.at(buttonType) : nullptr;
}

void VQX3DialPadWindowController::press(int buttonType) {
    m_field->setText(m_field->text() + VQX3DialPadHelper::stringForButtonType(buttonType));
    // The transfer and add pads take a number; their keys are no tones for a call.
    if (m_delegate && m_mode != TransferMode && m_mode != AddMode) {
        m_delegate->dialPadDidSelectDialButton(buttonType);
    }
}

void VQX3DialPadWindowController::keyPressEvent(QKeyEvent* event) {
    const int buttonType = VQX3DialPadHelper::buttonTypeForString(event->text());
    if (buttonType != VQX3DialPadHelper::InvalidButtonType) {
        press(buttonType);
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        m_field->backspace();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_delegate && !dialPadText().isEmpty()) {
        if (m_mode == TransferMode) {
            transfer();
        } else if (m_mode == AddMode) {
            add();
        } else {
            m_delegate->audioCallWithNumber(dialPadText());
        }
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hideDialPad();
        return;
    }
    QWidget::keyPressEvent(event);
}
