/*
 * Runs one chip of the staging strip: an avatar, a name, a type line and a close button for a
 * contact or a bare number, plus its context menu. configureWithContact stores the entry and
 * builds the view and the menu's nodes; the menu's window is made on the first request. The object
 * must already be owned by a shared_ptr at that point, because its handlers reach it through
 * weak_from_this() and do nothing if that is empty. Selecting a chip deselects its siblings, which
 * it finds through the strip's child views. Menu picks write into the contact model and then tell
 * the delegate, while removal is left to the delegate entirely.
 */
#include "VQX3ParticipantViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3MainWindowImages.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QPainter>
#include <QVBoxLayout>

#include <QActionGroup>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

// A handler's temporary strong pointer can be the last one, so this may run inside a click on the
// very widgets it disposes of. They are therefore closed or hidden at once and deleted later, from
// the event loop.
VQX3ParticipantViewController::~VQX3ParticipantViewController() {
    if (m_menuWindow) {
        m_menuWindow->closeMenuWindow();
        m_menuWindow->deleteLater();
    }
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
}

namespace {
// Hands the events of one watched object to a function; lives as the object's child.
class EventForwarder : public QObject {
public:
    EventForwarder(QObject* watched, std::function<void(QEvent*)> handler)
        : QObject(watched), m_handler(std::move(handler)) {
        watched->installEventFilter(this);
    }

protected:
    // Runs before the watched object handles the event, and the false result lets the event go on
    // to it.
    bool eventFilter(QObject*, QEvent* event) override {
        m_handler(event);
        return false;
    }

private:
    std::function<void(QEvent*)> m_handler;
};
} // namespace

// Makes a fresh view under parent. The entry must not be null, as setupUI dereferences it; a null
// delegate is tolerated, since the handlers check for it.
void VQX3ParticipantViewController::configureWithContact(const std::shared_ptr<VQX3StagedContactModel>& entry,
                                                         VQX3ParticipantViewControllerDelegate* delegate,
                                                         QWidget* parent) {
    m_contactModel = entry;
    m_delegate = delegate;
    // Has to match the new view, whose close button starts transparent and disabled and whose
    // avatar is shown without the overlay.
    m_selected = false;
    m_view = new VQX3ParticipantView(parent);
    setupUI();
}

void VQX3ParticipantViewController::setupUI() {
    const std::shared_ptr<VQX3StagedContactModel>& entry = m_contactModel;
    // The view keeps its controller as a weak pointer; setSelected uses it to get from a sibling
    // view to that sibling's controller.
    m_view->setDelegate(weak_from_this());
    m_view->setObjectName(VQX3AutomationStagingAreaParticipantItemIDIdentifier);
    m_view->setAccessibleName(entry->displayName());
    m_view->setBackgroundRole(QPalette::AlternateBase); // each entry reads as a chip
    m_view->setAutoFillBackground(true);
    // Reached by a click or the Tab key, which select it.
    m_view->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(m_view);
    layout->setContentsMargins(4, 2, 2, 2);
    const bool contact = entry->contact() != nullptr;
    const QString plain = displayText();
    m_avatarImage = avatarImage();
    // Both pictures are prepared once, so a selection change just switches between them in
    // showAvatar.
    m_avatarWithOverlayImage = VQX3NSImageExtension::addOverlayToRoundImage(m_avatarImage);
    m_avatarImageView = new QLabel(m_view);
    m_avatarImageView->setObjectName(VQX3AutomationStagingAreaCollectionViewItemAvatarIdentifier);
    m_avatarImageView->setFixedSize(AvatarDisplaySize, AvatarDisplaySize);
    showAvatar();
    layout->addWidget(m_avatarImageView);
    // The order of these calls sets the order in the row: avatar, then texts, then close button.
    buildTexts(layout, entry, plain, contact);
    buildCloseButton(layout, plain, contact);
    buildMenu();
}

