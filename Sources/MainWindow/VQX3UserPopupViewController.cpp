#include "VQX3UserPopupViewController.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr KXPresenceState AutomaticState = KXPresenceState::Unspecified;
constexpr int PopupWidth = 270;
constexpr int HeaderHeight = 118;
constexpr int AvatarSize = 74;
constexpr int Margin = 14;

QColor themeColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

QFont helvetica(int pixelSize) {
    QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(pixelSize));
    return font;
}

QLabel* textLine(QWidget* parent, const QString& identifier, int pixelSize, const char* colorKey) {
    auto* label = new QLabel(parent);
    label->setObjectName(identifier);
    label->setTextFormat(Qt::PlainText);
    label->setFont(helvetica(pixelSize));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, themeColor(colorKey));
    label->setPalette(colours);
    return label;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(helvetica(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"))
            .pixelSize()));
    label->setContentsMargins(8, 18, 0, 5);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, themeColor("VQX3BlueGray"));
    label->setPalette(colours);
    return label;
}

// The header: the avatar stretched over the popup's width, faded, behind the round
// avatar, the two name lines and the number.
class UserPopupHeader : public QWidget {
public:
    explicit UserPopupHeader(QWidget* parent) : QWidget(parent) {
        setObjectName(VQX3AutomationUserPopupHeaderIdentifier);
        setFixedHeight(HeaderHeight);
    }
    void setAvatar(const QImage& avatar) {
        m_round = VQX3NSImageExtension::roundImage(avatar, QSizeF(AvatarSize, AvatarSize));
        // Filling the width and height, cropped at the centre.
        m_background =
            avatar.scaled(PopupWidth, HeaderHeight, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        update();
    }
    QRect avatarRect() const { return QRect(Margin, (height() - AvatarSize) / 2, AvatarSize, AvatarSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(0.25);
        painter.drawImage(QPoint((width() - m_background.width()) / 2, (height() - m_background.height()) / 2),
                          m_background);
        painter.setOpacity(1.0);
        painter.drawImage(avatarRect(), m_round);
    }

private:
    QImage m_round;
    QImage m_background;
};

// The framed background of the note: a plain frame, and a stronger one while editing.
class NoteFrame : public QWidget {
public:
    explicit NoteFrame(QWidget* parent) : QWidget(parent) {
        setObjectName(VQX3AutomationUserPopupNoteBackgroundIdentifier);
        setFixedHeight(44);
    }
    // The note field goes first, while this is still a frame: its focus-out on the way
    // out sets the frame's look.
    ~NoteFrame() override { qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }
    void setActive(bool active) {
        m_active = active;
        update();
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal pen = m_active ? 2 : 1;
        painter.setPen(QPen(themeColor(m_active ? "VQX3MidBlue" : "VQX3LightGray"), pen));
        painter.setBrush(themeColor("VQX3White"));
        painter.drawRoundedRect(QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), 4, 4);
    }

private:
    bool m_active = false;
};

} // namespace

// The note field takes the active look while it is edited.
class VQX3UserPopupNoteFocus : public QObject {
public:
    VQX3UserPopupNoteFocus(QLineEdit* field, NoteFrame* frame) : QObject(field), m_field(field), m_frame(frame) {
        field->installEventFilter(this);
        setActive(false);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!qobject_cast<QLineEdit*>(watched)) {
            return false; // the field is being destroyed
        }
        if (event->type() == QEvent::FocusIn) {
            setActive(true);
        } else if (event->type() == QEvent::FocusOut) {
            setActive(false);
        }
        return false;
    }
    void setActive(bool active) {
        m_frame->setActive(active);
        QPalette colours = m_field->palette();
        colours.setColor(QPalette::Text, themeColor(active ? "VQX3Black" : "VQX3MidBlue"));
        colours.setColor(QPalette::PlaceholderText, themeColor("VQX3MidBlue"));
        m_field->setPalette(colours);
    }

private:
    QLineEdit* m_field;
    NoteFrame* m_frame;
};

