/*
 * Shows a contact or a typed text as one fixed-height row and lets the user choose which of the
 * contact's numbers counts. Each of the two configure methods replaces the content left by the
 * other, so one row can be used again for different entries. Hover, selection and the disabled
 * flag are kept as separate booleans; painting, text colour and the width of the number area are
 * worked out from them whenever one changes. The number menu writes its choice into
 * m_preferedContactEndpoint, which from then on takes precedence over the contact's own number
 * until the row is configured again.
 */
#include "VQX3ContactWithNumberRowView.h"

#include "VQX3ContactContextMenuItemView.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Support/VQX3AttributedString.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

using VQX3ColorExtension::colorForKeyPath;

namespace {

// Why a contact without a phone number cannot be picked (a text of its own, not in the
// localised table).
QString disabledTooltip() { return QStringLiteral("This contact doest not have a saved number"); }

// A run with no weight of its own counts as regular. DemiBold is the lower bound, so a Medium run
// loses its weight in the label and a Bold one keeps it.
bool isBold(const VQX3AttributedString::Run& run) {
    return run.attributes.hasProperty(QTextFormat::FontWeight) && run.attributes.fontWeight() >= QFont::DemiBold;
}

// The name with its bold run kept, as rich text whose characters are all escaped.
QString richTextOf(const VQX3AttributedString& text) {
    QString html;
    for (const auto& run : text.runs()) {
        // Escaping comes before the bold tags are put around the part; done on the finished string
        // it would turn the tags themselves into visible text.
        const QString part = text.string().mid(run.location, run.length).toHtmlEscaped();
        html += isBold(run) ? QStringLiteral("<b>%1</b>").arg(part) : part;
    }
    return html;
}

} // namespace

// The order of the tests is the rule: a row both hovered and selected gets the hover colour, and a
// disabled one stays white even under the pointer.
QString VQX3ContactWithNumberRowView::backgroundColorKey(bool disabled, bool hovered, bool selected) {
    if (disabled) {
        return QStringLiteral("VQX3White");
    }
    if (hovered) {
        return QStringLiteral("VQX3MidOrange");
    }
    if (selected) {
        return QStringLiteral("VQX3AddParticipantWindowContactHoverColor");
    }
    return QStringLiteral("VQX3White");
}

// Selection has no say here: a selected row that is not hovered keeps the dark text on its lighter
// background.
QString VQX3ContactWithNumberRowView::textColorKey(bool hovered) {
    return hovered ? QStringLiteral("VQX3White") : QStringLiteral("VQX3BlueGray");
}

