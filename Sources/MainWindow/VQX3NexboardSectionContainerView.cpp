#include "VQX3NexboardSectionContainerView.h"

#include "VQX3NexboardSectionFooterButton.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QVBoxLayout>

namespace {
constexpr const char* FooterCountProperty = "footerCount";
constexpr const char* FooterVisibleProperty = "footerVisible";
constexpr const char* CalendarScopeProperty = "calendarScope";

QMetaProperty propertyOf(const QObject* object, const char* name) {
    if (!object) {
        return QMetaProperty();
    }
    const int index = object->metaObject()->indexOfProperty(name);
    return index < 0 ? QMetaProperty() : object->metaObject()->property(index);
}
} // namespace

VQX3NexboardSectionContainerView::VQX3NexboardSectionContainerView(VQX3NexboardSectionModelPtr section,
                                                                   VQX3NexboardSectionHost* host, QWidget* content,
                                                                   QWidget* parent)
    : QWidget(parent), m_section(std::move(section)), m_host(host), m_content(content) {
    setObjectName(content ? VQX3AutomationNexboardSectionContainerViewIdentifier
                          : VQX3AutomationNexboardEmptySectionIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new VQX3NexboardSectionHeaderView(this);
    if (m_section) {
        m_header->configureWithSectionModel(*m_section, this);
    }
    column->addWidget(m_header);
    if (!content) {
        content = new QWidget(this);
        content->setFixedHeight(EmptyRowHeight);
        m_content = content;
    }
    content->setParent(this);
    column->addWidget(content);
    setAccessibleName(m_header->accessibleName());

    const QMetaProperty count = propertyOf(content, FooterCountProperty);
    if (count.isValid()) {
        m_footer = new VQX3NexboardSectionFooterButton(m_section, m_host, this);
        column->addWidget(m_footer);
        connect(m_footer, &VQX3NexboardSectionFooterButton::calendarScopeDidToggle, this,
                &VQX3NexboardSectionContainerView::footerDidToggleCalendarScope);
        if (count.hasNotifySignal()) {
            const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("contentFooterDidChange()"));
            connect(content, count.notifySignal(), this, slot);
        }
        contentFooterDidChange();
    }
}

void VQX3NexboardSectionContainerView::contentFooterDidChange() {
    if (!m_footer || !m_content) {
        return;
    }
    m_footer->setFooterCount(propertyOf(m_content, FooterCountProperty).read(m_content).toLongLong());
    const QMetaProperty visible = propertyOf(m_content, FooterVisibleProperty);
    m_footer->setVisible(!visible.isValid() || visible.read(m_content).toBool());
}

void VQX3NexboardSectionContainerView::footerDidToggleCalendarScope() {
    // The rows show the scope the footer chose.
    const QMetaProperty scope = propertyOf(m_content, CalendarScopeProperty);
    if (m_section && scope.isValid() && scope.isWritable()) {
        scope.write(m_content, QVariant::fromValue(int(m_section->calendarScope())));
    }
}

void VQX3NexboardSectionContainerView::toggleCalendarScope() {
    if (m_footer) {
        m_footer->toggleCalendarScope();
    }
}

void VQX3NexboardSectionContainerView::switchToCorespondingTab() {
    if (m_host && m_section) {
        m_host->shouldSwitchToTabForSectionType(m_section->sectionType());
    }
}
