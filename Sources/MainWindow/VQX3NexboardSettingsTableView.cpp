#include "VQX3NexboardSettingsTableView.h"

#include "VQX3NexboardSettingsViewController.h"

#include <QToolButton>

VQX3NexboardSettingsTableView::VQX3NexboardSettingsTableView(QWidget* parent) : QWidget(parent) {}

VQX3NexboardSettingsSectionView* VQX3NexboardSettingsTableView::sectionViewAtPoint(const QPoint& point) const {
    for (QWidget* child = childAt(point); child && child != this; child = child->parentWidget()) {
        if (auto* row = qobject_cast<VQX3NexboardSettingsSectionView*>(child)) {
            return row;
        }
    }
    return nullptr;
}

bool VQX3NexboardSettingsTableView::canDragRowsWithIndexes(const QList<int>& rowIndexes, const QPoint& point) const {
    if (rowIndexes.size() != 1) {
        return false;
    }
    const VQX3NexboardSettingsSectionView* row = sectionViewAtPoint(point);
    if (!row || row->index() != rowIndexes.first()) {
        return false;
    }
    const QToolButton* handle = row->dragImageView();
    return QRect(handle->mapTo(this, QPoint(0, 0)), handle->size()).contains(point);
}
