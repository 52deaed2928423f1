#include "VQX3ConversationView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ProgressIndicator.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextEdit>

namespace {
QColor themeColor(const QString& key, double alpha = 1.0) {
    QColor color = VQX3ColorExtension::colorForKeyPath(key);
    color.setAlphaF(float(alpha));
    return color;
}

// A view's ground in the theme's colour.
void fillWith(QWidget* view, const QString& key, double alpha = 1.0) {
    if (!view) {
        return;
    }
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, themeColor(key, alpha));
    view->setPalette(palette);
    view->setAutoFillBackground(true);
}

void setTextColor(QWidget* view, const QString& key) {
    if (!view) {
        return;
    }
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, themeColor(key));
    palette.setColor(QPalette::Text, themeColor(key));
    view->setPalette(palette);
}
} // namespace

// --- Banner -----------------------------------------------------------------------------

VQX3ConversationNewMessageBannerView::VQX3ConversationNewMessageBannerView(QWidget* parent) : QAbstractButton(parent) {
    commonInit();
}

void VQX3ConversationNewMessageBannerView::commonInit() {
    m_titleTextField = new QLabel(this);
    m_titleTextField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleTextField->setAlignment(Qt::AlignCenter);
    setTextColor(m_titleTextField, QStringLiteral("VQX3White"));
    const QString title = VQX3LocalizedString("VQX3QIBNewMessageBanner", "New Message");
    m_titleTextField->setText(title);
    m_titleTextField->adjustSize();
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { mouseDownAction(); });
}

void VQX3ConversationNewMessageBannerView::mouseDownAction() {
    VQX3Log::info(QStringLiteral("Banner clicked"));
    if (auto delegate = m_delegate.lock()) {
        delegate->newMessageBannerViewWasClicked();
    }
}

QSize VQX3ConversationNewMessageBannerView::sizeHint() const {
    const QSize title = m_titleTextField ? m_titleTextField->sizeHint() : QSize();
    return {title.width() + 24, title.height() + 10};
}

