#include "VQX3UserPopupViewController.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3NSImageExtension.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int AutomaticState = 0;

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    label->setPalette(colours);
    return label;
}

} // namespace

VQX3UserPopupViewController::VQX3UserPopupViewController(std::weak_ptr<VQX3PresenceManager> presenceManager,
                                                         Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Popup), m_presenceManager(std::move(presenceManager)), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("VQX3UserPopupWindow"));
    setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.accessibleName", "My account"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    auto* top = new QHBoxLayout;
    m_avatar = new QLabel(this);
    m_avatar->setFixedSize(48, 48);
    m_avatar->setScaledContents(true);
    top->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("VQX3AutomationUserPopupNameIdentifier"));
    m_name->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                   QStringLiteral("VQX3DefaultLargeFontSize")));
    m_number = caption(QString(), this);
    m_number->setObjectName(QStringLiteral("VQX3AutomationUserPopupNumberIdentifier"));
    names->addWidget(m_name);
    names->addWidget(m_number);
    top->addLayout(names, 1);
    column->addLayout(top);
    setAvatarImage(QImage());

    column->addWidget(caption(VQX3LocalizedString("VQX3UserPopupWindow.presence.description", "My Presence"), this));
    m_presenceButton = new QToolButton(this);
    m_presenceButton->setObjectName(QStringLiteral("VQX3AutomationUserPopupPresenceButton"));
    m_presenceButton->setPopupMode(QToolButton::InstantPopup);
    m_presenceButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_presenceButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_presenceButton);
    m_noteField = new QLineEdit(this);
    m_noteField->setObjectName(QStringLiteral("VQX3AutomationUserPopupNoteField"));
    const QString notePlaceholder = VQX3LocalizedString("VQX3UserPopupWindow.note.placeholder", "What's happening?");
    m_noteField->setPlaceholderText(notePlaceholder);
    m_noteField->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.note.accessibleName", "Presence note"));
    connect(m_noteField, &QLineEdit::returnPressed, this, [this] {
        presenceNoteDidChange();
        hide();
    });
    column->addWidget(m_noteField);

    m_callFeaturesButton =
        new QPushButton(VQX3LocalizedString("VQX3UserPopupWindow.callFeatures", "Incoming Call Features"), this);
    m_callFeaturesButton->setObjectName(QStringLiteral("VQX3AutomationUserPopupCallFeaturesButton"));
    m_callFeaturesButton->setAccessibleName(m_callFeaturesButton->text());
    m_callFeaturesButton->setFlat(true);
    m_callFeaturesButton->setVisible(bool(m_actions.showCallFeaturesMenu));
    connect(m_callFeaturesButton, &QPushButton::clicked, this, [this] {
        if (m_actions.showCallFeaturesMenu) {
            m_actions.showCallFeaturesMenu(m_callFeaturesButton);
        }
    });
    column->addWidget(m_callFeaturesButton);
    m_signOutButton = new QPushButton(VQX3LocalizedString("VQX3UserPopupWindow.signOut", "Sign Out"), this);
    m_signOutButton->setObjectName(QStringLiteral("VQX3AutomationUserPopupSignOutButton"));
    m_signOutButton->setAccessibleName(m_signOutButton->text());
    connect(m_signOutButton, &QPushButton::clicked, this, [this] {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("logoutButtonClicked"));
        hide();
        if (m_actions.signOut) {
            m_actions.signOut();
        }
    });
    column->addWidget(m_signOutButton);

    const QPointer<VQX3UserPopupViewController> guard(this);
    auto& centre = NotificationCenter::defaultCenter();
    m_observers.push_back(
        centre.addObserver(VQX3PresenceManager::DidReceiveSelfPresenceNotification, [guard](const Notification&) {
            if (guard) {
                guard->setPresenceValue();
            }
        }));
    for (const QString& name :
         {VQX3PresenceManager::DidBecomeAvailableNotification, VQX3PresenceManager::DidBecomeUnavailableNotification}) {
        m_observers.push_back(centre.addObserver(name, [guard](const Notification&) {
            if (guard) {
                auto presence = guard->presenceManager();
                guard->setupPresenceView(presence && presence->isPresenceAvailable());
            }
        }));
    }
    auto presence = this->presenceManager();
    setupPresenceView(presence && presence->isPresenceAvailable());
}

