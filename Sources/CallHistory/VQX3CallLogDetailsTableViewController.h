#pragma once

#include "VQX3CallLogItem.h"

#include <QList>
#include <QWidget>

#include <memory>

class ObserverToken;
class QVBoxLayout;
class VQX3CallLogItemInDetailView;

// The grouped calls of one history entry, one 38-point row each, the call merged last
// at the top. It does not scroll (it sits in the details' scroll area) and reloads on
// every history update.
class VQX3CallLogDetailsTableViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogDetailsTableViewController");
    inline static const QString TableIdentifier = QStringLiteral("VQX3AutomationCallLogsDetailsTableIdentifier");
    static constexpr int RowHeight = 38;

    explicit VQX3CallLogDetailsTableViewController(VQX3CallLogItemPtr logItem, QWidget* parent = nullptr);
    ~VQX3CallLogDetailsTableViewController() override;

    const VQX3CallLogItemPtr& logItem() const { return m_logItem; }
    qsizetype numberOfRows() const;
    void reloadData();
    QList<VQX3CallLogItemInDetailView*> rows() const { return m_rows; }

private:
    VQX3CallLogItemPtr m_logItem;
    QVBoxLayout* m_layout = nullptr;
    QList<VQX3CallLogItemInDetailView*> m_rows;
    std::unique_ptr<ObserverToken> m_updates;
};
