#include "VQX3Tap2CallMenuViewController.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3Tap2CallContextMenuController.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

namespace {

QColor tap2CallColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

void setTap2CallTextColor(QLabel* label, const QColor& textColor) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, textColor);
    label->setPalette(palette);
}

// A picture cut round, or the initials of the name on a plain disc when there is none.
QPixmap roundAvatar(const QImage& image, const QString& name, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size, size));
    painter.setClipPath(circle);
    if (!image.isNull()) {
        painter.drawImage(QRectF(0, 0, size, size), image);
        return pixmap;
    }
    painter.fillRect(QRectF(0, 0, size, size), tap2CallColor("VQX3BlueGray"));
    QString initials;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (initials.size() < 2 && word.at(0).isLetterOrNumber()) {
            initials.append(word.at(0).toUpper());
        }
    }
    painter.setPen(tap2CallColor("VQX3White"));
    QFont font = painter.font();
    font.setPixelSize(size / 3);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, initials);
    return pixmap;
}

// The selection mark of a row: "qib-selected-n", or "qib-selected-h" while the row is hovered. The
// picture in use stays readable as the property "imageName".
class SelectionMark : public QLabel {
public:
    explicit SelectionMark(QWidget* parent) : QLabel(parent) {
        setFixedSize(16, 16);
        setScaledContents(true);
        setHighlighted(false);
    }
    void setHighlighted(bool highlighted) {
        const QString name = highlighted ? QStringLiteral("qib-selected-h") : QStringLiteral("qib-selected-n");
        if (property("imageName").toString() == name) {
            return;
        }
        setProperty("imageName", name);
        setPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(name)));
    }
};
} // namespace

// MARK: - Row

VQX3Tap2CallMenuRowView::VQX3Tap2CallMenuRowView(QWidget* parent) : VQX3HoverTracking<QWidget>(parent) {
    setObjectName(VQX3AutomationTap2CallMenuRowViewIdentifier);
    setFixedHeight(RowHeight);
    setAttribute(Qt::WA_Hover);
    m_selectImageView = new SelectionMark(this);
    m_selectImageView->setObjectName(VQX3AutomationTap2CallMenuRowSelectionMarkIdentifier);
    QSizePolicy keepSpace = m_selectImageView->sizePolicy();
    keepSpace.setRetainSizeWhenHidden(true);
    m_selectImageView->setSizePolicy(keepSpace);
    m_avatarImageView = new QLabel(this);
    m_avatarImageView->setFixedSize(AvatarSize, AvatarSize);
    m_contactNameLabel = new QLabel(this);
    m_contactNameLabel->setObjectName(ContactNameIdentifier);
    m_contactNameLabel->setTextFormat(Qt::PlainText);
    m_phoneNumberLabel = new QLabel(this);
    m_phoneNumberLabel->setObjectName(PhoneNumberIdentifier);
    m_phoneNumberLabel->setTextFormat(Qt::PlainText);
    QFont small = m_phoneNumberLabel->font();
    small.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    m_phoneNumberLabel->setFont(small);
    m_moreButton = new VQX3HoverButton(this);
    m_moreButton->setObjectName(MoreButtonIdentifier);
    m_moreButton->setAccessibleName(VQX3LocalizedString("VQX3Tap2CallChooseNumber", "Choose a number"));
    m_moreButton->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("qib-select-n")));
    m_moreButton->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("qib-select-h")));
    m_moreButton->setButtonTitle(QStringLiteral("\u2304"));
    m_moreButton->setNormalTitleColor(tap2CallColor("VQX3White"));
    m_moreButton->setHoverTitleColor(tap2CallColor("VQX3MidOrange"));
    m_moreButton->setFixedSize(20, 20);
    QSizePolicy keepButtonSpace = m_moreButton->sizePolicy();
    keepButtonSpace.setRetainSizeWhenHidden(true);
    m_moreButton->setSizePolicy(keepButtonSpace);
    connect(m_moreButton, &QAbstractButton::clicked, this, [this] { showContextMenu(); });

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(m_contactNameLabel);
    texts->addWidget(m_phoneNumberLabel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(m_selectImageView);
    layout->addWidget(m_avatarImageView);
    layout->addLayout(texts, 1);
    layout->addWidget(m_moreButton);
    configure(QString(), QString(), false, QImage());
}

