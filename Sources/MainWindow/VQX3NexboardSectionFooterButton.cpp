#include "VQX3NexboardSectionFooterButton.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QPointer>

VQX3NexboardSectionFooterButton::VQX3NexboardSectionFooterButton(VQX3NexboardSectionModelPtr section,
                                                                 VQX3NexboardSectionHost* host, QWidget* parent)
    : QWidget(parent), m_section(std::move(section)), m_host(host),
      m_transformer(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")),
                    VQX3LocalizedString("VQX3NexboardFooterFormat", "%lu more"),
                    VQX3LocalizedString("VQX3NexboardFooterLessFormat", "%lu less")) {
    setFixedHeight(Height);
    m_button = new VQX3HoverButton(this);
    m_button->setObjectName(Identifier);
    m_button->setNormalTitleColor(m_transformer.textColor());
    // A plain borderless button: it neither highlights when pressed nor changes under the pointer.
    m_button->setHoverTitleColor(m_transformer.textColor());
    m_button->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3FontSize10")));
    m_button->setFocusPolicy(Qt::StrongFocus);
    connect(m_button, &QAbstractButton::clicked, this, [this] { toggleCalendarScope(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(m_button);
    row->addStretch(1);
    setFooterCount(0);
}

void VQX3NexboardSectionFooterButton::setFooterCount(qint64 count) {
    m_footerCount = count;
    m_button->setButtonTitle(title());
    m_button->setAccessibleName(title());
    m_button->setFixedWidth(m_button->fontMetrics().horizontalAdvance(title()) + 12);
}

QString VQX3NexboardSectionFooterButton::title() const { return m_transformer.transformedValue(m_footerCount); }

void VQX3NexboardSectionFooterButton::toggleCalendarScope() {
    if (m_section) {
        m_section->setCalendarScope(m_section->calendarScope() == VQX3NexboardSectionModel::CalendarScopeAuto
                                        ? VQX3NexboardSectionModel::CalendarScopeFullDay
                                        : VQX3NexboardSectionModel::CalendarScopeAuto);
    }
    QPointer<VQX3NexboardSectionFooterButton> self(this);
    if (m_host) {
        m_host->calendarScopeDidChange();
    }
    if (self) {
        setFooterCount(-m_footerCount);
        emit calendarScopeDidToggle();
    }
}
