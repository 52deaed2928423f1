#pragma once

#include "VQX3HoverTracking.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class VQX3ImageView;
class VQX3TextLabel;
class VQX3TooltipPresenter;
class VQX3MenuFlowControlerDelegate;
class VQX3ButtonCell;

// The program's standard push button: image, title colour and background per state
// (normal, hover, disabled, disabled while hovered), a delayed custom tooltip and an
// optional right-click action. In alternate disabled mode two overlay views draw the
// disabled image and title at full strength over the dimmed button.
class VQX3HoverButton : public VQX3HoverTracking<QAbstractButton> {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3HoverButton");
    // The platform's button types used here.
    enum ButtonType : unsigned { Toggle = 2, Switch = 3, MomentaryChange = 5 };
    using Callback = std::function<void()>;

    explicit VQX3HoverButton(QWidget* parent = nullptr);
    // The cell decides the title drawn (a text-colour cell keeps a disabled button's
    // own title and colours) and may place image and title itself.
    explicit VQX3HoverButton(std::shared_ptr<VQX3ButtonCell> buttonCell, QWidget* parent = nullptr);
    ~VQX3HoverButton() override;
    std::shared_ptr<VQX3ButtonCell> buttonCell() const { return m_buttonCell; }

    void setHover(bool hover) { setHoverState(hover); }
    bool titleUnderlined() const { return m_titleUnderlined; }
    void setTitleUnderlined(bool underlined) { m_titleUnderlined = underlined; }
    bool rightActionEnabled() const { return m_rightActionEnabled; }
    void setRightActionEnabled(bool enabled) { m_rightActionEnabled = enabled; }
    bool alternateDisabledMode() const { return m_alternateDisabledMode; }
    void setAlternateDisabledMode(bool mode);
    // Without one set, the normal title colour of this moment, kept from then on.
    QColor disabledTitleColor();
    void setDisabledTitleColor(const QColor& color);
    QImage hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QImage& image);
    QImage normalImage() const { return m_normalImage; }
    virtual void setNormalImage(const QImage& image);
    QImage disabledImage() const { return m_disabledImage; }
    void setDisabledImage(const QImage& image);
    QImage disabledHoverImage() const { return m_disabledHoverImage; }
    void setDisabledHoverImage(const QImage& image);
    // A null title renders no title at all. The title is the button's accessible name.
    QString buttonTitle() const { return m_buttonTitle; }
    void setButtonTitle(const QString& title);
    QColor normalTitleColor() const { return m_normalTitleColor; }
    void setNormalTitleColor(const QColor& color);
    QColor hoverTitleColor() const { return m_hoverTitleColor; }
    void setHoverTitleColor(const QColor& color);
    QColor normalBackgroundColor() const { return m_normalBackgroundColor; }
    void setNormalBackgroundColor(const QColor& color);
    QColor hoverBackgroundColor() const { return m_hoverBackgroundColor; }
    void setHoverBackgroundColor(const QColor& color);
    QColor disabledBackgroundColor() const { return m_disabledBackgroundColor; }
    void setDisabledBackgroundColor(const QColor& color);
    double titleBaselineOffset() const { return m_titleBaselineOffset; }
    void setTitleBaselineOffset(double offset) { m_titleBaselineOffset = offset; }
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // How a title too long for the button is elided; none keeps the text as it is.
    std::optional<Qt::TextElideMode> lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(std::optional<Qt::TextElideMode> mode) { m_lineBreakMode = mode; }
    // With a line break mode, how many lines the title may take: it wraps at its line
    // breaks and word ends, and the last visible line is cut as the mode says. 1 keeps
    // the title on one line.
    int maximumNumberOfLines() const { return m_maximumNumberOfLines; }
    void setMaximumNumberOfLines(int lines);
    // A title of more than one line: its lines as the last paint drew them.
    QStringList shownTitleLines() const;
    double horizontalTitleMargin() const { return m_horizontalTitleMargin; }
    void setHorizontalTitleMargin(double margin) { m_horizontalTitleMargin = margin; }
    double verticalTitleMargin() const { return m_verticalTitleMargin; }
    void setVerticalTitleMargin(double margin) { m_verticalTitleMargin = margin; }
    std::function<void(VQX3HoverButton*)> rightAction() const { return m_rightAction; }
    void setRightAction(std::function<void(VQX3HoverButton*)> action) { m_rightAction = std::move(action); }
    std::shared_ptr<VQX3TooltipPresenter> tooltipHandler() const { return m_tooltip.presenter(); }
    void setTooltipHandler(std::shared_ptr<VQX3TooltipPresenter> handler) {
        m_tooltip.setPresenter(std::move(handler));
    }
    QString customToolTip() const { return m_tooltip.text(); }
    // What the custom tooltip would show now (the message block's answer, else the text).
    QString customTooltipMessage() const { return m_tooltip.message(); }
    // Also the button's accessible name while it shows no title.
    void setCustomToolTip(const QString& tooltip);
    void setCustomTooltipMessageBlock(std::function<QString()> block) { m_tooltip.setMessageBlock(std::move(block)); }
    void setCustomTooltipConditionBlock(std::function<bool()> block) { m_tooltip.setConditionBlock(std::move(block)); }
    void setMouseEnteredCallback(Callback callback) { m_mouseEnteredCallback = std::move(callback); }
    void setMouseExitedCallback(Callback callback) { m_mouseExitedCallback = std::move(callback); }
    unsigned currentButtonType() const { return m_currentButtonType; }
    void setButtonType(unsigned type);
    void setMaxTooltipWidth(double width);
    void setEnabled(bool enabled);
    void setHidden(bool hidden);

    virtual void updateTitleAndImage();

    // What the render chose, as drawn.
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage& image);
    QColor shownTitleColor() const { return m_shownTitleColor; }
    bool shownUnderline() const { return m_shownUnderline; }
    QColor layerBackgroundColor() const { return m_layerBackgroundColor; }
    // The corner radius of the layer background; 0 fills the whole rectangle.
    double layerCornerRadius() const { return m_layerCornerRadius; }
    void setLayerCornerRadius(double radius) {
        m_layerCornerRadius = radius;
        update();
    }
    // A line around the layer, inside its edge; width 0 draws none.
    double layerBorderWidth() const { return m_layerBorderWidth; }
    QColor layerBorderColor() const { return m_layerBorderColor; }
    void setLayerBorder(double width, const QColor& color) {
        m_layerBorderWidth = width;
        m_layerBorderColor = color;
        update();
    }
    // The disabled look's overlays, made when they first show or when asked for here.
    VQX3ImageView* disabledIconImageView() {
        makeOverlays();
        return m_disabledIconImageView;
    }
    VQX3TextLabel* disabledTextFieldLabel() {
        makeOverlays();
        return m_disabledTextFieldLabel;
    }
    QSize sizeHint() const override;

