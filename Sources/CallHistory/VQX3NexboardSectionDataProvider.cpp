/*
 * Does the row arithmetic and view building that dashboard sections share. The subclass supplies
 * its item count and its content views; from these the code places header, content and footer, and
 * the height and view lookups split the rows at the same boundaries. With five items and the
 * footer rule below there are five rows: header, three content rows, footer.
 */
#include "VQX3NexboardSectionDataProvider.h"

#include "Sources/MainWindow/VQX3NexboardSectionFooterButton.h"
#include "Sources/MainWindow/VQX3NexboardSectionHeaderView.h"

#include "Sources/Toolkit/VQX3Containers.h"

VQX3NexboardSectionDataProvider::VQX3NexboardSectionDataProvider(VQX3NexboardSectionModel sectionModel,
                                                                 std::weak_ptr<VQX3NexboardSectionDelegate> delegate)
    : m_sectionModel(sectionModel), m_sectionDelegate(std::move(delegate)) {}

VQX3NexboardSectionDataProvider::~VQX3NexboardSectionDataProvider() = default;

// Only stores the model: a header that viewForRow() has already made keeps the title it was given.
void VQX3NexboardSectionDataProvider::updateWithSectionModel(const VQX3NexboardSectionModel& sectionModel) {
    m_sectionModel = sectionModel;
}

qsizetype VQX3NexboardSectionDataProvider::numberOfContentRows() const {
    const qsizetype count = sectionDataCount();
    return count == 0 ? 1 : std::min<qsizetype>(count, 3);
}

bool VQX3NexboardSectionDataProvider::isFooterVisible() const { return sectionDataCount() > 3; }

qsizetype VQX3NexboardSectionDataProvider::numberOfRowsInSection() const {
    return numberOfContentRows() + (isFooterVisible() ? 1 : 0) + 1;
}

int VQX3NexboardSectionDataProvider::heightOfRow(qsizetype row) const {
    if (row == 0) {
        return 38;
    }
    // Whatever lies past the content rows counts as footer here, without asking isFooterVisible(),
    // so callers must keep `row` below numberOfRowsInSection().
    if (row > numberOfContentRows()) {
        return 18;
    }
    return heightOfContentRow();
}

VQX3PlaceholderView* VQX3NexboardSectionDataProvider::placeholderViewWithText(const QString& text, QWidget* parent) {
    return new VQX3PlaceholderView(text, parent);
}

QWidget* VQX3NexboardSectionDataProvider::viewForRow(qsizetype row, QWidget* parent) {
    if (row == 0) {
        auto* header = new VQX3NexboardSectionHeaderView(parent);
        header->configureWithSectionModel(m_sectionModel);
        return header;
    }
    if (row > numberOfContentRows()) {
        auto* footer = new VQX3NexboardSectionFooterButton(nullptr, nullptr, parent);
        footer->setFooterCount(m_footerCount);
        return footer;
    }
    return contentViewForRow(row, parent);
}
