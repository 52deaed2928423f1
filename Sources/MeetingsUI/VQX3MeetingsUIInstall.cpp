/*
 * Connects the meetings screens and the portal services to the hooks of the main window,
 * dashboard, settings, connections and call history. install registers adapter objects and widget
 * factories, each holding the session by shared pointer; the widgets are made only when a factory
 * is called. Adapters that need the portal manager look it up from the session on every call, so
 * they use the current one and have an answer ready when there is none. Factories for sections
 * with a host also route screen pushes back to that host.
 */
#include "VQX3MeetingsUIInstall.h"

#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/CallHistory/VQX3CallLogJoinPanel.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3NexboardSections.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Meetings/VQX3PortalURLParser.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/MeetingsUI/VQX3JoinMeetingViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingsCalendarFiltersViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingsViewController.h"
#include "Sources/MeetingsUI/VQX3NexboardCalendarSectionDataProvider.h"
#include "Sources/MeetingsUI/VQX3NexboardMyMeetingRoomSectionDataProvider.h"
#include "Sources/MeetingsUI/VQX3VerdakJoinMeetingActionViewController.h"
#include "Sources/Settings/VQX3SettingsHosts.h"

#include <QPointer>
#include <QWidget>

namespace {

using SessionPtr = std::shared_ptr<VQX3CallHistorySession>;

// The connection manager makes the portal manager for each signed-in user.
class ConnectionPortal final : public VQX3ConnectionHosts::Portal {
public:
    explicit ConnectionPortal(SessionPtr session) : m_session(std::move(session)) {}
    // Ignores the first argument and creates a new manager for the given service on each call,
    // returned through its join service interface.
    std::shared_ptr<VQX3UnifiedPortalJoinService>
    unifiedPortalManagerForService(const std::shared_ptr<VQX3UnifiedPortalJoinService>&,
                                   const std::shared_ptr<KXUnifiedPortalService>& service) override {
        return std::static_pointer_cast<VQX3UnifiedPortalJoinService>(
            VQX3UnifiedPortalManager::create(service, m_session));
    }

private:
    const SessionPtr m_session;
};

// The settings window's service rows read the portal's last error, and new portal
// credentials download its resources again.
class SettingsPortal final : public VQX3SettingsHosts::Portal {
public:
    explicit SettingsPortal(SessionPtr session) : m_session(std::move(session)) {}
    int unifiedPortalLastErrorCode() override {
        const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
        // No portal manager and a manager without an error look the same to the caller: both give
        // 0.
        const auto error = portal ? portal->lastError() : std::nullopt;
        return error ? static_cast<int>(error->code()) : 0;
    }
    void retrieveUnifiedPortalResources() override {
        // Without a portal manager the request is dropped, not queued for later.
        if (const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session)) {
            portal->retrieveResourcesForURL(QUrl(), QString());
        }
    }

private:
    const SessionPtr m_session;
};

// The main window's side of the meetings list: it lives as long as the list.
class MeetingsListDelegate : public QObject, public VQX3MeetingsViewControllerDelegate {
public:
    // Takes no parent because the list does not exist yet when its delegate is made; the factory
    // in install sets the parent afterwards.
    explicit MeetingsListDelegate(SessionPtr session) : m_session(std::move(session)) {}
    void shouldOpenMeetingsCalendarFilter() override {
        auto windows = m_session->windowManager();
        // Looked up when the request arrives, since the window manager or the main window may be
        // absent then; in that case nothing opens.
        if (windows && windows->mainWindowController()) {
            windows->mainWindowController()->shouldOpenMeetingsCalendarFilter();
        }
    }

private:
    const SessionPtr m_session;
};

QWidget* makeCalendarSection(const SessionPtr& session, const VQX3NexboardSectionModelPtr& section,
                             VQX3NexboardSectionHost* host, QWidget* parent) {
    // The scope comes from the section model; a null section falls back to ScopeAuto.
    auto* provider = new VQX3NexboardCalendarSectionDataProvider(
        session, section ? int(section->calendarScope()) : VQX3NexboardCalendarSectionDataProvider::ScopeAuto, parent);
    // The dashboard owns its sections: the host outlives the handlers.
    provider->setPushHandler([host](QWidget* screen) {
        if (host) {
            host->shouldPushViewController(screen);
        }
    });
    provider->setCalendarFilterHandler([host] {
        if (host) {
            host->shouldOpenCalendarFilter();
        }
    });
    // updateGeometry tells the surrounding layout that the size hint may have changed, so the
    // dashboard can make room for the new content.
    provider->setSectionDataDidUpdateHandler([provider] { provider->updateGeometry(); });
    return provider;
}

