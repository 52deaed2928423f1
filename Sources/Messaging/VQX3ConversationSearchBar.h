#pragma once

#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

class QBoxLayout;
class QLabel;
class QListView;
class VQX3HoverButton;
class QWidget;
class VQX3MessagingConversation;
class VQX3QIBMessagesDataProvider;

inline const QString VQX3AutomationQIBSearchBarIdentifier = QStringLiteral("VQX3AutomationQIBSearchBarIdentifier");

// The bar over the conversation pane's messages while a search has results: which
// result shows out of how many, and the buttons to the previous and the next one; the
// message of the result shown is scrolled into the middle of the table.
class VQX3ConversationSearchBar {
public:
    inline static const QString SearchLabelIdentifier = QStringLiteral("VQX3AutomationQIBSearchResultLabelIdentifier");
    inline static const QString SearchNextIdentifier = QStringLiteral("VQX3AutomationQIBSearchNextButtonIdentifier");
    inline static const QString SearchPreviousIdentifier =
        QStringLiteral("VQX3AutomationQIBSearchPreviousButtonIdentifier");

    // What the bar is given of the conversation pane it sits in.
    class Host {
    public:
        virtual ~Host() = default;
        virtual std::shared_ptr<VQX3MessagingConversation> searchBarConversation() const = 0;
        // The rows again, after the search moved to another result.
        virtual void searchBarReloadData() = 0;
        virtual QListView* searchBarTable() const = 0;
        virtual VQX3QIBMessagesDataProvider* searchBarRows() const = 0;
    };

    explicit VQX3ConversationSearchBar(Host& host) : m_host(host) {}

    // Made hidden; shown while the conversation's search is active.
    void build(QBoxLayout* layout, QWidget* parent);
    void setVisible(bool visible);
    void updateSearchButtonsWithIndex(int index);
    void searchActionNext(bool previous);
    void scrollToSearchedMessage();
    // Whether the last reload followed a move to a found message (the table keeps
    // that message in view then), once: asking clears it.
    bool takeScrolledToFoundMessage() { return std::exchange(m_scrolledToFoundMessage, false); }

private:
    Host& m_host;
    bool m_scrolledToFoundMessage = false;
    QPointer<QWidget> m_searchContainer;
    QPointer<QLabel> m_searchLabel;
    QPointer<VQX3HoverButton> m_searchNext;
    QPointer<VQX3HoverButton> m_searchPrevious;
};
