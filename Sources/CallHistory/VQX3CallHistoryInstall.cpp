#include "VQX3CallHistoryInstall.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/CallFeatures/VQX3BLAOwnerServices.h"
#include "Sources/CallHistory/VQX3CallLogDetailsToolbarViewController.h"
#include "Sources/CallHistory/VQX3CallLogDetailsViewController.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallHistory/VQX3NexboardCallLogsSectionDataProvider.h"
#include "Sources/CallHistory/VQX3PortalCallLogDetailsViewController.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3NexboardSections.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

using SessionPtr = std::shared_ptr<VQX3CallHistorySession>;

// The connection manager hands over the signed-in user's call log.
class ConnectionCallLog final : public VQX3ConnectionHosts::CallLog {
public:
    explicit ConnectionCallLog(SessionPtr session) : m_session(std::move(session)) {}
    // One history, made at the first sign-in, whose rows find their contacts through the
    // session's contacts manager; each user's service empties it for that user's entries.
    std::shared_ptr<VQX3CallLogsManager>
    callLogsManagerForService(const std::shared_ptr<VQX3CallLogsManager>& existing,
                              const std::shared_ptr<KXCallLogService>& service) override {
        auto history = existing ? existing
                                : std::make_shared<VQX3CallLogsManager>(
                                      m_session, m_session->alertHandler(),
                                      [session = std::weak_ptr(m_session)]() -> std::shared_ptr<VQX3ContactsManager> {
                                          const auto signedIn = session.lock();
                                          return signedIn ? signedIn->contactsManager() : nullptr;
                                      });
        history->updateCallLogService(service);
        return history;
    }
    void signOutCallLogsManager(const std::shared_ptr<VQX3CallLogsManager>& history) override {
        if (history) {
            history->endCallLogService();
        }
    }

private:
    const SessionPtr m_session;
};

// The session the history was installed with: the main window's details screens and
// the openers of the history's entries reach the main window through it.
SessionPtr& installedSession() {
    static SharedSlot<SessionPtr> session;
    return *session;
}

std::shared_ptr<VQX3MainWindowController> currentMainWindow() {
    const auto& session = installedSession();
    auto windows = session ? session->windowManager() : nullptr;
    return windows ? windows->mainWindowController() : nullptr;
}

// The entries whose details the main window opened, by their key; an entry that has
// left the history is no longer found.
QHash<QString, std::weak_ptr<VQX3CallLogItem>>& openedCallLogs() {
    static SharedSlot<QHash<QString, std::weak_ptr<VQX3CallLogItem>>> entries;
    return *entries;
}

// The main window's side of a details screen it hosts: it lives as long as the screen.
class CallLogDetailsDelegate : public QObject, public VQX3CallLogDetailsViewControllerDelegate {
public:
    using QObject::QObject;
    void didClickedCreateNewContactWithAddress(const std::shared_ptr<KXEditableContact>& contact) override {
        if (auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(currentMainWindow())) {
            full->didClickedCreateNewContactWithAddress(contact);
        }
    }
    void didRemoveCallLogItem() override {
        if (auto main = currentMainWindow()) {
            main->callLogs().didRemoveCallLogItem();
        }
    }
    // The contacts manager's save reports, while a details screen is its save delegate.
    void didProperSavedContact(const std::shared_ptr<KXContact>& contact) override {
        if (auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(currentMainWindow())) {
            full->didProperSavedContact(contact);
        }
    }
    void didFailSavingContact() override {
        if (auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(currentMainWindow())) {
            full->didFailSavingContact();
        }
    }
};

// The main window's side of the details toolbar: it lives as long as the toolbar.
class CallLogDetailsToolbarDelegate : public QObject, public VQX3CallLogDetailsToolbarDelegate {
public:
    using QObject::QObject;
    void closeCallLogDetails() override {
        if (auto main = currentMainWindow()) {
            main->callLogs().closeCallLogDetails();
        }
    }
};