VQX3ContactWithNumberRowView::VQX3ContactWithNumberRowView(std::shared_ptr<VQX3ContactsManager> manager,
                                                           QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager)) {
    setObjectName(VQX3AutomationContactWithNumberRowViewIdentifier);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 6, 0);
    row->setSpacing(8);

    // Avatar and presence share a box without a layout. The presence label is made second and so
    // lies on top, and 20 + 10 = 30 puts it exactly in the box's lower right corner.
    auto* avatarBox = new QWidget(this);
    avatarBox->setFixedSize(30, 30);
    m_avatarImage = new QLabel(avatarBox);
    m_avatarImage->setObjectName(VQX3AutomationContactWithNumberRowViewAvatarImageIdentifier);
    m_avatarImage->setGeometry(0, 0, 30, 30);
    m_presenceImage = new QLabel(avatarBox);
    m_presenceImage->setObjectName(VQX3AutomationContactWithNumberRowViewPresenceImageIdentifier);
    m_presenceImage->setGeometry(20, 20, 10, 10);
    row->addWidget(avatarBox, 0, Qt::AlignVCenter);

    m_displayNameLabel = new QLabel(this);
    m_displayNameLabel->setObjectName(VQX3AutomationContactWithNumberRowViewDisplayNameLabelIdentifier);
    m_displayNameLabel->setTextFormat(Qt::RichText);
    m_displayNameLabel->setMinimumWidth(40);
    // With the horizontal size hint ignored, a long name cannot widen the row; the label takes
    // what the other parts leave, down to its minimum of 40.
    m_displayNameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_displayNameLabel, 1, Qt::AlignVCenter);

    m_defaultNumberContainer = new QWidget(this);
    m_defaultNumberContainer->setObjectName(VQX3AutomationContactWithNumberRowViewDefaultNumberContainerIdentifier);
    auto* numberLayout = new QHBoxLayout(m_defaultNumberContainer);
    numberLayout->setContentsMargins(0, 0, 0, 0);
    m_defaultNumberLabel = new QLabel(m_defaultNumberContainer);
    m_defaultNumberLabel->setObjectName(VQX3AutomationContactWithNumberRowViewDefaultNumberLabelIdentifier);
    m_defaultNumberLabel->setTextFormat(Qt::PlainText);
    m_defaultNumberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    numberLayout->addWidget(m_defaultNumberLabel);
    // The number area is opened and closed by its width, not by hiding it. It starts closed, and
    // updateDefaultNumber opens it.
    m_defaultNumberContainer->setFixedWidth(0);
    row->addWidget(m_defaultNumberContainer, 0, Qt::AlignVCenter);

    m_moreButton = new VQX3HoverButton(this);
    m_moreButton->setObjectName(VQX3AutomationContactWithNumberRowViewMoreButtonIdentifier);
    m_moreButton->setFixedSize(24, 24);
    m_moreButton->setButtonTitle(QStringLiteral("…"));
    VQX3Accessibility::setNameOfControl(m_moreButton, QStringLiteral("Numbers"));
    connect(m_moreButton, &QAbstractButton::clicked, this, [this] { moreButtonAction(); });
    m_moreButton->setRightAction([this](VQX3HoverButton*) { moreButtonAction(); });
    row->addWidget(m_moreButton, 0, Qt::AlignVCenter);

    // The dimming layer of a row whose contact has no number; above everything else.
    m_overlayView = new QWidget(this);
    m_overlayView->setObjectName(VQX3AutomationContactWithNumberRowViewOverlayViewIdentifier);
    // The layer covers the whole row, so without this attribute it would swallow clicks meant for
    // the more button below it.
    m_overlayView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_overlayView->setAutoFillBackground(true);
    m_overlayView->hide();
}

// The menu window is made without a parent widget, so the row's end does not delete it and it has
// to be released here. An open menu is closed first, while its controller still exists.
// m_menuWindow is a QPointer and reads as null if the window has already gone.
VQX3ContactWithNumberRowView::~VQX3ContactWithNumberRowView() {
    cancelTooltip();
    if (m_menuFlowController && m_menuFlowController->menuOpen()) {
        m_menuFlowController->closeMenu();
    }
    if (m_menuWindow) {
        m_menuWindow->release();
    }
}

// Makes the row show a contact and returns the row itself for chaining. A null contact is allowed:
// it gets the default avatar, no presence, an empty name and the disabled look. A number chosen
// for the previous contact is dropped first, since it would otherwise be shown as this one's.
VQX3ContactWithNumberRowView*
VQX3ContactWithNumberRowView::configureWithContact(const std::shared_ptr<VQX3Contact>& contact, qint64) {
    m_contact = contact;
    m_preferedContactEndpoint.reset();
    const auto manager = m_manager.lock();
    const int sortOrder = manager ? manager->contactsSortOrder() : VQX3Contact::ByLastName;
    const unsigned displayOrder = manager ? manager->contactDisplayOrder() : VQX3Contact::FirstNameFirst;

    // The pictures follow the contact from now on; nothing of an earlier contact stays.
    m_presenceObserver.reset();
    m_avatarObserver.reset();
    if (m_contact) {
        // The contact goes along as the filter of both registrations. The callbacks read m_contact
        // when they run, so they show its pictures as they are then, not as they were at
        // configuration.
        const QVariant filter = QVariant::fromValue(m_contact);
        m_presenceObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3Contact::PresenceLoadedNotification, [this](const Notification&) { showAvatarAndPresence(); }, this,
            filter));
        m_avatarObserver = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3ContactAvatarDidChangeNotification, [this](const Notification&) { showAvatarAndPresence(); }, this,
            filter));
    }
    showAvatarAndPresence();
    m_presenceImage->setVisible(bool(m_contact));

    // A contact with nothing to sort by is set apart by the italic font.
    const bool sorted = m_contact && !m_contact->sortStringForSortOrder(sortOrder).isEmpty();
    QFont font = VQX3FontExtension::fontForKeys(sorted ? QStringLiteral("VQX3DefaultFontName")
                                                       : QStringLiteral("VQX3HelveticaNeueItalic"),
                                                QStringLiteral("VQX3DefaultFontSize"));
    m_displayNameLabel->setFont(font);
    // Needed again on each call because configureWithString switches the same label to plain text,
    // which would show the bold tags as characters.
    m_displayNameLabel->setTextFormat(Qt::RichText);
    const VQX3AttributedString name =
        m_contact ? m_contact->attributedDisplayStringForSortOrder(sortOrder, displayOrder) : VQX3AttributedString();
    m_displayNameLabel->setText(richTextOf(name));
    VQX3Accessibility::setNameOfControl(this, name.string());
    m_defaultNumberLabel->setText(preferedContactWithPrefix());

    // What counts is the phone address, not the list of call endpoints that the menu is built
    // from.
    m_disabled = !m_contact || m_contact->phoneAddress().isEmpty();
    QColor dim = colorForKeyPath(QStringLiteral("VQX3White"));
    // At 0.7 the white layer hides most of the row but lets its content show through faintly.
    dim.setAlphaF(0.7f);
    QPalette palette = m_overlayView->palette();
    palette.setColor(QPalette::Window, dim);
    m_overlayView->setPalette(palette);
    m_overlayView->setVisible(m_disabled);
    m_overlayView->raise();
    // A row can be configured anew beneath a resting pointer, when no enter event follows, so the
    // hover state is asked for instead of awaited.
    m_hovered = underMouse();
    // applyProperHighlight returns at once for a disabled row, so the resting text colour is set
    // before it, and the number width and repaint are repeated after it. Otherwise a disabled row
    // would keep the colours and the open number area of the contact shown before.
    setTextColor(textColorKey(false));
    applyProperHighlight();
    updateDefaultNumber();
    update();
    return this;
}

