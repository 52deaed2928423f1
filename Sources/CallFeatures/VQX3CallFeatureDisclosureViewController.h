#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3SectionControllers.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QVBoxLayout;
class VQX3CallFeatureItem;
class VQX3CallFeatureItemViewController;

// A collapsible section of the feature panel whose rows are feature rows built from the
// call-feature manager's lists: 2 autodials, 3 busy lines, 4 hunt groups. When the
// server's features change the rows are matched by key (button location, hunt-group
// number, feature type): a row that stays keeps its widget, so an open sheet or a
// running toggle keeps its row; only rows that came or went are added or removed.
class VQX3CallFeatureDisclosureViewController : public VQX3DisclosureViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeatureDisclosureViewController");

    VQX3CallFeatureDisclosureViewController(const QString& title, qint64 type, QWidget* parent = nullptr);
    ~VQX3CallFeatureDisclosureViewController() override;

    QList<VQX3CallFeatureItemViewController*> featureItemViewControllers() const;
    // 10 plus the rows' heights.
    double contentViewHeight() const override;
    // Brings the rows in step with the manager's lists; resizes when their number changed.
    void updateFeatureItems();

protected:
    struct KeyedItem {
        QString key;
        std::shared_ptr<VQX3CallFeatureItem> item;
    };
    // The rows this section should show now, in order.
    virtual QList<KeyedItem> currentItems() const;

private:
    QVBoxLayout* m_rows = nullptr;
    QList<QPointer<VQX3CallFeatureItemViewController>> m_rowControllers;
    QStringList m_keys;
    ObserverToken m_token;
};
