#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/CallFeatures/VQX3FeaturePanelSection.h"
#include "Sources/Toolkit/VQX3SectionControllers.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class VQX3CallFeatureManager;
class QVBoxLayout;
class VQX3CallFeatureItem;
class VQX3CallFeaturesSession;
class VQX3CallFeatureItemViewController;

// A collapsible section of the feature panel whose rows are feature rows built from the
// call-feature manager's lists: autodials, busy lines, hunt groups, or the other extensions whose features the user
// manages, sorted by extension. When the server's features change the rows are matched by key (button location,
// hunt-group number, feature type): a row that stays keeps its widget, so an open sheet or a running toggle keeps its
// row; only rows that came or went are added or removed.
class VQX3CallFeatureDisclosureViewController : public VQX3DisclosureViewController {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallFeatureDisclosureViewController");

    // The rows call their numbers through the session's call sessions.
    VQX3CallFeatureDisclosureViewController(std::shared_ptr<VQX3CallFeaturesSession> session, const QString& title,
                                            VQX3FeaturePanelSection section, QWidget* parent = nullptr);
    ~VQX3CallFeatureDisclosureViewController() override;

    VQX3FeaturePanelSection section() const { return static_cast<VQX3FeaturePanelSection>(featureType()); }
    QList<VQX3CallFeatureItemViewController*> featureItemViewControllers() const;
    // 10 plus the rows' heights.
    double contentViewHeight() const override;
    // Brings the rows in step with the manager's lists; resizes when their number changed.
    virtual void updateFeatureItems();
    // A nested section's change of height resizes the section it sits in as well.
    void updateContentViewSizeWithAdditionalSizeUpdateBlock(Callback additional, Callback completion) override;
    // Section 5: one entry per other extension, sorted by extension.
    QList<QWidget*> thirdPartyExtensionViewControllers() const;

protected:
    struct KeyedItem {
        QString key;
        std::shared_ptr<VQX3CallFeatureItem> item;
    };
    // The rows this section should show now, in order.
    virtual QList<KeyedItem> currentItems() const;
    QVBoxLayout* rowsLayout() const { return m_rows; }

protected:
    // The session's call features manager now.
    std::shared_ptr<VQX3CallFeatureManager> callFeatureManager() const;
    const std::shared_ptr<VQX3CallFeaturesSession> m_session;

private:
    QVBoxLayout* m_rows = nullptr;
    QList<QPointer<VQX3CallFeatureItemViewController>> m_rowControllers;
    QStringList m_keys;
    QList<QPointer<QWidget>> m_extensionRows;
    QStringList m_extensions;
    ObserverToken m_token;
};
