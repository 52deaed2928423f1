#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/MeetingsUI/VQX3VerdakStartMyMeetingItemViewController.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class VQX3CallHistorySession;

class VQX3HoverButton;

inline const QString VQX3AutomationNexboardMyMeetingRoomSectionDataProviderIdentifier =
    QStringLiteral("VQX3AutomationNexboardMyMeetingRoomSectionDataProviderIdentifier");
inline const QString VQX3AutomationNexboardStartMyMeetingRowIdentifier =
    QStringLiteral("VQX3AutomationNexboardStartMyMeetingRowIdentifier");
inline const QString VQX3AutomationNexboardJoinOtherMeetingRowIdentifier =
    QStringLiteral("VQX3AutomationNexboardJoinOtherMeetingRowIdentifier");
inline const QString VQX3AutomationNexboardGoToPortalRowIdentifier =
    QStringLiteral("VQX3AutomationNexboardGoToPortalRowIdentifier");
inline const QString VQX3AutomationNexboardPrukDashboardRowIdentifier =
    QStringLiteral("VQX3AutomationNexboardPrukDashboardRowIdentifier");
inline const QString VQX3AutomationNexboardPrukLoginRowIdentifier =
    QStringLiteral("VQX3AutomationNexboardPrukLoginRowIdentifier");

// A row of the section: its item view inside margins of 10 points left and right and 5
// at the top. The row is one button to the keyboard and to screen readers.
class VQX3NexboardSectionRowView : public QWidget {
    Q_OBJECT
public:
    VQX3NexboardSectionRowView(std::function<void(QWidget*)> press, QWidget* parent = nullptr);
    void press();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(QWidget*)> m_press;
};

// The dashboard's meeting-room section ("Lorimel Meetings"): "Start My Meeting" while the
// own portal is connected with rooms, a row that opens the join-other-meeting form,
// the cloud collaboration service's dashboard or its sign-in while that service is
// enabled, and, where a meeting portal is configured, one that opens it in the browser.
// Each row is 55 points high; the rows other than the start item are pressed like a
// button.
class VQX3NexboardMyMeetingRoomSectionDataProvider : public QWidget,
                                                     public VQX3VerdakStartMyMeetingItemViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardMyMeetingRoomSectionDataProvider");
    static constexpr int RowHeight = 55;
    static constexpr int RowMargin = 10;

    explicit VQX3NexboardMyMeetingRoomSectionDataProvider(std::shared_ptr<VQX3CallHistorySession> session,
                                                          QWidget* parent = nullptr);
    ~VQX3NexboardMyMeetingRoomSectionDataProvider() override;

    // The dashboard's section delegate: shows a pushed screen; hears that the rows changed.
    void setPushHandler(std::function<void(QWidget*)> handler) { m_pushHandler = std::move(handler); }
    void setSectionDataDidUpdateHandler(std::function<void()> handler) { m_didUpdate = std::move(handler); }
    // How an address is opened (the main window's opener unless set).
    void setURLOpener(std::function<void(const QUrl&)> opener) { m_urlOpener = std::move(opener); }

    void setupRowViews();
    int numberOfContentRows() const { return int(m_rowViews.size()) + (m_startMyMeetingRowView ? 1 : 0); }
    const QList<QWidget*>& rowViews() const { return m_rowViews; }
    // The start item's row while it shows, else nullptr.
    QWidget* startMyMeetingRowView() const { return m_startMyMeetingRowView; }
    VQX3VerdakStartMyMeetingItemViewController* startMyMeetingItemViewController() const {
        return m_startMyMeetingItemViewController;
    }
    void joinOtherMeeting();
    void goToPortal();
    void showMyMeetingRoomDetails() override;
    // The cloud rows: the dashboard opens in the browser, a sign-in row opens the
    // sign-in browser.
    void openPrukDashboard();
    void prukLogin();
    // The cloud row shown now (dashboard or one of the sign-in rows), else nullptr.
    QWidget* prukRowView() const { return m_prukRowView; }

    // A press on one of the rows' items (a click, Return, Enter or Space on its row, or
    // a screen reader's press).
    void rowPressed(QWidget* row);

private:
    class ClickDelegate;
    QWidget* makeRow(const QString& name, const QString& title, const QString& image);
    QWidget* createRowView(const QString& name, QWidget* itemView);
    void addPrukRowView();

    QList<QWidget*> m_rowViews;
    QPointer<QWidget> m_prukRowView;
    std::shared_ptr<ClickDelegate> m_clickDelegate;
    ObserverToken m_cloudToken;
    QPointer<QWidget> m_startMyMeetingRowView;
    QPointer<VQX3VerdakStartMyMeetingItemViewController> m_startMyMeetingItemViewController;
    ObserverToken m_resourcesToken;
    std::function<void(QWidget*)> m_pushHandler;
    std::function<void()> m_didUpdate;
    std::function<void(const QUrl&)> m_urlOpener;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
};
