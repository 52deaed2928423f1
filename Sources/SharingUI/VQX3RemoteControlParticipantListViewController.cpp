#include "VQX3RemoteControlParticipantListViewController.h"

#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaboration.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"

#include <QAction>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString listColour(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key).name(QColor::HexArgb); }
// Navy, the desktop faintly through it.
QString listBackground() {
    QColor navy = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    navy.setAlphaF(0.95f);
    return navy.name(QColor::HexArgb);
}
// Which participant a row stands for; message rows stand for none.
constexpr int ParticipantRole = Qt::UserRole;
} // namespace

VQX3RemoteControlParticipantListViewController::VQX3RemoteControlParticipantListViewController(QWidget* parent)
    : QWidget(parent) {
    setObjectName(VQX3AutomationRemoteControlGrantListIdentifier);
    const QString title = VQX3LocalizedString("VQX3RemoteControlParticipantListMenuTitle",
                                              "Choose a participant to control your computer");
    setAccessibleName(title);
    setFixedSize(240, 280);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("VQX3RemoteControlParticipantListViewController { background: %1; border-radius: 5px; "
                                 "} QLabel { color: %2; } QListWidget { color: %2; background: transparent; border: "
                                 "none; } QListWidget::item { height: 38px; } QListWidget::item:hover { background: "
                                 "transparent; } QPushButton { color: %3; background: transparent; border: none; } "
                                 "QPushButton:hover { color: %2; } QPushButton:disabled { color: %4; }")
                      .arg(listBackground(), listColour(QStringLiteral("VQX3White")),
                           listColour(QStringLiteral("VQX3MidOrange")), listColour(QStringLiteral("VQX3MidGray"))));
    auto* layout = new QVBoxLayout(this);
    m_menuTitleLabel = new QLabel(title, this);
    m_menuTitleLabel->setWordWrap(true);
    m_menuTitleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_menuTitleLabel);
    m_search = new QLineEdit(this);
    m_search->setObjectName(VQX3AutomationRemoteControlGrantListSearchIdentifier);
    m_search->setPlaceholderText(VQX3LocalizedString("VQX3RemoteControlSearchPlaceholder", "Search"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    m_search->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSearchTextColour(QStringLiteral("VQX3MidGray"));
    m_search->addAction(QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("qib-search")))),
                        QLineEdit::LeadingPosition);
    // Our own clear picture in place of the platform's, there only while there is text.
    m_clearSearch =
        m_search->addAction(QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("clear_icon")))),
                            QLineEdit::TrailingPosition);
    m_clearSearch->setText(VQX3LocalizedString("VQX3RemoteControlSearchClear", "Clear search"));
    m_clearSearch->setToolTip(m_clearSearch->text());
    m_clearSearch->setVisible(false);
    connect(m_clearSearch, &QAction::triggered, m_search, &QLineEdit::clear);
    m_search->setEnabled(false);
    // The search area is white, the field framed by a white line.
    auto* searchView = new QWidget(this);
    searchView->setAutoFillBackground(true);
    {
        QPalette white = searchView->palette();
        white.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
        searchView->setPalette(white);
    }
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %1; }")
                                .arg(listColour(QStringLiteral("VQX3White"))));
    auto* searchRow = new QHBoxLayout(searchView);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(m_search);
    layout->addWidget(searchView);
    m_list = new QListWidget(this);
    m_list->setObjectName(VQX3AutomationRemoteControlGrantListTableIdentifier);
    m_list->setAccessibleName(title);
    // The tick and the orange ground are the rows' own, not the list's selection.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_list, 1);
    m_progressIndicator = new QProgressBar(this);
    m_progressIndicator->setObjectName(VQX3AutomationRemoteControlGrantListProgressIdentifier);
    m_progressIndicator->setAccessibleName(
        VQX3LocalizedString("VQX3RemoteControlParticipantListLoading", "Fetching participants"));
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedHeight(4);
    m_progressIndicator->hide();
    layout->addWidget(m_progressIndicator);
    auto* line = new QWidget(this);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(listColour(QStringLiteral("VQX3MidGray"))));
    layout->addWidget(line);
    // Orange, white under the pointer, grey while it cannot be pressed.
    m_grant = new VQX3HoverButton(this);
    m_grant->setObjectName(VQX3AutomationRemoteControlGrantButtonIdentifier);
    m_grant->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    m_grant->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    m_grant->setDisabledTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_grant->setNormalBackgroundColor(Qt::transparent);
    m_grant->setHoverBackgroundColor(Qt::transparent);
    m_grant->setDisabledBackgroundColor(Qt::transparent);
    m_grant->setFixedHeight(30);
    m_grant->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_grant);
    // Until the first answer: GRANT CONTROL, disabled.
    setupGrantButton();
    connect(m_search, &QLineEdit::textChanged, this,
            &VQX3RemoteControlParticipantListViewController::controlTextDidChange);
    // A click is the row's own (VQX3RemoteControlParticipantListRowView); the keyboard
    // ticks the current row through the list.
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { rowClicked(m_list->row(item)); });
    connect(m_grant, &QAbstractButton::clicked, this,
            &VQX3RemoteControlParticipantListViewController::grantControlAction);
}