void VQX3UserPopupViewController::setUserFirstName(const QString& firstName, const QString& lastName) {
    m_name->setText(QStringList{firstName, lastName}.join(QLatin1Char(' ')).trimmed());
    m_name->setAccessibleName(m_name->text());
}

void VQX3UserPopupViewController::setUserNumber(const QString& number) {
    m_number->setText(number);
    m_number->setAccessibleName(number);
}

void VQX3UserPopupViewController::setAvatarImage(const QImage& image) {
    const QImage shown = image.isNull() ? VQX3Contact::defaultAvatarImage() : image;
    if (!shown.isNull()) {
        m_avatar->setPixmap(QPixmap::fromImage(VQX3NSImageExtension::roundImage(shown, QSizeF(48, 48))));
    }
}

QList<int> VQX3UserPopupViewController::presenceStates() const {
    auto presence = presenceManager();
    auto service = presence ? presence->presenceService() : nullptr;
    if (!service) {
        return {};
    }
    QList<int> states;
    if (service->automaticModeAllowed()) {
        states << AutomaticState;
    }
    states << service->manualPresenceStates();
    return states;
}

void VQX3UserPopupViewController::setupPresenceView(bool available) {
    auto* menu = new QMenu(m_presenceButton);
    menu->setObjectName(QStringLiteral("VQX3UserPopupPresenceMenu"));
    if (available) {
        for (int state : presenceStates()) {
            QAction* item = menu->addAction(QIcon(QPixmap::fromImage(VQX3Presence::imageForPresenceState(state))),
                                            VQX3Presence::presenceTitleForState(state));
            item->setData(state);
            connect(item, &QAction::triggered, this, [this, state] { didSelectPresenceState(state); });
        }
    } else {
        QAction* item = menu->addAction(
            VQX3LocalizedString("VQX3UserPopupWindow.presence.unavailable", "Presence service unavailable"));
        item->setEnabled(false);
    }
    if (QMenu* old = m_presenceButton->menu()) {
        old->deleteLater();
    }
    m_presenceButton->setMenu(menu);
    m_presenceButton->setEnabled(available);
    m_noteField->setEnabled(available);
    if (available) {
        setPresenceValue();
    } else {
        m_presenceButton->setText(
            VQX3LocalizedString("VQX3UserPopupWindow.presence.unavailable", "Presence service unavailable"));
        m_presenceButton->setAccessibleName(m_presenceButton->text());
    }
}

void VQX3UserPopupViewController::setPresenceValue() {
    auto manager = presenceManager();
    const KXPresencePtr presence = manager ? manager->currentPresence() : nullptr;
    if (!presence) {
        return;
    }
    // The automatic mode shows as the automatic entry, not as the state it produced.
    const int shown = presence->manualState() == AutomaticState ? AutomaticState : presence->manualState();
    m_presenceButton->setText(VQX3Presence::presenceTitleForState(shown));
    m_presenceButton->setIcon(QIcon(QPixmap::fromImage(VQX3Presence::imageForPresenceState(shown))));
    m_presenceButton->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.presence.description", "My Presence") +
                                        QStringLiteral(": ") + m_presenceButton->text());
    if (!m_noteField->hasFocus()) {
        m_noteField->setText(presence->note());
    }
}

void VQX3UserPopupViewController::didSelectPresenceState(int state) {
    auto manager = presenceManager();
    if (!manager) {
        return;
    }
    // The user's location stays as it is; only the state and the note change.
    const KXPresencePtr current = manager->currentPresence();
    manager->updatePresenceState(state, m_noteField->text(), current ? current->locationMode() : 0);
}

void VQX3UserPopupViewController::presenceNoteDidChange() {
    auto manager = presenceManager();
    if (!manager || !manager->isPresenceAvailable()) {
        return;
    }
    const KXPresencePtr current = manager->currentPresence();
    if (current && current->note() == m_noteField->text()) {
        return;
    }
    manager->updatePresenceNote(m_noteField->text());
}

void VQX3UserPopupViewController::popupAt(const QPoint& globalTopLeft) {
    adjustSize();
    move(globalTopLeft);
    show();
    raise();
    activateWindow();
}

void VQX3UserPopupViewController::hideEvent(QHideEvent* event) {
    // The note typed is published as the popup closes.
    presenceNoteDidChange();
    QWidget::hideEvent(event);
}

void VQX3UserPopupViewController::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
