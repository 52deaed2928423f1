#include "VQX3ContactDetailsView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"

#include "Platform/Foundation/Localization.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QToolTip>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int RightMargin = 38;
constexpr int FieldIndent = 88;
constexpr int RecentMargin = 5;

void colourText(QWidget* widget, QPalette::ColorRole role, const QString& key) {
    QPalette colours = widget->palette();
    colours.setColor(role, VQX3ColorExtension::colorForKeyPath(key));
    widget->setPalette(colours);
}

QWidget* lineOf(QWidget* parent, const QString& name) {
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    line->setAutoFillBackground(true);
    colourText(line, QPalette::Window, QStringLiteral("VQX3LightGray"));
    return line;
}

QLabel* plainLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

bool VQX3ContactDetailsView::managerCaptionsSideBySide(qreal managerCaptionWidth, qreal departmentCaptionWidth) {
    return managerCaptionWidth < ManagerLabelMaxWidth && departmentCaptionWidth <= ManagerLabelMaxWidth;
}

void VQX3ContactDetailsView::setBlockHeight(QWidget* block, int height) {
    if (!block) {
        return;
    }
    block->setFixedHeight(std::max(0, height));
    block->setVisible(height > 0);
}

int VQX3ContactDetailsView::blockHeight(const QWidget* block) {
    return block && !block->isHidden() ? block->maximumHeight() : 0;
}

int VQX3ContactDetailsView::managerBlockHeight(bool sideBySide, int rows) {
    if (rows <= 0) {
        return 0;
    }
    // Each row missing takes its line away: the field's (side by side), or the
    // caption's and the field's (stacked).
    const int full = sideBySide ? ManagerSideBySideHeight : ManagerStackedHeight;
    const int row = sideBySide ? 18 : 36;
    return full - (2 - std::min(rows, 2)) * row;
}

void VQX3ContactDetailsView::setManagerRowsVisible(bool manager, bool department) {
    m_managerLabel->setVisible(manager);
    m_manager->setVisible(manager);
    m_deptLabel->setVisible(department);
    m_dept->setVisible(department);
    setBlockHeight(m_managerView, managerBlockHeight(m_managerSideBySide, int(manager) + int(department)));
}

VQX3ContactDetailsView::VQX3ContactDetailsView(bool inEditMode, bool extendedContactDetailsAvailable,
                                               bool messagingEnabled, QWidget* parent)
    : QWidget(parent), m_editMode(inEditMode), m_extended(extendedContactDetailsAvailable) {
    setObjectName(VQX3AutomationContactDetailsViewIdentifier);
    setAutoFillBackground(true);
    colourText(this, QPalette::Window, QStringLiteral("VQX3White"));
    auto* outer = new QVBoxLayout(this);
    // The view is as high as its blocks; the scroll view around it scrolls.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* containerView = new QWidget(this);
    containerView->setObjectName(VQX3AutomationContactDetailsViewContactContainerViewIdentifier);
    auto* container = new QVBoxLayout(containerView);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    m_firstAndLastNameRequiredMessage =
        makeHint(VQX3LocalizedString("VQX3ContactFirstAndLastNameRequiredMessage",
                                     "At least first name AND last name are required."),
                 VQX3AutomationContactDetailsViewFirstAndLastNameRequiredMessageIdentifier);
    m_phoneOrEmailRequiredMessage = makeHint(VQX3LocalizedString("VQX3ContactPhoneOrEmailRequiredMessage",
                                                                 "At least phone number OR email address is required."),
                                             VQX3AutomationContactDetailsViewPhoneOrEmailRequiredMessageIdentifier);
    container->addWidget(m_firstAndLastNameRequiredMessage); // centres its own lines
    buildAvatarSection(container);
    buildCompanySection(container);
    buildAddressSection(container);
    buildManagerSection(container);
    container->addSpacing(15);
    buildRecentSection(container, messagingEnabled);
    container->addWidget(m_phoneOrEmailRequiredMessage);
    outer->addWidget(containerView);

    m_endpointsView = new QWidget(this);
    m_endpointsView->setObjectName(VQX3AutomationContactDetailsViewContactDetailsEndpointsViewIdentifier);
    auto* endpoints = new QVBoxLayout(m_endpointsView);
    endpoints->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_endpointsView);
    buildBottomArea(outer);
    outer->addStretch(1);

    for (VQX3ContactDetailsEditableFieldView* field : editableFields()) {
        field->editable(false);
    }
    if (m_editMode) {
        const auto fields = editableFields();
        for (qsizetype i = 0; i + 1 < fields.size(); ++i) {
            fields.at(i)->setNextKeyNavigatableObject(fields.at(i + 1));
        }
    }
}

