/*
 * Shows one contact as a card and starts audio or video calls to it. The constructor builds the
 * views and buttons, lays them out and subscribes to changes. setContact then fills the labels and
 * builds two lists in the same order, the row widgets for the table and m_tableViewModel, so an
 * index reported by the table finds its endpoint. The call buttons use the contact's first
 * endpoint and a row uses its own, and both paths end in call. Later notifications refresh the
 * picture and presence or the buttons' enabled state, not the rows.
 */
#include "VQX3InstantConnectionWidgetViewController.h"

#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include "VQX3InstantConnectionTableView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactAvatarNotification.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {
void colourLabel(QLabel* label, const char* key) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)));
    label->setPalette(palette);
}

// A picture button: the picture named "<name>-n", "-h" while pointed at and "-d" while
// disabled (the normal one where there is none); its name is what a screen reader says.
VQX3PlainButton* makeButton(const QString& image, const QString& objectName, const QString& accessibleName,
                            QWidget* parent) {
    auto* button = new VQX3PlainButton(parent);
    button->setObjectName(objectName);
    const QImage normal = VQX3ToolkitImages::imageNamed(image + QStringLiteral("-n"));
    const QImage disabled = VQX3ToolkitImages::imageNamed(image + QStringLiteral("-d"));
    button->setNormalImage(normal);
    button->setHoverImage(VQX3ToolkitImages::imageNamed(image + QStringLiteral("-h")));
    button->setDisabledImage(disabled.isNull() ? normal : disabled);
    button->setAccessibleFallbackName(accessibleName);
    button->underlyingButton()->setFocusPolicy(Qt::StrongFocus);
    // Without a normal picture the button still gets an area of 28 by 28 to click; otherwise the
    // picture sets the size.
    button->setFixedSize(normal.isNull() ? QSize(28, 28) : normal.size());
    return button;
}
} // namespace

// One endpoint gives endpoint, filler, filler, separator; four give four endpoints and a
// separator; none gives three fillers and no separator.
QList<VQX3InstantConnectionWidgetViewController::RowKind>
VQX3InstantConnectionWidgetViewController::rowModelForEndpointCount(int endpoints) {
    QList<RowKind> rows;
    for (int i = 0; i < endpoints; ++i) {
        rows << RowKind::Endpoint;
    }
    // Starting at no less than 0 keeps a negative count at three fillers; starting at -2 would add
    // five.
    for (int i = std::max(0, endpoints); i < MinimumRows; ++i) {
        rows << RowKind::Filler;
    }
    if (endpoints > 0) {
        rows << RowKind::Separator;
    }
    return rows;
}

VQX3InstantConnectionWidgetViewController::VQX3InstantConnectionWidgetViewController(
    std::shared_ptr<VQX3MainWindowSession> session, QWidget* parent)
    : QWidget(parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationInstantConnectionWidgetIdentifier);
    // The order matters: layOutViews places the widgets that the two steps before it create, and
    // the state updates at the end need m_audio and m_video. With no contact yet, both call
    // buttons start disabled.
    makeContactViews();
    makeButtons();
    layOutViews();
    setFixedWidth(240);
    observeCapabilitiesAndContact();
    updateAudioButtonState();
    updateVideoButtonState();
}