QString VQX3Tap2CallMenuRowView::contactNameIdentifierForName(const QString& name) {
    return QStringLiteral("%1 > %2").arg(ContactNameIdentifier, name);
}

void VQX3Tap2CallMenuRowView::configure(const QString& name, const QString& number, bool hasPhone,
                                        const QImage& avatar) {
    enableRow(false);
    m_contactNameLabel->setText(name);
    m_contactNameLabel->setAccessibleName(name);
    m_avatarImageView->setPixmap(roundAvatar(avatar, name, AvatarSize));
    if (!hasPhone) {
        setPhoneNumber(VQX3LocalizedString("VQX3QIBNoPhoneNumber", "No Phone Number"));
    } else {
        setPhoneNumber(number);
        enableRow(!number.isEmpty());
    }
    m_contactNameLabel->setObjectName(contactNameIdentifierForName(name));
}

void VQX3Tap2CallMenuRowView::configureForParticipant(const std::shared_ptr<VQX3MessagingParticipant>& participant) {
    m_participant = participant;
    m_contact.reset();
    if (!participant) {
        m_phoneEndpoints.clear();
        configure(QString(), QString(), false, QImage());
        return;
    }
    m_phoneEndpoints = participant->phoneEndpoints().value_or(QList<VQX3ContactEndpoint>());
    configure(participant->participantDisplayName(), participant->preferedPhoneEndpoindAddress(),
              !m_phoneEndpoints.isEmpty(), participant->avatarImage());
}

void VQX3Tap2CallMenuRowView::configureForContact(const std::shared_ptr<VQX3Contact>& contact, unsigned displayOrder) {
    m_contact = contact;
    m_participant.reset();
    if (!contact) {
        m_phoneEndpoints.clear();
        configure(QString(), QString(), false, QImage());
        return;
    }
    m_phoneEndpoints = contact->callEndpoints();
    configure(contact->contactFirsLastNameInOrder(displayOrder), contact->phoneAddress(), !m_phoneEndpoints.isEmpty(),
              QImage());
}

void VQX3Tap2CallMenuRowView::enableRow(bool enabled) {
    m_enabled = enabled;
    for (QWidget* view : {static_cast<QWidget*>(m_selectImageView), static_cast<QWidget*>(m_avatarImageView),
                          static_cast<QWidget*>(m_contactNameLabel), static_cast<QWidget*>(m_phoneNumberLabel)}) {
        view->setEnabled(enabled);
    }
    // Every enabled row starts selected; a disabled one has neither mark nor menu.
    m_moreButton->setVisible(enabled);
    m_selectImageView->setVisible(enabled);
    setAccessibleName(m_contactNameLabel->text());
    updateLook();
}

bool VQX3Tap2CallMenuRowView::isSelected() const { return m_enabled && !m_selectImageView->isHidden(); }

QString VQX3Tap2CallMenuRowView::phoneNumber() const { return m_phoneNumberLabel->text(); }

void VQX3Tap2CallMenuRowView::setPhoneNumber(const QString& number) {
    m_phoneNumberLabel->setText(number);
    m_phoneNumberLabel->setAccessibleName(number);
}

QString VQX3Tap2CallMenuRowView::contactName() const { return m_contactNameLabel->text(); }

void VQX3Tap2CallMenuRowView::updateLook() {
    const bool highlighted = m_enabled && hover();
    const QColor text = !m_enabled    ? tap2CallColor("VQX3MidGray")
                        : highlighted ? tap2CallColor("VQX3MidOrange")
                                      : tap2CallColor("VQX3White");
    setTap2CallTextColor(m_contactNameLabel, text);
    setTap2CallTextColor(m_phoneNumberLabel, text);
    static_cast<SelectionMark*>(m_selectImageView)->setHighlighted(highlighted);
}

void VQX3Tap2CallMenuRowView::hoverDidBegin() { updateLook(); }

void VQX3Tap2CallMenuRowView::hoverDidEnd() { updateLook(); }