VQX3ContactDetailsView::~VQX3ContactDetailsView() = default;

namespace {

// A hint on one line: cut at the tail when the pane is narrower, its whole text then
// shown as the tooltip.
class HintLabel : public VQX3ElidedLabel {
public:
    using VQX3ElidedLabel::VQX3ElidedLabel;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            if (shownText() == text()) {
                QToolTip::hideText();
                event->ignore();
                return true;
            }
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
            return true;
        }
        return VQX3ElidedLabel::event(event);
    }
};

} // namespace

QLabel* VQX3ContactDetailsView::makeHint(const QString& text, const QString& name) {
    auto* hint = new HintLabel(this);
    hint->setObjectName(name);
    hint->setTextInteractionFlags(Qt::NoTextInteraction);
    if (!m_editMode) {
        setBlockHeight(hint, 0);
        return hint;
    }
    hint->setText(text);
    hint->setAccessibleName(text);
    hint->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueItalic"),
                                                 QStringLiteral("VQX3DefaultFontSize")));
    colourText(hint, QPalette::WindowText, QStringLiteral("VQX3MidGray"));
    // Centred, kept 5 points inside the container; a long text gives way rather than
    // widening the pane.
    hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    hint->setAlignment(Qt::AlignCenter);
    hint->setContentsMargins(5, 4, 5, 0);
    return hint;
}

VQX3ContactDetailsEditableFieldView* VQX3ContactDetailsView::makeField(const QString& name, QWidget* parent) {
    auto* field = new VQX3ContactDetailsEditableFieldView(parent);
    field->setObjectName(name);
    return field;
}

QPushButton* VQX3ContactDetailsView::makeButton(const QString& text, const QString& colorKey, const QString& name) {
    auto* button = new QPushButton(text, m_bottomButtonsView);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    colourText(button, QPalette::ButtonText, colorKey);
    setBlockHeight(button, 0);
    return button;
}

QWidget* VQX3ContactDetailsView::makeBorder(const QString& name) {
    QWidget* border = lineOf(m_bottomButtonsView, name);
    setBlockHeight(border, 0);
    return border;
}

void VQX3ContactDetailsView::buildAvatarSection(QVBoxLayout* container) {
    auto* avatarView = new QWidget(this);
    avatarView->setObjectName(VQX3AutomationContactDetailsViewAvatarViewIdentifier);
    avatarView->setFixedHeight(88);
    auto* row = new QHBoxLayout(avatarView);
    row->setContentsMargins(14, 14, 14, 0);
    row->setSpacing(14);
    m_avatar = plainLabel(avatarView, VQX3AutomationContactDetailsViewAvatarRoundImageViewIdentifier);
    m_avatar->setFixedSize(60, 60);
    m_avatar->setScaledContents(true);
    row->addWidget(m_avatar, 0, Qt::AlignTop);
    m_presence = plainLabel(avatarView, VQX3AutomationContactDetailsViewPresenceImageIdentifier);
    m_presence->setFixedSize(14, 14);
    m_presence->setScaledContents(true);
    // On the picture's top left corner.
    m_presence->move(14, 14);
    m_presence->raise();
    auto* names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    m_name1 = makeField(VQX3AutomationContactDetailsViewContactNameField1Identifier, avatarView);
    m_name2 = makeField(VQX3AutomationContactDetailsViewContactNameField2Identifier, avatarView);
    m_name3 = makeField(VQX3AutomationContactDetailsViewContactNameField3Identifier, avatarView);
    for (auto* field : {m_name1, m_name2, m_name3}) {
        field->setFixedHeight(25);
        names->addWidget(field);
    }
    names->addStretch(1);
    row->addLayout(names, 1);
    m_favoriteButton = new VQX3HoverButton(avatarView);
    m_favoriteButton->setObjectName(VQX3AutomationContactDetailsFavoriteButtonIdentifier);
    m_favoriteButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("contact-favorites-n")));
    m_favoriteButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("contact-favorites-nh")));
    m_favoriteButton->setButtonTitle(QString());
    m_favoriteButton->setFixedSize(24, 24);
    m_favoriteButton->setEnabled(false);
    m_favoriteButton->setAccessibleName(VQX3LocalizedString("VQX3Contacts.details.favorite", "Favorite"));
    row->addWidget(m_favoriteButton, 0, Qt::AlignTop);
    connect(m_favoriteButton, &QAbstractButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->didClickFavoriteButton();
        }
    });
    container->addWidget(avatarView);
}

