#include "VQX3CallLogDetailsTableViewController.h"

#include "VQX3CallLogItemInDetailView.h"
#include "VQX3CallLogsManager.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include "Platform/Foundation/Notifications.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

VQX3CallLogDetailsTableViewController::VQX3CallLogDetailsTableViewController(VQX3CallLogItemPtr logItem,
                                                                             QWidget* parent)
    : QWidget(parent), m_logItem(std::move(logItem)) {
    setObjectName(TableIdentifier);
    setAutoFillBackground(true);
    QPalette background = palette();
    QColor grey = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray"));
    grey.setAlphaF(0.4);
    background.setColor(QPalette::Window, grey);
    setPalette(background);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    QPointer<VQX3CallLogDetailsTableViewController> guard(this);
    m_updates = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3CallLogManagerDidUpdateCallLogsNotification,
        guardedObserver(guard, &VQX3CallLogDetailsTableViewController::reloadData), this));
    reloadData();
}

VQX3CallLogDetailsTableViewController::~VQX3CallLogDetailsTableViewController() = default;

qsizetype VQX3CallLogDetailsTableViewController::numberOfRows() const {
    return m_logItem ? m_logItem->mergedCallLogItemsArray().size() : 0;
}

void VQX3CallLogDetailsTableViewController::reloadData() {
    const qsizetype count = numberOfRows();
    while (m_rows.size() > count) {
        delete m_rows.takeLast();
    }
    if (count == 0) {
        return;
    }
    // The member merged last comes first.
    auto members = m_logItem->mergedCallLogItemsArray();
    std::reverse(members.begin(), members.end());
    for (qsizetype row = 0; row < count; ++row) {
        if (m_rows.size() <= row) {
            auto* view = new VQX3CallLogItemInDetailView(this);
            m_layout->insertWidget(int(m_rows.size()), view);
            m_rows.append(view);
        }
        m_rows.at(row)->configureWithCallLogArray(members, row);
    }
}