void VQX3Tap2CallMenuRowView::mousePressEvent(QMouseEvent* event) {
    if (!m_enabled || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_selectImageView->setVisible(m_selectImageView->isHidden());
    if (didChangeSelection) {
        didChangeSelection();
    }
}

void VQX3Tap2CallMenuRowView::showContextMenu() {
    if (showContextMenuForRow) {
        showContextMenuForRow(this);
    }
}

// MARK: - List

VQX3Tap2CallMenuViewController::VQX3Tap2CallMenuViewController(std::shared_ptr<VQX3CallsSession> session,
                                                               QWidget* parent)
    : QWidget(parent), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationTap2CallMenuViewControllerIdentifier);
    setFixedWidth(Width);
    m_callMenuTitle = new QLabel(this);
    m_callMenuTitle->setObjectName(VQX3AutomationTap2CallMenuTitleIdentifier);
    m_callMenuTitle->setTextFormat(Qt::PlainText);
    setTap2CallTextColor(m_callMenuTitle, tap2CallColor("VQX3White"));

    m_tableView = new QWidget;
    m_tableView->setObjectName(VQX3AutomationTap2CallMenuTableViewIdentifier);
    m_tableLayout = new QVBoxLayout(m_tableView);
    m_tableLayout->setContentsMargins(0, 0, 0, 0);
    m_tableLayout->setSpacing(0);
    m_tableLayout->addStretch();
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(VQX3AutomationTap2CallMenuScrollViewIdentifier);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setWidget(m_tableView);
    m_scrollView->viewport()->setAutoFillBackground(false);
    m_tableView->setAutoFillBackground(false);

    auto makeSeparator = [this](const QString& name) {
        auto* separator = new QWidget(this);
        separator->setObjectName(name);
        separator->setFixedHeight(1);
        separator->setAutoFillBackground(true);
        QPalette palette = separator->palette();
        palette.setColor(QPalette::Window, tap2CallColor("VQX3OffWhite"));
        separator->setPalette(palette);
        return separator;
    };
    auto makeButton = [this](const QString& identifier) {
        auto* button = new VQX3HoverButton(this);
        button->setObjectName(identifier);
        button->setNormalTitleColor(tap2CallColor("VQX3MidOrange"));
        button->setHoverTitleColor(tap2CallColor("VQX3White"));
        button->setMinimumHeight(30);
        return button;
    };
    m_startNewConferenceButton = makeButton(StartButtonIdentifier);
    m_cancelButton = makeButton(CancelButtonIdentifier);
    const QString cancel = VQX3LocalizedString("VQX3Common.cancel", "Cancel");
    m_cancelButton->setButtonTitle(cancel);
    m_cancelButton->setAccessibleName(cancel);
    connect(m_startNewConferenceButton, &QAbstractButton::clicked, this, [this] { makeConferenceCall(); });
    connect(m_cancelButton, &QAbstractButton::clicked, this, [this] { closeTap2CallMenu(); });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_startNewConferenceButton, 1);
    buttons->addWidget(makeSeparator(VQX3AutomationTap2CallMenuButtonsSeparatorIdentifier));
    buttons->itemAt(1)->widget()->setFixedSize(1, 30);
    buttons->addWidget(m_cancelButton, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    auto* title = new QHBoxLayout;
    title->setContentsMargins(12, 0, 12, 8);
    title->addWidget(m_callMenuTitle);
    layout->addLayout(title);
    layout->addWidget(makeSeparator(VQX3AutomationTap2CallMenuTitleTableSeparatorIdentifier));
    layout->addWidget(m_scrollView);
    layout->addWidget(makeSeparator(VQX3AutomationTap2CallMenuTableButtonSeparatorIdentifier));
    layout->addLayout(buttons);

    // The list's own number menu, in its choosing mode.
    m_contextMenu = std::make_shared<VQX3Tap2CallContextMenuController>(m_session);
    configureLabelsForTap2CallMenu(false);
    resizeTable();
}

VQX3Tap2CallMenuViewController::~VQX3Tap2CallMenuViewController() = default;