protected:
    void updateAlternateDisabledLayout();
    // The look follows the hover, the custom tooltip shows, and the mouse callbacks hear of it.
    void hoverDidBegin() override;
    void hoverDidEnd() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QSize contentSize() const;
    QString m_buttonTitle;

private:
    // The title's measured size in the font it was measured in, and the title as last
    // elided: both come from shaping the text, which a button painted on every frame of
    // an animation would otherwise do again each time. A new text, font, mode or width
    // measures anew.
    struct TitleMeasure {
        QString title;
        QFont font;
        QSize size;
        int lines = 1;
    };
    struct ElidedTitle {
        QString text;
        QFont font;
        Qt::TextElideMode mode = Qt::ElideNone;
        int width = -1;
        QString elided;
    };
    QSize titleSize() const;
    QString elidedTitle(const QString& text, const QFont& font, Qt::TextElideMode mode, int width) const;
    mutable std::optional<TitleMeasure> m_titleMeasure;
    mutable std::optional<ElidedTitle> m_elidedTitle;
    // A title of more than one line: its lines as the last paint drew them.
    QStringList m_shownTitleLines;

private:
    void setUp();
    void placeOverlays();
    void makeOverlays();
    void updateAccessibleName();
    bool m_titleUnderlined = false;
    bool m_rightActionEnabled = true;
    bool m_alternateDisabledMode = true;
    QColor m_disabledTitleColor;
    QImage m_hoverImage, m_normalImage, m_disabledImage, m_disabledHoverImage;
    QColor m_normalTitleColor, m_hoverTitleColor;
    QColor m_normalBackgroundColor, m_hoverBackgroundColor, m_disabledBackgroundColor;
    double m_titleBaselineOffset = 0;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    bool m_hasParagraphStyle = false;
    std::optional<Qt::TextElideMode> m_lineBreakMode;
    int m_maximumNumberOfLines = 1;
    double m_horizontalTitleMargin = 0;
    double m_verticalTitleMargin = 0;
    std::function<void(VQX3HoverButton*)> m_rightAction;
    VQX3HoverTooltip m_tooltip;
    Callback m_mouseEnteredCallback, m_mouseExitedCallback;
    unsigned m_currentButtonType = 0;
    VQX3ImageView* m_disabledIconImageView = nullptr;
    VQX3TextLabel* m_disabledTextFieldLabel = nullptr;
    // What the overlays show, as the last render left it, for overlays made later.
    struct OverlayLook {
        std::optional<double> opacity;
        QImage image;
        Qt::Alignment alignment = Qt::AlignCenter;
        std::optional<QFont> font;
        QString title;
        bool underlined = false;
        QColor color;
    } m_overlayLook;
    bool m_setUp = false;
    QImage m_image, m_alternateImage;
    QColor m_shownTitleColor;
    bool m_shownUnderline = false;
    // The baseline offset and line break the title was last rendered with.
    double m_shownBaselineOffset = 0;
    std::optional<Qt::TextElideMode> m_shownLineBreakMode;
    QColor m_layerBackgroundColor;
    double m_layerCornerRadius = 0;
    double m_layerBorderWidth = 0;
    QColor m_layerBorderColor;
    std::shared_ptr<VQX3ButtonCell> m_buttonCell;