void VQX3ContactDetailsView::buildCompanySection(QVBoxLayout* container) {
    m_companyView = new QWidget(this);
    m_companyView->setObjectName(VQX3AutomationContactDetailsViewCompanyViewIdentifier);
    auto* column = new QVBoxLayout(m_companyView);
    column->setContentsMargins(FieldIndent, 15, RightMargin, 0);
    column->setSpacing(0);
    m_company = makeField(VQX3AutomationContactDetailsViewContactCompanyFieldIdentifier, m_companyView);
    m_location = makeField(VQX3AutomationContactDetailsViewContactLocationFieldIdentifier, m_companyView);
    for (auto* field : {m_company, m_location}) {
        field->setFixedHeight(18);
        column->addWidget(field);
    }
    setBlockHeight(m_companyView, CompanyHeight);
    container->addWidget(m_companyView);
}

void VQX3ContactDetailsView::buildAddressSection(QVBoxLayout* container) {
    m_addressView = new QWidget(this);
    m_addressView->setObjectName(VQX3AutomationContactDetailsViewAddressViewIdentifier);
    auto* grid = new QGridLayout(m_addressView);
    grid->setContentsMargins(FieldIndent, 15, RightMargin, 0);
    grid->setSpacing(0);
    m_street = makeField(VQX3AutomationContactDetailsViewContactAddressFieldIdentifier, m_addressView);
    m_city = makeField(VQX3AutomationContactDetailsViewContactCityFieldIdentifier, m_addressView);
    m_state = makeField(VQX3AutomationContactDetailsViewContactStateFieldIdentifier, m_addressView);
    m_country = makeField(VQX3AutomationContactDetailsViewContactCountryFieldIdentifier, m_addressView);
    m_postcode = makeField(VQX3AutomationContactDetailsViewContactPostcodeFieldIdentifier, m_addressView);
    for (auto* field : {m_city, m_state, m_country, m_postcode}) {
        field->setFixedHeight(18);
    }
    grid->addWidget(m_street, 0, 0, 1, 3);
    grid->addWidget(m_city, 1, 0);
    grid->addWidget(m_state, 1, 1);
    // City, state and country side by side and equally wide; the postcode alone below.
    grid->addWidget(m_country, 1, 2);
    grid->addWidget(m_postcode, 2, 0, 1, 3);
    for (int column = 0; column < 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
    setBlockHeight(m_addressView, AddressHeight);
    container->addWidget(m_addressView);
}

void VQX3ContactDetailsView::buildManagerSection(QVBoxLayout* container) {
    m_managerView = new QWidget(this);
    m_managerView->setObjectName(VQX3AutomationContactDetailsViewManagerViewIdentifier);
    m_managerLabel = plainLabel(m_managerView, VQX3AutomationContactDetailsViewManagerLabelIdentifier);
    m_deptLabel = plainLabel(m_managerView, VQX3AutomationContactDetailsViewDeptLabelIdentifier);
    m_manager = makeField(VQX3AutomationContactDetailsViewContactManagerFieldIdentifier, m_managerView);
    m_dept = makeField(VQX3AutomationContactDetailsViewContactDeptFieldIdentifier, m_managerView);
    const QString managerCaption = VQX3LocalizedString("VQX3ContactManagerLabel", "Manager:");
    const QString deptCaption = VQX3LocalizedString("VQX3ContactDepartmentLabel", "Dept:");
    const QFontMetricsF metrics(m_managerLabel->font());
    m_managerSideBySide =
        managerCaptionsSideBySide(metrics.horizontalAdvance(managerCaption), metrics.horizontalAdvance(deptCaption));
    for (QWidget* widget : std::initializer_list<QWidget*>{m_managerLabel, m_deptLabel, m_manager, m_dept}) {
        widget->setFixedHeight(18);
    }
    for (QLabel* label : {m_managerLabel, m_deptLabel}) {
        label->setSizePolicy(m_managerSideBySide ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
        label->setAlignment((m_managerSideBySide ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (m_managerSideBySide) {
        auto* grid = new QGridLayout(m_managerView);
        grid->setContentsMargins(14, 15, RightMargin, 0);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(0);
        m_managerLabel->setFixedWidth(ManagerLabelMaxWidth);
        m_deptLabel->setFixedWidth(ManagerLabelMaxWidth);
        grid->addWidget(m_managerLabel, 0, 0);
        grid->addWidget(m_manager, 0, 1);
        grid->addWidget(m_deptLabel, 1, 0);
        grid->addWidget(m_dept, 1, 1);
        grid->setColumnStretch(1, 1);
        setBlockHeight(m_managerView, ManagerSideBySideHeight);
    } else {
        auto* column = new QVBoxLayout(m_managerView);
        column->setContentsMargins(FieldIndent, 15, RightMargin, 0);
        column->setSpacing(0);
        for (QWidget* widget : std::initializer_list<QWidget*>{m_managerLabel, m_manager, m_deptLabel, m_dept}) {
            column->addWidget(widget);
        }
        setBlockHeight(m_managerView, ManagerStackedHeight);
    }
    m_manager->inputTextField()->setAccessibleName(managerCaption);
    m_dept->inputTextField()->setAccessibleName(deptCaption);
    container->addWidget(m_managerView);
}

void VQX3ContactDetailsView::buildRecentSection(QVBoxLayout* container, bool messagingEnabled) {
    m_recentView = new QWidget(this);
    m_recentView->setObjectName(VQX3AutomationContactDetailsViewRecentViewIdentifier);
    container->addWidget(m_recentView);
    auto half = [this](const QString& name, QLabel*& button, QLabel*& label) {
        auto* view = new QWidget(m_recentView);
        view->setObjectName(name);
        auto* column = new QVBoxLayout(view);
        column->setContentsMargins(0, RecentMargin, 0, RecentMargin);
        column->setSpacing(0);
        button = plainLabel(view, name + QStringLiteral("Button"));
        button->setFixedSize(36, 36);
        button->setAlignment(Qt::AlignCenter);
        // A long last message ends in "…" inside its half, not cut at both sides.
        auto* elided = new VQX3ElidedLabel(view);
        elided->setObjectName(name + QStringLiteral("Label"));
        elided->setTextInteractionFlags(Qt::NoTextInteraction);
        elided->setContentsMargins(6, 0, 6, 0);
        label = elided;
        label->setFixedHeight(16);
        label->setAlignment(Qt::AlignCenter);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        column->addWidget(button, 0, Qt::AlignHCenter);
        column->addWidget(label);
        return view;
    };
    if (m_editMode) {
        setBlockHeight(m_recentView, 0);
        return;
    }
    auto* column = new QVBoxLayout(m_recentView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* horizontal = lineOf(m_recentView, VQX3AutomationContactDetailsViewHorizontalLineIdentifier);
    horizontal->setFixedHeight(BorderHeight);
    column->addWidget(horizontal);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(half(QStringLiteral("recentCallView"), m_recentCallButton, m_recentCallLabel), 1);
    if (messagingEnabled) {
        QWidget* vertical = lineOf(m_recentView, VQX3AutomationContactDetailsViewVerticalLineIdentifier);
        vertical->setFixedWidth(BorderHeight);
        row->addWidget(vertical);
        m_recentMessageView = half(QStringLiteral("recentMessageView"), m_recentMessageButton, m_recentMessageLabel);
        row->addWidget(m_recentMessageView, 1);
    }
    column->addLayout(row);
    setBlockHeight(m_recentView, RecentHeight);
}

void VQX3ContactDetailsView::buildBottomArea(QVBoxLayout* outer) {
    m_bottomButtonsView = new QWidget(this);
    m_bottomButtonsView->setObjectName(VQX3AutomationContactDetailsViewBottomButtonsViewIdentifier);
    auto* column = new QVBoxLayout(m_bottomButtonsView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString blue = QStringLiteral("VQX3MidBlue");
    m_favoriteBorder = makeBorder(VQX3AutomationContactDetailsViewFavoriteContactTopBorderIdentifier);
    m_addFavorite = makeButton(VQX3LocalizedString("VQX3Contacts.details.addFavorite", "Add as a Favorite"), blue,
                               VQX3AutomationContactDetailsAddFavoriteButtonIdentifier);
    m_removeFavorite = makeButton(VQX3LocalizedString("VQX3Contacts.details.removeFavorite", "Remove as a Favorite"),
                                  blue, VQX3AutomationContactDetailsRemoveFavoriteButtonIdentifier);
    m_addToGroupBorder = makeBorder(VQX3AutomationContactDetailsViewAddToGroupTopBorderIdentifier);
    m_addToGroup = makeButton(VQX3LocalizedString("VQX3Contacts.details.addToGroup", "Add to Group"), blue,
                              VQX3AutomationContactDetailsAddToGroupButtonIdentifier);
    // The chevron, tinted blue, right of the title; centred at its own width.
    m_addToGroup->setIcon(QIcon(QPixmap::fromImage(VQX3NSImageExtension::imageTintedWithColor(
        VQX3ToolkitImages::imageNamed(QStringLiteral("contact-list-chevron-white-show")),
        VQX3ColorExtension::colorForKeyPath(blue)))));
    m_addToGroup->setLayoutDirection(Qt::RightToLeft);
    m_removeBorder = makeBorder(VQX3AutomationContactDetailsViewRemoveContactTopBorderIdentifier);
    m_removeContact =
        makeButton(VQX3LocalizedString("VQX3Contacts.details.remove", "Remove contact"),
                   QStringLiteral("VQX3PresenceRed"), VQX3AutomationContactDetailsRemoveContactButtonIdentifier);
    m_addToContactsBorder = makeBorder(VQX3AutomationContactDetailsViewAddToContactsTopBorderIdentifier);
    m_addToContacts = makeButton(VQX3LocalizedString("VQX3Contacts.details.addToContacts", "Add to contacts"), blue,
                                 VQX3AutomationContactDetailsAddToContactsButtonIdentifier);
    for (QWidget* widget : std::initializer_list<QWidget*>{m_favoriteBorder, m_addFavorite, m_removeFavorite,
                                                           m_addToGroupBorder, m_addToGroup, m_removeBorder,
                                                           m_removeContact, m_addToContactsBorder, m_addToContacts}) {
        column->addWidget(widget);
    }
    // Add to Group sits centred at its own width.
    column->setAlignment(m_addToGroup, Qt::AlignHCenter);
    // The groups list's anchor: hidden, no place of its own; the controller moves it.
    m_addToGroupComboBox = new VQX3CustomComboBox(m_bottomButtonsView);
    m_addToGroupComboBox->setObjectName(VQX3AutomationContactDetailsAddToGroupComboBoxIdentifier);
    m_addToGroupComboBox->hide();
    const auto wire = [this](QPushButton* button, void (VQX3ContactDetailsViewDelegate::*operation)()) {
        connect(button, &QPushButton::clicked, this, [this, operation] {
            if (m_delegate) {
                (m_delegate->*operation)();
            }
        });
    };
    wire(m_removeContact, &VQX3ContactDetailsViewDelegate::didClickRemoveContact);
    wire(m_addFavorite, &VQX3ContactDetailsViewDelegate::didClickAddContactToFavorites);
    wire(m_removeFavorite, &VQX3ContactDetailsViewDelegate::didClickRemoveContactFromFavorites);
    wire(m_addToContacts, &VQX3ContactDetailsViewDelegate::didClickAddToContacts);
    wire(m_addToGroup, &VQX3ContactDetailsViewDelegate::didClickAddToGroup);
    outer->addWidget(m_bottomButtonsView);
}

void VQX3ContactDetailsView::setAddContactButtonVisible(bool visible) {
    setBlockHeight(m_addToContactsBorder, visible ? BorderHeight : 0);
    setBlockHeight(m_addToContacts, visible ? ButtonHeight : 0);
}

QList<VQX3ContactDetailsEditableFieldView*> VQX3ContactDetailsView::editableFields() const {
    return {m_name1, m_name2, m_name3,   m_company,  m_location, m_street,
            m_city,  m_state, m_country, m_postcode, m_manager,  m_dept};
}

bool VQX3ContactDetailsView::keyNavigationEnabled() const { return m_name1->inputTextField()->isEnabled(); }

QWidget* VQX3ContactDetailsView::firstKeyView() const { return m_name1->inputTextField(); }

void VQX3ContactDetailsView::setNextKeyNavigatableObject(VQX3ContactDetailsEditableFieldView* next) {
    m_next = next;
    m_dept->setNextKeyNavigatableObject(next);
}
