#include "VQX3ConversationSearchBar.h"

#include "VQX3MessagingConversation.h"
#include "VQX3QIBMessagesDataProvider.h"

#include "Platform/Foundation/Localization.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

void VQX3ConversationSearchBar::build(QBoxLayout* layout, QWidget* parent) {
    m_searchContainer = new QWidget(parent);
    m_searchContainer->setObjectName(VQX3AutomationQIBSearchBarIdentifier);
    auto* search = new QHBoxLayout(m_searchContainer);
    search->setContentsMargins(10, 2, 10, 2);
    m_searchLabel = new QLabel(m_searchContainer);
    m_searchLabel->setObjectName(SearchLabelIdentifier);
    m_searchLabel->setAccessibleName(VQX3LocalizedString("VQX3QIBSearchResultLabel", "Search result"));
    // Hover buttons with an arrow each: up to the older result, down to the newer one.
    const auto arrowButton = [this](const QString& identifier, const QString& arrow, const QString& name) {
        auto* button = new VQX3HoverButton(m_searchContainer);
        button->setObjectName(identifier);
        button->setButtonTitle(arrow);
        button->setAccessibleName(name);
        button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
        button->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
        button->setFixedSize(24, 24);
        return button;
    };
    m_searchPrevious = arrowButton(SearchPreviousIdentifier, QStringLiteral("\u25B2"),
                                   VQX3LocalizedString("VQX3QIBSearchPrevious", "Previous result"));
    m_searchNext = arrowButton(SearchNextIdentifier, QStringLiteral("\u25BC"),
                               VQX3LocalizedString("VQX3QIBSearchNext", "Next result"));
    search->addStretch(1);
    search->addWidget(m_searchLabel);
    search->addWidget(m_searchPrevious);
    search->addWidget(m_searchNext);
    m_searchContainer->hide();
    layout->addWidget(m_searchContainer);
    QObject::connect(m_searchPrevious, &QAbstractButton::clicked, parent, [this] { searchActionNext(true); });
    QObject::connect(m_searchNext, &QAbstractButton::clicked, parent, [this] { searchActionNext(false); });
}

void VQX3ConversationSearchBar::updateSearchButtonsWithIndex(int index) {
    const auto conversation = m_host.searchBarConversation();
    const int total = conversation ? conversation->numberOfSearchResults() : 0;
    const QString text = QStringLiteral("%1 / %2").arg(index).arg(total);
    m_searchLabel->setText(text);
    m_searchLabel->setAccessibleName(text);
    m_searchNext->setEnabled(total > 1 && index > 1);
    m_searchPrevious->setEnabled(index > 0 && index < total);
}

void VQX3ConversationSearchBar::searchActionNext(bool previous) {
    const auto conversation = m_host.searchBarConversation();
    if (!conversation || !conversation->searchActive()) {
        return;
    }
    const int current = conversation->currentSearchMessageNumber();
    const int target = previous ? current + 1 : current - 1;
    const auto results = conversation->searchResults();
    if (target < 1 || target > results.size()) {
        return;
    }
    updateSearchButtonsWithIndex(target);
    conversation->searchMessagesResultForMessage(results.at(target - 1));
    m_host.searchBarReloadData();
    scrollToSearchedMessage();
}

void VQX3ConversationSearchBar::scrollToSearchedMessage() {
    m_scrolledToFoundMessage = true;
    QListView* table = m_host.searchBarTable();
    if (!m_host.searchBarConversation() || !table) {
        return;
    }
    table->doItemsLayout();
    // Every text or file row that paints the current hit is brought into view in turn,
    // so the last of them stays in view.
    auto* provider = m_host.searchBarRows();
    for (int row = 0; row < provider->numberOfRows(); ++row) {
        if (provider->rowHasHighlightedText(row)) {
            table->scrollTo(provider->indexForTableRow(row), QAbstractItemView::EnsureVisible);
        }
    }
}

void VQX3ConversationSearchBar::setVisible(bool visible) { m_searchContainer->setVisible(visible); }
