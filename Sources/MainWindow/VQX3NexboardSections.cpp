#include "VQX3NexboardSections.h"

#include "Platform/Foundation/SharedInstances.h"

#include <QHash>

namespace VQX3NexboardSections {

namespace {
QHash<qint64, SectionFactory>& sectionFactories() {
    static SharedSlot<QHash<qint64, SectionFactory>> table;
    return *table;
}

QHash<qint64, OptionsRowFactory>& rowFactories() {
    static SharedSlot<QHash<qint64, OptionsRowFactory>> table;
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

void setOptionsRowFactory(qint64 sectionType, OptionsRowFactory factory) {
    rowFactories().insert(sectionType, std::move(factory));
}

QWidget* makeOptionsRow(const VQX3NexboardSectionModelPtr& section, std::function<void(qint64 scope)> scopeChanged,
                        std::function<void()> showCalendarDetails, QWidget* parent) {
    const auto it = section ? rowFactories().constFind(section->sectionType()) : rowFactories().cend();
    if (it == rowFactories().cend() || !*it) {
        return nullptr;
    }
    return (*it)(section, std::move(scopeChanged), std::move(showCalendarDetails), parent);
}

void reset() {
    sectionFactories().clear();
    rowFactories().clear();
}

} // namespace VQX3NexboardSections
