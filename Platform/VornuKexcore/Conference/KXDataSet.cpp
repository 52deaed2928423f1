/*
 * Looks a participant up by id, answering -1 when none matches.
 */
#include "KXDataSet.h"

#include "KXParticipant.h"

int KXDataSet::indexOf(const QString& participantId) const {
    return indexWhere([&](const KXParticipant& participant) { return participant.participantId() == participantId; });
}