// Makes the row show a typed text with no contact behind it. The observers of an earlier contact
// are dropped, so its picture changes cannot reach the row any more. Such a row is not disabled
// and is marked as selected, and its number area stays closed because there is no contact.
VQX3ContactWithNumberRowView* VQX3ContactWithNumberRowView::configureWithString(const QString& text, qint64) {
    m_contact.reset();
    m_preferedContactEndpoint.reset();
    m_presenceObserver.reset();
    m_avatarObserver.reset();
    m_disabled = false;
    m_overlayView->hide();
    m_avatarImage->setPixmap(
        QPixmap::fromImage(VQX3NSImageExtension::roundImage(VQX3Contact::defaultAvatarImage(), QSizeF(30, 30))));
    m_presenceImage->hide();
    // The text comes in as typed, so characters that look like markup have to appear as they are.
    m_displayNameLabel->setTextFormat(Qt::PlainText);
    m_displayNameLabel->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    m_displayNameLabel->setText(text);
    m_defaultNumberLabel->clear();
    VQX3Accessibility::setNameOfControl(this, text);
    setSelected(true);
    applyProperHighlight();
    return this;
}

// Also runs from both observers, so it reads everything from m_contact afresh. A missing avatar is
// replaced by the default one, while a missing presence picture clears the label, so that the
// previous status does not remain.
void VQX3ContactWithNumberRowView::showAvatarAndPresence() {
    const QImage avatar = m_contact ? m_contact->avatarImage() : QImage();
    m_avatarImage->setPixmap(QPixmap::fromImage(VQX3NSImageExtension::roundImage(
        avatar.isNull() ? VQX3Contact::defaultAvatarImage() : avatar, QSizeF(30, 30))));
    const QImage presence = m_contact ? m_contact->presenceImage() : QImage();
    m_presenceImage->setPixmap(
        presence.isNull() ? QPixmap()
                          : QPixmap::fromImage(presence.scaled(10, 10, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The endpoint chosen in the menu wins; without one the contact's own phone address is given, and
// with neither an empty string.
QString VQX3ContactWithNumberRowView::preferedContactNumber() const {
    if (m_preferedContactEndpoint) {
        return m_preferedContactEndpoint->address();
    }
    return m_contact ? m_contact->phoneAddress() : QString();
}

// As with the bare number, the chosen endpoint comes first. Without one, the endpoint is picked by
// findPreferedEndpoint from the call endpoints, because a type name is needed as well as an
// address.
QString VQX3ContactWithNumberRowView::preferedContactWithPrefix() const {
    if (m_preferedContactEndpoint) {
        return stringForPreferedContactEndpoint(m_preferedContactEndpoint);
    }
    return m_contact ? stringForPreferedContactEndpoint(
                           VQX3ContactAddresses::findPreferedEndpoint(m_contact->callEndpoints()))
                     : QString();
}

QString VQX3ContactWithNumberRowView::stringForPreferedContactEndpoint(
    const std::optional<VQX3ContactEndpoint>& endpoint) const {
    if (!endpoint) {
        return QString();
    }
    // A type name "Work" with the address 100 reads "WORK 100". Both values go in with one arg
    // call, so a percent sign and digit in the type name are not taken for the address's place.
    return QStringLiteral("%1 %2").arg(validTypeNameForEndpoint(*endpoint).toUpper(), endpoint->address());
}

// The manager is held weakly and may be gone, and a typed row has no contact; in either case the
// endpoint's own type name is used as it is.
QString VQX3ContactWithNumberRowView::validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const {
    const auto manager = m_manager.lock();
    if (!manager || !m_contact) {
        return endpoint.typeName();
    }
    return manager->validTypeNameForEndpoint(endpoint, m_contact->details().isExtendedContactDetailsAvailable(),
                                             m_contact->callEndpoints());
}

// Endpoints are compared by address alone, so two entries with the same address are both marked.
// The user's choice, once made, replaces the contact's preferred endpoint in this test.
bool VQX3ContactWithNumberRowView::shouldMarkEndpointAsDefault(const VQX3ContactEndpoint& endpoint) const {
    if (m_preferedContactEndpoint) {
        return endpoint.address() == m_preferedContactEndpoint->address();
    }
    if (!m_contact) {
        return false;
    }
    const auto prefered = VQX3ContactAddresses::findPreferedEndpoint(m_contact->callEndpoints());
    return prefered && endpoint.address() == prefered->address();
}

void VQX3ContactWithNumberRowView::setpreferedContactEndpoint(const std::optional<VQX3ContactEndpoint>& endpoint) {
    // Equal means both empty or both present with equal values; the second half is reached only
    // when the two sides agree on being set, so neither is dereferenced while empty.
    const bool same = endpoint.has_value() == m_preferedContactEndpoint.has_value() &&
                      (!endpoint || *endpoint == *m_preferedContactEndpoint);
    if (same) {
        return;
    }
    m_preferedContactEndpoint = endpoint;
    m_defaultNumberLabel->setText(stringForPreferedContactEndpoint(endpoint));
}

// --- Highlight -----------------------------------------------------------------------

void VQX3ContactWithNumberRowView::setTextColor(const QString& key) {
    // The colour goes into each label's own palette, so the fonts, the more button and the overlay
    // are left alone.
    const QColor color = colorForKeyPath(key);
    for (QLabel* label : {m_displayNameLabel, m_defaultNumberLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
}

// Brings text colour, number area and background into line with the flags. A disabled row is left
// as configureWithContact set it up.
void VQX3ContactWithNumberRowView::applyProperHighlight() {
    if (m_disabled) {
        return;
    }
    setTextColor(textColorKey(m_hovered));
    updateDefaultNumber();
    update();
}

// The number needs a contact with a phone address and a row that is hovered or selected; the area
// is then 196 wide, otherwise 0. Activating the layout at once lets the name label give up or take
// back that width before the next paint.
void VQX3ContactWithNumberRowView::updateDefaultNumber() {
    const bool shown = m_contact && !m_contact->phoneAddress().isEmpty() && (m_hovered || m_selected);
    m_defaultNumberContainer->setFixedWidth(shown ? NumberContainerWidth : 0);
    if (layout()) {
        layout()->activate();
    }
}

// The text colour is not touched because it depends on hover alone.
void VQX3ContactWithNumberRowView::setSelected(bool selected) {
    m_selected = selected;
    updateDefaultNumber();
    update();
}

void VQX3ContactWithNumberRowView::setHovered(bool hovered) {
    // An unchanged state returns early, which spares a layout pass and a repaint.
    if (m_hovered == hovered) {
        return;
    }
    m_hovered = hovered;
    applyProperHighlight();
}

void VQX3ContactWithNumberRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colorForKeyPath(backgroundColorKey(m_disabled, m_hovered, m_selected)));
}

void VQX3ContactWithNumberRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay is not in the layout, so it has to be fitted to the row by hand at each resize.
    m_overlayView->setGeometry(rect());
}

// --- Pointer -------------------------------------------------------------------------

void VQX3ContactWithNumberRowView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    // An earlier tooltip goes first, because handleMouseEntered may ask for a new one that must
    // not be cancelled.
    cancelTooltip();
    handleMouseEntered();
}

void VQX3ContactWithNumberRowView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    handleMouseExited();
    cancelTooltip();
}

void VQX3ContactWithNumberRowView::mousePressEvent(QMouseEvent* event) {
    // A right press opens the menu and is accepted, so it does not travel on to the list. Other
    // buttons go to QWidget, which ignores them and thereby passes them to the parent.
    if (event->button() == Qt::RightButton) {
        moreButtonAction();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void VQX3ContactWithNumberRowView::handleMouseEntered() {
    // Hover is recorded for a disabled row too, though its background stays white; the tooltip
    // then gives the reason.
    setHovered(true);
    if (m_disabled) {
        tooltipHandler()->showTooltipForView(this, disabledTooltip(), 0.5);
    }
}

void VQX3ContactWithNumberRowView::handleMouseExited() { setHovered(false); }

std::shared_ptr<VQX3TooltipPresenter> VQX3ContactWithNumberRowView::tooltipHandler() {
    if (!m_tooltipHandler) {
        m_tooltipHandler = VQX3TooltipPresenter::make();
    }
    return m_tooltipHandler;
}

void VQX3ContactWithNumberRowView::cancelTooltip() {
    // The member is tested directly, since asking tooltipHandler() would make a presenter only to
    // cancel nothing.
    if (m_tooltipHandler) {
        m_tooltipHandler->cancelCurrentTooltip();
    }
}

// --- The number menu -----------------------------------------------------------------

void VQX3ContactWithNumberRowView::moreButtonAction() {
    // Works as a switch: a press while the menu is open closes it and does nothing more.
    if (m_menuFlowController && m_menuFlowController->menuOpen()) {
        m_menuFlowController->closeMenu();
        return;
    }
    VQX3ContactContextMenuItemView::registerWithMenuItemViewFactory();
    auto root = std::make_shared<VQX3MenuNode>();
    QList<std::shared_ptr<VQX3MenuNode>> children;
    // The click handlers are kept in the menu's nodes, apart from the row, so they hold a guarded
    // pointer that turns null when the row is deleted.
    const QPointer<VQX3ContactWithNumberRowView> guard(this);
    for (const auto& endpoint : m_contact ? m_contact->callEndpoints() : QList<VQX3ContactEndpoint>()) {
        VQX3MenuNode::Values values;
        values.title = validTypeNameForEndpoint(endpoint).toUpper();
        values.description = endpoint.address();
        values.automationIdentifier = NumberMenuItemAutomationIdentifier;
        values.type = VQX3ContactContextMenuItemView::MenuNodeType;
        // Marks the entry that is in use now, whether chosen by the user or preferred by the
        // contact.
        values.representedFeatureEnabled = shouldMarkEndpointAsDefault(endpoint);
        const QString address = endpoint.address();
        // Only the address is captured. The endpoint is looked up on the click in the contact the
        // row shows by then, and a row without a contact ignores the click.
        values.onClickHandler = [guard, address](const std::shared_ptr<VQX3MenuNode>&) {
            if (guard && guard->m_contact) {
                guard->setpreferedContactEndpoint(guard->m_contact->phoneEndpointForAddress(address));
            }
        };
        children.append(VQX3MenuNode::make(std::move(values)));
    }
    root->setChildren(children);
    // Window and controller are made as a pair and used again. If the window has been deleted
    // meanwhile, the guarded pointer is null and both are made anew.
    if (m_menuWindow) {
        m_menuFlowController->updateMenuWithRootNode(root);
    } else {
        m_menuFlowController = VQX3MenuFlowController::make();
        m_menuWindow = new VQX3MenuWindow(m_menuFlowController, root);
        m_menuWindow->setObjectName(VQX3AutomationContactWithNumberMenuWindowIdentifier);
        m_menuWindow->setPreferredArrowPosition(0.5);
        m_menuWindow->setEdgeMask(VQX3PopoverPlacement::Below);
    }
    m_menuWindow->showRelativeToRect(QRectF(m_moreButton->rect()), m_moreButton);
    // This is the flag that the next press, and the destructor, read to tell whether there is a
    // menu to close.
    m_menuFlowController->setMenuOpen(true);
}