void VQX3Tap2CallMenuViewController::clearRows() {
    for (auto* row : std::as_const(m_rows)) {
        // Gone from sight at once: the new rows take its place before it is deleted.
        m_tableLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
}

VQX3Tap2CallMenuRowView* VQX3Tap2CallMenuViewController::makeRow() {
    auto* row = new VQX3Tap2CallMenuRowView(m_tableView);
    row->didChangeSelection = [this] { didChangeSelection(); };
    row->showContextMenuForRow = [this](VQX3Tap2CallMenuRowView* r) { showParticipantContextMenuForRow(r); };
    m_tableLayout->insertWidget(int(m_rows.size()), row);
    m_rows.append(row);
    return row;
}

void VQX3Tap2CallMenuViewController::configureWithConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    m_isGroup = false;
    m_participants =
        conversation ? conversation->remoteParticipants() : QList<std::shared_ptr<VQX3MessagingParticipant>>();
    m_contactGroupMembers.clear();
    clearRows();
    for (const auto& participant : std::as_const(m_participants)) {
        makeRow()->configureForParticipant(participant);
    }
    resizeTable();
    m_startNewConferenceButton->setEnabled(conversation &&
                                           !conversation->remoteMessagingParticipantsWithPhoneNumber().isEmpty());
}

void VQX3Tap2CallMenuViewController::configureWithContactGroup(const std::shared_ptr<ContactGroup>& group) {
    m_isGroup = true;
    m_participants.clear();
    m_contactGroupMembers = group ? group->members() : QList<std::shared_ptr<VQX3Contact>>();
    clearRows();
    const unsigned order = group ? group->memberDisplayOrder() : 0;
    bool anyPhone = false;
    for (const auto& member : std::as_const(m_contactGroupMembers)) {
        makeRow()->configureForContact(member, order);
        anyPhone = anyPhone || (member && !member->callEndpoints().isEmpty());
    }
    resizeTable();
    m_startNewConferenceButton->setEnabled(anyPhone);
}

void VQX3Tap2CallMenuViewController::configureLabelsForTap2CallMenu(bool videoCallAllowed) {
    m_videoCallAllowed = videoCallAllowed;
    const QString title =
        videoCallAllowed
            ? VQX3LocalizedString("VQX3Tap2CallStartVideoConferenceWith", "Start a Video Conference with:")
            : VQX3LocalizedString("VQX3Tap2CallStartVoiceConferenceWith", "Start a Voice Conference with:");
    const QString start = videoCallAllowed
                              ? VQX3LocalizedString("VQX3Tap2CallStartVideoConference", "Start a Video Conference")
                              : VQX3LocalizedString("VQX3Tap2CallStartVoiceConference", "Start a Voice Conference");
    m_callMenuTitle->setText(title);
    m_startNewConferenceButton->setButtonTitle(start);
    m_startNewConferenceButton->setAccessibleName(start);
}

void VQX3Tap2CallMenuViewController::resizeTable() {
    m_scrollView->setFixedHeight(tableHeight());
    m_scrollView->setVerticalScrollBarPolicy(
        int(m_rows.size()) * VQX3Tap2CallMenuRowView::RowHeight > MaximumTableHeight ? Qt::ScrollBarAsNeeded
                                                                                     : Qt::ScrollBarAlwaysOff);
    adjustSize();
}

int VQX3Tap2CallMenuViewController::tableHeight() const {
    return std::min(int(m_rows.size()) * VQX3Tap2CallMenuRowView::RowHeight, int(MaximumTableHeight));
}

int VQX3Tap2CallMenuViewController::participantsCount() const {
    return m_isGroup ? int(m_contactGroupMembers.size()) : int(m_participants.size());
}

QStringList VQX3Tap2CallMenuViewController::selectedPhoneNumbers() const {
    QStringList numbers;
    for (auto* row : m_rows) {
        if (row->isSelected()) {
            numbers.append(row->phoneNumber());
        }
    }
    return numbers;
}

void VQX3Tap2CallMenuViewController::didChangeSelection() {
    m_startNewConferenceButton->setEnabled(!selectedPhoneNumbers().isEmpty());
}