void VQX3RemoteControlParticipantListViewController::configureForCollaboration(
    std::shared_ptr<VQX3Collaboration> collaboration) {
    m_collaboration = std::move(collaboration);
    m_participantList.clear();
    participantsForCollaboration();
}

QString VQX3RemoteControlParticipantListViewController::searchKey(const QString& text) {
    QString key;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing) {
            key.append(c);
        }
    }
    return key.toCaseFolded();
}

void VQX3RemoteControlParticipantListViewController::participantsForCollaboration() {
    auto sdk = m_collaboration ? m_collaboration->collaboration() : nullptr;
    if (!sdk) {
        return;
    }
    m_fetching = true;
    showProgressIndicatorAnimation(true);
    QPointer<VQX3RemoteControlParticipantListViewController> guard(this);
    sdk->getParticipantListWithCompletionHandler(
        [guard](const QHash<QString, std::shared_ptr<KXParticipant>>& participants, const std::optional<Error>&) {
            if (!guard) {
                return;
            }
            auto& self = *guard;
            self.m_fetching = false;
            if (!participants.isEmpty()) {
                self.m_getParticipantsError = false;
                self.m_participantList.clear();
                for (const auto& participant : participants) {
                    if (participant && !participant->isLocalUser()) {
                        self.m_participantList.append(participant);
                    }
                }
                // The map comes in no order of its own: by name, so that the list keeps still.
                std::sort(self.m_participantList.begin(), self.m_participantList.end(),
                          [](const auto& a, const auto& b) { return a->displayName() < b->displayName(); });
                self.m_noParticipantsInCollaboration = self.m_participantList.isEmpty();
                self.m_search->setEnabled(!self.m_participantList.isEmpty());
            } else {
                // An empty answer is a failure: the list always names the local user.
                VQX3Log::error("[%@] get participants error", ClassName);
                self.m_getParticipantsError = true;
            }
            self.reloadTable();
            self.showProgressIndicatorAnimation(false);
            self.setupGrantButton();
        });
}

void VQX3RemoteControlParticipantListViewController::showProgressIndicatorAnimation(bool show) {
    m_progressIndicator->setVisible(show);
}

VQX3RemoteControlParticipantListRowView* VQX3RemoteControlParticipantListViewController::rowView(int row) const {
    QListWidgetItem* item = m_list->item(row);
    return item ? qobject_cast<VQX3RemoteControlParticipantListRowView*>(m_list->itemWidget(item)) : nullptr;
}

QList<std::shared_ptr<KXParticipant>> VQX3RemoteControlParticipantListViewController::shownParticipants() const {
    return m_searchResult ? *m_searchResult : m_participantList;
}

void VQX3RemoteControlParticipantListViewController::addMessageRow(const QString& message) {
    auto* item = new QListWidgetItem(message, m_list);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsEnabled);
}

