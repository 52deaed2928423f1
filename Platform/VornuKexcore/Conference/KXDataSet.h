#pragma once

#include "KXDataSetBase.h"
#include "KXDataSetDelegate.h"

#include <QString>

class KXParticipant;

// An ordered list of participants with any number of delegates, each told of every
// change (weakly held; a delegate that is gone is dropped).
class KXDataSet : public KXDataSetBase<KXDataSet, KXParticipant, KXDataSetDelegate> {
public:
    int indexOf(const QString& participantId) const;
};
