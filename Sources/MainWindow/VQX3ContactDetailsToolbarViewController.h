#pragma once

#include "Sources/MainWindow/VQX3ContactTabMode.h"

#include <QString>
#include <QWidget>

#include <functional>

inline const QString VQX3AutomationContactDetailsToolbarNewContactLabelIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsToolbarNewContactLabelIdentifier");
inline const QString VQX3AutomationContactDetailsToolbarAddButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsToolbarAddButtonIdentifier");
inline const QString VQX3AutomationContactDetailsToolbarBackButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsToolbarBackButtonIdentifier");
inline const QString VQX3AutomationContactDetailsToolbarDoneButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsToolbarDoneButtonIdentifier");
inline const QString VQX3AutomationContactDetailsToolbarEditButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsToolbarEditButtonIdentifier");
inline const QString VQX3AutomationContactDetailsToolbarViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsToolbarViewIdentifier");

class QLabel;
class QPushButton;

class VQX3ContactDetailsToolbarViewControllerDelegate {
public:
    virtual ~VQX3ContactDetailsToolbarViewControllerDelegate() = default;
    virtual void closeContactDetails() = 0;
    virtual void editContactDetails() = 0;
    virtual void saveContactDetails() = 0;
    virtual void updateContactDetails() = 0;
};

// The bar above the contact details pane. Its buttons follow the tab mode: Back and
// Edit for a listed contact, Cancel and Done for its edit form, Cancel and Add for a
// savable search result or a new contact, Back and Add for an addable directory
// contact, none without details.
class VQX3ContactDetailsToolbarViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ContactDetailsToolbarViewController");
    inline static const QString NibName = QStringLiteral("VQX3ContactDetailsToolbarView");

    VQX3ContactDetailsToolbarViewController(VQX3ContactDetailsToolbarViewControllerDelegate* delegate,
                                            VQX3ContactTabMode mode, QWidget* parent = nullptr);

    VQX3ContactTabMode mode() const { return m_mode; }
    void setMode(VQX3ContactTabMode mode);
    bool isUpdateAllowed() const { return m_updateAllowed; }
    // Whether Edit is offered for a listed contact.
    void setUpdateAllowed(bool allowed);
    bool contactIsLoggedInUser() const { return m_contactIsLoggedInUser; }
    // The signed-in user's own contact cannot be added to the list.
    void setContactIsLoggedInUser(bool loggedInUser);
    // Ignored while saving.
    void setSaveButtonEnabled(bool enabled, const QString& tooltipMessage);
    bool isSaveInProgress() const { return m_saveInProgress; }
    void setSaveInProgress(bool inProgress);
    void refreshButtonsState();
    // Whether the contacts manager may add contacts now (Add of a savable search result
    // or an addable directory contact); allowed
    // when unset.
    void setAddContactAllowed(std::function<bool()> allowed) { m_addContactAllowed = std::move(allowed); }
    QLabel* contactLabel() const { return m_contactLabel; }

    QPushButton* leftButton() const { return m_leftButton; }
    QPushButton* editButton() const { return m_editButton; }
    QPushButton* doneButton() const { return m_doneButton; }
    QPushButton* addButton() const { return m_addButton; }

private:
    void applyRightButtonState();
    void setLeftButtonTitle(const QString& title);
    VQX3ContactDetailsToolbarViewControllerDelegate* m_delegate = nullptr;
    VQX3ContactTabMode m_mode = VQX3ContactTabMode::ViewContact;
    bool m_updateAllowed = false;
    bool m_contactIsLoggedInUser = false;
    bool m_saveEnabled = false;
    bool m_saveInProgress = false;
    QPushButton* m_leftButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_doneButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QLabel* m_contactLabel = nullptr;
    std::function<bool()> m_addContactAllowed;
};