protected:
    void setLayerBackgroundColor(const QColor& color);
    void setOverlayImage(const QImage& image);
};

// An on/off button with images and backgrounds of its own for the on state.
class VQX3ToggleButton : public VQX3HoverButton {
    Q_OBJECT
public:
    explicit VQX3ToggleButton(QWidget* parent = nullptr);
    // A toggle whose image and title the cell places.
    VQX3ToggleButton(std::shared_ptr<VQX3ButtonCell> buttonCell, QWidget* parent);
    bool state() const { return isChecked(); }
    void setState(bool on);
    QImage alternateNormalImage() const { return m_alternateNormalImage; }
    void setAlternateNormalImage(const QImage& image);
    void setAlternateHoverImage(const QImage& image);
    void setAlternateDisabledImage(const QImage& image);
    void setAlternateDisabledHoverImage(const QImage& image);
    void setAlternateBackgroundColor(const QColor& color) { m_alternateBackgroundColor = color; }
    void setAlternateHoverBackgroundColor(const QColor& color) { m_alternateHoverBackgroundColor = color; }
    void setButtonCursor(const QCursor& cursor) { setCursor(cursor); }
    void updateTitleAndImage() override;

private:
    QImage m_alternateHoverImage, m_alternateNormalImage, m_alternateDisabledImage, m_alternateDisabledHoverImage;
    QColor m_alternateBackgroundColor, m_alternateHoverBackgroundColor;
};

// A toggle button that opens a menu; when the menu closes it is enabled again and off.
class VQX3HoverWithMenuButton : public VQX3ToggleButton {
    Q_OBJECT
public:
    explicit VQX3HoverWithMenuButton(QWidget* parent = nullptr);
    // The flow controller's delegate, for as long as the button lives.
    std::shared_ptr<VQX3MenuFlowControlerDelegate> menuDelegate() const { return m_menuDelegate; }
    void menuDidClose();

private:
    std::shared_ptr<VQX3MenuFlowControlerDelegate> m_menuDelegate;
};

// Pops its menu up at its top-left corner after the usual click handling.
class VQX3DropDownButton : public VQX3HoverButton {
    Q_OBJECT
public:
    using VQX3HoverButton::VQX3HoverButton;
    QMenu* menu() const;
    void setMenu(QMenu* menu);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<QMenu> m_menu;
};

// A bordered button with rounded corners (radius 9); the border follows the hover.
class VQX3RoundedButton : public VQX3HoverButton {
    Q_OBJECT
public:
    explicit VQX3RoundedButton(QWidget* parent = nullptr);
    // Each colour shows at once when it belongs to the current hover state: no control
    // here is enabled again when it is loaded, which is what first shows the border.
    void setNormalBorderColor(const QColor& color);
    void setHoverBorderColor(const QColor& color);
    QColor borderColor() const { return m_borderColor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_normalBorderColor, m_hoverBorderColor, m_borderColor;
};

// A round picture; while hovered it is drawn at its own width, centred vertically.
class VQX3UserAvatarButton : public VQX3HoverButton {
    Q_OBJECT
public:
    using VQX3HoverButton::VQX3HoverButton;
    // The picture is the round one alone: the button keeps no image of its own.
    void setNormalImage(const QImage& image) override;
    void updateTitleAndImage() override;
    QRectF imageFrame() const { return m_imageFrame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF m_imageFrame;
};
