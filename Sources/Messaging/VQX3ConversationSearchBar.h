#pragma once

#include <QPointer>
#include <QString>

class QBoxLayout;
class QLabel;
class VQX3HoverButton;
class QWidget;
class VQX3ConversationViewController;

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

    explicit VQX3ConversationSearchBar(VQX3ConversationViewController& pane) : m_pane(pane) {}

    void updateSearchButtonsWithIndex(int index);
    void searchActionNext(bool previous);
    void scrollToSearchedMessage();

private:
    friend class VQX3ConversationViewController;
    // Made hidden; shown while the conversation's search is active.
    void build(QBoxLayout* layout, QWidget* parent);
    void setVisible(bool visible);

    VQX3ConversationViewController& m_pane;
    QPointer<QWidget> m_searchContainer;
    QPointer<QLabel> m_searchLabel;
    QPointer<VQX3HoverButton> m_searchNext;
    QPointer<VQX3HoverButton> m_searchPrevious;
};
