#pragma once

#include "VQX3ContactDetailsEditableFieldView.h"

#include <QPointer>
#include <QWidget>

inline const QString VQX3AutomationContactDetailsFavoriteButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsFavoriteButtonIdentifier");
inline const QString VQX3AutomationContactDetailsViewAddressViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewAddressViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewAvatarViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewAvatarViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewBottomButtonsViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewBottomButtonsViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewCompanyViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewCompanyViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactContainerViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactContainerViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactDetailsEndpointsViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactDetailsEndpointsViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewManagerViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewManagerViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewRecentViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewRecentViewIdentifier");
inline const QString VQX3AutomationContactDetailsAddFavoriteButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddFavoriteButtonIdentifier");
inline const QString VQX3AutomationContactDetailsAddToContactsButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddToContactsButtonIdentifier");
inline const QString VQX3AutomationContactDetailsAddToGroupButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddToGroupButtonIdentifier");
inline const QString VQX3AutomationContactDetailsRemoveContactButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsRemoveContactButtonIdentifier");
inline const QString VQX3AutomationContactDetailsRemoveFavoriteButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsRemoveFavoriteButtonIdentifier");
inline const QString VQX3AutomationContactDetailsViewAddToContactsTopBorderIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewAddToContactsTopBorderIdentifier");
inline const QString VQX3AutomationContactDetailsViewAddToGroupTopBorderIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewAddToGroupTopBorderIdentifier");
inline const QString VQX3AutomationContactDetailsViewAvatarRoundImageViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewAvatarRoundImageViewIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactAddressFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactAddressFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactCityFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactCityFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactCompanyFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactCompanyFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactCountryFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactCountryFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactDeptFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactDeptFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactLocationFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactLocationFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactManagerFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactManagerFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactNameField1Identifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactNameField1Identifier");
inline const QString VQX3AutomationContactDetailsViewContactNameField2Identifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactNameField2Identifier");
inline const QString VQX3AutomationContactDetailsViewContactNameField3Identifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactNameField3Identifier");
inline const QString VQX3AutomationContactDetailsViewContactPostcodeFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactPostcodeFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewContactStateFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewContactStateFieldIdentifier");
inline const QString VQX3AutomationContactDetailsViewDeptLabelIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewDeptLabelIdentifier");
inline const QString VQX3AutomationContactDetailsViewFavoriteContactTopBorderIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewFavoriteContactTopBorderIdentifier");
inline const QString VQX3AutomationContactDetailsViewFirstAndLastNameRequiredMessageIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewFirstAndLastNameRequiredMessageIdentifier");
inline const QString VQX3AutomationContactDetailsViewHorizontalLineIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewHorizontalLineIdentifier");
inline const QString VQX3AutomationContactDetailsViewManagerLabelIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewManagerLabelIdentifier");
inline const QString VQX3AutomationContactDetailsViewPhoneOrEmailRequiredMessageIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewPhoneOrEmailRequiredMessageIdentifier");
inline const QString VQX3AutomationContactDetailsViewPresenceImageIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewPresenceImageIdentifier");
inline const QString VQX3AutomationContactDetailsViewRemoveContactTopBorderIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewRemoveContactTopBorderIdentifier");
inline const QString VQX3AutomationContactDetailsAddToGroupComboBoxIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsAddToGroupComboBoxIdentifier");
inline const QString VQX3AutomationContactDetailsViewVerticalLineIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsViewVerticalLineIdentifier");

class QLabel;
class QPushButton;
class QToolButton;
class VQX3HoverButton;
class VQX3CustomComboBox;
class QVBoxLayout;

// The pane's buttons: each click reaches the controller once.
class VQX3ContactDetailsViewDelegate {
public:
    virtual ~VQX3ContactDetailsViewDelegate() = default;
    virtual void didClickRemoveContact() = 0;
    virtual void didClickAddContactToFavorites() = 0;
    virtual void didClickRemoveContactFromFavorites() = 0;
    virtual void didClickFavoriteButton() = 0;
    virtual void didClickAddToContacts() = 0;
    virtual void didClickAddToGroup() = 0;
};

