/*
 * Lists the collaboration's participants except the local user, narrows them by a search text and
 * grants remote control to the chosen one. The constructor builds the widgets and starts the first
 * fetch. A fetch's completion replaces the stored participants, sorts them and runs the filter,
 * which rebuilds the rows from that store without fetching again. A row carries only its
 * participant's id, and granting looks that id up in the store.
 */
#include "VQX3RemoteControlGrantListViewController.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaboration.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The collaboration must not be null, since the fetch at the end of construction dereferences it.
VQX3RemoteControlGrantListViewController::VQX3RemoteControlGrantListViewController(
    std::shared_ptr<VQX3Collaboration> collaboration, QWidget* parent)
    : QWidget(parent), m_collaboration(std::move(collaboration)) {
    setObjectName(VQX3AutomationRemoteControlGrantListIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3RemoteControlGrantList.title", "Give control to"));
    setFixedWidth(260);
    // A QWidget subclass paints its style sheet background only with this attribute; the selector
    // below matches the class by its name.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("VQX3RemoteControlGrantListViewController { background: %1; } QListWidget { color: %2; "
                       "background: transparent; } QPushButton { color: %3; }")
            .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")).name(),
                 VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name(),
                 VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")).name()));
    auto* layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(VQX3AutomationRemoteControlGrantListSearchIdentifier);
    m_search->setPlaceholderText(VQX3LocalizedString("VQX3RemoteControlGrantList.search", "Search"));
    m_search->setAccessibleName(m_search->placeholderText());
    layout->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setObjectName(VQX3AutomationRemoteControlGrantListTableIdentifier);
    m_list->setAccessibleName(accessibleName());
    layout->addWidget(m_list);
    m_retry = new QPushButton(VQX3LocalizedString("VQX3RemoteControlGrantList.tryAgain", "TRY AGAIN"), this);
    m_retry->setObjectName(VQX3AutomationRemoteControlGrantListTryAgainIdentifier);
    m_retry->setAccessibleName(m_retry->text());
    m_retry->hide();
    layout->addWidget(m_retry);
    m_grant = new QPushButton(VQX3LocalizedString("VQX3RemoteControlGrantList.grant", "GRANT CONTROL"), this);
    m_grant->setObjectName(VQX3AutomationRemoteControlGrantButtonIdentifier);
    m_grant->setAccessibleName(m_grant->text());
    layout->addWidget(m_grant);
    connect(m_search, &QLineEdit::textChanged, this, &VQX3RemoteControlGrantListViewController::filter);
    connect(m_retry, &QPushButton::clicked, this, &VQX3RemoteControlGrantListViewController::reloadParticipants);
    connect(m_grant, &QPushButton::clicked, this, &VQX3RemoteControlGrantListViewController::grantSelected);
    // Comes last because the completion uses the search field, the list and the retry button,
    // which must exist even if it runs at once.
    reloadParticipants();
}

// Form D splits an accented letter into its base and a combining mark, and the marks are dropped:
// "Décor" becomes "decor". A letter without such a split, like "ø", stays itself, so "o" does not
// find it.
QString VQX3RemoteControlGrantListViewController::searchKey(const QString& text) {
    QString key;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing) {
            key.append(c);
        }
    }
    return key.toCaseFolded();
}

void VQX3RemoteControlGrantListViewController::reloadParticipants() {
    auto sdk = m_collaboration->collaboration();
    // Without an underlying collaboration there is nothing to ask, and the current rows and retry
    // button stay as they are.
    if (!sdk) {
        return;
    }
    // The answer may arrive after the list has been closed and deleted; the weak pointer lets the
    // completion notice that and stop.
    QPointer<VQX3RemoteControlGrantListViewController> guard(this);
    sdk->getParticipantListWithCompletionHandler(
        [guard](const QHash<QString, std::shared_ptr<KXParticipant>>& participants, const std::optional<Error>& error) {
            if (!guard) {
                return;
            }
            // Set on every answer, so a successful retry hides the button again.
            guard->m_retry->setVisible(error.has_value());
            guard->m_participants.clear();
            for (const auto& participant : participants) {
                // Dropping null entries here is what lets the sort and the filter dereference each
                // participant unchecked.
                if (participant && !participant->isLocalUser()) {
                    guard->m_participants.append(participant);
                }
            }
            // The participants come out of a hash, which has no dependable order, so sorting keeps
            // the rows from shuffling between fetches.
            std::sort(guard->m_participants.begin(), guard->m_participants.end(),
                      [](const auto& a, const auto& b) { return a->displayName() < b->displayName(); });
            guard->filter();
        });
}

void VQX3RemoteControlGrantListViewController::filter() {
    // Names and search text go through the same key, and a match may lie anywhere in the name: "
    // ÉLO " becomes "elo" and finds "Angelo". A search of spaces alone trims to empty and shows
    // everyone.
    const QString key = searchKey(m_search->text().trimmed());
    m_list->clear();
    for (const auto& participant : m_participants) {
        if (key.isEmpty() || searchKey(participant->displayName()).contains(key)) {
            // Passing the list as parent appends the item and gives the list its ownership, so
            // clear() above deletes the earlier rows.
            auto* item = new QListWidgetItem(participant->displayName(), m_list);
            item->setData(Qt::UserRole, participant->participantId());
        }
    }
}

void VQX3RemoteControlGrantListViewController::grantSelected() {
    auto* item = m_list->currentItem();
    if (!item) {
        return;
    }
    // The id is used because row numbers differ from store positions under a filter: with Ann, Bob
    // and Cara stored, searching "c" puts Cara in row 0 while she is at index 2.
    const QString id = item->data(Qt::UserRole).toString();
    for (const auto& participant : m_participants) {
        if (participant->participantId() == id) {
            m_collaboration->contentSharing()->grantRemoteControl(participant);
            emit granted();
            // Returning straight after the signal means the loop does not touch the store again,
            // whatever a listener did with this widget.
            return;
        }
    }
}
