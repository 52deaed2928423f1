#pragma once

#include <QList>
#include <QString>

#include <memory>

class KXParticipant;

// Orders a roster: criterion 0 by arrival (enter date), 1 by display name with plain,
// case-sensitive comparison; any other criterion keeps the order given.
class VQX3ParticipantSortingUtil {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ParticipantSortingUtil");
    using Participants = QList<std::shared_ptr<KXParticipant>>;

    static Participants sortArray(const Participants& array, qint64 orderBy, bool ascending);
};