QWidget* makeCallLogDetailsToolbar(QWidget* parent) {
    auto* delegate = new CallLogDetailsToolbarDelegate;
    auto* toolbar = new VQX3CallLogDetailsToolbarViewController(delegate, parent);
    delegate->setParent(toolbar);
    return toolbar;
}

QWidget* makeCallLogDetails(const SessionPtr& session, const QString& key, QWidget* parent) {
    const auto item = openedCallLogs().value(key).lock();
    if (!item) {
        return nullptr;
    }
    if (item->isVerdakConferenceAvailable()) {
        auto* portal = new VQX3PortalCallLogDetailsViewController(nullptr, item, session, parent);
        portal->setWindowTitle(VQX3LocalizedString("VQX3CallLogDetailsTitle", "Call Details"));
        portal->setDelegate(new CallLogDetailsDelegate(portal));
        return portal;
    }
    auto* details = new VQX3CallLogDetailsViewController(item, session, parent);
    details->setDelegate(new CallLogDetailsDelegate(details));
    return details;
}

// The dashboard's History section: the section's rows one under the other, brought up
// to date whenever its data changes. A plain click on an entry's row opens its details in the
// main window.
class NexboardHistorySection : public QWidget {
public:
    NexboardHistorySection(SessionPtr session, QWidget* parent) : QWidget(parent) {
        setObjectName(VQX3AutomationNexboardHistorySectionIdentifier);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        m_delegate = std::make_shared<Delegate>();
        m_delegate->section = this;
        m_provider = std::make_unique<VQX3NexboardCallLogsSectionDataProvider>(
            nullptr, std::move(session), VQX3NexboardSectionModel(2, true), m_delegate);
        m_provider->setAnchorView(this);
        reload();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QVariant index = watched->property(EntryIndexProperty);
            const auto item = index.isValid() ? m_provider->sectionDataArray().value(index.toInt()) : nullptr;
            if (item) {
                // Opening replaces the dashboard: after this click is done with it.
                dispatchMain([item] {
                    auto main = currentMainWindow();
                    if (main && VQX3CallHistoryInstall::openCallLogDetailsInMainWindow(item)) {
                        main->nexboardViewControllerDidOpenCallLogDetails();
                    }
                });
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

    // Rows for data that changed while the dashboard was behind another tab are made
    // when it shows again, not on every call that ends meanwhile.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (m_stale) {
            reload();
        }
    }

private:
    static constexpr const char* EntryIndexProperty = "callLogEntryIndex";
    struct Delegate : VQX3NexboardSectionDelegate {
        QPointer<NexboardHistorySection> section;
        void sectionDataDidUpdate() override {
            if (!section) {
                return;
            }
            if (section->isVisible()) {
                section->reload();
            } else {
                section->m_stale = true;
            }
        }
    };

    // The rows shown keep their views and take their new entries; only rows that are new
    // are made.
    void reload() {
        m_stale = false;
        m_provider->updateContentViews(m_column, m_rows, this, [this](QWidget* view, qsizetype row) {
            view->setFixedHeight(m_provider->heightOfRow(row));
            if (qobject_cast<VQX3LightCallLogRowView*>(view)) {
                view->setProperty(EntryIndexProperty, int(row - 1));
                view->installEventFilter(this);
            }
        });
    }

    QVBoxLayout* m_column = nullptr;
    std::shared_ptr<Delegate> m_delegate;
    std::unique_ptr<VQX3NexboardCallLogsSectionDataProvider> m_provider;
    QList<QPointer<QWidget>> m_rows;
    bool m_stale = false;
};

void showContactDetailsOfLineOwner(VQX3CallHistorySession& session, const QString& ownerAddress) {
    auto contacts = session.contactsManager();
    auto contact = contacts && !ownerAddress.isEmpty() ? contacts->contactForPhoneNumberAddress(ownerAddress) : nullptr;
    auto full = std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(currentMainWindow());
    if (contact && full) {
        full->showContactDetailsForContact(contact);
    }
}