// The contact's names, presence and picture, and the table of their numbers.
void VQX3InstantConnectionWidgetViewController::makeContactViews() {
    m_firstNameLabel = new QLabel(this);
    m_firstNameLabel->setObjectName(VQX3AutomationInstantConnectionNameIdentifier);
    m_lastNameLabel = new QLabel(this);
    m_lastNameLabel->setObjectName(VQX3AutomationInstantConnectionLastNameIdentifier);
    for (QLabel* label : {m_firstNameLabel, m_lastNameLabel}) {
        label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultBoldFontName"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize")));
        colourLabel(label, "VQX3InstantConnectionWidgetContactNameTextColor");
    }
    m_presenceStatusLabel = new QLabel(this);
    m_presenceStatusLabel->setObjectName(VQX3AutomationInstantConnectionPresenceStatusIdentifier);
    colourLabel(m_presenceStatusLabel, "VQX3InstantConnectionWidgetPresenceTextColor");
    m_presenceStatusIcon = new QLabel(this);
    m_presenceStatusIcon->setObjectName(VQX3AutomationInstantConnectionPresenceIconIdentifier);
    m_presenceStatusIcon->setFixedSize(12, 12);
    m_presenceAvatarImageView = new QLabel(this);
    m_presenceAvatarImageView->setObjectName(VQX3AutomationInstantConnectionAvatarIdentifier);
    m_presenceAvatarImageView->setFixedSize(44, 44);

    m_tableView = new VQX3InstantConnectionTableView(this);
    m_tableView->selectionDidChange = [this](int row) { tableViewSelectionDidChange(row); };
}

// No action is attached here: layOutViews gives m_audio and m_video theirs, and their enabled
// state comes from the two update methods.
void VQX3InstantConnectionWidgetViewController::makeButtons() {
    m_audio =
        makeButton(QStringLiteral("instconn-audio-call"), VQX3AutomationInstantConnectionCallButtonIdentifier,
                   VQX3LocalizedString("VQX3InstantConnectionWidgetViewController.audioConnectButton.accessibility",
                                       "Engagement Bar Widget Audio Connect"),
                   this);
    m_video =
        makeButton(QStringLiteral("instconn-video-call"), VQX3AutomationInstantConnectionVideoButtonIdentifier,
                   VQX3LocalizedString("VQX3InstantConnectionWidgetViewController.videoConnectButton.accessibility",
                                       "Engagement Bar Widget Video Connect"),
                   this);
    // The favorites and info buttons carry their names only.
    m_favorites =
        makeButton(QStringLiteral("instconn-favorite"), VQX3AutomationInstantConnectionFavoritesButtonIdentifier,
                   VQX3LocalizedString("VQX3InstantConnectionWidgetViewController.favoritesButton.accessibility",
                                       "Engagement Bar Widget Favorites"),
                   this);
    m_info = makeButton(QStringLiteral("instconn-info"), VQX3AutomationInstantConnectionInfoButtonIdentifier,
                        VQX3LocalizedString("VQX3InstantConnectionWidgetViewController.infoButton.accessibility",
                                            "Engagement Bar Widget Info"),
                        this);
}

void VQX3InstantConnectionWidgetViewController::layOutViews() {
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_firstNameLabel);
    names->addWidget(m_lastNameLabel);
    auto* presence = new QHBoxLayout;
    presence->setSpacing(4);
    presence->addWidget(m_presenceStatusIcon);
    presence->addWidget(m_presenceStatusLabel, 1);
    names->addLayout(presence);
    auto* header = new QHBoxLayout;
    header->addWidget(m_presenceAvatarImageView);
    header->addLayout(names, 1);
    header->addWidget(m_favorites, 0, Qt::AlignTop);
    header->addWidget(m_info, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    // Equal stretches on both sides keep the pair of call buttons centred.
    buttons->addStretch(1);
    buttons->addWidget(m_audio);
    buttons->addSpacing(16);
    buttons->addWidget(m_video);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(header);
    layout->addWidget(m_tableView);
    layout->addLayout(buttons);
    m_audio->setActionWithTarget([this] { audioConnectButtonClicked(); });
    m_video->setActionWithTarget([this] { videoConnectButtonClicked(); });
}