QWidget* makeMeetingRoomSection(const SessionPtr& session, VQX3NexboardSectionHost* host, QWidget* parent) {
    auto* provider = new VQX3NexboardMyMeetingRoomSectionDataProvider(session, parent);
    // As in the calendar section, host is a plain pointer that must outlive the provider; the
    // check only covers a section made without a host.
    provider->setPushHandler([host](QWidget* screen) {
        if (host) {
            host->shouldPushViewController(screen);
        }
    });
    provider->setSectionDataDidUpdateHandler([provider] { provider->updateGeometry(); });
    return provider;
}

// Portal links: read by the parser, the client information sent by the signed-in
// user's portal manager, the meeting joined through the portal dialer.
class PortalLinks final : public VQX3MainWindowHosts::NeutralLinks {
public:
    explicit PortalLinks(SessionPtr session) : m_session(std::move(session)) {}
    std::optional<VQX3PortalURLData> portalLink(const QUrl& url) override {
        const auto data = VQX3PortalURLParser::parse(url);
        // Copies the parsed data into the optional; a URL for which the parser yields nothing
        // gives nullopt.
        return data ? std::optional<VQX3PortalURLData>(*data) : std::nullopt;
    }
    void sendClientInfo(const VQX3PortalURLData& link) override {
        if (const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session)) {
            portal->sendClientInfo(link);
        }
    }
    qint64 joinMeeting(const VQX3PortalURLData& link) override {
        // Goes straight to the dialer with the session, so unlike sendClientInfo it does not look
        // up a portal manager here. The dialer's number is returned unchanged.
        return VQX3VerdakDialer::defaultDialer()->joinMeetingWithPortalData(m_session, link);
    }
    void retrieveLinkBranding(const QUrl& url, std::function<void(const QVariant&)> completion) override {
        const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
        // The completion is still called without a portal manager, but before this method returns;
        // callers must be ready for a synchronous answer.
        if (!portal) {
            completion(QVariant());
            return;
        }
        portal->retrieveLinkBrandingData(url, [completion](const std::optional<QVariantMap>& data) {
            // Missing data becomes an invalid QVariant, while an empty map stays a valid one.
            // joinMeetingWithBrandingData relies on this difference.
            completion(data ? QVariant(*data) : QVariant());
        });
    }
    qint64 joinMeetingWithBrandingData(const VQX3PortalURLData& link, const QVariant& branding) override {
        // Reverses the conversion made in retrieveLinkBranding: an invalid QVariant becomes
        // nullopt, and a map is passed on as it is, even when empty. A valid value that cannot be
        // read as a map would arrive as an empty map.
        return VQX3VerdakDialer::defaultDialer()->joinMeetingWithPortalData(
            m_session, link, branding.isValid() ? std::optional<QVariantMap>(branding.toMap()) : std::nullopt);
    }

private:
    const SessionPtr m_session;
};

// The portal's join panel in a history screen: it lives as long as the panel.
class HistoryJoinPanelDelegate : public QObject, public VQX3VerdakJoinMeetingActionViewDelegate {
public:
    HistoryJoinPanelDelegate(VQX3CallLogJoinPanelDelegate* owner, QObject* parent) : QObject(parent), m_owner(owner) {}
    std::shared_ptr<VQX3VerdakMeetingInfo>
    controllerDidRequestJoinMeetingInPresentationOnlyMode(VQX3VerdakJoinMeetingActionViewController*,
                                                          bool presentationOnlyMode, const QString& callbackNumber,
                                                          std::function<void()> completionHandler) override {
        // With no owner the request still completes: the handler runs, if one is set, and null
        // stands for no meeting info.
        if (!m_owner) {
            if (completionHandler) {
                completionHandler();
            }
            return nullptr;
        }
        return m_owner->joinPanelDidRequestJoinMeetingInPresentationOnlyMode(presentationOnlyMode, callbackNumber,
                                                                             std::move(completionHandler));
    }

private:
    // Not owned and not tracked, so a non-null owner must outlive the panel.
    VQX3CallLogJoinPanelDelegate* m_owner;
};

