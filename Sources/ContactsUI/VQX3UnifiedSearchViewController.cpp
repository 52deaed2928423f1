#include "VQX3UnifiedSearchViewController.h"

#include "Sources/Contacts/Model/VQX3ContactsManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

VQX3UnifiedSearchViewController::VQX3UnifiedSearchViewController(
    QLineEdit* searchTextField, std::weak_ptr<VQX3ContactsManager> manager,
    std::weak_ptr<VQX3UnifiedSearchViewControllerDelegate> delegate, QObject* parent)
    : QObject(parent ? parent : searchTextField), m_field(searchTextField), m_manager(std::move(manager)),
      m_delegate(std::move(delegate)) {
    setObjectName(ClassName);
    m_triggerSearchTimer = new QTimer(this);
    m_triggerSearchTimer->setSingleShot(true);
    m_triggerSearchTimer->setInterval(SearchDelayMilliseconds);
    connect(m_triggerSearchTimer, &QTimer::timeout, this, &VQX3UnifiedSearchViewController::search);
    if (m_field) {
        m_placeholder = m_field->placeholderText();
        // Only the user's typing searches; a text set by the program does not.
        connect(m_field, &QLineEdit::textEdited, this, &VQX3UnifiedSearchViewController::textDidChange);
        m_field->installEventFilter(this);
    }
}

VQX3UnifiedSearchViewController::~VQX3UnifiedSearchViewController() {
    if (m_field) {
        m_field->removeEventFilter(this);
    }
}

bool VQX3UnifiedSearchViewController::isSearchPending() const { return m_triggerSearchTimer->isActive(); }

void VQX3UnifiedSearchViewController::textDidChange(const QString& text) {
    m_searchedPhrase = text;
    auto delegate = m_delegate.lock();
    if (!text.isEmpty()) {
        m_triggerSearchTimer->stop();
        m_searchState = Typing;
        m_triggerSearchTimer->start();
        if (!m_qibMessagesSearchActive && delegate) {
            delegate->didStartType();
        }
        return;
    }
    // An emptied field ends the search at once; a timer still pending finds the empty
    // phrase and cancels again.
    if (m_qibMessagesSearchActive) {
        if (m_messageSearch.clearSearchResultAndData) {
            m_messageSearch.clearSearchResultAndData();
        }
    } else if (auto contacts = manager()) {
        contacts->cancelSearch();
    }
}

void VQX3UnifiedSearchViewController::search() {
    if (m_qibMessagesSearchActive) {
        if (!m_searchedPhrase.isEmpty()) {
            if (m_messageSearch.searchPhrase) {
                m_messageSearch.searchPhrase(m_searchedPhrase);
            }
        } else if (m_messageSearch.clearSearchResultAndData) {
            m_messageSearch.clearSearchResultAndData();
        }
        return;
    }
    auto contacts = manager();
    if (!contacts) {
        return;
    }
    if (!m_searchedPhrase.isEmpty()) {
        if (auto delegate = m_delegate.lock()) {
            delegate->didStartSearch();
        }
        // The phrase goes as typed; the directory source escapes it for its filter.
        contacts->searchPhrase(m_searchedPhrase);
    } else {
        contacts->cancelSearch();
    }
}

void VQX3UnifiedSearchViewController::cancelSearchAction() {
    if (m_qibMessagesSearchActive) {
        if (m_messageSearch.cancelSearch) {
            m_messageSearch.cancelSearch();
        }
        NotificationCenter::defaultCenter().post(CancelSearchActionNotification);
    }
    cancelSearch();
}

void VQX3UnifiedSearchViewController::cancelSearch() {
    m_searchState = Idle;
    if (auto contacts = manager()) {
        contacts->cancelSearch();
    }
    clearSearchField(false);
    if (auto delegate = m_delegate.lock()) {
        delegate->didCancelSearch();
    }
    if (m_field) {
        m_field->clearFocus();
    }
}

void VQX3UnifiedSearchViewController::clearSearchField(bool byUser) {
    m_triggerSearchTimer->stop();
    m_searchedPhrase.clear();
    if (m_field) {
        m_field->setText(QString());
    }
    if (m_qibMessagesSearchActive) {
        if (m_messageSearch.clearSearchResultAndData) {
            m_messageSearch.clearSearchResultAndData();
        }
        return;
    }
    if (auto contacts = manager()) {
        if (byUser) {
            contacts->clearSearchResults();
        }
        contacts->cancelSearch();
    }
}

void VQX3UnifiedSearchViewController::setQibMessagesSearchActive(bool active) {
    m_qibMessagesSearchActive = active;
    if (!m_field) {
        return;
    }
    if (active) {
        m_field->setPlaceholderText(QString());
    } else {
        m_field->setPlaceholderText(
            m_placeholder.isEmpty()
                ? VQX3LocalizedString("VQX3MainWindowController.searchFieldPlaceholder", "name or number")
                : m_placeholder);
    }
}

bool VQX3UnifiedSearchViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelSearchAction();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
