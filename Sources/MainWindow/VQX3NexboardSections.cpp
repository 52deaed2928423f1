#include "VQX3NexboardSections.h"

#include "Platform/Foundation/SharedInstances.h"

#include <QHash>

namespace VQX3NexboardSections {

namespace {
QHash<qint64, SectionFactory>& sectionFactories() {
    static SharedSlot<QHash<qint64, SectionFactory>> table;
    return *table;
}

} // namespace

void setSectionFactory(qint64 sectionType, SectionFactory factory) {
    sectionFactories().insert(sectionType, std::move(factory));
}

bool hasSectionFactory(qint64 sectionType) {
    const auto it = sectionFactories().constFind(sectionType);
    return it != sectionFactories().cend() && *it;
}

QWidget* makeSection(const VQX3NexboardSectionModelPtr& section, VQX3NexboardSectionHost* host, QWidget* parent) {
    if (!section || !hasSectionFactory(section->sectionType())) {
        return nullptr;
    }
    return sectionFactories().value(section->sectionType())(section, host, parent);
}

void reset() { sectionFactories().clear(); }

} // namespace VQX3NexboardSections
