#include "VQX3BLAItemViewController.h"

#include "VQX3BLACallView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Calls/KXLineAppearance.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

VQX3BLAItemViewController::VQX3BLAItemViewController(std::shared_ptr<VQX3LineAppearanceGroup> group, QWidget* parent)
    : QWidget(parent), m_group(std::move(group)) {
    setObjectName(QStringLiteral("VQX3AutomationBLARow"));
    setAccessibleName(m_group->lineOwnerAddress());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    header->setFixedHeight(HeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 0, 8, 0);
    QFont small = font();
    small.setPixelSize(11);
    auto* owner = new VQX3TextLabel(m_group->lineOwnerAddress(), header);
    owner->setFont(small);
    owner->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    row->addWidget(owner, 1);
    m_countTextField = new VQX3TextLabel(QString(), header);
    m_countTextField->setObjectName(QStringLiteral("VQX3AutomationBLARowCallCount"));
    m_countTextField->setFont(small);
    m_countTextField->setTextColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    row->addWidget(m_countTextField);
    column->addWidget(header);
    m_callsLayout = new QVBoxLayout;
    m_callsLayout->setSpacing(0);
    column->addLayout(m_callsLayout);
    updateLineAppearanceCalls();
}

double VQX3BLAItemViewController::contentViewHeight() const {
    return HeaderHeight + VQX3BLACallView::RowHeight * double(m_callViews.size());
}

bool VQX3BLAItemViewController::sessionBelongsToGroup(const VQX3CallSession& session,
                                                      const VQX3LineAppearanceGroup& group) {
    if (VQX3CallSessionManager::normalizedOwnerNumber(session.lineAppearanceOwnerAddress()) !=
        VQX3CallSessionManager::normalizedOwnerNumber(group.lineOwnerAddress())) {
        return false;
    }
    for (const auto& appearance : group.lineAppearances()) {
        if (appearance && appearance->lineId() == session.lineAppearanceId()) {
            return true;
        }
    }
    return false;
}

bool VQX3BLAItemViewController::updateLineAppearanceCalls() {
    QList<std::shared_ptr<VQX3CallSession>> calls;
    if (auto manager = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>()) {
        for (const auto& session : manager->sortedCallSessions()) {
            if (session && !session->lineAppearanceOwnerAddress().isEmpty() &&
                sessionBelongsToGroup(*session, *m_group)) {
                calls << session;
            }
        }
    }
    const bool changed = calls != m_calls;
    if (changed) {
        for (auto* view : std::as_const(m_callViews)) {
            view->hide();
            view->deleteLater();
        }
        m_callViews.clear();
        m_calls = calls;
        for (const auto& session : std::as_const(m_calls)) {
            auto* view = new VQX3BLACallView(session, this);
            m_callsLayout->addWidget(view);
            m_callViews << view;
        }
    } else {
        for (auto* view : std::as_const(m_callViews)) {
            view->refresh();
        }
    }
    m_countTextField->setText(
        m_calls.isEmpty() ? QString() : VQX3LocalizedString("VQX3BLACallsCount", "%1 call(s)").arg(m_calls.size()));
    setFixedHeight(int(contentViewHeight()));
    return changed;
}