bool VQX3Tap2CallMenuViewController::removeContact(const std::shared_ptr<VQX3Contact>& contact) {
    if (m_isGroup && contact) {
        for (int i = 0; i < m_rows.size(); ++i) {
            const auto& member = m_rows.at(i)->contact();
            if (member && (member == contact || member->identity() == contact->identity())) {
                m_contactGroupMembers.removeAll(member);
                auto* row = m_rows.takeAt(i);
                m_tableLayout->removeWidget(row);
                row->hide();
                row->deleteLater();
                break;
            }
        }
        resizeTable();
        didChangeSelection();
    }
    return participantsCount() == 0;
}

void VQX3Tap2CallMenuViewController::showParticipantContextMenuForRow(VQX3Tap2CallMenuRowView* row) {
    if (!row) {
        return;
    }
    QPointer<VQX3Tap2CallMenuRowView> target(row);
    m_contextMenu->setPhoneEndpoints(row->phoneEndpoints());
    m_contextMenu->setVideoCallAllowed(m_videoCallAllowed);
    m_contextMenu->setHiddenCallImage(true);
    m_contextMenu->setRowNumberChooser([target](const QString& number) {
        if (target) {
            target->setPhoneNumber(number);
        }
    });
    // The list stays open while its number menu is: a window system that hands the
    // menu the focus anyway must not close the list under it.
    if (auto* popover = qobject_cast<VQX3Popover*>(this->window()); popover && popover->closesWhenResignsKey()) {
        popover->setClosesWhenResignsKey(false);
        QPointer<VQX3Popover> list(popover);
        m_contextMenu->setMenuDidCloseHandler([list] {
            if (!list) {
                return;
            }
            list->setClosesWhenResignsKey(true);
            QWidget* active = QApplication::activeWindow();
            if (list->isVisible() && (!active || active == list)) {
                list->activateWindow();
            }
        });
    }
    VQX3MenuWindow* window = m_contextMenu->menuWindow();
    window->setEdgeMask(VQX3PopoverPlacement::Right);
    window->setPreferredArrowPosition(1.0);
    window->setArrowHeight(8);
    window->setRoundCorners(true);
    window->setClosesWhenOtherWindowsAcceptKey(true);
    QRectF anchor(row->moreButton()->rect());
    anchor.moveTop(-16);
    window->showRelativeToRect(anchor, row->moreButton());
    m_contextMenu->setMenuOpen(true);
}

void VQX3Tap2CallMenuViewController::makeConferenceCall() {
    const QStringList numbers = selectedPhoneNumbers();
    if (numbers.isEmpty()) {
        return;
    }
    if (m_videoCallAllowed) {
        startVideoConferenceWithNumbers(numbers);
    } else {
        startAudioConferenceWithNumbers(numbers);
    }
    if (m_completionBlock) {
        m_completionBlock();
    }
}

void VQX3Tap2CallMenuViewController::closeTap2CallMenu() {
    if (auto* popover = qobject_cast<VQX3Popover*>(window())) {
        popover->close();
    } else if (window() != this) {
        window()->close();
    }
}

void VQX3Tap2CallMenuViewController::startAudioConferenceWithNumbers(const QStringList& numbers) {
    auto sessions = m_session->callSessionManager();
    if (!sessions) {
        VQX3Log::error(QStringLiteral("[%@] No call session manager to call with"), ClassName);
        return;
    }
    if (numbers.size() == 1) {
        sessions->startCallWithNumber(numbers.first());
    } else {
        sessions->startConferenceWithNumbers(numbers);
    }
    VQX3Analytics::reportCallOrigination(VQX3Tap2CallContextMenuController::CallOriginationConversation);
}

void VQX3Tap2CallMenuViewController::startVideoConferenceWithNumbers(const QStringList& numbers) {
    auto sessions = m_session->callSessionManager();
    if (!sessions) {
        VQX3Log::error(QStringLiteral("[%@] No call session manager to call with"), ClassName);
        return;
    }
    if (numbers.size() == 1) {
        sessions->startVideoCallWithNumber(numbers.first());
    } else {
        sessions->startVideoConferenceWithNumbers(numbers);
    }
    VQX3Analytics::reportCallOrigination(VQX3Tap2CallContextMenuController::CallOriginationConversation);
}
