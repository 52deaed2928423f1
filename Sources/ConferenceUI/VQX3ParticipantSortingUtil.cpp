#include "VQX3ParticipantSortingUtil.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"

#include <algorithm>
#include <vector>

namespace {

// The arrival key; participants without an enter date (dropped ones) sort as the
// earliest.
qint64 arrivalKey(const KXParticipant& participant) {
    const auto* active = dynamic_cast<const KXActiveParticipant*>(&participant);
    return active && active->enterDate().isValid() ? active->enterDate().toMSecsSinceEpoch()
                                                   : std::numeric_limits<qint64>::min();
}

QStringList namesOf(const VQX3ParticipantSortingUtil::Participants& participants) {
    QStringList names;
    names.reserve(participants.size());
    for (const auto& participant : participants) {
        names.append(participant->displayName());
    }
    return names;
}

// Sorts by a key read once per participant rather than once per comparison.
template <typename Key, typename Less>
VQX3ParticipantSortingUtil::Participants sortByKey(const VQX3ParticipantSortingUtil::Participants& array, Key key,
                                                   Less less) {
    using Entry = std::pair<decltype(key(*array.first())), int>;
    std::vector<Entry> entries;
    entries.reserve(array.size());
    for (int i = 0; i < array.size(); ++i) {
        entries.emplace_back(key(*array.at(i)), i);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return less(a.first, b.first); });
    VQX3ParticipantSortingUtil::Participants sorted;
    sorted.reserve(array.size());
    for (const auto& entry : entries) {
        sorted.append(array.at(entry.second));
    }
    return sorted;
}

} // namespace

VQX3ParticipantSortingUtil::Participants VQX3ParticipantSortingUtil::sortArray(const Participants& array,
                                                                               qint64 orderBy, bool ascending) {
    if (array.isEmpty() || (orderBy != 0 && orderBy != 1)) {
        return array;
    }
    Participants sorted;
    if (orderBy == 0) {
        sorted = sortByKey(array, arrivalKey, [ascending](qint64 a, qint64 b) { return ascending ? a < b : b < a; });
        VQX3Log::debug("[%@] sorted array(arrival): %@", ClassName, namesOf(sorted).join(QStringLiteral(", ")));
    } else {
        // Plain UTF-16 code unit order: capitals before lower-case letters.
        sorted = sortByKey(
            array, [](const KXParticipant& p) { return p.displayName(); },
            [ascending](const QString& a, const QString& b) {
                return ascending ? QString::compare(a, b, Qt::CaseSensitive) < 0
                                 : QString::compare(b, a, Qt::CaseSensitive) < 0;
            });
        VQX3Log::debug("[%@] sorted array(alphabet): %@", ClassName, namesOf(sorted).join(QStringLiteral(", ")));
    }
    return sorted;
}