VQX3CallLogJoinPanel::Panel makeHistoryJoinPanel(const SessionPtr& session, VQX3CallLogJoinPanelDelegate* owner,
                                                 QWidget* parent) {
    // The panel needs its delegate in the constructor and the delegate needs the panel as its
    // parent. So the delegate is made without a parent first and handed to the panel afterwards,
    // which then deletes it.
    auto* forward = new HistoryJoinPanelDelegate(owner, nullptr);
    auto* panel = new VQX3VerdakJoinMeetingActionViewController(session, forward, parent);
    forward->setParent(panel);
    // The functions below can be copied and kept longer than the widget lives. The guard turns
    // null when the panel is deleted, and their calls then do nothing.
    QPointer<VQX3VerdakJoinMeetingActionViewController> guard(panel);
    VQX3CallLogJoinPanel::Panel made;
    // Unlike the functions, this is a plain pointer; the widget belongs to its parent.
    made.view = panel;
    made.setJoinMeetingAllowed = [guard](bool allowed) {
        if (guard) {
            guard->setJoinMeetingAllowed(allowed);
        }
    };
    made.setPresentationOnlyModeState = [guard](bool state) {
        if (guard) {
            guard->setPresentationOnlyModeState(state);
        }
    };
    made.setChangePresentationOnlyModeAllowed = [guard](bool allowed) {
        if (guard) {
            guard->setChangePresentationOnlyModeAllowed(allowed);
        }
    };
    return made;
}

} // namespace

void VQX3MeetingsUIInstall::install(const std::shared_ptr<VQX3CallHistorySession>& session) {
    // The adapters dereference the session without checking it, so it must be non-null; the
    // assertion tests this only in builds with assertions enabled.
    Q_ASSERT(session);
    // Captures a copy of the shared pointer, so the session stays alive for as long as the factory
    // is registered. The other factories below do the same.
    VQX3CallLogJoinPanel::install([session](VQX3CallLogJoinPanelDelegate* owner, QWidget* parent) {
        return makeHistoryJoinPanel(session, owner, parent);
    });
    VQX3ConnectionHosts::install(std::make_shared<ConnectionPortal>(session));
    VQX3SettingsHosts::install(std::make_shared<SettingsPortal>(session));
    using namespace VQX3MainWindowHosts;
    tabScreens().meetings = [session](QWidget* parent) {
        // Same two steps as for the history panel: the delegate comes first, then becomes a child
        // of the list that uses it.
        auto* delegate = new MeetingsListDelegate(session);
        auto* meetings = new VQX3MeetingsViewController(session, delegate, parent);
        delegate->setParent(meetings);
        return meetings;
    };
    tabScreens().joinMeeting = [session](QWidget* parent) {
        return new VQX3JoinMeetingViewController(session, parent);
    };
    dashboardSections().calendarFilters = [session](QWidget* parent) {
        return new VQX3MeetingsCalendarFiltersViewController(session, parent);
    };
    dashboardSections().myMeetingRoom = [session](QWidget* parent) {
        // This hook receives no host, so the provider gets no push or update handlers here. The
        // section factory registered below sets them.
        return new VQX3NexboardMyMeetingRoomSectionDataProvider(session, parent);
    };
    dashboardSections().calendar = [session](QWidget* parent) {
        // Neither a section model nor a host is available here, so the scope is fixed at 0 and no
        // handlers are set.
        return new VQX3NexboardCalendarSectionDataProvider(session, 0, parent);
    };
    // This factory receives the section model and its host, so the calendar scope can differ from
    // section to section.
    VQX3NexboardSections::setSectionFactory(
        VQX3NexboardSectionModel::MeetingsSection,
        [session](const VQX3NexboardSectionModelPtr& section, VQX3NexboardSectionHost* host, QWidget* parent) {
            return makeCalendarSection(session, section, host, parent);
        });
    VQX3NexboardSections::setSectionFactory(
        VQX3NexboardSectionModel::MyMeetingRoomSection,
        [session](const VQX3NexboardSectionModelPtr&, VQX3NexboardSectionHost* host, QWidget* parent) {
            // The section model is unused: a meeting room section has nothing to read from it.
            return makeMeetingRoomSection(session, host, parent);
        });
    VQX3MainWindowHosts::install(std::make_shared<PortalLinks>(session));
}