VQX3UserPopupViewController::VQX3UserPopupViewController(std::weak_ptr<VQX3PresenceManager> presenceManager,
                                                         Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Popup), m_presenceManager(std::move(presenceManager)), m_actions(std::move(actions)) {
    setObjectName(VQX3AutomationUserPopupWindowIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.accessibleName", "My account"));
    setFixedWidth(PopupWidth);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(QStringLiteral("#F1F3F5")));
    setPalette(background);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the faded picture, the round one, the name on two lines and the number.
    auto* header = new UserPopupHeader(this);
    m_header = header;
    auto* texts = new QVBoxLayout(header);
    texts->setContentsMargins(Margin + AvatarSize + Margin, (HeaderHeight - AvatarSize) / 2, Margin,
                              (HeaderHeight - AvatarSize) / 2 + 5);
    texts->setSpacing(0);
    m_nameUpper = textLine(header, VQX3AutomationDashboardDisplayNameUpperPartIdentifier, 21, "VQX3BlueGray");
    m_nameLower = textLine(header, VQX3AutomationDashboardDisplayNameLowerPartIdentifier, 21, "VQX3BlueGray");
    m_number = textLine(header, VQX3AutomationDashboardEndpointNumberIdentifier, 13, "VQX3MidBlue");
    texts->addWidget(m_nameUpper);
    texts->addWidget(m_nameLower);
    texts->addStretch(1);
    texts->addWidget(m_number);
    column->addWidget(header);
    // The accessible summary of the header, read by the dashboard's tests as before.
    m_name = new QLabel(this);
    m_name->setObjectName(VQX3AutomationUserPopupNameIdentifier);
    m_name->hide();
    setAvatarImage(QImage());

    // The note, in its frame, its middle on the header's lower edge.
    auto* noteFrame = new NoteFrame(this);
    auto* noteRow = new QHBoxLayout(noteFrame);
    noteRow->setContentsMargins(10, 0, 10, 0);
    m_noteField = new QLineEdit(noteFrame);
    m_noteField->setObjectName(VQX3AutomationUserPopupNoteFieldIdentifier);
    m_noteField->setFrame(false);
    m_noteField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_noteField->setFont(helvetica(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"))
            .pixelSize()));
    QPalette clear = m_noteField->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_noteField->setPalette(clear);
    const QString notePlaceholder = VQX3LocalizedString("VQX3UserPopupWindow.note.placeholder", "What are you up to?");
    m_noteField->setPlaceholderText(notePlaceholder);
    m_noteField->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.note.accessibleName", "Presence note"));
    connect(m_noteField, &QLineEdit::returnPressed, this, [this] {
        presenceNoteDidChange();
        hide();
    });
    noteRow->addWidget(m_noteField);
    new VQX3UserPopupNoteFocus(m_noteField, noteFrame);
    auto* noteArea = new QHBoxLayout;
    noteArea->setContentsMargins(Margin, 0, Margin, 0);
    noteArea->addWidget(noteFrame);
    column->addSpacing(-22);
    column->addLayout(noteArea);

    // The option rows: presence and the incoming call features.
    auto* options = new QVBoxLayout;
    options->setContentsMargins(Margin, 0, Margin, 0);
    options->setSpacing(0);
    options->addWidget(caption(VQX3LocalizedString("VQX3UserPopupWindow.presence.description", "My Presence"), this));
    m_presenceButton = new QToolButton(this);
    m_presenceButton->setObjectName(VQX3AutomationUserPopupPresenceButtonIdentifier);
    // A click (or a screen reader's press) opens the menu without waiting for it, as a
    // press held down does; an instant pop-up would offer assistive tools no action
    // that opens it.
    m_presenceButton->setPopupMode(QToolButton::DelayedPopup);
    connect(m_presenceButton, &QToolButton::clicked, this, [this] {
        if (QMenu* menu = m_presenceButton->menu(); menu && m_presenceButton->isEnabled()) {
            menu->popup(m_presenceButton->mapToGlobal(QPoint(0, m_presenceButton->height())));
        }
    });
    m_presenceButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_presenceButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    options->addWidget(m_presenceButton);
    m_callFeaturesButton =
        new QPushButton(VQX3LocalizedString("VQX3UserPopupWindow.callFeatures", "Incoming Call Features"), this);
    m_callFeaturesButton->setObjectName(VQX3AutomationUserPopupCallFeaturesButtonIdentifier);
    m_callFeaturesButton->setAccessibleName(m_callFeaturesButton->text());
    m_callFeaturesButton->setFlat(true);
    m_callFeaturesButton->setVisible(bool(m_actions.showCallFeaturesMenu));
    connect(m_callFeaturesButton, &QPushButton::clicked, this, [this] {
        if (m_actions.showCallFeaturesMenu) {
            m_actions.showCallFeaturesMenu(m_callFeaturesButton);
        }
    });
    options->addSpacing(5);
    options->addWidget(m_callFeaturesButton);
    column->addLayout(options);

    // Sign-out, centred in its own 60-point area.
    m_signOutButton = new QPushButton(VQX3LocalizedString("VQX3UserPopupWindow.button.logout", "SIGN OUT"), this);
    m_signOutButton->setObjectName(VQX3AutomationUserPopupSignOutButtonIdentifier);
    m_signOutButton->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.signOut", "Sign Out"));
    m_signOutButton->setFlat(true);
    m_signOutButton->setFont(helvetica(15));
    QPalette signOutColours = m_signOutButton->palette();
    signOutColours.setColor(QPalette::ButtonText, themeColor("VQX3MidBlue"));
    m_signOutButton->setPalette(signOutColours);
    connect(m_signOutButton, &QPushButton::clicked, this, [this] {
        VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("logoutButtonClicked"));
        hide();
        if (m_actions.signOut) {
            m_actions.signOut();
        }
    });
    auto* signOutArea = new QHBoxLayout;
    signOutArea->setContentsMargins(0, 14, 0, 17);
    signOutArea->addWidget(m_signOutButton, 0, Qt::AlignHCenter);
    column->addLayout(signOutArea);

    const QPointer<VQX3UserPopupViewController> guard(this);
    auto& centre = NotificationCenter::defaultCenter();
    m_observers.push_back(centre.addObserver(VQX3PresenceManager::DidReceiveSelfPresenceNotification,
                                             guardedObserver(guard, &VQX3UserPopupViewController::setPresenceValue)));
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
    m_nameUpper->setText(firstName);
    m_nameLower->setText(lastName);
    m_name->setText(QStringList{firstName, lastName}.join(QLatin1Char(' ')).trimmed());
    m_name->setAccessibleName(m_name->text());
    m_header->setAccessibleName(m_name->text());
}

