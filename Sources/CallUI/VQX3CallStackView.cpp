#include "VQX3CallStackView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

VQX3CallStackView::VQX3CallStackView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCallStackViewIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3CallStackViewController.tableView.accessibility", "Calls"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window,
                        VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3CallStackBackgroundColor")));
    setPalette(background);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(VQX3AutomationCallStackViewScrollViewIdentifier);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(true);
    // The calls' controls take the keyboard focus; the area around them shows none.
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scrollView);
    setFixedHeight(0);
    m_heightAnimation = new QVariantAnimation(this);
}

void VQX3CallStackView::addTableView() {
    if (m_tableView) {
        return;
    }
    m_tableView = new QWidget();
    m_tableView->setObjectName(VQX3AutomationCallStackViewTableViewIdentifier);
    m_tableView->setAccessibleName(VQX3LocalizedString("VQX3CallStackViewController.tableView.accessibility", "Calls"));
    m_tableRows = new QVBoxLayout(m_tableView);
    m_tableRows->setContentsMargins(0, 0, 0, 0);
    m_tableRows->setSpacing(int(RowSpacing));
    m_tableRows->addStretch(1);
    m_scrollView->setWidget(m_tableView);
}

void VQX3CallStackView::removeTableView() {
    if (!m_tableView) {
        return;
    }
    m_scrollView->takeWidget();
    m_tableView->hide();
    m_tableView->deleteLater();
    m_tableView = nullptr;
    m_tableRows = nullptr;
}

void VQX3CallStackView::updateViewHeight(double target, bool animated, std::function<void()> completion) {
    QPointer<VQX3CallStackView> self(this);
    const auto finish = [self, completion] {
        if (self && completion) {
            completion();
        }
    };
    m_heightAnimation->stop();
    m_heightAnimation->disconnect(this);
    if (!animated || qRound(target) == height()) {
        setFixedHeight(qRound(target));
        finish();
        return;
    }
    m_heightAnimation->setDuration(AnimationMilliseconds);
    m_heightAnimation->setStartValue(double(height()));
    m_heightAnimation->setEndValue(target);
    connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedHeight(qRound(value.toDouble())); });
    connect(m_heightAnimation, &QVariantAnimation::finished, this, finish, Qt::SingleShotConnection);
    m_heightAnimation->start();
}
