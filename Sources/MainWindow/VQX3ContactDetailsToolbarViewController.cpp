#include "VQX3ContactDetailsToolbarViewController.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton* makeButton(const QString& identifier, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(identifier);
    button->setAccessibleName(title);
    return button;
}

using Mode = VQX3ContactTabMode;

// A listed contact and an addable directory contact go back to the list; the forms
// and a savable result are cancelled.
bool showsBack(Mode mode) { return mode == Mode::ViewContact || mode == Mode::AddableDirectoryContact; }

QString backTitle() { return VQX3LocalizedString("VQX3ContactDetailsToolbarButtonTitleBack", "Back"); }
QString cancelTitle() { return VQX3LocalizedString("VQX3ContactDetailsToolbarButtonTitleCancel", "Cancel"); }

} // namespace

VQX3ContactDetailsToolbarViewController::VQX3ContactDetailsToolbarViewController(
    VQX3ContactDetailsToolbarViewControllerDelegate* delegate, VQX3ContactTabMode mode, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_mode(mode) {
    setObjectName(VQX3AutomationContactDetailsToolbarViewIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3ContactDetailsToolbar.AccessibleName", "Contact details toolbar"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    setPalette(colours);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    m_leftButton = makeButton(VQX3AutomationContactDetailsToolbarBackButtonIdentifier,
                              VQX3LocalizedString("VQX3ContactDetailsToolbarButtonTitleBack", "Back"), this);
    m_editButton = makeButton(VQX3AutomationContactDetailsToolbarEditButtonIdentifier,
                              VQX3LocalizedString("VQX3ContactDetailsToolbarButtonTitleEdit", "Edit"), this);
    m_doneButton = makeButton(VQX3AutomationContactDetailsToolbarDoneButtonIdentifier,
                              VQX3LocalizedString("VQX3ContactDetailsToolbarButtonTitleDone", "Done"), this);
    m_addButton = makeButton(VQX3AutomationContactDetailsToolbarAddButtonIdentifier,
                             VQX3LocalizedString("VQX3ContactDetailsToolbarButtonTitleAdd", "Add"), this);
    m_contactLabel = new QLabel(VQX3LocalizedString("VQX3ContactDetailsToolbarAddContactLabel", "New Contact"), this);
    m_contactLabel->setObjectName(VQX3AutomationContactDetailsToolbarNewContactLabelIdentifier);
    m_contactLabel->setAlignment(Qt::AlignCenter);
    m_contactLabel->hide();
    row->addWidget(m_leftButton);
    row->addStretch(1);
    row->addWidget(m_contactLabel);
    row->addStretch(1);
    row->addWidget(m_editButton);
    row->addWidget(m_doneButton);
    row->addWidget(m_addButton);
    connect(m_leftButton, &QPushButton::clicked, this, [this] {
        VQX3Log::info("[%@] contact details toolbar back button", ClassName);
        if (m_delegate) {
            m_delegate->closeContactDetails();
        }
        for (QPushButton* button : {m_editButton, m_doneButton, m_addButton}) {
            button->setToolTip(QString());
        }
        setSaveInProgress(false);
    });
    connect(m_editButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->editContactDetails();
        }
    });
    // The save state is taken before the request goes out, so that a result answered
    // at once ends it rather than being overtaken by it.
    connect(m_addButton, &QPushButton::clicked, this, [this] {
        setSaveButtonEnabled(false, QString());
        setSaveInProgress(true);
        if (m_delegate) {
            m_delegate->saveContactDetails();
        }
    });
    connect(m_doneButton, &QPushButton::clicked, this, [this] {
        setSaveButtonEnabled(false, QString());
        setSaveInProgress(true);
        if (m_delegate) {
            m_delegate->updateContactDetails();
        }
    });
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::setMode(VQX3ContactTabMode mode) {
    m_mode = mode;
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::setUpdateAllowed(bool allowed) {
    m_updateAllowed = allowed; // applies at the next refresh
}

void VQX3ContactDetailsToolbarViewController::setContactIsLoggedInUser(bool loggedInUser) {
    // The own contact's answer comes after the form has reported its fields: the mode's
    // rule is applied again only when the answer changes something.
    if (m_contactIsLoggedInUser == loggedInUser) {
        return;
    }
    m_contactIsLoggedInUser = loggedInUser;
    refreshButtonsState();
}

void VQX3ContactDetailsToolbarViewController::setSaveButtonEnabled(bool enabled, const QString& tooltipMessage) {
    if (m_saveInProgress) {
        return;
    }
    m_saveEnabled = enabled;
    for (QPushButton* button : {m_editButton, m_doneButton, m_addButton}) {
        button->setToolTip(tooltipMessage);
    }
    applyRightButtonState();
}

void VQX3ContactDetailsToolbarViewController::setLeftButtonTitle(const QString& title) {
    m_leftButton->setText(title);
    m_leftButton->setAccessibleName(title);
    // The back picture shows before the title, except while the button reads Cancel.
    static const QIcon back(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("contact-details-back"))));
    m_leftButton->setIcon(title == cancelTitle() ? QIcon() : back);
}

void VQX3ContactDetailsToolbarViewController::setSaveInProgress(bool inProgress) {
    setLeftButtonTitle(inProgress ? backTitle() : cancelTitle());
    m_saveInProgress = inProgress;
    applyRightButtonState();
}

void VQX3ContactDetailsToolbarViewController::applyRightButtonState() {
    const bool enabled = m_saveEnabled && !m_saveInProgress;
    m_editButton->setEnabled(enabled);
    m_doneButton->setEnabled(enabled);
    m_addButton->setEnabled(enabled);
}

void VQX3ContactDetailsToolbarViewController::refreshButtonsState() {
    const bool addAllowed = !m_addContactAllowed || m_addContactAllowed();
    switch (m_mode) {
    case Mode::ViewContact:
        m_saveEnabled = m_updateAllowed;
        break;
    case Mode::EditContact:
        m_saveEnabled = true;
        break;
    case Mode::SavableSearchResult:
        m_saveEnabled = addAllowed && !m_contactIsLoggedInUser;
        break;
    case Mode::NewContact:
        m_saveEnabled = false; // until the form reports its fields filled
        break;
    case Mode::AddableDirectoryContact:
        m_saveEnabled = addAllowed;
        break;
    default:
        return; // no details: the buttons stay as they were
    }
    m_leftButton->setVisible(true);
    setLeftButtonTitle(showsBack(m_mode) ? backTitle() : cancelTitle());
    m_editButton->setVisible(m_mode == Mode::ViewContact);
    m_doneButton->setVisible(m_mode == Mode::EditContact);
    m_addButton->setVisible(m_mode == Mode::SavableSearchResult || m_mode == Mode::NewContact ||
                            m_mode == Mode::AddableDirectoryContact);
    if (m_mode == Mode::SavableSearchResult || m_mode == Mode::NewContact) {
        m_contactLabel->show();
    } else if (m_mode != Mode::AddableDirectoryContact) {
        m_contactLabel->hide();
    }
    applyRightButtonState();
}