void VQX3ConversationNewMessageBannerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), themeColor(QStringLiteral("VQX3BlueGray"), 0.9));
    if (hasFocus()) {
        painter.setPen(QPen(themeColor(QStringLiteral("VQX3White")), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void VQX3ConversationNewMessageBannerView::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (m_titleTextField) {
        m_titleTextField->setGeometry(rect());
    }
}

// --- Conversation view ------------------------------------------------------------------

std::optional<double> VQX3ConversationView::progressIndicatorConstant(unsigned position, double scrollViewHeight,
                                                                      double indicatorHeight) {
    const double half = scrollViewHeight * 0.5 - 10;
    switch (position) {
    case 0:
        return half;
    case 1:
        return 0.0;
    case 2:
        return indicatorHeight - half;
    default:
        return std::nullopt;
    }
}

VQX3ConversationView::VQX3ConversationView(QWidget* parent) : QWidget(parent) {}

void VQX3ConversationView::awakeFromNib(const Elements& elements, const QString& warningLabelIdentifier) {
    m_elements = elements;
    setupViews(warningLabelIdentifier);
    if (m_elements.flippedTableView) {
        m_elements.flippedTableView->installEventFilter(this);
    }
    // The loading indicator spins over the messages and starts hidden.
    if (auto* indicator = m_elements.progressIndicator.data()) {
        indicator->stopAnimation();
        indicator->hide();
    }
}

void VQX3ConversationView::setupViews(const QString& warningLabelIdentifier) {
    // Grounds and lines by theme key.
    fillWith(this, QStringLiteral("VQX3White"));
    for (QWidget* white : {m_elements.topBarContainerView.data(), m_elements.bottomContainerView.data(),
                           m_elements.bottomBorderView.data()}) {
        fillWith(white, QStringLiteral("VQX3White"));
    }
    fillWith(m_elements.subjectContainerView, QStringLiteral("VQX3OffWhite"));
    for (QWidget* line : {m_elements.separatorView.data(), m_elements.bottomSeparatorLineView.data(),
                          m_elements.topSeparatorLineView.data()}) {
        fillWith(line, QStringLiteral("VQX3LightGray"));
    }
    if (auto* input = m_elements.inputMessageTextView.data()) {
        QPalette palette = input->palette();
        palette.setColor(QPalette::Base, themeColor(QStringLiteral("VQX3White")));
        input->setPalette(palette);
    }
    setTextColor(m_elements.typingLabel, QStringLiteral("VQX3MidGray"));
    if (auto* done = qobject_cast<VQX3HoverButton*>(m_elements.doneButton.data())) {
        done->setNormalTitleColor(themeColor(QStringLiteral("VQX3MidBlue")));
        done->setHoverTitleColor(themeColor(QStringLiteral("VQX3MidBlue")));
    }
    if (auto* participants = qobject_cast<VQX3HoverButton*>(m_elements.participantListButton.data())) {
        participants->setNormalTitleColor(themeColor(QStringLiteral("VQX3MidGray")));
        participants->setHoverTitleColor(themeColor(QStringLiteral("VQX3MidGray"), 0.7));
    }

    // The warning over the whole view while files are dragged: dark, above its siblings,
    // letting the drag through to the view.
    m_warningAttachmentView = new QWidget(this);
    m_warningAttachmentView->setObjectName(WarningAttachmentViewIdentifier);
    m_warningAttachmentView->setAttribute(Qt::WA_TransparentForMouseEvents);
    fillWith(m_warningAttachmentView, QStringLiteral("VQX3NavyBlack"), 0.9);
    auto* layout = new QVBoxLayout(m_warningAttachmentView);
    m_warningLabel = new QLabel(m_warningAttachmentView);
    m_warningLabel->setObjectName(warningLabelIdentifier);
    m_warningLabel->setTextFormat(Qt::PlainText);
    m_warningLabel->setAlignment(Qt::AlignCenter);
    m_warningLabel->setWordWrap(true);
    setTextColor(m_warningLabel, QStringLiteral("VQX3White"));
    setAttachmentWarningLabelString(
        VQX3LocalizedString("VQX3SendOneAttachmentWaringTitle", "Please send one attachment\nat a time"));
    layout->addWidget(m_warningLabel);
    m_warningAttachmentView->hide();
    placeWarning();
}

bool VQX3ConversationView::isAtBottom() const {
    const QListView* table = m_elements.flippedTableView;
    if (!table) {
        return true;
    }
    const QScrollBar* bar = table->verticalScrollBar();
    return bar->maximum() - bar->value() <= 5;
}

void VQX3ConversationView::moveScrollToBottom() {
    if (auto* table = m_elements.flippedTableView.data()) {
        table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
        table->scrollToBottom();
    }
}

void VQX3ConversationView::setNewMessageBannerViewHidden(bool hidden) {
    auto* banner = m_elements.bannerNewMessageView.data();
    if (!banner || banner->isHidden() == hidden) {
        return;
    }
    if (hidden) {
        banner->hide();
    } else if (!isAtBottom()) {
        banner->show();
    }
}

void VQX3ConversationView::setProgresIndicatorPosition(unsigned position) {
    auto* indicator = m_elements.progressIndicator.data();
    const QListView* table = m_elements.flippedTableView;
    if (indicator && table) {
        if (const auto constant = progressIndicatorConstant(position, table->height(), indicator->height())) {
            m_progressConstant = *constant;
        }
        placeProgressIndicator();
    }
    repaint();
}

void VQX3ConversationView::placeProgressIndicator() {
    auto* indicator = m_elements.progressIndicator.data();
    const QListView* table = m_elements.flippedTableView;
    if (!indicator || !table) {
        return;
    }
    // The constant is measured from the message area's centre towards its top.
    const QRect area(table->mapTo(this, QPoint(0, 0)), table->size());
    const QSize size = indicator->size();
    const int centreY = int(area.top() + area.height() * 0.5 - m_progressConstant);
    indicator->move(area.center().x() - size.width() / 2, centreY - size.height() / 2);
    // Raised only while it shows: raising a widget makes the pointer leave the ones below.
    if (indicator->isVisibleTo(this)) {
        indicator->raise();
    }
}

void VQX3ConversationView::placeWarning() {
    if (m_warningAttachmentView) {
        m_warningAttachmentView->setGeometry(rect());
    }
}

void VQX3ConversationView::setAttachmentWarningHidden(bool hidden) {
    if (!m_warningAttachmentView) {
        return;
    }
    m_warningAttachmentView->setHidden(hidden);
    if (!hidden) {
        placeWarning();
        m_warningAttachmentView->raise();
    }
}

bool VQX3ConversationView::attachmentWarningHidden() const {
    return !m_warningAttachmentView || m_warningAttachmentView->isHidden();
}

void VQX3ConversationView::setAttachmentWarningLabelString(const QString& text) {
    if (m_warningLabel) {
        m_warningLabel->setText(text);
        m_warningLabel->setAccessibleName(text);
    }
}

void VQX3ConversationView::setAttachmentButtonEnabled(bool enabled) {
    if (m_elements.attachmentButton) {
        m_elements.attachmentButton->setEnabled(enabled);
    }
}

void VQX3ConversationView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    QWidget* bottom = m_elements.bottomContainerView;
    QTextEdit* input = m_elements.inputMessageTextView;
    if (!bottom || !input || !bottom->isVisible()) {
        return;
    }
    const QRect area(bottom->mapTo(this, QPoint(0, 0)), bottom->size());
    if (area.contains(event->position().toPoint()) && QApplication::focusWidget() != input) {
        input->setFocus(Qt::MouseFocusReason);
    }
}

void VQX3ConversationView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeWarning();
    placeProgressIndicator();
}

bool VQX3ConversationView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_elements.flippedTableView && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeProgressIndicator();
    }
    return QWidget::eventFilter(watched, event);
}
