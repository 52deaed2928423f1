#include "VQX3ErrorNotificationView.h"

#include "VQX3AlertImages.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int EmblemSize = 18;
constexpr int ChevronWidth = 8;
constexpr int ChevronRight = 14;
constexpr int ActionableTextWidth = 191;
constexpr int PlainTextWidth = 211;
} // namespace

VQX3ErrorNotificationView::VQX3ErrorNotificationView(QWidget* parent) : VQX3HoverTracking<QWidget>(parent) {
    setObjectName(VQX3AutomationErrorNotificationViewIdentifier);
    setAutoFillBackground(true);
    // Its own ground, also inside a table, whose cells are drawn on another role.
    setBackgroundRole(QPalette::Window);
    setAttribute(Qt::WA_Hover);
    m_imgView = new VQX3ImageView(this);
    m_descriptionTextField = new QLabel(this);
    m_descriptionTextField->setTextFormat(Qt::RichText);
    m_descriptionTextField->setWordWrap(true);
    m_descriptionTextField->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_descriptionTextField->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_chevronImgView = new VQX3ImageView(this);
    m_chevronImgView->setImage(VQX3AlertImages::imageNamed(QStringLiteral("error-center-chevron")));
    m_chevronImgView->hide();
    setBackgroundKey(QStringLiteral("VQX3White"));
}

QString VQX3ErrorNotificationView::imageNameForErrorNotification(const VQX3ErrorNotificationPtr& notification) {
    return VQX3ErrorCenter::errorNotificationIsInformational(notification) ? QStringLiteral("error-info-normal")
                                                                           : QStringLiteral("error-normal");
}

void VQX3ErrorNotificationView::configureWithNotification(const VQX3ErrorNotificationPtr& notification,
                                                          const QString& attributedDescription) {
    m_imgView->setImage(VQX3AlertImages::imageNamed(imageNameForErrorNotification(notification)));
    m_notificationTypeNumber = notification ? notification->type() : -1;
    m_showedEntryWithoutData = notification && (!notification->data().isValid() || notification->data().isNull());
    m_descriptionTextField->setText(attributedDescription);
    m_descriptionTextField->setObjectName(VQX3AutomationErrorCenterRowViewDescriptionTextField);
    // The row is what the user presses: it reads the entry's text and is found by its type.
    VQX3Accessibility::setNameOfControl(this, attributedDescription);
    setObjectName(cocoaFormat(VQX3AutomationErrorCenterRowViewIdentifierFormat, qint64(m_notificationTypeNumber)));
    m_actionable = notification && notification->isUserActionable();
    m_chevronImgView->setVisible(m_actionable);
    layoutParts();
}

void VQX3ErrorNotificationView::layoutParts() {
    m_imgView->setGeometry(EmblemLeft, TextTop, EmblemSize, EmblemSize);
    const int textWidth = m_actionable ? ActionableTextWidth : PlainTextWidth;
    m_descriptionTextField->setGeometry(TextLeft, TextTop, textWidth, std::max(0, height() - 2 * TextTop + 4));
    m_chevronImgView->setGeometry(width() - ChevronRight - ChevronWidth, (height() - 12) / 2, ChevronWidth, 12);
}

void VQX3ErrorNotificationView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void VQX3ErrorNotificationView::setBackgroundKey(const QString& key) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(key));
    setPalette(palette);
}

void VQX3ErrorNotificationView::hoverDidBegin() {
    setBackgroundKey(QStringLiteral("VQX3OffWhite"));
    if (m_viewDelegate) {
        m_viewDelegate->mouseEnteredView(this);
    }
}

void VQX3ErrorNotificationView::hoverDidEnd() {
    setBackgroundKey(QStringLiteral("VQX3White"));
    if (m_viewDelegate) {
        m_viewDelegate->mouseExitedView(this);
    }
}

void VQX3ErrorNotificationView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_clickHandler) {
        auto handler = m_clickHandler; // the action may rebuild the list
        handler();
        return;
    }
    QWidget::mousePressEvent(event);
}
