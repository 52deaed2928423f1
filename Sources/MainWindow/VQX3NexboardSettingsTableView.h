#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

class VQX3NexboardSettingsSectionView;

// The list of the dashboard options: its rows one under the other. A drag may start
// only on one row's handle.
class VQX3NexboardSettingsTableView : public QWidget {
    Q_OBJECT
public:
    explicit VQX3NexboardSettingsTableView(QWidget* parent = nullptr);

    // The section row under a point of the list, or none.
    VQX3NexboardSettingsSectionView* sectionViewAtPoint(const QPoint& point) const;
    // Exactly one row dragged, a section row under the point, and the point on its
    // drag handle.
    bool canDragRowsWithIndexes(const QList<int>& rowIndexes, const QPoint& point) const;
};
