#include "VQX3SectionControllers.h"

#include "Sources/Support/VQX3FontExtension.h"
#include "VQX3Accessibility.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "VQX3ControlParts.h"
#include "VQX3HoverButton.h"
#include "VQX3MouseViews.h"
#include "VQX3ProgressIndicator.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <utility>

using VQX3ColorExtension::colorForKeyPath;

namespace {
// Hands the click view's presses to a widget that cannot itself be held by a shared pointer.
class ClickRelay : public VQX3MouseClickHandlerViewDelegate {
public:
    explicit ClickRelay(std::function<void(VQX3MouseClickHandlerView*)> onPress) : m_onPress(std::move(onPress)) {}
    void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView* view) override { m_onPress(view); }

private:
    std::function<void(VQX3MouseClickHandlerView*)> m_onPress;
};

QWidget* separatorLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colorForKeyPath(QStringLiteral("VQX3FeaturesManagerSeparatorLineColor")));
    line->setPalette(palette);
    return line;
}

// The platform's default animation length.
constexpr int AnimationMilliseconds = 250;

// The platform's ease-in-ease-out timing: the cubic Bézier (0.42, 0) (0.58, 1).
QEasingCurve easeInEaseOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}
} // namespace

VQX3DisclosureViewController::VQX3DisclosureViewController(const QString& title, qint64 featureType, QWidget* parent)
    : QWidget(parent), m_featureType(featureType), m_featureTitle(title) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(this);
    m_header->setFixedHeight(32);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(8, 0, 8, 0);
    headerRow->setSpacing(6);
    m_toggleButton = new VQX3ToggleButton(m_header);
    m_toggleButton->setFixedSize(16, 16);
    m_toggleButton->setNormalImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-disclosure-closed-n")));
    m_toggleButton->setAlternateNormalImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-disclosure-opened-n")));
    m_toggleButton->setHoverImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-disclosure-closed-h")));
    m_toggleButton->setAlternateHoverImage(
        VQX3ToolkitImages::imageNamed(QStringLiteral("features-manager-disclosure-opened-h")));
    connect(m_toggleButton, &QAbstractButton::clicked, this, [this] { toggleDisclosure(); });
    // The triangle opens the section of that title.
    m_toggleButton->setAccessibleName(title);
    headerRow->addWidget(m_toggleButton);
    m_featureTitleTextField = new VQX3TextLabel(title, m_header);
    QFont titleFont = font();
    titleFont.setPixelSize(VQX3FontExtension::scaledPixelSize(11));
    m_featureTitleTextField->setFont(titleFont);
    m_featureTitleTextField->setTextColor(colorForKeyPath(QStringLiteral("VQX3White")));
    headerRow->addWidget(m_featureTitleTextField, 1);
    // The click view lies over the whole header, above the triangle and the title.
    m_mouseClickHandlerView = new VQX3MouseClickHandlerView(m_header);
    m_clickRelay = std::make_shared<ClickRelay>(
        [this](VQX3MouseClickHandlerView* view) { mouseClickHandlerViewDidMousePress(view); });
    m_mouseClickHandlerView->setMouseClickDelegate(m_clickRelay);
    column->addWidget(m_header);
    m_headerViewSeparatorLine = separatorLine(this);
    column->addWidget(m_headerViewSeparatorLine);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contentView = new QWidget;
    m_scrollView->setWidget(m_contentView);
    m_scrollView->setFixedHeight(0);
    column->addWidget(m_scrollView);
    m_contentViewSeparatorLine = separatorLine(this);
    m_contentViewSeparatorLine->hide();
    column->addWidget(m_contentViewSeparatorLine);
    m_header->installEventFilter(this);
    m_mouseClickHandlerView->raise();
}

VQX3DisclosureViewController::~VQX3DisclosureViewController() {
    // The triangle must not reach a controller that is going away.
    m_toggleButton->disconnect(this);
}

