#include "VQX3NexboardCallLogsSectionDataProvider.h"

#include "VQX3CallLogMeetingJoin.h"

#include "VQX3CallLogsListView.h"
#include "VQX3CallLogsManager.h"

#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSDate.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// --- The light row -------------------------------------------------------------------

VQX3LightCallLogRowView::VQX3LightCallLogRowView(QWidget* parent) : QWidget(parent) {
    setObjectName(RowIdentifier);
    setFixedHeight(42);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(background);
    m_callType = new QLabel(this);
    m_callType->setObjectName(QStringLiteral("VQX3LightCallLogRowViewCallType"));
    m_callType->setFixedWidth(16);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("VQX3AutomationCallLogsContactDisplayNameIdentifier"));
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("VQX3LightCallLogRowViewDate"));
    m_redial = new VQX3HoverButton(this);
    m_redial->setObjectName(QStringLiteral("VQX3AutomationNexboardCallLogsRedialButtonIdentifier"));
    m_redial->setButtonTitle(VQX3LocalizedString("VQX3LightCallLogRowView.redialButton", "Call"));
    m_redial->setAccessibleName(VQX3LocalizedString("VQX3LightCallLogRowView.redialButton.accessibility", "Call back"));
    m_redial->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_redial->setMinimumSize(44, 22);
    connect(m_redial, &QAbstractButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->audioCallForCallLogWithIndex(quint64(m_row));
        }
    });
    m_separator = new QWidget(this);
    m_separator->setFixedHeight(1);
    m_separator->setAutoFillBackground(true);
    QPalette line = m_separator->palette();
    line.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_separator->setPalette(line);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_name);
    texts->addWidget(m_date);
    auto* content = new QHBoxLayout;
    content->setContentsMargins(13, 0, 8, 0);
    content->addWidget(m_callType);
    content->addLayout(texts, 1);
    content->addWidget(m_redial);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(content, 1);
    layout->addWidget(m_separator);
}

void VQX3LightCallLogRowView::configureForNXBWithCallLogItem(const VQX3CallLogItemPtr& item, qsizetype row,
                                                             bool hideSeparator, VQX3CallLogViewDelegate* delegate) {
    m_item = item;
    m_row = row;
    m_delegate = delegate;
    m_separator->setVisible(!hideSeparator);
    if (!item) {
        return;
    }
    m_name->setText(item->recipientDisplayNameForContact(nullptr));
    m_name->setAccessibleName(m_name->text());
    m_date->setText(item->startDate().isValid() ? VQX3NSDate::formattedDateTimeStringForCallLog(item->startDate())
                                                : QString());
    const QColor textColor = VQX3ColorExtension::colorForKeyPath(
        item->actionType() == 1 ? QStringLiteral("VQX3PresenceRed") : QStringLiteral("VQX3BlueGray"));
    for (QLabel* label : {m_name, m_date}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, textColor);
        label->setPalette(p);
        label->setFont(
            VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    }
    const QString image = VQX3CallLogItem::imageForCallLogItemType(item->actionType());
    m_callType->setText(image.isEmpty() ? QString() : image.section(QLatin1Char('-'), -1).left(1).toUpper());
    updateRedialButton();
    QPointer<VQX3LightCallLogRowView> guard(this);
    item->remoteContactFromParticipantWithCompletionHandler([guard, item](const std::shared_ptr<VQX3Contact>& c) {
        if (guard && guard->m_item == item && c) {
            guard->m_name->setText(item->recipientDisplayNameForContact(c));
        }
    });
}

void VQX3LightCallLogRowView::updateRedialButton() {
    if (!m_item) {
        return;
    }
    if (!m_item->isVerdakConferenceAvailable()) {
        m_redial->setEnabled(VQX3CallLogItem::audioCallCanBeStarted() && !m_item->isCallerIdPrivate());
    } else {
        m_redial->setEnabled(true);
    }
}

// --- The section ---------------------------------------------------------------------

VQX3NexboardCallLogsSectionDataProvider::VQX3NexboardCallLogsSectionDataProvider(
    std::shared_ptr<VQX3CallLogsManager> manager, VQX3NexboardSectionModel sectionModel,
    std::weak_ptr<VQX3NexboardSectionDelegate> delegate)
    : VQX3NexboardSectionDataProvider(sectionModel, std::move(delegate)), m_manager(std::move(manager)) {
    m_callStarter = [](const QString& number, bool applyDialingRules, int videoType) {
        auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
        if (!calls) {
            return;
        }
        if (videoType == 0) {
            calls->startCallWithNumberAndApplyDialingRulesFlag(number, applyDialingRules);
        } else {
            calls->startVideoCallWithNumberAndOrigination(number, nullptr, videoType, 1);
        }
    };
    std::weak_ptr<bool> alive = m_alive;
    m_meetingJoiner = [alive](const VQX3VerdakDialRequest& request) {
        VQX3CallLogMeetingJoin::joinVerdakCallWithRequest(request, ClassName, [alive] { return !alive.expired(); });
    };
    m_meetingJoin = std::make_shared<VQX3CallLogMeetingJoin>(
        ClassName,
        [this, alive](const VQX3VerdakDialRequest& request) {
            if (!alive.expired() && m_meetingJoiner) {
                m_meetingJoiner(request);
            }
        },
        nullptr);
    updateWithSectionModel(sectionModel);
    m_updates = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3CallLogManagerDidUpdateCallLogsNotification,
        [this](const Notification&) {
            updateWithSectionModel(this->sectionModel());
            if (auto delegate = sectionDelegate()) {
                delegate->sectionDataDidUpdate();
            }
        },
        this));
}

