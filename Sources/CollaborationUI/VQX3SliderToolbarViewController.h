#pragma once

#include "VQX3CollaborationContentMode.h"
#include "VQX3SlideThumbnailCollectionViewItem.h"

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <limits>
#include <memory>
#include <vector>

class QLabel;
class QScrollArea;
class VQX3HoverButton;
class VQX3Slider;
class VQX3SliderThumbnailCollectionView;
class VQX3Timer;

inline const QString VQX3AutomationSliderToolbarViewControllerIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewControllerIdentifier");
inline const QString VQX3AutomationSliderToolbarViewLiveButtonIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewLiveButtonIdentifier");
inline const QString VQX3AutomationSliderToolbarViewSlideCounterLabelIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewSlideCounterLabelIdentifier");
inline const QString VQX3AutomationSliderToolbarViewThumbnailsScrollViewIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewThumbnailsScrollViewIdentifier");
inline const QString VQX3AutomationSliderToolbarViewThumbnailsCollectionViewIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewThumbnailsCollectionViewIdentifier");
inline const QString VQX3AutomationSliderToolbarViewPreviousPageButtonIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewPreviousPageButtonIdentifier");
inline const QString VQX3AutomationSliderToolbarViewPreviousSlideButtonIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewPreviousSlideButtonIdentifier");
inline const QString VQX3AutomationSliderToolbarViewNextSlideButtonIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewNextSlideButtonIdentifier");
inline const QString VQX3AutomationSliderToolbarViewNextPageButtonIdentifier =
    QStringLiteral("VQX3AutomationSliderToolbarViewNextPageButtonIdentifier");

class VQX3SliderToolbarViewControllerDelegate {
public:
    virtual ~VQX3SliderToolbarViewControllerDelegate() = default;
    virtual void didSelectThumbnailWithSlideNumber(qint64 slideNumber) = 0;
    virtual void didSelectLiveMode() = 0;
    virtual bool sliderToolbarHidden() const = 0;
    virtual VQX3CollaborationContentMode contentMode() const = 0;
};

// The 100-point slider row of a collaboration component: a strip of slide thumbnails,
// the previous and next slide and page buttons, the slide counter and "Live", which
// returns to the live content. Only visible thumbnails are fetched, in passes at most
// every 0.5 s; a burst of new slides updates the strip at the start and the end of a
// 0.5 s window.
class VQX3SliderToolbarViewController : public QObject, public VQX3SlideThumbnailCollectionViewItemDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3SliderToolbarViewController");
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();
    static constexpr int RowHeight = 100;
    static constexpr int ScrollAnimationMs = 1000;

    VQX3SliderToolbarViewController(std::shared_ptr<VQX3Slider> slider,
                                    VQX3SliderToolbarViewControllerDelegate* delegate);
    ~VQX3SliderToolbarViewController() override;

    QWidget* view() const { return m_view; }
    VQX3HoverButton* previousSlideButton() const { return m_previousSlide; }
    VQX3HoverButton* nextSlideButton() const { return m_nextSlide; }
    VQX3HoverButton* previousPageButton() const { return m_previousPage; }
    VQX3HoverButton* nextPageButton() const { return m_nextPage; }
    VQX3HoverButton* liveButton() const { return m_live; }
    QLabel* slideCounterLabel() const { return m_counter; }
    QScrollArea* thumbnailsScrollView() const { return m_scroll; }
    QList<qint64> thumbnailSlideNumbers() const { return m_numbers; }
    qint64 selectedThumbnailIndex() const { return m_selectedIndex; }
    VQX3SlideThumbnailCollectionViewItem* itemAt(int index) const { return m_items.value(index); }
    VQX3Timer* thumbnailFetchTimer() const { return m_fetchTimer.get(); }
    VQX3Timer* pendingThumbnailSlideNumbersTimer() const { return m_pendingTimer.get(); }
    int stripUpdates() const { return m_stripUpdates; }

    // For the component.
    void resetSliderSelection();
    void scrollToLastThumbnail() { scrollToLastThumbnailAnimated(true); }

    // The buttons.
    void showPreviousSlide();
    void showNextSlide();
    void showPreviousPage();
    void showNextPage();
    void goLive();

    void didSelectThumbnailForSlideNumber(qint64 slideNumber) override;
    void fetchVisibleThumbnails();
    void scrollToFirstThumbnail();
    void scrollToLastThumbnailAnimated(bool animated);

    // Pure rules, horizontal extents only.
    static bool thumbnailVisible(double itemLeft, double itemRight, double rectLeft, double rectRight, bool completely);
    static QString counterText(qint64 selectedIndex, const QList<qint64>& numbers);
    static double previousPageTarget(double visibleLeft, double visibleWidth);
    static double nextPageTarget(double visibleLeft, double visibleWidth, double documentWidth);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildView();
    void buildThumbnailStrip(QWidget* row);
    void viewDidGoAway();
    void rebuildStrip();
    void appendSlides(const QList<qint64>& numbers, bool autoScroll);
    void sliderDidAddSlides(const QList<qint64>& numbers);
    void sliderDidRemoveSlides(const QList<qint64>& numbers);
    void selectIndex(qint64 index);
    void selectThumbnailViewWithSlideNumber(qint64 slideNumber);
    void restoreItemSelection();
    void updateControls();
    void updatePageScrollButtons();
    void updateControlsAndScrollIfNeeded(bool scroll);
    bool shouldAutoScrollToNewLastThumbnail() const;
    bool lastThumbnailVisible() const;
    void scrollToHorizontalPosition(double x, bool animated);
    double visibleLeft() const;
    double visibleWidth() const;

    std::weak_ptr<VQX3Slider> m_slider;
    VQX3SliderToolbarViewControllerDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_view;
    // Null once the row is destroyed.
    QScrollArea* m_scroll = nullptr;
    // Only compared with: it may be half destroyed when its events are seen.
    QPointer<QWidget> m_viewport;
    QPointer<QVariantAnimation> m_scrollAnimation;
    VQX3SliderThumbnailCollectionView* m_strip = nullptr;
    VQX3HoverButton* m_previousSlide = nullptr;
    VQX3HoverButton* m_nextSlide = nullptr;
    VQX3HoverButton* m_previousPage = nullptr;
    VQX3HoverButton* m_nextPage = nullptr;
    VQX3HoverButton* m_live = nullptr;
    QLabel* m_counter = nullptr;
    QList<qint64> m_numbers;
    QList<VQX3SlideThumbnailCollectionViewItem*> m_items;
    QList<qint64> m_pending;
    std::unique_ptr<VQX3Timer> m_pendingTimer;
    std::unique_ptr<VQX3Timer> m_fetchTimer;
    bool m_thumbnailsNeedFetching = true;
    qint64 m_selectedIndex = NotFound;
    int m_stripUpdates = 0;
    std::vector<ObserverToken> m_tokens;
};