void VQX3UserPopupViewController::setUserNumber(const QString& number) {
    // An empty number empties the line and keeps the tooltip it had.
    m_number->setText(number);
    if (!number.isEmpty()) {
        m_number->setToolTip(number);
        m_number->setAccessibleName(number);
    }
}

void VQX3UserPopupViewController::setAvatarImage(const QImage& image) {
    const QImage shown = image.isNull() ? VQX3Contact::defaultAvatarImage() : image;
    if (!shown.isNull()) {
        static_cast<UserPopupHeader*>(m_header)->setAvatar(shown);
    }
}

QList<KXPresenceState> VQX3UserPopupViewController::presenceStates() const {
    auto presence = presenceManager();
    auto service = presence ? presence->presenceService() : nullptr;
    if (!service) {
        return {};
    }
    QList<KXPresenceState> states;
    if (service->automaticModeAllowed()) {
        states << AutomaticState;
    }
    states << service->manualPresenceStates();
    return states;
}

void VQX3UserPopupViewController::setupPresenceView(bool available) {
    auto* menu = new QMenu(m_presenceButton);
    menu->setObjectName(VQX3AutomationUserPopupPresenceMenuIdentifier);
    if (available) {
        for (KXPresenceState state : presenceStates()) {
            QAction* item = menu->addAction(QIcon(QPixmap::fromImage(VQX3Presence::imageForPresenceState(state))),
                                            VQX3Presence::presenceTitleForState(state));
            item->setData(int(state));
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
    const KXPresenceState shown = presence->manualState() == AutomaticState ? AutomaticState : presence->manualState();
    m_presenceButton->setText(VQX3Presence::presenceTitleForState(shown));
    m_presenceButton->setIcon(QIcon(QPixmap::fromImage(VQX3Presence::imageForPresenceState(shown))));
    m_presenceButton->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.presence.description", "My Presence") +
                                        QStringLiteral(": ") + m_presenceButton->text());
    if (!m_noteField->hasFocus()) {
        m_noteField->setText(presence->note());
    }
}

void VQX3UserPopupViewController::didSelectPresenceState(KXPresenceState state) {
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
