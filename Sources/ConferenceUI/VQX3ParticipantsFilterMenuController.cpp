#include "VQX3ParticipantsFilterMenuController.h"

#include "VQX3ParticipantListFilter.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3Popover.h"

namespace {

const QStringList& automationIdentifiers() {
    static const QStringList identifiers = {
        VQX3AutomationConferenceFilterAllIdentifier,           VQX3AutomationConferenceFilterDroppedIdentifier,
        VQX3AutomationConferenceFilterRecentTalkersIdentifier, VQX3AutomationConferenceFilterInCollabIdentifier,
        VQX3AutomationConferenceFilterNotInCollabIdentifier,   VQX3AutomationConferenceFilterWithoutVideoIdentifier,
        VQX3AutomationConferenceFilterRaisedHandIdentifier,
    };
    return identifiers;
}

} // namespace

VQX3ParticipantsFilterMenuController::VQX3ParticipantsFilterMenuController(
    std::weak_ptr<VQX3ParticipantListFilter> participantsFilter,
    std::weak_ptr<VQX3ParticipantsFilterMenuControllerDelegate> delegate)
    : m_participantsFilter(std::move(participantsFilter)), m_delegate(std::move(delegate)) {}

bool VQX3ParticipantsFilterMenuController::localUserIsModerator() const {
    auto delegate = m_delegate.lock();
    return delegate && delegate->localUserIsModerator();
}

VQX3MenuWindow* VQX3ParticipantsFilterMenuController::menuWindow() {
    return windowForTree(filterMenuNode(), 0.0, 5, WindowIdentifier);
}

void VQX3ParticipantsFilterMenuController::refreshIfNeeded() {
    auto filter = m_participantsFilter.lock();
    if (filter && !localUserIsModerator() && filter->filterType() == VQX3ParticipantListFilter::RaisedHands) {
        filter->setFilterType(VQX3ParticipantListFilter::All);
    }
    if (isMenuOpen()) {
        menuFlowController()->updateMenuWithRootNode(filterMenuNode());
    }
}

std::shared_ptr<VQX3MenuNode> VQX3ParticipantsFilterMenuController::filterMenuNode() {
    auto root = std::make_shared<VQX3MenuNode>();
    auto filter = m_participantsFilter.lock();
    if (!filter) {
        return root;
    }
    const qint64 last =
        localUserIsModerator() ? VQX3ParticipantListFilter::RaisedHands : VQX3ParticipantListFilter::RaisedHands - 1;
    QList<std::shared_ptr<VQX3MenuNode>> children;
    for (qint64 type = 0; type <= last; ++type) {
        VQX3MenuNode::Values values;
        values.title = VQX3ParticipantListFilter::filterNameForType(type);
        values.description = filterDescriptionForCounter(qint64(filter->counterForFilterType(type)));
        values.automationIdentifier = automationIdentifiers().at(type);
        values.type = 7;
        values.enabled = type != filter->filterType();
        values.representedFeatureEnabled = type == filter->filterType();
        std::weak_ptr<VQX3ParticipantListFilter> weakFilter = filter;
        values.onClickHandler = [weakFilter, type](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto f = weakFilter.lock()) {
                f->setFilterType(type);
            }
        };
        children.append(VQX3MenuNode::make(std::move(values)));
    }
    root->setChildren(children);
    return root;
}

QString VQX3ParticipantsFilterMenuController::filterDescriptionForCounter(qint64 counter) {
    const QString format = counter == 1
                               ? VQX3LocalizedString("VQX3ConferenceParticipantFilterPersonWithNumber", "%ld person")
                               : VQX3LocalizedString("VQX3ConferenceParticipantFilterPeopleWithNumber", "%ld people");
    return cocoaFormat(format, counter);
}
