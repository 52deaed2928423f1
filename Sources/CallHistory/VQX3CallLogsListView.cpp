#include "VQX3CallLogsListView.h"

#include "VQX3CallLogContact.h"
#include "VQX3CallLogsManager.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QVBoxLayout>

VQX3CallLogsListView::VQX3CallLogsListView(std::shared_ptr<VQX3CallLogsManager> manager, QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager)) {
    setObjectName(ClassName);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(background);

    m_scrollView = new VQX3ScrollView(this);
    m_scrollView->setObjectName(TableIdentifier);
    m_scrollView->setAccessibleName(VQX3LocalizedString("VQX3CallLogsListView.accessibility", "Call history"));
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidgetResizable(true);
    m_document = new QWidget;
    m_document->setAutoFillBackground(true);
    m_document->setPalette(background);
    m_rowsLayout = new QVBoxLayout(m_document);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addStretch(1);
    m_scrollView->setWidget(m_document);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);

    m_callStarter = [](const QString& number, bool video, bool applyDialingRules) {
        auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
        if (!calls) {
            return;
        }
        if (video) {
            calls->startVideoCallWithNumberAndApplyDialingRulesFlag(number, applyDialingRules);
        } else {
            calls->startCallWithNumberAndApplyDialingRulesFlag(number, applyDialingRules);
        }
    };
    QPointer<VQX3CallLogsListView> guard(this);
    m_updates = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3CallLogManagerDidUpdateCallLogsNotification,
        [guard](const Notification&) {
            if (guard) {
                guard->reloadData();
            }
        },
        this));
    m_menuClosed = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        ContactMenuDidCloseNotification,
        [guard](const Notification&) {
            if (guard) {
                guard->m_scrollView->setScrollingEnabled(true);
            }
        },
        this));
    reloadData();
}

VQX3CallLogsListView::~VQX3CallLogsListView() = default;

QString VQX3CallLogsListView::placeholderTextForState(quint64 state) {
    switch (state) {
    case 2:
        return VQX3LocalizedString("VQX3NexboardRecentCallsErrorPlaceholder", "History is not available");
    case 1:
        return VQX3LocalizedString("VQX3NexboardRecentCallsPlaceholder", "Your recent calls will appear here");
    default:
        return VQX3LocalizedString("VQX3NexboardRecentCallsLoadingPlaceholder", "Loading History...");
    }
}

void VQX3CallLogsListView::reloadData() {
    const quint64 count = m_manager ? m_manager->callLogsCount() : 0;
    // Rows are reused; surplus ones go.
    while (quint64(m_rows.size()) > count) {
        delete m_rows.takeLast();
    }
    for (quint64 row = 0; row < count; ++row) {
        const auto item = m_manager->callLogItemForRow(row);
        if (!item) {
            VQX3Log::error("[%@] No call log item has been found for row %ld. { Called from: %@ }", ClassName,
                           qint64(row), QStringLiteral("reloadData"));
            continue;
        }
        if (quint64(m_rows.size()) <= row) {
            auto* view = new VQX3CallLogRowView(m_document);
            m_rowsLayout->insertWidget(int(m_rows.size()), view);
            m_rows.append(view);
        }
        m_rows[qsizetype(row)]->configureForHistoryWithCallLogItem(item, row, this);
    }
    if (count == 0) {
        if (!m_placeholder) {
            m_placeholder = new VQX3PlaceholderView(QString(), m_document);
            m_placeholder->setObjectName(QStringLiteral("VQX3CallLogsPlaceholderView"));
            m_placeholder->setFixedHeight(68);
            m_rowsLayout->insertWidget(0, m_placeholder);
        }
        m_placeholder->setText(placeholderTextForState(m_manager ? quint64(m_manager->state()) : 0));
        m_placeholder->show();
    } else if (m_placeholder) {
        m_placeholder->hide();
    }
}

void VQX3CallLogsListView::showCallLogDetails(quint64 row) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("showCallLogDetails:"),
                   QStringLiteral("row"));
    if (m_detailsHandler && m_manager) {
        m_detailsHandler(m_manager->callLogItemForRow(row));
    }
}

void VQX3CallLogsListView::audioCallForCallLogWithIndex(quint64 row) {
    callWithCallLogItem(m_manager ? m_manager->callLogItemForRow(row) : nullptr, false);
}

void VQX3CallLogsListView::videoCallForCallLogWithIndex(quint64 row) {
    callWithCallLogItem(m_manager ? m_manager->callLogItemForRow(row) : nullptr, true);
}

void VQX3CallLogsListView::makeFavoriteCallLogWithIndex(quint64 row) {
    // The row is already a contact of the list; its star is changed in the contact list.
    VQX3Log::debug("[%@] Called method: %@ for row %lu. { Called from: %@ }", ClassName,
                   QStringLiteral("makeFavoriteCallLogWithIndex:"), row,
                   QStringLiteral("makeFavoriteCallLogWithIndex:"));
}