// The user strip's history menu: the action filter and the removal of every entry.
class UserStripHistory final : public VQX3MainWindowHosts::NeutralCallHistory {
public:
    explicit UserStripHistory(SessionPtr session) : m_session(std::move(session)) {}
    qint64 callLogActionFilter() override {
        auto history = m_session->callLogsManager();
        return history ? history->callLogActionFilter() : qint64(-1);
    }
    void setCallLogActionFilter(qint64 filter) override {
        if (auto history = m_session->callLogsManager()) {
            history->setCallLogActionFilter(filter);
        }
    }
    bool removeCallLogAllowed() override {
        auto history = m_session->callLogsManager();
        return history && history->removeCallLogAllowed();
    }
    void removeAllCallLogs() override {
        if (auto history = m_session->callLogsManager()) {
            history->removeAllCallLogs();
        }
    }
    std::optional<qint64> callLogOwnerFilter() override {
        auto history = m_session->callLogsManager();
        return history ? history->callLogOwnerFilter() : 0;
    }
    void setCallLogOwnerFilter(qint64 filter) override {
        if (auto history = m_session->callLogsManager()) {
            history->setCallLogOwnerFilter(filter);
        }
    }

private:
    const SessionPtr m_session;
};

// A bridged line's owner opens in the main window's contact details.
class LineOwnerDetails final : public VQX3BLAOwnerServices::ContactDetails {
public:
    explicit LineOwnerDetails(SessionPtr session) : m_session(std::move(session)) {}
    void showContactDetails(const QString& ownerAddress) override {
        showContactDetailsOfLineOwner(*m_session, ownerAddress);
    }

private:
    const SessionPtr m_session;
};

} // namespace

bool VQX3CallHistoryInstall::openCallLogDetailsInMainWindow(const VQX3CallLogItemPtr& item) {
    auto main = currentMainWindow();
    if (!item || !main || !main->userDashboardViewController()) {
        return false;
    }
    main->callLogs().detailsForCallLog(keyForCallLogItem(item));
    return true;
}

QString VQX3CallHistoryInstall::keyForCallLogItem(const VQX3CallLogItemPtr& item) {
    if (!item) {
        return {};
    }
    auto& entries = openedCallLogs();
    for (auto it = entries.begin(); it != entries.end();) {
        it = it->expired() ? entries.erase(it) : std::next(it);
    }
    const QString key = QStringLiteral("callLog-%1").arg(reinterpret_cast<quintptr>(item.get()), 0, 16);
    entries.insert(key, item);
    return key;
}

void VQX3CallHistoryInstall::install(const std::shared_ptr<VQX3CallHistorySession>& session) {
    Q_ASSERT(session);
    installedSession() = session;
    VQX3ConnectionHosts::install(std::make_shared<ConnectionCallLog>(session));
    VQX3MainWindowHosts::tabScreens().callLogs = [session](QWidget* parent) {
        return new VQX3CallLogsListViewController(nullptr, session, parent);
    };
    VQX3MainWindowHosts::install(std::make_shared<UserStripHistory>(session));
    VQX3MainWindowHosts::detailsScreens().callLog = [session](const QString& key, QWidget* parent) {
        return makeCallLogDetails(session, key, parent);
    };
    VQX3MainWindowHosts::bars().callLogDetailsToolbar = makeCallLogDetailsToolbar;
    VQX3NexboardSections::setSectionFactory(
        VQX3NexboardSectionModel::HistorySection,
        [session](const VQX3NexboardSectionModelPtr&, VQX3NexboardSectionHost*, QWidget* parent) -> QWidget* {
            // The section asks the session for the call log at each update: it is kept
            // across sign-outs and lists each sign-in's history.
            return new NexboardHistorySection(session, parent);
        });
    VQX3BLAOwnerServices::install(std::make_shared<LineOwnerDetails>(session));
}