void VQX3ParticipantViewController::buildCloseButton(QHBoxLayout* layout, const QString& plain, bool contact) {
    m_closeButton = new VQX3PlainButton(m_view);
    // A contact's name is appended to the identifier, as in "identifier > name", so that the
    // buttons of several chips can be told apart. A chip without a contact keeps the bare
    // identifier.
    m_closeButton->setObjectName(contact ? VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier +
                                               QStringLiteral(" > %1").arg(plain)
                                         : VQX3AutomationStagingAreaCollectionViewItemCloseButtonIdentifier);
    // The marker is replaced after the lookup, so a translation may put it anywhere: "Remove %@"
    // with the name "Front Desk" becomes "Remove Front Desk".
    const QString removeName =
        VQX3LocalizedString("VQX3StagingArea.RemoveParticipant", "Remove %@").replace(QStringLiteral("%@"), plain);
    m_closeButton->setAccessibleName(removeName);
    // The inner button is a widget of its own for assistive tools, so it needs the name as well as
    // its wrapper.
    m_closeButton->underlyingButton()->setAccessibleName(removeName);
    m_closeButton->setFixedWidth(24);
    m_closeButton->setNormalImage(VQX3MainWindowImages::imageNamed(QStringLiteral("cs_close_selected_normal")));
    const QImage hovered = VQX3MainWindowImages::imageNamed(QStringLiteral("cs_close_selected_hover"));
    m_closeButton->setHoverImage(hovered);
    m_closeButton->setAlternativeImage(hovered);
    // Invisible and disabled until the item is selected.
    auto* fade = new QGraphicsOpacityEffect(m_closeButton);
    // Opacity hides the button but keeps its place in the layout, so the chip does not change
    // width when it is selected.
    fade->setOpacity(0.0);
    m_closeButton->setGraphicsEffect(fade);
    m_closeButton->setEnabled(false);
    layout->addWidget(m_closeButton);
    // A strong pointer in these handlers would form a cycle: the controller's destructor disposes
    // of the view, but the view's children would keep the controller alive.
    const std::weak_ptr<VQX3ParticipantViewController> weak = weak_from_this();
    m_closeButton->setAction([weak](VQX3PlainButton*) {
        auto strong = weak.lock();
        // The locked pointer also keeps the controller alive until the delegate returns, even if
        // the delegate drops its own reference while removing the participant.
        if (strong && strong->m_delegate) {
            strong->m_delegate->removeParticipant(strong->m_contactModel);
        }
    });
    new EventForwarder(m_view, [weak](QEvent* event) {
        auto strong = weak.lock();
        if (!strong) {
            return;
        }
        // A press selects once the widgets under it have had it, so that a press on
        // the hidden close button of an unselected item only selects it; the keyboard
        // selects as it arrives.
        const bool keyboard =
            event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason;
        // The keyboard flag is true for every focus reason but the mouse, so focus given by code
        // or by the window becoming active selects the chip too.
        if (event->type() == QEvent::MouseButtonPress || keyboard) {
            strong->setSelected(true);
        }
    });
}

void VQX3ParticipantViewController::buildTexts(QHBoxLayout* layout,
                                               const std::shared_ptr<VQX3StagedContactModel>& entry,
                                               const QString& plain, bool contact) {
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    layout->addLayout(texts);
    m_nameTextField = new QLabel(m_view);
    m_nameTextField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette namePalette = m_nameTextField->palette();
    namePalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    m_nameTextField->setPalette(namePalette);
    // A name that does not fit ends in an ellipsis, centred like the others.
    m_nameTextField->setAlignment(Qt::AlignCenter);
    // Measured with the label's font, which is why the font is set earlier. Just the visible text
    // is shortened; the accessible name below keeps the full one.
    m_nameTextField->setText(m_nameTextField->fontMetrics().elidedText(plain, Qt::ElideRight, NameMaximumWidth));
    m_nameTextField->setMaximumWidth(NameMaximumWidth);
    m_nameTextField->setAccessibleName(plain);
    m_typeTextField = new QLabel(typeName(), m_view);
    m_typeTextField->setObjectName(VQX3AutomationStagingAreaCollectionViewItemTypeIdentifier);
    m_typeTextField->setAlignment(Qt::AlignCenter);
    m_typeTextField->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                            QStringLiteral("VQX3DefaultSmallFontSize")));
    QPalette typePalette = m_typeTextField->palette();
    typePalette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_typeTextField->setPalette(typePalette);
    // Follows the same naming scheme as the close button, with the full name rather than the
    // shortened one.
    m_nameTextField->setObjectName(contact ? VQX3AutomationStagingAreaCollectionViewItemNameIdentifier +
                                                 QStringLiteral(" > %1").arg(plain)
                                           : VQX3AutomationStagingAreaCollectionViewItemNameIdentifier);
    // The chip has no room for the number, so the tooltip gives it, or says that there is none.
    m_nameTextField->setToolTip(entry->number().isEmpty()
                                    ? VQX3LocalizedString("VQX3StagingArea.NoNumber", "No phone number")
                                    : entry->number());
    texts->addWidget(m_nameTextField);
    texts->addWidget(m_typeTextField);
}

