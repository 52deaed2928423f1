#pragma once

#include <QWidget>

#include <memory>

class VQX3Slider;
class VQX3SlideThumbnailCollectionViewItem;
class VQX3SlideThumbnailCollectionViewItemDelegate;

// The slider's strip of thumbnails. It makes the items for slide numbers with its
// slider and item delegate, and a click beside every item is ignored, so that a click
// never leaves the strip without a chosen slide.
class VQX3SliderThumbnailCollectionView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3SliderThumbnailCollectionView");

    VQX3SliderThumbnailCollectionView(std::weak_ptr<VQX3Slider> slider,
                                      VQX3SlideThumbnailCollectionViewItemDelegate* itemDelegate,
                                      QWidget* parent = nullptr);
    VQX3SlideThumbnailCollectionViewItem* newItemForRepresentedObject(qint64 slideNumber);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<VQX3Slider> m_slider;
    VQX3SlideThumbnailCollectionViewItemDelegate* m_itemDelegate = nullptr;
};