void VQX3RemoteControlParticipantListViewController::reloadTable() {
    m_list->clear();
    if (m_getParticipantsError) {
        addMessageRow(
            VQX3LocalizedString("VQX3RemoteControlGettingParticipantErrorTitle", "Error: cannot get participants"));
        return;
    }
    if (m_noParticipantsInCollaboration) {
        addMessageRow(VQX3LocalizedString("VQX3RemoteControlNoParticipantsInCollaborationTitle",
                                          "No participants in collaboration"));
        return;
    }
    const auto shown = shownParticipants();
    if (m_searchResult && shown.isEmpty()) {
        addMessageRow(VQX3LocalizedString("VQX3RemoteControlNoSearchResultTitle", "No results"));
        return;
    }
    for (const auto& participant : shown) {
        // The item keeps the name for a screen reader and the keyboard; the row draws it.
        auto* item = new QListWidgetItem(participant->displayName(), m_list);
        item->setData(ParticipantRole, participant->participantId());
        item->setFlags(Qt::ItemIsEnabled);
        item->setForeground(Qt::transparent);
        item->setSizeHint(QSize(0, VQX3RemoteControlParticipantListRowView::RowHeight));
        auto* view = new VQX3RemoteControlParticipantListRowView;
        view->configureForParticipant(participant);
        if (participant == m_selectedParticipant) {
            view->toggleSelection();
        }
        view->setDelegate(this);
        m_list->setItemWidget(item, view);
    }
}

void VQX3RemoteControlParticipantListViewController::setupGrantButton() {
    if (m_getParticipantsError || m_noParticipantsInCollaboration) {
        m_grant->setButtonTitle(VQX3LocalizedString("VQX3RemoteControlTryAgainButtonTitle", "TRY AGAIN"));
        m_grant->setEnabled(true);
    } else {
        m_grant->setButtonTitle(VQX3LocalizedString("VQX3RemoteControlGrantButtonTitle", "GRANT CONTROL"));
        m_grant->setEnabled(m_selectedParticipant != nullptr);
    }
    m_grant->setAccessibleName(m_grant->buttonTitle());
}

void VQX3RemoteControlParticipantListViewController::rowClicked(int row) {
    // A message row ticks nobody.
    if (auto* view = rowView(row)) {
        view->toggleSelection();
    }
}

void VQX3RemoteControlParticipantListViewController::rowViewSelectionDidChangeForParticipant(
    VQX3RemoteControlParticipantListRowView* reporting, const std::shared_ptr<KXParticipant>& participant) {
    m_selectedParticipant = participant;
    // At most one tick.
    for (int row = 0; row < m_list->count(); ++row) {
        if (auto* view = rowView(row); view && view != reporting) {
            view->deselectRow();
        }
    }
    setupGrantButton();
}

void VQX3RemoteControlParticipantListViewController::setSearchTextColour(const QString& key) {
    // A white field with a white border; the placeholder in grey.
    m_search->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %2; "
                                           "padding: 2px; }")
                                .arg(listColour(key), listColour(QStringLiteral("VQX3White"))));
    QPalette palette = m_search->palette();
    palette.setColor(QPalette::PlaceholderText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_search->setPalette(palette);
}

void VQX3RemoteControlParticipantListViewController::controlTextDidChange() {
    const QString text = m_search->text();
    m_clearSearch->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        // Searching starts from nothing ticked.
        rowViewSelectionDidChangeForParticipant(nullptr, nullptr);
        const QString key = searchKey(text);
        QList<std::shared_ptr<KXParticipant>> result;
        for (const auto& participant : m_participantList) {
            if (searchKey(participant->displayName()).contains(key)) {
                result.append(participant);
            }
        }
        m_searchResult = result;
        setSearchTextColour(QStringLiteral("VQX3BlueGray"));
    } else {
        m_searchResult.reset();
        setSearchTextColour(QStringLiteral("VQX3MidGray"));
    }
    reloadTable();
}

void VQX3RemoteControlParticipantListViewController::grantControlAction() {
    if (m_noParticipantsInCollaboration || m_getParticipantsError) {
        participantsForCollaboration();
        return;
    }
    if (!m_selectedParticipant || m_fetching) {
        return;
    }
    const auto participant = m_selectedParticipant;
    emit granted();
    m_collaboration->contentSharing()->grantRemoteControl(participant);
}