void VQX3InstantConnectionWidgetViewController::observeCapabilitiesAndContact() {
    // The QPointer turns null when the card is destroyed, so it can tell that the target is gone.
    // The card's own address is the key under which the destructor unregisters it from both
    // managers.
    QPointer<VQX3InstantConnectionWidgetViewController> guard(this);
    m_session->audioFeatureManager().addObserver(
        this, guardedObserver(guard, &VQX3InstantConnectionWidgetViewController::updateAudioButtonState),
        VQX3NotificationAudioCallCanBeStarted);
    m_session->videoFeatureManager().addObserver(
        this, guardedObserver(guard, &VQX3InstantConnectionWidgetViewController::updateVideoButtonState),
        VQX3NotificationVideoCallCanBeStarted);
    // A picture fetched or a presence reported later shows at once.
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name : {VQX3ContactAvatarDidChangeNotification, VQX3NotificationContactPresenceLoaded}) {
        m_observers.push_back(center.addObserver(name, [this](const Notification& notification) {
            const auto changed = notification.object.value<std::shared_ptr<VQX3Contact>>();
            // A notification without a contact counts for whatever contact is shown. Otherwise the
            // pointers are compared, so a different object for the same contact does not refresh
            // the card.
            if (!changed || changed == m_contact) {
                showPicturesAndPresence();
            }
        }));
    }
}

VQX3InstantConnectionWidgetViewController::~VQX3InstantConnectionWidgetViewController() {
    m_session->audioFeatureManager().removeObserver(this);
    m_session->videoFeatureManager().removeObserver(this);
}

// A null contact is allowed: the names and pictures are emptied and the list becomes three
// fillers. m_contact is set first because showPicturesAndPresence and the button updates read it.
// The rows follow changed endpoints when this is called again.
void VQX3InstantConnectionWidgetViewController::setContact(const std::shared_ptr<VQX3Contact>& contact) {
    m_contact = contact;
    m_firstNameLabel->setText(contact ? contact->firstName() : QString());
    m_lastNameLabel->setText(contact ? contact->lastName() : QString());
    showPicturesAndPresence();

    const auto endpoints = contact ? contact->callEndpoints() : QList<VQX3ContactEndpoint>();
    m_rowKinds = rowModelForEndpointCount(static_cast<int>(endpoints.size()));
    m_tableViewModel.clear();
    QList<QWidget*> rows;
    int endpoint = 0;
    // Each case appends to both rows and m_tableViewModel, or their indexes would drift apart. Two
    // endpoints give endpoints at 0 and 1, a filler at 2 and the separator at 3. The model holds
    // one Endpoint kind for each endpoint, so at() stays in range.
    for (const RowKind kind : std::as_const(m_rowKinds)) {
        switch (kind) {
        case RowKind::Endpoint: {
            const VQX3ContactEndpoint& entry = endpoints.at(endpoint);
            auto* row = new VQX3InstantConnectionWidgetContactItemTableRowView;
            // The first endpoint is marked as preferred, the same one that the call buttons use.
            row->setPreferred(endpoint == 0);
            row->setCategoryName(entry.typeName().toUpper());
            row->setText(entry.address());
            rows << row;
            m_tableViewModel << Row(entry);
            ++endpoint;
            break;
        }
        case RowKind::Filler:
            rows << new VQX3InstantConnectionWidgetSeparatorTableRowView(true);
            m_tableViewModel << Row(VQX3InstantConnectionPhoneFiller{});
            break;
        case RowKind::Separator:
            rows << new VQX3InstantConnectionWidgetSeparatorTableRowView(false);
            m_tableViewModel << Row(std::monostate{});
            break;
        }
    }
    // The rows were created without a parent; the table becomes their owner here and deletes those
    // of the previous contact.
    m_tableView->setRows(rows);
    updateAudioButtonState();
    updateVideoButtonState();
}