VQX3NexboardCallLogsSectionDataProvider::~VQX3NexboardCallLogsSectionDataProvider() = default;

void VQX3NexboardCallLogsSectionDataProvider::updateWithSectionModel(const VQX3NexboardSectionModel& sectionModel) {
    VQX3NexboardSectionDataProvider::updateWithSectionModel(sectionModel);
    m_items = m_manager ? m_manager->vqx3LogsArray() : QList<VQX3CallLogItemPtr>();
    setFooterCount(m_items.size() - numberOfContentRows());
}

QWidget* VQX3NexboardCallLogsSectionDataProvider::contentViewForRow(qsizetype row, QWidget* parent) {
    if (m_items.isEmpty()) {
        return placeholderViewWithText(
            VQX3CallLogsListView::placeholderTextForState(m_manager ? quint64(m_manager->state()) : 0), parent);
    }
    auto* view = new VQX3LightCallLogRowView(parent);
    const bool hideSeparator = row == numberOfContentRows() && !isFooterVisible();
    if (row > 0 && row - 1 < m_items.size()) {
        view->configureForNXBWithCallLogItem(m_items.at(row - 1), row, hideSeparator, this);
    } else {
        VQX3Log::debug("[%@] could not configure conversation row '%lu', because it's out of model array's bounds",
                       ClassName, quint64(row));
    }
    return view;
}

void VQX3NexboardCallLogsSectionDataProvider::audioCallForCallLogWithIndex(quint64 row) {
    if (row > 0 && qsizetype(row) - 1 < m_items.size()) {
        callFromCallLogItem(m_items.at(qsizetype(row) - 1), 0);
        return;
    }
    VQX3Log::debug("[%@] could not redial for row '%lu', because it's out of model array's bounds", ClassName, row);
}

void VQX3NexboardCallLogsSectionDataProvider::videoCallForCallLogWithIndex(quint64 row) {
    if (row > 0 && qsizetype(row) - 1 < m_items.size()) {
        callFromCallLogItem(m_items.at(qsizetype(row) - 1), 2);
        return;
    }
    VQX3Log::debug("[%@] could not redial for row '%lu', because it's out of model array's bounds", ClassName, row);
}

QString VQX3NexboardCallLogsSectionDataProvider::numberForVideoCallBack(const QString& remoteNumber, bool mirrowel,
                                                                        const QString& voicemailNumber) {
    if (!mirrowel || voicemailNumber.isEmpty() || remoteNumber.trimmed().isEmpty()) {
        return remoteNumber;
    }
    return VQX3CallSessionManager::normalizedOwnerNumber(voicemailNumber) ==
                   VQX3CallSessionManager::normalizedOwnerNumber(remoteNumber)
               ? voicemailNumber
               : remoteNumber;
}

void VQX3NexboardCallLogsSectionDataProvider::callFromCallLogItem(const VQX3CallLogItemPtr& item, int videoType) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callFromCallLogItem:videoType:"));
    if (!item) {
        VQX3Log::error("[%@] Call log item is nil!. { Called from: %@ }", ClassName,
                       QStringLiteral("callFromCallLogItem:videoType:"));
        return;
    }
    if (!item->conferenceId().isEmpty()) {
        if (item->latestItem()->isPresentationOnlyMode) {
            std::weak_ptr<bool> alive = m_alive;
            m_meetingJoin->showAlertForPresentationOnlyModeForItem(item, [this, alive, item, videoType] {
                if (!alive.expired()) {
                    joinMeetingWithCallLogItem(item, videoType);
                }
            });
        } else {
            joinMeetingWithCallLogItem(item, videoType);
        }
        return;
    }
    const bool applyDialingRules = item->actionType() != 4;
    QString number = item->remoteNumber();
    if (videoType != 0) {
        number = numberForVideoCallBack(
            number, VQX3CallEngineSettings::isMirrowelEnabled(),
            VQX3CallEngineSettings::configurationValue(QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"))
                .toString());
    }
    if (m_callStarter) {
        m_callStarter(number, applyDialingRules, videoType);
    }
}

void VQX3NexboardCallLogsSectionDataProvider::joinMeetingWithCallLogItem(const VQX3CallLogItemPtr& item,
                                                                         int videoType) {
    VQX3Log::debug("[%@] Trying to join audio/video call with localUserName:'%@' from call logs. { Called from: %@ }",
                   ClassName, item->latestItem()->localUserName, QStringLiteral("joinMeetingWithCallLogItem:"));
    auto request = item->verdakDialRequestWithCallbackNumber(QString());
    request.presentationOnlyMode = false;
    request.videoType = videoType;
    if (m_meetingJoiner) {
        m_meetingJoiner(request);
    }
}
