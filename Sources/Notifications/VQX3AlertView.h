#pragma once

#include "Sources/Core/VQX3AlertButtonModel.h"

#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class VQX3IntrinsicallySizeableTextView;
class QScrollArea;
class QVBoxLayout;
class VQX3ImageView;
class VQX3PlainButton;
class VQX3Timer;
class VQX3ToggleButton;

// The content of every in-window alert: a column of elements (emblem or animation,
// title, message, an optional custom view, an optional "Don't show me this again"
// check box, a separator and full-width buttons) laid out for an alert 240 wide.
// The staging form shows a title, a top message, a scrolling block of text and a
// bottom message above the buttons. Each building step is virtual and the append
// operations are open, so that derived panels replace single steps; a derived panel
// calls one of the build operations from its own constructor.
class VQX3AlertView : public VQX3LineView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3AlertView");
    using ButtonHandler = std::function<void(qint64 index)>;
    using DontShowAgainHandler = std::function<void(qint64 index, bool ticked)>;
    static constexpr int AlertWidth = 240;
    static constexpr int SideMargin = 16;
    static constexpr int TopMargin = 16;
    static constexpr int ButtonHeight = 30;
    static constexpr int LineHeight = 2;
    static constexpr int MinimumElementHeight = 10;
    static constexpr int ScrollViewMinimumHeight = 35;
    static constexpr int ScrollViewMaximumHeight = 70;

    struct Content {
        QString title;
        QString message;
        QList<QImage> animationImages;
        double animationTickInterval = 0;
        QList<VQX3AlertButtonModel> buttonModels;
        QWidget* customView = nullptr;
        DontShowAgainHandler dontShowAgainCheckboxHandler;
    };

    explicit VQX3AlertView(QWidget* parent = nullptr);
    ~VQX3AlertView() override;

    // The main form; an absent emblem gives no image.
    static VQX3AlertView* create(const Content& content, ButtonHandler buttonHandler, QWidget* parent = nullptr);
    static VQX3AlertView* createStaging(const QString& title, const QString& topMessage, const QString& bottomMessage,
                                        const QString& scrollViewText, const QList<VQX3AlertButtonModel>& buttonModels,
                                        ButtonHandler buttonHandler, QWidget* parent = nullptr);
    void buildMainForm(const Content& content, ButtonHandler buttonHandler);
    void buildStagingForm(const QString& title, const QString& topMessage, const QString& bottomMessage,
                          const QString& scrollViewText, const QList<VQX3AlertButtonModel>& buttonModels,
                          ButtonHandler buttonHandler);

    using QWidget::setEnabled;
    // Every button whose title equals the given one.
    void setEnabled(bool enabled, const QString& buttonWithTitle);
    // The action of every button: the handler gets the index, then the check-box
    // handler gets the index and the check box's state.
    virtual void buttonClicked(int tag);
    // The keyboard's buttons: Return presses the default one (the first enabled), Escape
    // the cancelling one (titled Cancel, or the only button).
    VQX3PlainButton* defaultButton() const;
    VQX3PlainButton* cancelButton() const;
    // Gives the default button the focus; false without one.
    bool focusDefaultButton();
    // Adds the view to the container, centred, 240 wide.
    void showInView(QWidget* container);
    // The height the column needs at its width.
    int preferredHeight() const;

    ButtonHandler buttonHandler() const { return m_buttonHandler; }
    void setButtonHandler(ButtonHandler handler) { m_buttonHandler = std::move(handler); }
    DontShowAgainHandler dontShowAgainCheckboxHandler() const { return m_dontShowAgainCheckboxHandler; }
    QList<VQX3PlainButton*> buttons() const { return m_buttons; }
    VQX3ToggleButton* checkboxButton() const { return m_checkboxButton; }
    VQX3ImageView* imageView() const { return m_imageView; }
    QList<QImage> animationImages() const { return m_animationImages; }
    int currentAnimationFrame() const { return m_frame; }
    bool isAnimating() const { return m_rotationTimer != nullptr; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* messageLabel() const { return m_messageLabel; }
    QScrollArea* scrollView() const { return m_scrollView; }
    QWidget* previousView() const { return m_previousView; }
    void setPreviousView(QWidget* view) { m_previousView = view; }
    // A derived panel that builds its own message row names its label here.
    void setMessageLabel(QLabel* label) { m_messageLabel = label; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    virtual void setupView();
    virtual void setupAnimationViewWithImages(const QList<QImage>& images, double tickInterval);
    virtual void setupTitleViewWithTitle(const QString& title);
    virtual void setupMessageViewWithMessage(const QString& message, double topMargin);
    virtual void setupCustomViewWithView(QWidget* customView);
    virtual void setupCheckboxViewWithHandler(DontShowAgainHandler handler);
    virtual void setupButtonsViewWithButtons(const QList<VQX3AlertButtonModel>& models);

    // Each appends one element below the given view (at the top without one) and
    // returns it; previousView is left to the caller.
    QLabel* appendLabelAfterView(QWidget* view, double sideMargins, double topMargin);
    VQX3ImageView* appendImageViewAfterView(QWidget* view, double sideMargins, double topMargin);
    VQX3PlainButton* appendButtonAfterView(QWidget* view, double sideMargins, double topMargin);
    VQX3LineView* appendLineViewAfterView(QWidget* view, double sideMargins, double topMargin);
    QWidget* appendCustomView(QWidget* customView, QWidget* afterView, double topMargin, double sideMargins);
    VQX3ToggleButton* appendCheckboxAfterView(QWidget* view, double topMargin);
    QScrollArea* appendScrollViewAfterView(QWidget* view, QWidget* documentView, double sideMargins, double topMargin);
    // The read-only text block of the staging form (not appended).
    VQX3IntrinsicallySizeableTextView* setupTextViewWithString(const QString& text);
    // Styles a button as the column's buttons are styled.
    void styleButton(VQX3PlainButton* button, const VQX3AlertButtonModel& model, int index);
    // Pins the bottom of the column to the last element.
    void finishColumn(double bottomMargin);

    QList<VQX3PlainButton*> m_buttons;

private:
    void insertElement(QWidget* element, QWidget* afterView, double sideMargins, double topMargin,
                       Qt::Alignment alignment = {});
    void showFrame(int frame);

    QVBoxLayout* m_column = nullptr;
    QWidget* m_previousView = nullptr;
    ButtonHandler m_buttonHandler;
    DontShowAgainHandler m_dontShowAgainCheckboxHandler;
    std::unique_ptr<VQX3Timer> m_rotationTimer;
    QList<QImage> m_animationImages;
    int m_frame = 0;
    VQX3ImageView* m_imageView = nullptr;
    VQX3ToggleButton* m_checkboxButton = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_messageLabel = nullptr;
    QScrollArea* m_scrollView = nullptr;
};