bool VQX3DisclosureViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::Resize) {
        m_mouseClickHandlerView->setGeometry(m_header->rect());
        m_mouseClickHandlerView->raise();
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3DisclosureViewController::setSeparatorLineHidden(bool hidden) {
    m_separatorLineHidden = hidden;
    if (hidden) {
        m_headerViewSeparatorLine->hide();
    }
}

void VQX3DisclosureViewController::setViewsLeadingOffset(double offset) {
    m_viewsLeadingOffset = offset;
    m_header->layout()->setContentsMargins(8 + int(offset), 0, 8, 0);
    m_scrollView->setContentsMargins(int(offset), 0, 0, 0);
}

double VQX3DisclosureViewController::currentContentHeight() const { return m_scrollView->height(); }

void VQX3DisclosureViewController::toggleDisclosure() {
    m_disclosed = !m_disclosed;
    updateContentViewSize();
}

void VQX3DisclosureViewController::updateContentViewSize() {
    updateContentViewSizeWithAdditionalSizeUpdateBlock(nullptr, nullptr);
}

void VQX3DisclosureViewController::updateContentViewSizeWithCompletionHandler(Callback completion) {
    updateContentViewSizeWithAdditionalSizeUpdateBlock(nullptr, std::move(completion));
}

void VQX3DisclosureViewController::updateContentViewSizeWithAdditionalSizeUpdateBlock(Callback additional,
                                                                                      Callback completion) {
    double target = 0;
    if (!m_disclosed) {
        target = contentViewHeight();
        if (!m_separatorLineHidden) {
            m_headerViewSeparatorLine->hide();
            m_contentViewSeparatorLine->show();
        }
    }
    // A resize that interrupts a running one still ends it: its completion runs now.
    const auto runOnce = [](const std::shared_ptr<Callback>& pending) {
        if (pending && *pending) {
            const Callback run = std::exchange(*pending, nullptr);
            run();
        }
    };
    if (m_animation) {
        m_animation->stop();
    }
    runOnce(std::exchange(m_pendingCompletion, nullptr));
    // The animation is owned by the application so that the completion still runs when
    // this controller goes away meanwhile; the height change itself is then skipped.
    auto* animation = new QVariantAnimation(QCoreApplication::instance());
    m_animation = animation;
    animation->setDuration(AnimationMilliseconds);
    animation->setEasingCurve(easeInEaseOut());
    animation->setStartValue(double(m_scrollView->height()));
    animation->setEndValue(target);
    QPointer<VQX3DisclosureViewController> self(this);
    connect(animation, &QVariantAnimation::valueChanged, animation, [self](const QVariant& value) {
        if (self) {
            self->m_scrollView->setFixedHeight(int(std::lround(value.toDouble())));
        }
    });
    auto pending = std::make_shared<Callback>(std::move(completion));
    m_pendingCompletion = pending;
    connect(animation, &QAbstractAnimation::finished, animation, [pending, runOnce] { runOnce(pending); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    if (additional) {
        additional();
    }
}

void VQX3DisclosureViewController::mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView*) {
    m_toggleButton->click();
    m_toggleButton->updateTitleAndImage();
}

VQX3ContinuousActionController::VQX3ContinuousActionController(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // A spinning indicator, shown only while it turns.
    m_spinner = new VQX3ProgressIndicator(this);
    m_spinner->setFixedSize(14, 14);
    row->addWidget(m_spinner);
    m_titleLabel = new VQX3TextLabel(QString(), this);
    row->addWidget(m_titleLabel, 1);
    m_clickView = new VQX3MouseClickHandlerView(this);
    m_clickRelay = std::make_shared<ClickRelay>(
        [this](VQX3MouseClickHandlerView* view) { mouseClickHandlerViewDidMousePress(view); });
    m_clickView->setMouseClickDelegate(m_clickRelay);
    m_clickView->raise();
    setFocusPolicy(Qt::StrongFocus);
    VQX3Accessibility::installButtonActions();
    updateTitle();
}

VQX3ContinuousActionController::~VQX3ContinuousActionController() {
    VQX3Accessibility::forgetAccessibleInterface(this);
}

void VQX3ContinuousActionController::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!event->isAutoRepeat()) {
            mouseClickHandlerViewDidMousePress(m_clickView);
        }
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void VQX3ContinuousActionController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_clickView->setGeometry(rect());
    m_clickView->raise();
}

void VQX3ContinuousActionController::setInProgress(bool inProgress) {
    m_inProgress = inProgress;
    updateTitle();
    if (inProgress) {
        m_spinner->startAnimation();
    } else {
        m_spinner->stopAnimation();
    }
}

bool VQX3ContinuousActionController::spinnerAnimating() const { return m_spinner->isAnimating(); }

void VQX3ContinuousActionController::setUserInteractionEnabled(bool enabled) {
    m_userInteractionEnabled = enabled;
    updateTitle();
}

void VQX3ContinuousActionController::setProgressTitle(const QString& title) {
    m_progressTitle = title;
    updateTitle();
}

void VQX3ContinuousActionController::setActionTitle(const QString& title) {
    m_actionTitle = title;
    updateTitle();
}

void VQX3ContinuousActionController::setTitleColor(const QColor& color) {
    m_titleColor = color;
    updateTitle();
}

void VQX3ContinuousActionController::setDisabledTitleColor(const QColor& color) {
    m_disabledTitleColor = color;
    updateTitle();
}

QFont VQX3ContinuousActionController::titleFont() const { return m_titleLabel->font(); }

void VQX3ContinuousActionController::setTitleFont(const QFont& font) { m_titleLabel->setFont(font); }

void VQX3ContinuousActionController::updateTitle() {
    m_titleLabel->setText(m_inProgress ? m_progressTitle : m_actionTitle);
    // Screen readers read the control by the title it shows, and press it whole.
    VQX3Accessibility::setNameOfControl(this, m_titleLabel->text());
    VQX3Accessibility::setNameOfControl(m_clickView, m_titleLabel->text());
    m_titleLabel->setTextColor(m_inProgress || m_userInteractionEnabled ? m_titleColor : m_disabledTitleColor);
}

void VQX3ContinuousActionController::mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView*) {
    if (!m_userInteractionEnabled) {
        return;
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->continuousActionControllerDidTriggerAction(this);
    }
}