// The content of the contact details pane and of the contact form: the picture and
// three name lines with the favourite star, the company, address and manager blocks,
// the last call and message (details only), the host of the address sections and the
// buttons at the bottom. It decides nothing about content: its controller fills it,
// and shows or collapses blocks and buttons by their heights (0 takes a block away).
// Whether it edits is fixed when it is made.
class VQX3ContactDetailsView : public QWidget {
    Q_OBJECT
public:
    // Heights of the blocks and buttons as they show.
    static constexpr int CompanyHeight = 50;
    static constexpr int AddressHeight = 66;
    static constexpr int ManagerSideBySideHeight = 50;
    static constexpr int ManagerStackedHeight = 86;
    static constexpr int RecentHeight = 63;
    static constexpr int ButtonHeight = 38;
    static constexpr int BorderHeight = 1;
    static constexpr int ManagerLabelMaxWidth = 60;

    VQX3ContactDetailsView(bool inEditMode, bool extendedContactDetailsAvailable, bool messagingEnabled,
                           QWidget* parent = nullptr);
    ~VQX3ContactDetailsView() override;

    // The manager's and the department's captions go beside their fields when both are
    // short (the manager's under 60 points, the department's at most 60), else above them.
    static bool managerCaptionsSideBySide(qreal managerCaptionWidth, qreal departmentCaptionWidth);

    bool inEditMode() const { return m_editMode; }
    bool isExtendedContactDetailsAvailable() const { return m_extended; }
    void setDelegate(VQX3ContactDetailsViewDelegate* delegate) { m_delegate = delegate; }

    QLabel* firstAndLastNameRequiredMessage() const { return m_firstAndLastNameRequiredMessage; }
    QLabel* phoneOrEmailRequiredMessage() const { return m_phoneOrEmailRequiredMessage; }
    QLabel* avatarRoundImageView() const { return m_avatar; }
    QLabel* presenceImage() const { return m_presence; }
    VQX3ContactDetailsEditableFieldView* contactNameField1() const { return m_name1; }
    VQX3ContactDetailsEditableFieldView* contactNameField2() const { return m_name2; }
    VQX3ContactDetailsEditableFieldView* contactNameField3() const { return m_name3; }
    VQX3HoverButton* favoriteButton() const { return m_favoriteButton; }
    QWidget* companyView() const { return m_companyView; }
    VQX3ContactDetailsEditableFieldView* contactCompanyField() const { return m_company; }
    VQX3ContactDetailsEditableFieldView* contactLocationField() const { return m_location; }
    QWidget* addressView() const { return m_addressView; }
    VQX3ContactDetailsEditableFieldView* contactAddressField() const { return m_street; }
    VQX3ContactDetailsEditableFieldView* contactCityField() const { return m_city; }
    VQX3ContactDetailsEditableFieldView* contactStateField() const { return m_state; }
    VQX3ContactDetailsEditableFieldView* contactCountryField() const { return m_country; }
    VQX3ContactDetailsEditableFieldView* contactPostcodeField() const { return m_postcode; }
    QWidget* managerView() const { return m_managerView; }
    QLabel* managerLabel() const { return m_managerLabel; }
    QLabel* deptLabel() const { return m_deptLabel; }
    VQX3ContactDetailsEditableFieldView* contactManagerField() const { return m_manager; }
    VQX3ContactDetailsEditableFieldView* contactDeptField() const { return m_dept; }
    bool managerCaptionsAreSideBySide() const { return m_managerSideBySide; }
    QWidget* recentView() const { return m_recentView; }
    QWidget* recentMessageView() const { return m_recentMessageView; }
    QLabel* recentCallButton() const { return m_recentCallButton; }
    QLabel* recentMessageButton() const { return m_recentMessageButton; }
    QLabel* recentCallLabel() const { return m_recentCallLabel; }
    QLabel* recentMessageLabel() const { return m_recentMessageLabel; }
    QWidget* contactDetailsEndpointsView() const { return m_endpointsView; }
    QPushButton* addContactToFavoritesButton() const { return m_addFavorite; }
    QPushButton* removeContactFromFavoritesButton() const { return m_removeFavorite; }
    QPushButton* addToGroupButton() const { return m_addToGroup; }
    // The hidden anchor of the groups list the controller opens beside the button.
    VQX3CustomComboBox* addToGroupComboBox() const { return m_addToGroupComboBox; }
    QPushButton* removeContactButton() const { return m_removeContact; }
    QPushButton* addToContactsButton() const { return m_addToContacts; }
    QWidget* favoriteContactTopBorder() const { return m_favoriteBorder; }
    QWidget* addToGroupTopBorder() const { return m_addToGroupBorder; }
    QWidget* removeContactTopBorder() const { return m_removeBorder; }
    QWidget* addToContactsTopBorder() const { return m_addToContactsBorder; }

