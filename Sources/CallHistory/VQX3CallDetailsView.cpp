/*
 * Builds the widgets for one history entry once, in the constructor, and fills them in reloadData,
 * which runs at the end of construction and again at each call-log update. A reload first swaps
 * m_item for the entry that now holds its call, then sets the texts and the buttons' state from it
 * and makes the per-call lines anew. A click passes the m_item of that moment to the call handler,
 * so the buttons follow a swap too.
 */
#include "VQX3CallDetailsView.h"

#include "Sources/Calls/VQX3VideoFeatureManager.h"

#include "VQX3CallLogsManager.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3NSDate.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

VQX3CallDetailsView::VQX3CallDetailsView(std::shared_ptr<VQX3CallLogsManager> manager, VQX3CallLogItemPtr item,
                                         std::shared_ptr<VQX3VideoFeatureManager> videoGates, QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager)), m_item(std::move(item)), m_videoGates(std::move(videoGates)) {
    Q_ASSERT(m_videoGates);
    setObjectName(VQX3AutomationCallDetailsViewIdentifier);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(background);

    m_name = new QLabel(this);
    m_name->setObjectName(VQX3AutomationCallDetailsNameIdentifier);
    m_name->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3LargeFontSize")));
    m_kind = new QLabel(this);
    m_kind->setObjectName(VQX3AutomationCallDetailsKindIdentifier);
    m_line = new QLabel(this);
    m_line->setObjectName(VQX3AutomationCallDetailsLineIdentifier);
    m_audio = makeButton(VQX3LocalizedString("VQX3CallDetailsView.audioButton", "Call"),
                         VQX3AutomationCallDetailsAudioButtonIdentifier,
                         VQX3LocalizedString("VQX3CallDetailsView.audioButton.accessibility", "Call back"));
    m_video = makeButton(VQX3LocalizedString("VQX3CallDetailsView.videoButton", "Video"),
                         VQX3AutomationCallDetailsVideoButtonIdentifier,
                         VQX3LocalizedString("VQX3CallDetailsView.videoButton.accessibility", "Call back with video"));
    m_rejoin = makeButton(VQX3LocalizedString("VQX3CallDetailsView.rejoinButton", "Rejoin"),
                          VQX3AutomationCallDetailsRejoinButtonIdentifier,
                          VQX3LocalizedString("VQX3CallDetailsView.rejoinButton.accessibility", "Rejoin the meeting"));
    connect(m_audio, &QAbstractButton::clicked, this, [this] {
        if (m_callHandler) {
            m_callHandler(m_item, false);
        }
    });
    connect(m_video, &QAbstractButton::clicked, this, [this] {
        if (m_callHandler) {
            m_callHandler(m_item, true);
        }
    });
    connect(m_rejoin, &QAbstractButton::clicked, this, [this] {
        // Rejoining is passed with video false, just like an audio call, so the handler has to
        // tell the two apart by the entry.
        if (m_callHandler) {
            m_callHandler(m_item, false);
        }
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_audio);
    buttons->addWidget(m_video);
    buttons->addWidget(m_rejoin);
    buttons->addStretch(1);
    m_callsLayout = new QVBoxLayout;
    m_callsLayout->setSpacing(2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_name);
    layout->addWidget(m_kind);
    layout->addWidget(m_line);
    layout->addLayout(buttons);
    layout->addLayout(m_callsLayout);
    layout->addStretch(1);

    // A QPointer turns null when the view is destroyed, so the observer does not have to rely on a
    // raw pointer.
    QPointer<VQX3CallDetailsView> guard(this);
    m_updates = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3CallLogManagerDidUpdateCallLogsNotification, guardedObserver(guard, &VQX3CallDetailsView::reloadData),
        this));
    // Must come after the setup above, as it writes to the labels, the buttons and the layout made
    // there.
    reloadData();
}

// Defaulted here and not in the header, which only declares ObserverToken: unique_ptr needs the
// complete type to delete it.
VQX3CallDetailsView::~VQX3CallDetailsView() = default;

VQX3HoverButton* VQX3CallDetailsView::makeButton(const QString& title, const QString& automationId,
                                                 const QString& accessibleName) {
    auto* button = new VQX3HoverButton(this);
    button->setButtonTitle(title);
    button->setObjectName(automationId);
    button->setAccessibleName(accessibleName);
    button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    button->setMinimumSize(64, 26);
    return button;
}

void VQX3CallDetailsView::reloadData() {
    // After a rebuild the entry is found again by its call.
    if (const auto manager = m_manager.lock(); manager && m_item) {
        // If the manager is gone or no longer finds the call, the old entry stays on show.
        if (auto current = manager->itemContainingCallLog(m_item->latestItem())) {
            m_item = current;
        }
    }
    // Deleting a label also takes it out of m_callsLayout. The list is cleared with it, or the
    // next reload would delete the same labels again.
    qDeleteAll(m_callLines);
    m_callLines.clear();
    if (!m_item) {
        return;
    }
    m_name->setText(m_item->recipientDisplayNameForContact(nullptr));
    m_name->setAccessibleName(m_name->text());
    m_kind->setText(VQX3CallLogItem::descriptionForCallLogItemType(m_item->actionType()));
    // Both parts are needed: a conference entry with an empty id keeps the call and video buttons.
    // When both hold, the rejoin button takes the place of those two.
    const bool portal = m_item->isVerdakConferenceAvailable() && !m_item->conferenceId().isEmpty();
    m_line->setVisible(m_item->hasBridgedLine());
    m_line->setText(m_item->lineAppearanceOwner());
    m_audio->setVisible(!portal);
    m_video->setVisible(!portal);
    m_rejoin->setVisible(portal);
    m_audio->setEnabled(m_item->canMakeAudioCall());
    m_video->setEnabled(m_item->canMakeVideoCall(*m_videoGates));
    m_rejoin->setEnabled(m_item->canMakeAudioCall());
    // Newest call first.
    auto members = m_item->mergedCallLogItemsArray();
    // Calls at 09:00, 11:30 and 10:15 are listed as 11:30, 10:15, 09:00; calls with the same start
    // keep their order, as the sort is stable. It works on a local copy, so the entry's own list
    // is not reordered.
    std::stable_sort(members.begin(), members.end(), [](const VQX3CallLogItemPtr& a, const VQX3CallLogItemPtr& b) {
        return a->startDate() > b->startDate();
    });
    for (const auto& member : members) {
        // A call without a valid start leaves the time blank but still gets its line.
        const QString when = member->startDate().isValid()
                                 ? VQX3NSDate::formattedDateTimeStringForCallLog(member->startDate())
                                 : QString();
        const QString length = member->actionType() == KXCallLogActionType::Missed
                                   ? VQX3LocalizedString("VQX3CallLogActionTypeMissed", "Missed")
                                   : member->durationDescription();
        // The two-argument arg fills both places in one pass, so a percent sign in the first text
        // is not taken for a placeholder.
        auto* line = new QLabel(QStringLiteral("%1    %2").arg(when, length), this);
        line->setObjectName(VQX3AutomationCallDetailsCallIdentifier);
        m_callsLayout->addWidget(line);
        // This list is what the next reload deletes; a label left out of it would stay on show.
        m_callLines.append(line);
    }
}
