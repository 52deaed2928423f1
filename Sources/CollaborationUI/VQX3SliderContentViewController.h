#pragma once

#include "VQX3MagnifyingScrollView.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <limits>
#include <memory>

class QLabel;
class VQX3ProgressIndicator;
class VQX3Slider;
class VQX3SliderImageRequest;

inline const QString VQX3AutomationSliderContentViewIdentifier =
    QStringLiteral("VQX3AutomationSliderContentViewIdentifier");
inline const QString VQX3AutomationSliderContentViewProgressIndicatorIdentifier =
    QStringLiteral("VQX3AutomationSliderContentViewProgressIndicatorIdentifier");
inline const QString VQX3AutomationSliderContentViewErrorTextFieldIdentifier =
    QStringLiteral("VQX3AutomationSliderContentViewErrorTextFieldIdentifier");

class VQX3SliderContentViewControllerDelegate {
public:
    virtual ~VQX3SliderContentViewControllerDelegate() = default;
    virtual void sliderContentViewControllerDidStartFetchingImage() = 0;
    virtual void sliderContentViewControllerDidLoadImage() = 0;
};

// The document that shows one slide in a collaboration component's scroll view: the
// slide's picture, a spinner while it loads, or a message.
class VQX3SliderContentView : public VQX3MagnifiedDocumentView {
    Q_OBJECT
public:
    static constexpr QSizeF EmptySize{640, 360};
    explicit VQX3SliderContentView(QWidget* parent = nullptr);

    QSizeF contentSize() const override { return m_image.isNull() ? EmptySize : QSizeF(m_image.size()); }
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    // The picture's opacity while it fades in.
    void setImageOpacity(double opacity);
    VQX3ProgressIndicator* progressIndicator() const { return m_spinner; }
    QLabel* errorTextField() const { return m_message; }

protected:
    void paintContent(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    double m_imageOpacity = 1.0;
    VQX3ProgressIndicator* m_spinner = nullptr;
    QLabel* m_message = nullptr;
};

// Shows the slide chosen in the slider: a cached picture at once, else a spinner until
// the slider model brings it; "No content is being shared." for no slide and a
// message when the picture cannot be had. Choosing another slide withdraws the fetch
// in flight, whose cancellation shows nothing.
class VQX3SliderContentViewController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3SliderContentViewController");
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();
    enum class State { Idle, Loading, Showing, Message };
    static constexpr int ImageFadeMs = 250;

    VQX3SliderContentViewController(std::shared_ptr<VQX3Slider> slider,
                                    VQX3SliderContentViewControllerDelegate* delegate);
    ~VQX3SliderContentViewController() override;

    VQX3SliderContentView* view() const { return m_view; }
    qint64 slideNumber() const { return m_slideNumber; }
    State state() const { return m_state; }
    void showImageWithSlideNumber(qint64 slideNumber);

private:
    void fetchImageWithSlideNumber(qint64 slideNumber);
    void showImage(const QImage& image);
    void showLoadingSpinner();
    void showErrorMessage(const QString& message);
    void stopImageFade();

    std::weak_ptr<VQX3Slider> m_slider;
    VQX3SliderContentViewControllerDelegate* m_delegate = nullptr;
    QPointer<VQX3SliderContentView> m_view;
    std::shared_ptr<VQX3SliderImageRequest> m_imageRequest;
    // Nothing chosen yet: any slide, 0 too, is fetched the first time; after a failed
    // fetch the same slide is fetched again when chosen again.
    qint64 m_slideNumber = NotFound;
    bool m_slideChosen = false;
    bool m_lastFetchFailed = false;
    State m_state = State::Idle;
    QPointer<QVariantAnimation> m_imageFade;
};
