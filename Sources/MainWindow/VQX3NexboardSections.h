#pragma once

#include "Sources/Configuration/VQX3NexboardSettingsModel.h"

#include <QString>

#include <functional>

class QWidget;

// The dashboard as its sections see it.
class VQX3NexboardSectionHost {
public:
    virtual ~VQX3NexboardSectionHost() = default;
    // The section changed its section model's calendar scope: the layout is saved.
    virtual void calendarScopeDidChange() = 0;
    // Opens the main window's tab of the section type (0 calendar, 1 messaging,
    // 2 history), a moment later.
    virtual void shouldSwitchToTabForSectionType(qint64 sectionType) = 0;
    virtual void shouldPushViewController(QWidget* screen) = 0;
    virtual void shouldOpenCalendarFilter() = 0;
    // A call-history entry's details were opened from the dashboard.
    virtual void sectionDidOpenCallLogDetails() = 0;
};

// The sections of the dashboard come from the subsystems above the main window: each
// installs, at launch, the factory of its section type (0 next meetings, 1 messages,
// 2 history, 3 my meeting room). A section is its header, rows and footer; it keeps
// the section model it is given (the layout's object) and tells the host of changes.
// A type without a factory shows nothing.
namespace VQX3NexboardSections {

using SectionFactory =
    std::function<QWidget*(const VQX3NexboardSectionModelPtr& section, VQX3NexboardSectionHost* host, QWidget* parent)>;
void setSectionFactory(qint64 sectionType, SectionFactory factory);
bool hasSectionFactory(qint64 sectionType);
// The factory's section, or none.
QWidget* makeSection(const VQX3NexboardSectionModelPtr& section, VQX3NexboardSectionHost* host, QWidget* parent);

void reset();

} // namespace VQX3NexboardSections
