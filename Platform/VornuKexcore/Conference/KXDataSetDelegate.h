#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>

#include <memory>

class KXDataSet;

// Changes of one data set, heard after the set has changed. The indexes of
// deletions refer to the list before the change; those of additions and updates
// to the list after it. An invalidated set must be read again as a whole.
class KXDataSetDelegate {
public:
    virtual ~KXDataSetDelegate() = default;
    virtual void dataSetDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType changeType,
                                  const QList<int>& valuesAtIndexes) = 0;
    virtual void dataSetInvalidated(const std::shared_ptr<KXDataSet>&) {}
};