void VQX3CallLogsListView::addRemoteNumberOfLogItem(const VQX3CallLogItemPtr& item, KXEditableContact& contact) {
    if (!item || item->remoteNumber().isEmpty()) {
        return;
    }
    contact.phoneNumbers().append({item->remoteNumber(), KXContactPhoneNumberType::Work, true, true});
}

std::shared_ptr<KXEditableContact> VQX3CallLogsListView::editableContactFromLogItem(const VQX3CallLogItemPtr& item) {
    auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
    auto editable = contacts ? contacts->editableContactForContact(nullptr) : nullptr;
    if (editable) {
        addRemoteNumberOfLogItem(item, *editable);
    }
    return editable;
}

void VQX3CallLogsListView::addContactFromCallLogWithIndex(quint64 row) {
    if (!m_newContactHandler || !m_manager) {
        return;
    }
    if (auto editable = editableContactFromLogItem(m_manager->callLogItemForRow(row))) {
        m_newContactHandler(editable);
    }
}

void VQX3CallLogsListView::addContactFromCallLogWithContact(const std::shared_ptr<VQX3Contact>& contact) {
    auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
    if (!m_newContactHandler || !contacts) {
        return;
    }
    if (auto editable = contacts->editableContactForContact(contact)) {
        m_newContactHandler(editable);
    }
}

void VQX3CallLogsListView::showMoreInfoForCallLogWithContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) {
    showContextMenuForContact(contact, row, 3);
}

void VQX3CallLogsListView::showAudioCallMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) {
    showContextMenuForContact(contact, row, 0);
}

void VQX3CallLogsListView::showVideoCallMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row) {
    showContextMenuForContact(contact, row, 1);
}

void VQX3CallLogsListView::showContextMenuForContact(const std::shared_ptr<VQX3Contact>& contact, quint64 row,
                                                     int menuType) {
    const auto item = m_manager ? m_manager->callLogItemForRow(row) : nullptr;
    if (!item || !m_contactMenuPresenter) {
        return;
    }
    QWidget* rowView = row < quint64(m_rows.size()) ? m_rows.at(qsizetype(row)) : nullptr;
    // The list stands still while a menu is open next to one of its rows.
    m_scrollView->setScrollingEnabled(false);
    m_contactMenuPresenter(contact, item, menuType, rowView);
}

void VQX3CallLogsListView::callWithCallLogItem(const VQX3CallLogItemPtr& item, bool video) {
    if (!item) {
        VQX3Log::error("[%@] Call log item is nil!. { Called from: %@ }", ClassName,
                       QStringLiteral("callWithCallLogItem:video:"));
        return;
    }
    if (!item->conferenceId().isEmpty()) {
        joinMeetingWithCallLogItem(item, video);
    } else if (m_callStarter) {
        // An outgoing call's number was dialled in this form already.
        m_callStarter(item->remoteNumber(), video, item->actionType() != 4);
    }
    VQX3Analytics::reportCallOrigination(RecentsListCallOrigination);
}

void VQX3CallLogsListView::contextMenuDidRequestCallWithAddress(const QString& address, const VQX3CallLogItemPtr& item,
                                                                bool video) {
    if (item && !item->conferenceId().isEmpty()) {
        callWithCallLogItem(item, video);
        return;
    }
    if (m_callStarter && !address.isEmpty()) {
        m_callStarter(address, video, false);
    }
}

std::shared_ptr<QList<std::shared_ptr<VQX3Contact>>>
VQX3CallLogsListView::callLogContactsForDraggedRows(const QList<quint64>& rows) {
    auto dragged = std::make_shared<QList<std::shared_ptr<VQX3Contact>>>();
    QList<quint64> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    QList<VQX3CallLogItemPtr> groups;
    for (const quint64 row : sorted) {
        if (auto item = m_manager ? m_manager->callLogItemForRow(row) : nullptr) {
            groups.append(item);
        }
    }
    for (const auto& group : groups) {
        group->remoteContactFromParticipantWithCompletionHandler(
            [dragged, group](const std::shared_ptr<VQX3Contact>& contact) {
                dragged->append(VQX3CallLogContact::create(group, contact));
            });
    }
    VQX3Log::debug("[%@] Dragging %lu contact(s)", ClassName, quint64(groups.size()));
    return dragged;
}

int VQX3CallLogsListView::videoTypePreferringVideoUsage(bool video) {
    if (!VQX3VideoFeatureManager::isVideoAvailable()) {
        return 0;
    }
    return video ? 2 : 1;
}

void VQX3CallLogsListView::joinMeetingWithCallLogItem(const VQX3CallLogItemPtr& item, bool video) {
    VQX3Log::debug("[%@] Trying to join audio/video call with localUserName:'%@' from call logs. { Called from: %@ }",
                   ClassName, item->latestItem()->localUserName, QStringLiteral("joinMeetingWithCallLogItem:"));
    auto request = item->verdakDialRequestWithCallbackNumber(QString());
    request.presentationOnlyMode = false;
    request.videoType = videoTypePreferringVideoUsage(video);
    if (m_meetingJoiner) {
        m_meetingJoiner(request);
    }
}
