#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QListView;
class QTextEdit;
class VQX3ProgressIndicator;

// Who hears a click on the "New Message" banner.
class VQX3ConversationNewMessageBannerViewDelegate {
public:
    virtual ~VQX3ConversationNewMessageBannerViewDelegate() = default;
    virtual void newMessageBannerViewWasClicked() {}
};

// The "New Message" banner over the newest end of the message table: a blue-grey strip
// with its title. A click writes "Banner clicked" to the log and tells the delegate.
class VQX3ConversationNewMessageBannerView : public QAbstractButton {
public:
    explicit VQX3ConversationNewMessageBannerView(QWidget* parent = nullptr);

    void setDelegate(std::weak_ptr<VQX3ConversationNewMessageBannerViewDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    QLabel* titleTextField() const { return m_titleTextField; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void commonInit();
    void mouseDownAction();

    std::weak_ptr<VQX3ConversationNewMessageBannerViewDelegate> m_delegate;
    QPointer<QLabel> m_titleTextField;
};

// The view of one open conversation. The controller builds its elements and hands them
// over at awakeFromNib, which gives them their looks; the view then answers the
// scrolling, banner, loading-indicator and attachment-warning operations and puts the
// keyboard into the text input when the input area is clicked. It keeps no state of
// the conversation.
class VQX3ConversationView : public QWidget {
public:
    // The elements the view gives a look to or acts on; missing ones are passed over.
    struct Elements {
        QPointer<QWidget> topBarContainerView;
        QPointer<QWidget> topSeparatorLineView;
        QPointer<QWidget> subjectContainerView;
        QPointer<QWidget> separatorView;
        QPointer<QListView> flippedTableView;
        QPointer<VQX3ProgressIndicator> progressIndicator;
        QPointer<VQX3ConversationNewMessageBannerView> bannerNewMessageView;
        QPointer<QLabel> typingLabel;
        QPointer<QWidget> bottomSeparatorLineView;
        QPointer<QWidget> bottomContainerView;
        QPointer<QWidget> bottomBorderView;
        QPointer<QTextEdit> inputMessageTextView;
        QPointer<QAbstractButton> attachmentButton;
        QPointer<QAbstractButton> doneButton;
        QPointer<QAbstractButton> participantListButton;
    };
    inline static const QString WarningAttachmentViewIdentifier =
        QStringLiteral("VQX3AutomationQIBAttachmentWarningViewIdentifier");
    // The loading indicator's distance from the message area's centre, as the layout's
    // constraint constant measures it (positive towards the top).
    static std::optional<double> progressIndicatorConstant(unsigned position, double scrollViewHeight,
                                                           double indicatorHeight);

    explicit VQX3ConversationView(QWidget* parent = nullptr);

    // Takes the elements, gives them their looks and makes the warning overlay.
    void awakeFromNib(const Elements& elements, const QString& warningLabelIdentifier);

    // The newest end of the conversation is in view (at most 5 points away).
    bool isAtBottom() const;
    void moveScrollToBottom();
    void setNewMessageBannerViewHidden(bool hidden);
    // Moves the loading indicator to the top (0), the middle (1) or the bottom (2) of the
    // message area; any other value leaves it where it is. The view redraws at once.
    void setProgresIndicatorPosition(unsigned position);
    double progressIndicatorVerticalConstant() const { return m_progressConstant; }
    void setAttachmentWarningHidden(bool hidden);
    void setAttachmentWarningLabelString(const QString& text);
    bool attachmentWarningHidden() const;
    void setAttachmentButtonEnabled(bool enabled);

    QWidget* warningAttachmentView() const { return m_warningAttachmentView; }
    QLabel* warningLabel() const { return m_warningLabel; }
    const Elements& elements() const { return m_elements; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupViews(const QString& warningLabelIdentifier);
    void placeProgressIndicator();
    void placeWarning();

    Elements m_elements;
    QPointer<QWidget> m_warningAttachmentView;
    QPointer<QLabel> m_warningLabel;
    double m_progressConstant = 0;
};
