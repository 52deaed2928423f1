#include "VQX3ParticipantsSortingMenuController.h"

#include "VQX3ParticipantListFilter.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

VQX3ParticipantsSortingMenuController::VQX3ParticipantsSortingMenuController(
    std::weak_ptr<VQX3ParticipantListFilter> participantsFilter)
    : m_participantsFilter(std::move(participantsFilter)) {}

VQX3MenuWindow* VQX3ParticipantsSortingMenuController::menuWindow() {
    return windowForTree(sortingMenuNode(), 1.0, 7, WindowIdentifier);
}

std::shared_ptr<VQX3MenuNode> VQX3ParticipantsSortingMenuController::sortingMenuNode() {
    struct Entry {
        QString title;
        QString automationIdentifier;
        qint64 criterion;
        bool ascending;
    };
    const QList<Entry> entries = {
        {VQX3LocalizedString("VQX3ConferenceRosterParticipantListSort.alphabeticallyAsc", "Alphabetically"),
         VQX3AutomationConferenceSortingAlphabeticallyAscIdentifier, 1, true},
        {VQX3LocalizedString("VQX3ConferenceRosterParticipantListSort.alphabeticallyDesc", "Reverse alphabetically"),
         VQX3AutomationConferenceSortingAlphabeticallyDescIdentifier, 1, false},
        {VQX3LocalizedString("VQX3ConferenceRosterParticipantListSort.arrivalDesc", "Order of arrival"),
         VQX3AutomationConferenceSortingArrivalDescIdentifier, 0, false},
        {VQX3LocalizedString("VQX3ConferenceRosterParticipantListSort.arrivalAsc", "Reverse order of arrival"),
         VQX3AutomationConferenceSortingArrivalAscIdentifier, 0, true},
    };
    auto root = std::make_shared<VQX3MenuNode>();
    auto filter = m_participantsFilter.lock();
    if (!filter) {
        return root;
    }
    QList<std::shared_ptr<VQX3MenuNode>> children;
    for (const auto& entry : entries) {
        const bool current = entry.criterion == filter->sortCriterion() && entry.ascending == filter->sortAscending();
        VQX3MenuNode::Values values;
        values.title = entry.title;
        values.automationIdentifier = entry.automationIdentifier;
        values.type = 7;
        values.enabled = !current;
        values.representedFeatureEnabled = current;
        std::weak_ptr<VQX3ParticipantListFilter> weakFilter = filter;
        values.onClickHandler = [weakFilter, entry](const std::shared_ptr<VQX3MenuNode>&) {
            if (auto f = weakFilter.lock()) {
                f->setSortCriterion(entry.criterion, entry.ascending);
            }
        };
        children.append(VQX3MenuNode::make(std::move(values)));
    }
    root->setChildren(children);
    return root;
}
