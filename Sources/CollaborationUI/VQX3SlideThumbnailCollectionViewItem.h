#pragma once

#include <QAbstractButton>
#include <QImage>

#include <memory>
#include <vector>

#include "Platform/Foundation/Notifications.h"

class VQX3Slider;
class VQX3SliderImageRequest;

inline const QString VQX3AutomationSlideThumbnailIdentifier = QStringLiteral("VQX3AutomationSlideThumbnailIdentifier");

class VQX3SlideThumbnailCollectionViewItemDelegate {
public:
    virtual ~VQX3SlideThumbnailCollectionViewItemDelegate() = default;
    virtual void didSelectThumbnailForSlideNumber(qint64 slideNumber) = 0;
};

// One slide's thumbnail in the slider's strip: the cached picture at once, else a
// placeholder until a fetch pass asks for it; "Unable to load preview." when that
// fails. Pressing it selects the slide.
class VQX3SlideThumbnailCollectionViewItem : public QAbstractButton {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3SlideThumbnailCollectionViewItem");
    static constexpr QSize ItemSize{124, 67};

    VQX3SlideThumbnailCollectionViewItem(qint64 slideNumber, std::weak_ptr<VQX3Slider> slider,
                                         VQX3SlideThumbnailCollectionViewItemDelegate* delegate,
                                         QWidget* parent = nullptr);
    ~VQX3SlideThumbnailCollectionViewItem() override;

    qint64 slideNumber() const { return m_slideNumber; }
    bool thumbnailFetched() const { return m_thumbnailFetched; }
    bool isFetching() const { return m_request != nullptr; }
    bool showsError() const { return m_showsError; }
    QImage shownImage() const { return m_image; }
    bool isSelected() const { return m_selected; }
    // Selecting tells the delegate; the look alone changes nothing else.
    void setSelected(bool selected);
    void setHighlighted(bool highlighted);

    void fetchThumbnail();
    void cancelThumbnailFetching();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showImage(const QImage& image);
    void showError();
    void showDefaultImage();

    qint64 m_slideNumber = 0;
    std::weak_ptr<VQX3Slider> m_slider;
    VQX3SlideThumbnailCollectionViewItemDelegate* m_delegate = nullptr;
    std::shared_ptr<VQX3SliderImageRequest> m_request;
    QImage m_image;
    bool m_thumbnailFetched = false;
    bool m_showsError = false;
    // The arriving picture fades in.
    double m_imageOpacity = 1.0;
    bool m_selected = false;
    ObserverToken m_evictionToken;
};