    // A block or button with its height: 0 takes it away.
    static void setBlockHeight(QWidget* block, int height);
    static int blockHeight(const QWidget* block);
    void setAddContactButtonVisible(bool visible);
    // The manager block shows only the rows that have a value (caption and field
    // together); without either it takes no room.
    void setManagerRowsVisible(bool manager, bool department);
    // The block's height for the rows shown (0, 1 or 2), side by side or stacked.
    static int managerBlockHeight(bool sideBySide, int rows);

    // The Tab chain of the form: from the first name through the department.
    bool keyNavigationEnabled() const;
    QWidget* firstKeyView() const;
    void setNextKeyNavigatableObject(VQX3ContactDetailsEditableFieldView* next);
    QList<VQX3ContactDetailsEditableFieldView*> editableFields() const;

private:
    QLabel* makeHint(const QString& text, const QString& name);
    VQX3ContactDetailsEditableFieldView* makeField(const QString& name, QWidget* parent);
    QPushButton* makeButton(const QString& text, const QString& colorKey, const QString& name);
    QWidget* makeBorder(const QString& name);
    void buildAvatarSection(QVBoxLayout* container);
    void buildCompanySection(QVBoxLayout* container);
    void buildAddressSection(QVBoxLayout* container);
    void buildManagerSection(QVBoxLayout* container);
    void buildRecentSection(QVBoxLayout* container, bool messagingEnabled);
    void buildBottomArea(QVBoxLayout* outer);

    bool m_editMode = false;
    bool m_extended = false;
    bool m_managerSideBySide = true;
    VQX3ContactDetailsViewDelegate* m_delegate = nullptr;
    QPointer<VQX3ContactDetailsEditableFieldView> m_next;
    QLabel* m_firstAndLastNameRequiredMessage = nullptr;
    QLabel* m_phoneOrEmailRequiredMessage = nullptr;
    QLabel* m_avatar = nullptr;
    QLabel* m_presence = nullptr;
    VQX3ContactDetailsEditableFieldView* m_name1 = nullptr;
    VQX3ContactDetailsEditableFieldView* m_name2 = nullptr;
    VQX3ContactDetailsEditableFieldView* m_name3 = nullptr;
    VQX3HoverButton* m_favoriteButton = nullptr;
    QWidget* m_companyView = nullptr;
    VQX3ContactDetailsEditableFieldView* m_company = nullptr;
    VQX3ContactDetailsEditableFieldView* m_location = nullptr;
    QWidget* m_addressView = nullptr;
    VQX3ContactDetailsEditableFieldView* m_street = nullptr;
    VQX3ContactDetailsEditableFieldView* m_city = nullptr;
    VQX3ContactDetailsEditableFieldView* m_state = nullptr;
    VQX3ContactDetailsEditableFieldView* m_country = nullptr;
    VQX3ContactDetailsEditableFieldView* m_postcode = nullptr;
    QWidget* m_managerView = nullptr;
    QLabel* m_managerLabel = nullptr;
    QLabel* m_deptLabel = nullptr;
    VQX3ContactDetailsEditableFieldView* m_manager = nullptr;
    VQX3ContactDetailsEditableFieldView* m_dept = nullptr;
    QWidget* m_recentView = nullptr;
    QWidget* m_recentMessageView = nullptr;
    QLabel* m_recentCallButton = nullptr;
    QLabel* m_recentMessageButton = nullptr;
    QLabel* m_recentCallLabel = nullptr;
    QLabel* m_recentMessageLabel = nullptr;
    QWidget* m_endpointsView = nullptr;
    QWidget* m_bottomButtonsView = nullptr;
    QPushButton* m_addFavorite = nullptr;
    QPushButton* m_removeFavorite = nullptr;
    QPushButton* m_addToGroup = nullptr;
    VQX3CustomComboBox* m_addToGroupComboBox = nullptr;
    QPushButton* m_removeContact = nullptr;
    QPushButton* m_addToContacts = nullptr;
    QWidget* m_favoriteBorder = nullptr;
    QWidget* m_addToGroupBorder = nullptr;
    QWidget* m_removeBorder = nullptr;
    QWidget* m_addToContactsBorder = nullptr;
};
