#include "VQX3ContactDetailsToolbarViewController.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

QPushButton* makeButton(const QString& identifier, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(identifier);
    button->setAccessibleName(title);
    return button;
}

} // namespace

VQX3ContactDetailsToolbarViewController::VQX3ContactDetailsToolbarViewController(
    VQX3ContactDetailsToolbarViewControllerDelegate* delegate, int mode, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_mode(mode) {
    setObjectName(NibName);
    setAccessibleName(VQX3LocalizedString("VQX3ContactDetailsToolbar.AccessibleName", "Contact details toolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    m_leftButton = makeButton(QStringLiteral("VQX3AutomationContactDetailsToolbarBackButtonIdentifier"),
                              VQX3LocalizedString("VQX3ContactDetailsToolbar.Back", "Back"), this);
    m_editButton = makeButton(QStringLiteral("VQX3AutomationContactDetailsToolbarEditButtonIdentifier"),
                              VQX3LocalizedString("VQX3ContactDetailsToolbar.Edit", "Edit"), this);
    m_doneButton = makeButton(QStringLiteral("VQX3AutomationContactDetailsToolbarDoneButtonIdentifier"),
                              VQX3LocalizedString("VQX3ContactDetailsToolbar.Done", "Done"), this);
    m_addButton = makeButton(QStringLiteral("VQX3AutomationContactDetailsToolbarAddButtonIdentifier"),
                             VQX3LocalizedString("VQX3ContactDetailsToolbar.Add", "Add"), this);
    row->addWidget(m_leftButton);
    row->addStretch(1);
    row->addWidget(m_editButton);
    row->addWidget(m_doneButton);
    row->addWidget(m_addButton);
    connect(m_leftButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->closeContactDetails();
        }
    });
    connect(m_editButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->editContactDetails();
        }
    });
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        setSaveInProgress(true);
        if (m_delegate) {
            m_delegate->saveContactDetails();
        }
    });
    connect(m_doneButton, &QPushButton::clicked, this, [this] {
        setSaveInProgress(true);
        if (m_delegate) {
            m_delegate->updateContactDetails();
        }
    });
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::setMode(int mode) {
    m_mode = mode;
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::setUpdateAllowed(bool allowed) {
    m_updateAllowed = allowed;
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::setContactIsLoggedInUser(bool loggedInUser) {
    m_contactIsLoggedInUser = loggedInUser;
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::setSaveButtonEnabled(bool enabled, const QString& tooltipMessage) {
    if (m_saveInProgress) {
        return;
    }
    m_saveEnabled = enabled;
    m_addButton->setToolTip(tooltipMessage);
    m_doneButton->setToolTip(tooltipMessage);
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::setSaveInProgress(bool inProgress) {
    m_saveInProgress = inProgress;
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::refreshButtonsState() {
    const bool back = m_mode == 0 || m_mode == 4;
    const bool cancel = m_mode == 1 || m_mode == 2 || m_mode == 3;
    m_leftButton->setVisible(back || cancel);
    const QString left = back || m_saveInProgress ? VQX3LocalizedString("VQX3ContactDetailsToolbar.Back", "Back")
                                                  : VQX3LocalizedString("VQX3ContactDetailsToolbar.Cancel", "Cancel");
    m_leftButton->setText(left);
    m_leftButton->setAccessibleName(left);
    m_editButton->setVisible(m_mode == 0);
    m_editButton->setEnabled(m_updateAllowed);
    m_doneButton->setVisible(m_mode == 1);
    m_doneButton->setEnabled(m_saveEnabled && !m_saveInProgress);
    m_addButton->setVisible(m_mode == 2 || m_mode == 3 || m_mode == 4);
    m_addButton->setEnabled(!m_saveInProgress && !m_contactIsLoggedInUser && m_saveEnabled);
}
