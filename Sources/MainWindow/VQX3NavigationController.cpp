#include "VQX3NavigationController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
QFont buttonsFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
}
} // namespace

VQX3NavigationController::VQX3NavigationController(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationNavigationIdentifier);
    setFixedHeight(BarHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    m_backButton = new VQX3HoverButton(this);
    m_backButton->setObjectName(VQX3AutomationNavigationViewControllerBackButtonIdentifier);
    setBackButtonTitle(VQX3LocalizedString("VQX3Common.Back", "Back"));
    m_backButton->setAccessibleName(VQX3LocalizedString("VQX3Common.Back", "Back"));
    connect(m_backButton, &QAbstractButton::clicked, this, [this] { back(); });
    m_titleTextField = new VQX3TextLabel(QString(), this);
    m_titleTextField->setObjectName(VQX3AutomationNavigationTitleTextFieldIdentifier);
    m_titleTextField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3Header2FontSize")));
    m_titleTextField->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_titleTextField->setAlignment(Qt::AlignCenter);
    m_rightButton = new VQX3HoverButton(this);
    m_rightButton->setObjectName(VQX3AutomationNavigationRightButtonIdentifier);
    m_rightButton->hide();
    row->addWidget(m_backButton);
    row->addWidget(m_titleTextField, 1);
    row->addWidget(m_rightButton);
    hide();
}

VQX3NavigationController::~VQX3NavigationController() = default;

void VQX3NavigationController::setBackButtonTitle(const QString& title) {
    m_backButton->setButtonTitle(title);
    m_backButton->setFont(buttonsFont());
    m_backButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    m_backButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
}

void VQX3NavigationController::setRightButtonTitle(const QString& title) {
    m_rightButton->setButtonTitle(title);
    m_rightButton->setFont(buttonsFont());
    m_rightButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
}

QList<QWidget*> VQX3NavigationController::viewControllerStack() const {
    QList<QWidget*> list;
    for (const auto& each : m_stack) {
        list << each.data();
    }
    return list;
}

void VQX3NavigationController::setRootViewController(QWidget* controller) {
    for (const auto& each : m_stack) {
        if (each && each != controller) {
            each->hide();
        }
    }
    m_stack.clear();
    pushViewController(controller);
}

void VQX3NavigationController::pushViewController(QWidget* controller) {
    if (auto* navigating = qobject_cast<VQX3NavigatingViewController*>(controller)) {
        navigating->setNavigationController(this);
    }
    m_stack.append(controller);
    setCurrentControllerView();
}

void VQX3NavigationController::popViewController() {
    if (!m_stack.isEmpty()) {
        if (auto removed = m_stack.takeLast()) {
            removed->hide();
        }
    }
    setCurrentControllerView();
    if (m_delegate) {
        m_delegate->navigationControllerDidNavigateBackToController(*this, m_stack.isEmpty() ? nullptr
                                                                                             : m_stack.last().data());
    }
}

QWidget* VQX3NavigationController::rootViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.first(); }

void VQX3NavigationController::refreshNavigationBar() {
    if (m_delegate && m_delegate->shouldRefreshNavigationBar()) {
        setCurrentControllerView();
    } else {
        VQX3Log::warn("[%@] Navigation delegate preventing navigation bar refresh!", ClassName);
    }
}

void VQX3NavigationController::setCurrentControllerView() {
    if (!m_mainViewController) {
        return;
    }
    QWidget* current = m_stack.isEmpty() ? nullptr : m_stack.last().data();
    m_mainViewController->setDataView(current);
    if (current && current == rootViewController()) {
        QWidget* toolbar = defaultToolbarView();
        const int height = toolbar ? std::max(toolbar->sizeHint().height(), BarHeight) : 0;
        if (m_mainViewController->contentToolbarView() == this) {
            hide();
        }
        m_mainViewController->setContentToolbarView(toolbar, height);
    } else {
        m_mainViewController->setContentToolbarView(this, BarHeight);
        m_titleTextField->setText(current ? current->windowTitle() : QString());
    }
}

void VQX3NavigationController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}
