#pragma once

#include "VQX3HoverTracking.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class VQX3ImageView;
class VQX3PlainButton;
class VQX3TooltipPresenter;

// An area that reports the pointer arriving and leaving through two actions.
class VQX3HoverView : public VQX3HoverTracking<QWidget> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3HoverView");
    using Action = std::function<void(VQX3HoverView*)>;

    explicit VQX3HoverView(QWidget* parent = nullptr);

    unsigned trackingAreaOptions() const { return m_trackingAreaOptions; }
    void setTrackingAreaOptions(unsigned options) { m_trackingAreaOptions = options; }
    void setHoverBeginAction(Action action) { m_hoverBeginAction = std::move(action); }
    void setHoverEndAction(Action action) { m_hoverEndAction = std::move(action); }
    // A view that acts when clicked (a bar the user presses) offers that action to screen
    // readers, as a button's press, and to the keyboard (it takes the focus; Space and
    // Return press it). Nothing runs while the view is disabled.
    void setPressAction(Action action);
    bool hasPressAction() const { return bool(m_pressAction); }
    void performPress();

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Moving to another window: the hover ends without a hover-end action.
    virtual void viewDidMoveToWindow();

private:
    unsigned m_trackingAreaOptions = 577;
    Action m_hoverBeginAction, m_hoverEndAction, m_pressAction;
};

// The inner button of a plain button: it does the clicking and draws the title and image.
// Like the dialing bar's borderless cell it draws its own title in every state, so a
// disabled button shows the title colour it was given.
class VQX3PlainButtonUnderlayingButton : public QPushButton {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3PlainButtonUnderlayingButton");
    // The platform's image positions and button types used by plain buttons.
    enum ImagePosition : unsigned {
        NoImage = 0,
        ImageOnly = 1,
        ImageLeft = 2,
        ImageRight = 3,
        ImageBelow = 4,
        ImageAbove = 5,
        ImageOverlaps = 6,
        ImageLeading = 7,
        ImageTrailing = 8
    };
    enum ButtonType : unsigned {
        MomentaryLight = 0,
        PushOnPushOff = 1,
        Toggle = 2,
        Switch = 3,
        Radio = 4,
        MomentaryChange = 5,
        OnOff = 6,
        MomentaryPushIn = 7
    };
    struct Placement {
        QRectF image; // empty: no image drawn
        QRectF title; // empty: no title drawn
    };
    // Where the image (of that size, after its scaling) and the title (of that size) go
    // in the bounds for an image position; the gap between image and title is 2.
    static Placement placement(const QRectF& bounds, const QSizeF& image, const QSizeF& title, unsigned position,
                               unsigned scaling);

    explicit VQX3PlainButtonUnderlayingButton(VQX3PlainButton* owner);

    unsigned imagePosition() const { return m_imagePosition; }
    void setImagePosition(unsigned position);
    unsigned imageScaling() const { return m_imageScaling; }
    void setImageScaling(unsigned scaling);
    unsigned buttonType() const { return m_buttonType; }
    // Toggle, switch, radio, on-off and push-on-push-off buttons keep an on state.
    void setButtonType(unsigned type);
    // The picture drawn now: the alternate image while a momentary-change button is
    // held down or a toggle button is on (when there is one), else the image.
    QImage shownImage() const;

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image) { m_alternateImage = image; }
    // The title as drawn: empty, or the text in a colour, font and alignment.
    QString attributedTitle() const { return m_title; }
    QColor titleColor() const { return m_titleColor; }
    Qt::Alignment titleAlignment() const { return m_alignment; }
    void setAttributedTitle(const QString& title, const QFont& font, const QColor& color, Qt::Alignment alignment);
    // A click then goes here and not to the plain button's relay.
    void setDirectAction(std::function<void()> action) { m_directAction = std::move(action); }
    bool hasDirectAction() const { return bool(m_directAction); }
    QSize titleSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    VQX3PlainButton* m_owner;
    unsigned m_imagePosition = ImageOverlaps;
    unsigned m_imageScaling = 2;
    unsigned m_buttonType = MomentaryChange;
    QImage m_image, m_alternateImage;
    QString m_title;
    QColor m_titleColor;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    std::function<void()> m_directAction;
    // The title's size in the font it was measured in: measuring shapes the text, and the
    // button is painted on every frame of an animation.
    struct TitleMeasure {
        QString title;
        QFont font;
        QSize size;
    };
    mutable std::optional<TitleMeasure> m_titleMeasure;
};

