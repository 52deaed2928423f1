#include "VQX3BLADisclosureViewController.h"

#include "VQX3BLAItemViewController.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include <QScrollArea>
#include <QVBoxLayout>

VQX3BLADisclosureViewController::VQX3BLADisclosureViewController(const QString& title, qint64 type, void*,
                                                                 QWidget* parent)
    : VQX3DisclosureViewController(title, type, parent) {
    setObjectName(QStringLiteral("VQX3AutomationFeatureSection_%1").arg(type));
    featureTitleTextField()->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    scrollView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack = new QVBoxLayout(contentView());
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    m_stack->addStretch(1);
    setupBridgedLineAppearanceItemViews();
    QPointer<VQX3BLADisclosureViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    // The groups change with the connection: the rows follow them.
    m_tokens.push_back(center.addObserver(VQX3ConnectionStateChangeNotification, [self](const Notification&) {
        if (self) {
            self->setupBridgedLineAppearanceItemViews();
        }
    }));
    for (const QString& name : {VQX3CallDidEndNotification, VQX3CallSessionManagerDidCreateCallNotification,
                                VQX3IncomingCall, VQX3CallDidStartNotification}) {
        m_tokens.push_back(center.addObserver(name, [self](const Notification&) {
            if (self) {
                self->updateLineAppearanceCalls();
            }
        }));
    }
}

QList<VQX3BLAItemViewController*> VQX3BLADisclosureViewController::bridgedLineViewControllers() const {
    QList<VQX3BLAItemViewController*> rows;
    for (const auto& row : m_rows) {
        if (row) {
            rows << row.data();
        }
    }
    return rows;
}

double VQX3BLADisclosureViewController::contentViewHeight() const {
    double height = 42;
    for (auto* row : bridgedLineViewControllers()) {
        height += row->contentViewHeight();
    }
    return height;
}

void VQX3BLADisclosureViewController::setupBridgedLineAppearanceItemViews() {
    auto manager = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    const auto groups =
        manager ? manager->bridgedLineAppearanceGroups() : QList<std::shared_ptr<VQX3LineAppearanceGroup>>();
    QList<QPointer<VQX3BLAItemViewController>> rows;
    auto old = m_rows;
    for (const auto& group : groups) {
        const QString owner = VQX3CallSessionManager::normalizedOwnerNumber(group->lineOwnerAddress());
        VQX3BLAItemViewController* row = nullptr;
        for (auto& candidate : old) {
            if (candidate &&
                VQX3CallSessionManager::normalizedOwnerNumber(candidate->lineAppearanceGroup()->lineOwnerAddress()) ==
                    owner &&
                candidate->lineAppearanceGroup()->lineAppearances().size() == group->lineAppearances().size()) {
                row = candidate.data();
                candidate = nullptr;
                break;
            }
        }
        if (!row) {
            row = new VQX3BLAItemViewController(group, contentView());
        }
        rows << row;
    }
    for (const auto& gone : old) {
        if (gone) {
            gone->hide();
            gone->deleteLater();
        }
    }
    m_rows = rows;
    for (auto* row : bridgedLineViewControllers()) {
        m_stack->removeWidget(row);
    }
    int index = 0;
    for (auto* row : bridgedLineViewControllers()) {
        m_stack->insertWidget(index++, row);
    }
    updateContentViewSize();
}

void VQX3BLADisclosureViewController::updateLineAppearanceCalls() {
    bool changed = false;
    for (auto* row : bridgedLineViewControllers()) {
        changed = row->updateLineAppearanceCalls() || changed;
    }
    if (changed) {
        updateContentViewSize();
    }
}
