#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"
#include "VQX3UnifiedSearchView.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3ContactNotifications.h"

#include <QHash>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QTimer;
class VQX3ContactsManager;
class VQX3MainWindowSession;
class VQX3VideoFeatureManager;
class VQX3QIBMessagingManager;
struct VQX3ContactRowEnvironment;

inline const QString VQX3AutomationUnifiedSearchViewControllerIdentifier =
    QStringLiteral("VQX3AutomationUnifiedSearchViewControllerIdentifier");

// The host of the unified search (the main window): told when the user starts typing,
// when a contact search starts and when the search is cancelled.
class VQX3UnifiedSearchViewControllerDelegate {
public:
    virtual ~VQX3UnifiedSearchViewControllerDelegate() = default;
    virtual void didStartType() {}
    virtual void didStartSearch() {}
    virtual void didStartEnhancedSearch() {}
    virtual void didDismissEnhancedSearch() {}
    virtual void didCancelSearch() {}
};

// The one search field of the main window, for contacts and for messages. A phrase
// is searched 0.3 s after the user stops typing: through the contacts manager (the
// Contacts list shows the results), or, in message-search mode, through the
// messaging search the host installs (the conversation list shows them). Escape
// cancels; emptying the field ends the search. The field itself belongs to the dial
// bar; this controller drives it and sets its own view (the call, video and message
// buttons of the typed address, the enhanced search's location and department rows
// with "Search" and "Cancel") in its place.
class VQX3UnifiedSearchViewController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3UnifiedSearchViewController");
    inline static const QString& CancelSearchActionNotification =
        VQX3UnifiedSearchViewControllerCancelSearchActionNotification;
    static constexpr int SearchDelayMilliseconds = 300;
    static constexpr double EnhancedSearchCloseDelay = 0.2;
    enum class SearchState : unsigned { Idle = 0, Typing = 1, Enhanced = 2 };
    using enum SearchState;

    // The messaging manager's search, for message-search mode; none searches nothing.
    class MessageSearch {
    public:
        virtual ~MessageSearch() = default;
        virtual void searchPhrase(const QString&) {}
        virtual void clearSearchResultAndData() {}
        virtual void cancelSearch() {}
    };
    // What the direct actions reach: the session's client mode and configuration, its
    // call session manager and its connection manager's messaging manager; without a
    // session they answer none.
    class Actions {
    public:
        Actions() = default;
        explicit Actions(std::shared_ptr<VQX3MainWindowSession> session);
        virtual ~Actions() = default;
        // What the direct-action rows show of the user's capabilities.
        virtual VQX3ContactRowEnvironment rowEnvironment();
        // The contacts searched: the session's current ones (none while signed out, or
        // without a session).
        virtual std::shared_ptr<VQX3ContactsManager> contactsManager();
        // The video gates whose changes the rows follow (none without a session).
        virtual std::shared_ptr<VQX3VideoFeatureManager> videoGates();
        virtual VQXLApplicationMode applicationMode();
        virtual bool messagingConfigured();
        virtual bool messagingAvailable();
        virtual bool serviceAvailableForProviderType(unsigned providerType);
        virtual void startCall(const QString& number);
        virtual void startVideoCall(const QString& number);
        // The messaging providers that know the address, with its addresses at each.
        virtual void validateAddress(const QString& address,
                                     std::function<void(const QHash<unsigned, QStringList>&)> done);
        virtual void startMessaging(unsigned providerType, const QString& address);

    private:
        std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const;
        const std::shared_ptr<VQX3MainWindowSession> m_session;
    };

    // Searches the contacts `actions` answers at each use, or `manager`'s while it lives
    // when given (held weakly); the direct actions go through `actions` (non-null).
    VQX3UnifiedSearchViewController(QLineEdit* searchTextField, std::weak_ptr<VQX3ContactsManager> manager,
                                    std::shared_ptr<Actions> actions,
                                    std::weak_ptr<VQX3UnifiedSearchViewControllerDelegate> delegate,
                                    QObject* parent = nullptr);
    ~VQX3UnifiedSearchViewController() override;

    QLineEdit* searchTextField() const { return m_field; }
    VQX3UnifiedSearchView* searchView() const { return m_view; }
    SearchState searchState() const { return m_searchState; }
    QString searchedPhrase() const { return m_searchedPhrase; }
    bool isSearchPending() const;
    void setMessageSearch(std::shared_ptr<MessageSearch> search) {
        m_messageSearch = search ? std::move(search) : std::make_shared<MessageSearch>();
    }
    bool qibMessagesSearchActive() const { return m_qibMessagesSearchActive; }
    void setQibMessagesSearchActive(bool active);
    // The progress of a running message search.
    void setSearchConversationStarted(bool started);

    // Searches the phrase typed last (the timer, and the host's reload of the results);
    // with the enhanced rows open, the texts of all three fields.
    void search();
    void reloadSearch() { search(); }
    // Ends the search and empties the field; in message-search mode the messaging
    // search is cancelled too and the dashboard is told.
    void cancelSearchAction();
    void cancelSearch();
    void clearSearchField(bool byUser);
    void clearLocationSearchField(bool byUser);
    void clearDepartmentSearchField(bool byUser);

    // The enhanced search: offered as far as the contact service allows each criterion.
    VQX3UnifiedSearchEnhancedConfiguration loadEnhancedSearchConfiguration() const;
    VQX3UnifiedSearchEnhancedConfiguration enhancedSearchConfiguration() const { return m_enhancedSearchConfiguration; }
    bool enhancedSearchAvailable() const;
    bool enhancedSearchIsActive() const;
    void enhanceSearch();
    void activateEnhancedSearch();
    void deactivateEnhancedSearch();
    void updateEnhancedSearchButtonVisibility();
    void updateSarchFieldsToolTip();

    // The direct actions on the typed text.
    bool isAddressValid() const;
    void updateVideoButtonState();
    void updateAudioButtonState();
    // The call buttons' tooltips and their conditions, given once.
    void setupCallButtonTooltips();
    void updateImButtonState();
    void callAudio();
    void callVideo();
    void startIM();
    void startDirectMessagingWithAddress(const QString& address);
    bool isMessagingConfigured() const { return m_isMessagingConfigured; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeViewAtField();
    void connectViewControls();
    void observeAvailability();
    void textDidChange(const QString& text);
    void setSearchState(SearchState state);
    void activateEnhancedSearchIfNeeded();
    void placeCall(bool video);
    void updateSearchButtonState();
    void setClearButtonVisibility(bool visible);
    void setCallButtonsVisibility(bool visible);
    void setIMButtonVisibility(bool visible);
    // The location and department rows' clear buttons.
    void setRowClearButtonVisibility(QAbstractButton* clear, bool visible);
    void setCancelButtonVisibility(bool visible);
    void setSearchRequestButtonVisibility(bool visible);
    void setEnhancedSearchButtonVisibility(bool visible);
    void setProgressIndicatorBarVisibility(bool visible);
    std::shared_ptr<VQX3ContactsManager> manager() const;

    QPointer<QLineEdit> m_field;
    QPointer<VQX3UnifiedSearchView> m_view;
    bool m_ownsView = false;
    const std::weak_ptr<VQX3ContactsManager> m_manager;
    const std::shared_ptr<Actions> m_actions;
    std::shared_ptr<VQX3VideoFeatureManager> m_videoGates;
    std::weak_ptr<VQX3UnifiedSearchViewControllerDelegate> m_delegate;
    std::shared_ptr<MessageSearch> m_messageSearch = std::make_shared<MessageSearch>();
    QTimer* m_triggerSearchTimer = nullptr;
    QString m_searchedPhrase;
    SearchState m_searchState = Idle;
    bool m_qibMessagesSearchActive = false;
    QString m_placeholder;
    VQX3UnifiedSearchEnhancedConfiguration m_enhancedSearchConfiguration;
    bool m_isMessagingConfigured = false;
    bool m_isMessagingAvailable = false;
    bool m_imButtonInitialized = false;
    // The visibilities applied last: a repeated request changes nothing.
    bool m_callButtonsVisible = false;
    bool m_imButtonVisible = false;
    std::vector<ObserverToken> m_observers;
};