void VQX3ParticipantViewController::showAvatar() {
    if (!m_avatarImageView) {
        return;
    }
    // Selection shows through the overlay picture, so this has to run after m_selected changes.
    const QImage& picture = m_selected ? m_avatarWithOverlayImage : m_avatarImage;
    m_avatarImageView->setPixmap(QPixmap::fromImage(
        picture.scaled(AvatarDisplaySize, AvatarDisplaySize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Gives the real push button inside the wrapper, or null while there is no wrapper.
QPushButton* VQX3ParticipantViewController::closeButton() const {
    return m_closeButton ? m_closeButton->underlyingButton() : nullptr;
}

void VQX3ParticipantViewController::setSelected(bool selected) {
    if (!m_view) {
        return;
    }
    // Done before the check for an unchanged state, so selecting a chip that is already selected
    // still clears the others.
    if (selected) {
        // One selection in the strip: the other items let go of theirs.
        if (QWidget* strip = m_view->parentWidget()) {
            // Looks at direct children of the strip only, so chips under another parent keep their
            // selection.
            for (auto* sibling : strip->findChildren<VQX3ParticipantView*>(Qt::FindDirectChildrenOnly)) {
                if (sibling == m_view) {
                    continue;
                }
                // Null when the sibling's controller is gone or is of another type; such a view is
                // skipped.
                auto other = std::dynamic_pointer_cast<VQX3ParticipantViewController>(sibling->delegate().lock());
                if (other && other->m_selected) {
                    // Passing false skips this sibling search in the nested call, so the recursion
                    // is one level deep.
                    other->setSelected(false);
                }
            }
        }
    }
    // Without this return, repeated calls with the same value would start needless fades.
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    showAvatar();
    if (!m_closeButton) {
        return;
    }
    // Takes effect at once, while the fade is purely visual: the button can be clicked while it is
    // still appearing and no longer reacts while it disappears.
    m_closeButton->setEnabled(selected);
    if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_closeButton->graphicsEffect())) {
        // No start value is given, so the fade begins at the current opacity: a chip deselected
        // when its button is at 0.4 fades from 0.4 to 0. The effect is the parent, so the
        // animation cannot outlive it.
        auto* animation = new QPropertyAnimation(fade, "opacity", fade);
        animation->setDuration(CloseButtonFadeMilliseconds);
        animation->setEndValue(selected ? 1.0 : 0.0);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void VQX3ParticipantViewController::buildMenu() {
    // A new configuration shows its own menu.
    if (m_menuWindow) {
        // An open window would go on showing nodes of the previous menu, so it is closed now, and
        // the cleared pointer makes the next request build a new one.
        m_menuWindow->closeMenuWindow();
        m_menuWindow->deleteLater();
    }
    m_menuWindow.clear();
    m_menuFlowController.reset();
    const std::weak_ptr<VQX3ParticipantViewController> weak = weak_from_this();
    const VQX3ContactPtr contact = m_contactModel->contact();
    const auto text = [](const char* key, const char* english) {
        return VQX3LocalizedString(key, QString::fromUtf8(english));
    };
    QList<std::shared_ptr<VQX3MenuNode>> children;
    // The first row is a heading: the contact's first and last name, or the number when there is
    // no contact.
    children << VQX3MenuNode::make(
        {.title = contact ? QStringLiteral("%1 %2").arg(contact->firstName(), contact->lastName())
                          : m_contactModel->number(),
         .type = 0,
         .drawSeparator = true});
    // The call and message submenus list a contact's endpoints, so an entry without a contact gets
    // just the heading and the removal row.
    if (contact) {
        auto call = VQX3MenuNode::make({.title = text("VQX3StagingAreaParticipantMenu.title.call", "Call"),
                                        .automationIdentifier = VQX3AutomationStagingAreaParticipantCallMenuIdentifier,
                                        .type = 0});
        QList<std::shared_ptr<VQX3MenuNode>> phones;
        for (const VQX3ContactEndpoint& endpoint : contact->callEndpoints()) {
            // The row for the number in use is marked when the menu is built: with endpoints 100
            // and 200 and the number 200 in the model, the second row is marked. The row's title
            // is just the kind of endpoint.
            auto row = VQX3MenuNode::make({.title = validTypeNameForEndpoint(endpoint).toUpper(),
                                           .description = endpoint.address(),
                                           .type = 15,
                                           .representedFeatureEnabled = endpoint.address() == m_contactModel->number(),
                                           .onClickHandler = [weak](const std::shared_ptr<VQX3MenuNode>& node) {
                                               auto strong = weak.lock();
                                               if (!strong || !node) {
                                                   return;
                                               }
                                               // The description holds the endpoint's address, so
                                               // the picked number is read back from the clicked
                                               // node. The model changes before the delegate is
                                               // told, so the delegate finds the new number in it.
                                               strong->m_contactModel->setNumber(node->menuNodeDescription());
                                               if (strong->m_delegate) {
                                                   strong->m_delegate->updateParticipant(strong->m_contactModel);
                                               }
                                           }});
            phones << row;
        }
        // A contact without phones gets one disabled row, so the submenu opens with an explanation
        // instead of empty.
        if (phones.isEmpty()) {
            phones << VQX3MenuNode::make(
                {.title = text("VQX3StagingAreaParticipantMenu.title.nophoneavailable", "No phone available"),
                 .type = 0,
                 .enabled = false});
        }
        call->setChildren(phones);
        children << call;
        auto message =
            VQX3MenuNode::make({.title = text("VQX3StagingAreaParticipantMenu.title.message", "Message"),
                                .automationIdentifier = VQX3AutomationStagingAreaParticipantMessageMenuIdentifier,
                                .type = 0,
                                .drawSeparator = true});
        // The weak pointer is handed on so that the message rows guard their handlers in the same
        // way as the call rows.
        message->setChildren(messageRows(contact, weak));
        children << message;
    }
    children << VQX3MenuNode::make(
        {.title = text("VQX3StagingAreaParticipantMenu.title.removefromsetup", "Remove from setup"),
         .automationIdentifier = VQX3AutomationStagingAreaParticipantMenuRemoveIdentifier,
         .type = 0,
         .onClickHandler = [weak](const std::shared_ptr<VQX3MenuNode>&) {
             // The model is not touched here; the delegate decides what removal involves, just as
             // for the close button.
             auto strong = weak.lock();
             if (strong && strong->m_delegate) {
                 strong->m_delegate->removeParticipant(strong->m_contactModel);
             }
         }});
    // The root has no title of its own; it carries the automation identifier and holds the rows
    // collected above.
    m_menuModel = VQX3MenuNode::make({.automationIdentifier = VQX3AutomationStagingAreaParticipantMenuIdentifier});
    m_menuModel->setChildren(children);
}

// Builds the rows of the message submenu, one for each valid messaging endpoint, or a single
// disabled row when there are none. The validation result belongs to the whole entry, so it
// enables or disables all endpoint rows together; an absent result counts the same as a failed
// one.
QList<std::shared_ptr<VQX3MenuNode>>
VQX3ParticipantViewController::messageRows(const VQX3ContactPtr& contact,
                                           const std::weak_ptr<VQX3ParticipantViewController>& weak) {
    // Only addresses that validation found usable can be picked.
    const bool validated = m_contactModel->messagingAddressValidationResult() == std::optional<bool>(true);
    QList<std::shared_ptr<VQX3MenuNode>> rows;
    for (const VQX3ContactEndpoint& endpoint : contact->validMessagingEndpoints()) {
        rows << VQX3MenuNode::make(
            {.title = validTypeNameForEndpoint(endpoint).toUpper(),
             .description = endpoint.address(),
             .type = 15,
             .enabled = validated,
             .representedFeatureEnabled = endpoint.address() == m_contactModel->messagingAddress(),
             .onClickHandler = [weak](const std::shared_ptr<VQX3MenuNode>& node) {
                 auto strong = weak.lock();
                 if (!strong || !node) {
                     return;
                 }
                 // Changes the messaging address alone; the number a call dials stays as it was.
                 strong->m_contactModel->setMessagingAddress(node->menuNodeDescription());
                 if (strong->m_delegate) {
                     strong->m_delegate->updateParticipant(strong->m_contactModel);
                 }
             }});
    }
    if (rows.isEmpty()) {
        rows << VQX3MenuNode::make(
            {.title =
                 VQX3LocalizedString("VQX3StagingAreaParticipantMenu.title.noaddressavailable", "No address available"),
             .type = 0,
             .enabled = false});
    }
    return rows;
}

// Takes a point in the coordinates of the view's window. Does nothing until the menu's nodes and
// the view exist.
void VQX3ParticipantViewController::menuRequestedAtLocation(const QPointF& location) {
    if (!m_menuModel || !m_view) {
        return;
    }
    // From the window's content into the item's view.
    const QPointF point = m_view->mapFrom(m_view->window(), location.toPoint());
    // The window is built on the first request and reused for later ones, until buildMenu clears
    // it or it is deleted elsewhere.
    if (!m_menuWindow) {
        m_menuFlowController = VQX3MenuFlowController::make();
        m_menuWindow = new VQX3MenuWindow(m_menuFlowController, m_menuModel);
        m_menuWindow->setObjectName(VQX3AutomationStagingAreaParticipantMenuIdentifier);
    }
    // An empty rectangle anchors the menu at the point itself. For a chip at (200, 10) in its
    // window, a request at (230, 25) gives (30, 15) here.
    m_menuWindow->showRelativeToRect(QRectF(point, QSizeF(0, 0)), m_view);
}

// Finds the label under the name by matching the model's number against the contact's call
// endpoints. Without a contact it is "Other"; with one but no matching, named endpoint it is
// "Work".
QString VQX3ParticipantViewController::typeName() const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    if (!contact) {
        return VQX3LocalizedString("VQX3KXEndpointLabelType.other", "Other");
    }
    // The kind of the number a call dials, rather than one word for every contact.
    for (const VQX3ContactEndpoint& endpoint : contact->callEndpoints()) {
        if (endpoint.address() == m_contactModel->number()) {
            const QString name = validTypeNameForEndpoint(endpoint);
            // A match without a name does not end the search, since another endpoint with the same
            // address may have one.
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return VQX3LocalizedString("VQX3KXEndpointLabelType.work", "Work");
}

// Lets the contacts manager choose the label, given the contact's other endpoints of the same
// kind. If the manager is gone or there is no contact, the endpoint's own type name is used.
QString VQX3ParticipantViewController::validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint) const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    const auto manager = m_contacts.lock();
    if (!manager || !contact) {
        return endpoint.typeName();
    }
    return manager->validTypeNameForEndpoint(endpoint, contact->details().isExtendedContactDetailsAvailable(),
                                             endpointsForEndpointType(endpoint.endpointType()));
}

// Phone and messaging use the same lists that fill the call and message submenus, so labels are
// worked out against the rows the user sees. An unknown type gives an empty list.
QList<VQX3ContactEndpoint> VQX3ParticipantViewController::endpointsForEndpointType(unsigned endpointType) const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    if (!contact) {
        return {};
    }
    switch (endpointType) {
    case VQX3ContactEndpoint::Phone:
        return contact->callEndpoints();
    case VQX3ContactEndpoint::Mail:
        return contact->mailEndpoints();
    case VQX3ContactEndpoint::Messaging:
        return contact->validMessagingEndpoints();
    default:
        return {};
    }
}

QImage VQX3ParticipantViewController::avatarImage() const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    QImage picture = contact ? contact->avatarImage() : QImage();
    // Covers both an entry without a contact and a contact without a picture, so the rounding
    // below gets the default image in either case.
    if (picture.isNull()) {
        picture = VQX3ToolkitImages::imageNamed(QStringLiteral("default-avatar-n"));
    }
    return VQX3NSImageExtension::roundImage(picture, QSizeF(AvatarSize, AvatarSize));
}

// Tries several sources in turn: the number when there is no contact, then the name in the
// manager's order, then the model's own display name. Without a model the result is empty.
QString VQX3ParticipantViewController::displayText() const {
    const VQX3ContactPtr contact = m_contactModel ? m_contactModel->contact() : nullptr;
    if (!contact) {
        return m_contactModel ? m_contactModel->number() : QString();
    }
    // As the contact lists show it: in the contacts manager's sort and display order.
    if (const auto manager = m_contacts.lock()) {
        const QString shown =
            contact->attributedDisplayStringForSortOrder(manager->contactsSortOrder(), manager->contactDisplayOrder())
                .string();
        // An empty result falls through to the model's name, so that the chip is not left blank by
        // the ordering alone.
        if (!shown.isEmpty()) {
            return shown;
        }
    }
    // The model cannot be null here, because a contact was found through it above.
    return m_contactModel->displayName();
}
