#pragma once

#include "Sources/Configuration/VQX3NexboardSettingsModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class VQX3PlaceholderView;

// What a section tells the dashboard.
class VQX3NexboardSectionDelegate {
public:
    virtual ~VQX3NexboardSectionDelegate() = default;
    virtual void sectionDataDidUpdate() = 0;
};

// The base of every dashboard section: a header row (row 0), then one placeholder row
// when the section has no data or at most three content rows, then a footer row when
// there are more items than that.
class VQX3NexboardSectionDataProvider {
public:
    VQX3NexboardSectionDataProvider(VQX3NexboardSectionModel sectionModel,
                                    std::weak_ptr<VQX3NexboardSectionDelegate> delegate);
    virtual ~VQX3NexboardSectionDataProvider();

    virtual void updateWithSectionModel(const VQX3NexboardSectionModel& sectionModel);
    const VQX3NexboardSectionModel& sectionModel() const { return m_sectionModel; }
    std::shared_ptr<VQX3NexboardSectionDelegate> sectionDelegate() const { return m_sectionDelegate.lock(); }
    qsizetype footerCount() const { return m_footerCount; }
    void setFooterCount(qsizetype count) { m_footerCount = count; }

    // The number of items of the section's data.
    virtual qsizetype sectionDataCount() const = 0;
    qsizetype numberOfContentRows() const;
    virtual bool isFooterVisible() const;
    qsizetype numberOfRowsInSection() const;
    virtual int heightOfContentRow() const = 0;
    int heightOfRow(qsizetype row) const;
    // The view of a content row (1 up to the content rows), owned by the caller.
    virtual QWidget* contentViewForRow(qsizetype row, QWidget* parent) = 0;
    // The view of any row, owned by the caller: the header configured with the section
    // model for row 0, the footer for a row after the content rows, else the content.
    QWidget* viewForRow(qsizetype row, QWidget* parent);
    static VQX3PlaceholderView* placeholderViewWithText(const QString& text, QWidget* parent);

private:
    VQX3NexboardSectionModel m_sectionModel;
    std::weak_ptr<VQX3NexboardSectionDelegate> m_sectionDelegate;
    qsizetype m_footerCount = 0;
};
