#include "VQX3SliderThumbnailCollectionView.h"

#include "VQX3SlideThumbnailCollectionViewItem.h"

#include "Platform/KXU/VQX3Log.h"

#include <QMouseEvent>

VQX3SliderThumbnailCollectionView::VQX3SliderThumbnailCollectionView(
    std::weak_ptr<VQX3Slider> slider, VQX3SlideThumbnailCollectionViewItemDelegate* itemDelegate, QWidget* parent)
    : QWidget(parent), m_slider(std::move(slider)), m_itemDelegate(itemDelegate) {}

VQX3SlideThumbnailCollectionViewItem*
VQX3SliderThumbnailCollectionView::newItemForRepresentedObject(qint64 slideNumber) {
    return new VQX3SlideThumbnailCollectionViewItem(slideNumber, m_slider, m_itemDelegate, this);
}

void VQX3SliderThumbnailCollectionView::mousePressEvent(QMouseEvent* event) {
    // The items take their own clicks; what reaches the strip itself lies beside them.
    VQX3Log::debug("[%@] Slider collection view attepmted empty selection. Ignoring... { Called from: %@ }", ClassName,
                   ClassName);
    event->accept();
}
