#include "VQX3ContactContextQIBMenuItemView.h"

#include "Sources/Messaging/VQX3QIBConversationPopUpMenuViewController.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Localization.h"

#include <QEvent>
#include <QHBoxLayout>

namespace {
using Popup = VQX3QIBConversationPopUpMenuViewController;

// The services' names for the buttons' accessible names.
QString actionName(unsigned action) {
    switch (action) {
    case 0:
        return VQX3LocalizedString("VQX3ContactContextQIBMenuItemView.qib", "Message");
    case 1:
        return VQX3LocalizedString("VQX3ContactContextQIBMenuItemView.cloud", "Message in the cloud");
    default:
        return VQX3LocalizedString("VQX3ContactContextQIBMenuItemView.invite", "Send an invite");
    }
}
} // namespace

VQX3ContactContextQIBMenuItemView::VQX3ContactContextQIBMenuItemView(std::shared_ptr<VQX3MenuNode> node)
    : VQX3ContactContextMenuItemView(std::move(node)) {
    // The row has buttons instead of the highlighted icon (which stays empty and hidden).
    if (m_highlightedIconImageView) {
        m_highlightedIconImageView->setImage(QImage());
        m_highlightedIconImageView->hide();
        if (auto* row = qobject_cast<QHBoxLayout*>(layout())) {
            row->removeWidget(m_highlightedIconImageView);
        }
    }
    // A row without a title shows no title column.
    if (m_menuItem->title().isEmpty()) {
        m_titleTextField->hide();
    }
}

QList<unsigned> VQX3ContactContextQIBMenuItemView::actions() const {
    QList<unsigned> result;
    for (const QVariant& action : m_menuItem->arguments().value(Popup::MessagingActionsKey).toList()) {
        result.append(action.toUInt());
    }
    return result;
}

QImage VQX3ContactContextQIBMenuItemView::buttonImageForAction(unsigned action) {
    return VQX3ToolkitImages::imageNamed(action == 0 ? QStringLiteral("main_orange_qib_n")
                                                     : QStringLiteral("main_messaging_cloud_n"));
}

QImage VQX3ContactContextQIBMenuItemView::buttonHoverImageForAction(unsigned action) {
    return VQX3ToolkitImages::imageNamed(action == 0 ? QStringLiteral("main_orange_qib_h")
                                                     : QStringLiteral("main_messaging_cloud_h"));
}

VQX3HoverButton* VQX3ContactContextQIBMenuItemView::buttonForMessagingAction(unsigned action) {
    auto* button = new VQX3HoverButton(this);
    button->setNormalImage(buttonImageForAction(action));
    button->setHoverImage(buttonHoverImageForAction(action));
    button->setAccessibleName(actionName(action));
    button->setToolTip(button->accessibleName());
    // configureSizeConstraintsForButton:
    button->setFixedSize(20, 20);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, [this, action] {
        switch (action) {
        case 0:
            startQIBConversation();
            break;
        case 1:
            startCloudConversation();
            break;
        case 2:
            sendCloudInvite();
            break;
        default:
            break;
        }
    });
    return button;
}

void VQX3ContactContextQIBMenuItemView::setupButtons() {
    const QList<unsigned> shown = actions();
    if (shown.isEmpty()) {
        return;
    }
    // The primary button shows the messaging server's hover picture, whatever its action.
    m_primaryConversationButton = buttonForMessagingAction(shown.first());
    m_primaryConversationButton->setNormalImage(buttonHoverImageForAction(0));
    m_primaryConversationButton->setHoverImage(buttonHoverImageForAction(0));
    if (shown.size() >= 2) {
        m_secondaryConversationButton = buttonForMessagingAction(shown.at(1));
        m_secondaryConversationButton->installEventFilter(this);
    }
}

bool VQX3ContactContextQIBMenuItemView::eventFilter(QObject* watched, QEvent* event) {
    // Over the secondary button the primary one is shown plain, the secondary's choice
    // standing out.
    if (watched == m_secondaryConversationButton && m_primaryConversationButton &&
        (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        const unsigned first = actions().value(0);
        m_primaryConversationButton->setNormalImage(event->type() == QEvent::Enter ? buttonImageForAction(first)
                                                                                   : buttonHoverImageForAction(first));
    }
    return VQX3ContactContextMenuItemView::eventFilter(watched, event);
}

void VQX3ContactContextQIBMenuItemView::placeButtons() {
    auto* row = qobject_cast<QHBoxLayout*>(layout());
    if (!row) {
        return;
    }
    if (m_secondaryConversationButton) {
        row->addWidget(m_secondaryConversationButton, 0, Qt::AlignVCenter);
    }
    if (m_primaryConversationButton) {
        row->addWidget(m_primaryConversationButton, 0, Qt::AlignVCenter);
    }
}

void VQX3ContactContextQIBMenuItemView::updateStateWithHighlightedState(bool highlighted) {
    if (!m_built) {
        // The subclass's buttons exist only once the row is made.
        m_built = true;
        setupButtons();
        placeButtons();
    }
    VQX3ContactContextMenuItemView::updateStateWithHighlightedState(highlighted);
    for (VQX3HoverButton* button : {m_primaryConversationButton.data(), m_secondaryConversationButton.data()}) {
        if (button) {
            button->setVisible(highlighted);
        }
    }
}

void VQX3ContactContextQIBMenuItemView::chooseAction(unsigned action) {
    setProperty(Popup::SelectedActionTypeProperty, action);
    // The menu stays open: the row's handler runs at once with its node.
    if (const auto handler = m_menuItem->onClickHandler()) {
        handler(m_menuItem);
    }
}

void VQX3ContactContextQIBMenuItemView::startQIBConversation() { chooseAction(0); }

void VQX3ContactContextQIBMenuItemView::startCloudConversation() { chooseAction(1); }

void VQX3ContactContextQIBMenuItemView::sendCloudInvite() { chooseAction(2); }

VQX3ContactContextExistingMessagingMenuItemView::VQX3ContactContextExistingMessagingMenuItemView(
    std::shared_ptr<VQX3MenuNode> node)
    : VQX3ContactContextQIBMenuItemView(std::move(node)) {}

void VQX3ContactContextExistingMessagingMenuItemView::setupButtons() {
    const QList<unsigned> shown = actions();
    if (shown.isEmpty()) {
        return;
    }
    const bool oneProvider = m_menuItem->arguments().value(Popup::AvailableProvidersKey).toLongLong() == 1;
    const QImage picture = buttonHoverImageForAction(oneProvider ? 0 : shown.first());
    m_primaryConversationButton = buttonForMessagingAction(shown.first());
    m_primaryConversationButton->setNormalImage(picture);
    m_primaryConversationButton->setHoverImage(picture);
}
