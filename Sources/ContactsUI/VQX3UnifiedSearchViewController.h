#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class VQX3ContactsManager;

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
// bar; this controller drives it.
class VQX3UnifiedSearchViewController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3UnifiedSearchViewController");
    inline static const QString CancelSearchActionNotification =
        QStringLiteral("VQX3UnifiedSearchViewControllerCancelSearchActionNotification");
    static constexpr int SearchDelayMilliseconds = 300;
    enum SearchState : unsigned { Idle = 0, Typing = 1, Enhanced = 2 };

    // The messaging manager's search, for message-search mode.
    struct MessageSearch {
        std::function<void(const QString& phrase)> searchPhrase;
        std::function<void()> clearSearchResultAndData;
        std::function<void()> cancelSearch;
    };

    VQX3UnifiedSearchViewController(QLineEdit* searchTextField, std::weak_ptr<VQX3ContactsManager> manager,
                                    std::weak_ptr<VQX3UnifiedSearchViewControllerDelegate> delegate,
                                    QObject* parent = nullptr);
    ~VQX3UnifiedSearchViewController() override;

    QLineEdit* searchTextField() const { return m_field; }
    unsigned searchState() const { return m_searchState; }
    QString searchedPhrase() const { return m_searchedPhrase; }
    bool isSearchPending() const;
    void setMessageSearch(MessageSearch search) { m_messageSearch = std::move(search); }
    bool qibMessagesSearchActive() const { return m_qibMessagesSearchActive; }
    void setQibMessagesSearchActive(bool active);

    // Searches the phrase typed last (the timer, and the host's reload of the results).
    void search();
    void reloadSearch() { search(); }
    // Ends the search and empties the field; in message-search mode the messaging
    // search is cancelled too and the dashboard is told.
    void cancelSearchAction();
    void cancelSearch();
    void clearSearchField(bool byUser);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textDidChange(const QString& text);
    std::shared_ptr<VQX3ContactsManager> manager() const { return m_manager.lock(); }

    QPointer<QLineEdit> m_field;
    std::weak_ptr<VQX3ContactsManager> m_manager;
    std::weak_ptr<VQX3UnifiedSearchViewControllerDelegate> m_delegate;
    MessageSearch m_messageSearch;
    QTimer* m_triggerSearchTimer = nullptr;
    QString m_searchedPhrase;
    unsigned m_searchState = Idle;
    bool m_qibMessagesSearchActive = false;
    QString m_placeholder;
};