// Serves both setContact and the notifications, so it reads everything afresh from m_contact. The
// unscaled avatar is kept for paintEvent, which needs it at the card's size.
void VQX3InstantConnectionWidgetViewController::showPicturesAndPresence() {
    const QImage avatar = m_contact ? m_contact->avatarImage() : QImage();
    m_backgroundAvatarImage = avatar;
    m_presenceAvatarImageView->setPixmap(
        avatar.isNull() ? QPixmap()
                        : QPixmap::fromImage(avatar.scaled(m_presenceAvatarImageView->size(), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation)));
    m_presenceStatusLabel->setText(m_contact ? m_contact->presenceNote() : QString());
    const QImage presence = m_contact ? m_contact->presenceImage() : QImage();
    m_presenceStatusIcon->setPixmap(
        presence.isNull() ? QPixmap()
                          : QPixmap::fromImage(presence.scaled(12, 12, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The labels repaint themselves, but the background picture is painted by the card, which has
    // to be asked.
    update();
}

void VQX3InstantConnectionWidgetViewController::paintEvent(QPaintEvent*) {
    if (m_backgroundAvatarImage.isNull()) {
        return;
    }
    // The avatar as a faint background picture over the whole card.
    QPainter painter(this);
    painter.setOpacity(0.12);
    // This scaling covers the whole card and lets the picture stick out along one axis. On a card
    // of 240 by 300 a square avatar becomes 300 by 300 and is drawn at x = (240 - 300) / 2 = -30
    // and y = 0, with the overhang clipped.
    const QImage scaled =
        m_backgroundAvatarImage.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
}

// Asks the contact at each call instead of using the row model. The result is empty both without a
// contact and without endpoints, which disables the call buttons and makes call return early.
QString VQX3InstantConnectionWidgetViewController::firstEndpointAddress() const {
    const auto endpoints = m_contact ? m_contact->callEndpoints() : QList<VQX3ContactEndpoint>();
    return endpoints.isEmpty() ? QString() : endpoints.first().address();
}

// The manager must allow an audio call and there must be an address to call. Either can change
// without the other, so this runs from the capability observer as well as from setContact.
void VQX3InstantConnectionWidgetViewController::updateAudioButtonState() {
    m_audio->setEnabled(m_session->audioFeatureManager().audioCallCanBeStarted() && !firstEndpointAddress().isEmpty());
}

// Video has its own capability, so this button can be disabled while the audio one is enabled.
void VQX3InstantConnectionWidgetViewController::updateVideoButtonState() {
    m_video->setEnabled(m_session->videoFeatureManager().videoCallCanBeStarted() && !firstEndpointAddress().isEmpty());
}

// Unlike a row selection, the two call buttons do not ask the window manager for the main window.
void VQX3InstantConnectionWidgetViewController::audioConnectButtonClicked() { call(firstEndpointAddress(), false); }

void VQX3InstantConnectionWidgetViewController::videoConnectButtonClicked() { call(firstEndpointAddress(), true); }

void VQX3InstantConnectionWidgetViewController::tableViewSelectionDidChange(int row) {
    if (row < 0 || row >= m_tableViewModel.size()) {
        return;
    }
    // The result is null for a filler and for the separator alike, so just endpoint rows go on.
    const auto* endpoint = std::get_if<VQX3ContactEndpoint>(&m_tableViewModel.at(row));
    if (!endpoint) {
        return; // a filler
    }
    // Without a window manager the focus step is skipped and the call is still made. A row starts
    // an audio call, never video.
    if (auto windows = m_session->windowManager()) {
        windows->changeFocusToMainWindow();
    }
    // The row's own address is called (not the contact's preferred one).
    call(endpoint->address(), false);
}

void VQX3InstantConnectionWidgetViewController::call(const QString& address, bool video) {
    if (address.isEmpty()) {
        return; // a contact without an endpoint: nothing to call
    }
    // A starter that has been set takes over both kinds of call, and the session's manager is then
    // not consulted.
    if (m_callStarter) {
        m_callStarter(address, video);
        return;
    }
    auto callSessionManager = m_session->callSessionManager();
    if (!callSessionManager) {
        return;
    }
    if (video) {
        callSessionManager->startVideoCallWithNumber(address);
    } else {
        callSessionManager->startCallWithNumber(address);
    }
}