// A composite button: the inner button on a background image view, with title colours,
// images, background colours and background images per state (disabled, pressed,
// hover, normal; an unset state value falls back to the normal one) and a delayed
// custom tooltip.
class VQX3PlainButton : public VQX3HoverView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3PlainButton");
    using Action = std::function<void(VQX3PlainButton*)>;

    // Set up as a momentary-change button: title centred, image overlapping the title at
    // its own size, the theme's default font, black titles on a clear background.
    explicit VQX3PlainButton(QWidget* parent = nullptr);
    ~VQX3PlainButton() override;

    VQX3PlainButtonUnderlayingButton* underlyingButton() const { return m_button; }
    VQX3ImageView* backgroundImageView() const { return m_backgroundImageView; }
    VQX3ImageView* foregroundImageView() const { return m_foregroundImageView; }
    // The plain button does not own one; it shows the state's image when given.
    void setForegroundImageView(VQX3ImageView* view);
    bool alternative() const { return m_alternative; }

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QFont titleFont() const { return m_font; }
    void setTitleFont(const QFont& font);
    Qt::Alignment titleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(Qt::Alignment alignment);

    void setNormalTitleColor(const QColor& color);
    void setHoverTitleColor(const QColor& color);
    void setAlternativeTitleColor(const QColor& color) { m_alternativeTitleColor = color; }
    void setDisabledTitleColor(const QColor& color);
    void setNormalImage(const QImage& image);
    void setHoverImage(const QImage& image);
    void setAlternativeImage(const QImage& image);
    void setDisabledImage(const QImage& image) { m_disabledImage = image; }
    void setNormalBackgroundColor(const QColor& color);
    void setHoverBackgroundColor(const QColor& color);
    void setAlternativeBackgroundColor(const QColor& color) { m_alternativeBackgroundColor = color; }
    void setDisabledBackgroundColor(const QColor& color) { m_disabledBackgroundColor = color; }
    // The corner radius of the background colour; 0 fills the whole rectangle.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    void setNormalBackgroundImage(const QImage& image);
    void setHoverBackgroundImage(const QImage& image);
    void setAlternativeBackgroundImage(const QImage& image) { m_alternativeBackgroundImage = image; }
    void setDisabledBackgroundImage(const QImage& image);
    unsigned imagePosition() const { return m_button->imagePosition(); }
    void setImagePosition(unsigned position);
    unsigned imageScaling() const { return m_button->imageScaling(); }
    // The inner button's and the foreground image view's.
    void setImageScaling(unsigned scaling);
    void setButtonType(unsigned type);
    bool buttonState() const;
    void setButtonState(bool on);
    void setEnabled(bool enabled);

    // The plain button's own action, sent by the click relay.
    void setAction(Action action) { m_action = std::move(action); }
    // Straight on the inner button; clicks bypass the relay.
    void setActionWithTarget(std::function<void()> action);
    void releaseActionAndTarget() { m_action = nullptr; }
    // The inner button's tooltip; with the custom tooltip, the accessible name of a
    // button without a title.
    void setToolTipString(const QString& text);
    // What the button does, for screen readers: its accessible description (its name
    // is its title or tooltip).
    void setButtonAccessibilityDescription(const QString& description);
    // What screen readers call a button that shows no title and has no tooltip.
    void setAccessibleFallbackName(const QString& name);
    QString customToolTip() const { return m_tooltip.text(); }
    void setCustomToolTip(const QString& tooltip);
    void setCustomTooltipMessageBlock(std::function<QString()> block) { m_tooltip.setMessageBlock(std::move(block)); }
    std::shared_ptr<VQX3TooltipPresenter> tooltipHandler() const { return m_tooltip.presenter(); }
    void setTooltipHandler(std::shared_ptr<VQX3TooltipPresenter> handler) {
        m_tooltip.setPresenter(std::move(handler));
    }

    void updateUnderlayingButton();
    void updateUnderlayingBackgroundImageView();
    // The state's background colour, as painted.
    QColor currentBackgroundColor() const;
    void buttonClicked();
    // The press as the inner button reports it.
    void pressBegan();
    void pressEnded();
    QSize sizeHint() const override;

protected:
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void viewDidMoveToWindow() override;

private:
    void updateAccessibleName();
    // Repaints and brings the inner button and the background image to the state.
    void refreshLook();
    template <typename T>
    const T& pick(const T& disabled, const T& pressed, const T& hovered, const T& normal) const;
    VQX3PlainButtonUnderlayingButton* m_button = nullptr;
    VQX3ImageView* m_foregroundImageView = nullptr;
    VQX3ImageView* m_backgroundImageView = nullptr;
    bool m_alternative = false;
    QString m_title;
    QFont m_font;
    Qt::Alignment m_titleAlignment = Qt::AlignCenter;
    QColor m_normalTitleColor, m_hoverTitleColor, m_alternativeTitleColor, m_disabledTitleColor;
    QImage m_normalImage, m_hoverImage, m_alternativeImage, m_disabledImage;
    QColor m_normalBackgroundColor, m_hoverBackgroundColor, m_alternativeBackgroundColor, m_disabledBackgroundColor;
    double m_cornerRadius = 0;
    QImage m_normalBackgroundImage, m_hoverBackgroundImage, m_alternativeBackgroundImage, m_disabledBackgroundImage;
    Action m_action;
    VQX3HoverTooltip m_tooltip;
    QString m_accessibleFallbackName;
};
