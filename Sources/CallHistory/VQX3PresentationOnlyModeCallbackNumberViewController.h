#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QObject>

#include <memory>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QRect;
class QWidget;
class VQX3HoverButton;
class VQX3Popover;

inline const QString VQX3AutomationPresentationOnlyModeCallbackNumberViewControllerIdentifier =
    QStringLiteral("VQX3AutomationPresentationOnlyModeCallbackNumberViewControllerIdentifier");
inline const QString VQX3AutomationPresentationOnlyModeCallbackPopoverIdentifier =
    QStringLiteral("VQX3AutomationPresentationOnlyModeCallbackPopoverIdentifier");
inline const QString VQX3AutomationPresentationOnlyModeDescriptionIdentifier =
    QStringLiteral("VQX3AutomationPresentationOnlyModeDescriptionIdentifier");
inline const QString VQX3AutomationPresentationOnlyModeCallbackNumberIdentifier =
    QStringLiteral("VQX3AutomationPresentationOnlyModeCallbackNumberIdentifier");
inline const QString VQX3AutomationPresentationOnlyModeClearButtonIdentifier =
    QStringLiteral("VQX3AutomationPresentationOnlyModeClearButtonIdentifier");
inline const QString VQX3AutomationPresentationOnlyModeCallButtonIdentifier =
    QStringLiteral("VQX3AutomationPresentationOnlyModeCallButtonIdentifier");
inline const QString VQX3AutomationPresentationOnlyModeCallbackNumberViewIdentifier =
    QStringLiteral("VQX3AutomationPresentationOnlyModeCallbackNumberViewIdentifier");

// Told the callback number chosen for a presentation-only join.
class VQX3PresentationOnlyModeCallbackViewControllerDelegate {
public:
    virtual ~VQX3PresentationOnlyModeCallbackViewControllerDelegate() = default;
    virtual void presentationOnlyModeCallBackDidCallActionWithCallbackNumber(const QString& number,
                                                                             const QVariant& item) = 0;
};

// The popover that asks for the number the portal calls back in presentation-only
// mode. The field starts with the number used last; "Call" stores the number as the
// most recently used one, hands it (with the item) to the delegate and closes.
class VQX3PresentationOnlyModeCallbackNumberViewController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3PresentationOnlyModeCallbackNumberViewController");

    explicit VQX3PresentationOnlyModeCallbackNumberViewController(const QString& description);
    ~VQX3PresentationOnlyModeCallbackNumberViewController() override;

    void setPresentationOnlyModeDelegate(std::weak_ptr<VQX3PresentationOnlyModeCallbackViewControllerDelegate> d) {
        m_delegate = std::move(d);
    }
    void setItem(const QVariant& item) { m_item = item; }
    const QVariant& item() const { return m_item; }

    // Shows the popover next to the rectangle of the view: a rectangle of the given one's
    // size whose origin is a quarter of the popover's width left of the given one's
    // horizontal middle, at its vertical middle (measured from the bottom left).
    void showCallbackPopoverRelativeToRect(const QRect& rect, QWidget* view);
    // That rectangle in the view's top-left coordinates, the given one being in the view's
    // coordinates and as tall as it (a window's frame in its content view is at 0, 0).
    static QRect anchorRectForRect(const QRect& rect, int popoverWidth);
    VQX3Popover* popover() const;
    QWidget* view() const { return m_view; }
    QLineEdit* numberField() const { return m_numberField; }
    VQX3HoverButton* callButton() const { return m_callButton; }
    QLabel* descriptionLabel() const { return m_descriptionLabel; }
    VQX3HoverButton* clearButton() const { return m_clearButton; }
    void callAction();
    void clearInputField();
    // 22 points wide while shown, 0 while hidden; its opacity follows over 0.2 s.
    void setClearButtonVisibility(bool shown);

private:
    std::weak_ptr<VQX3PresentationOnlyModeCallbackViewControllerDelegate> m_delegate;
    QVariant m_item;
    QWidget* m_view = nullptr;
    QLabel* m_descriptionLabel = nullptr;
    QLineEdit* m_numberField = nullptr;
    VQX3HoverButton* m_callButton = nullptr;
    VQX3HoverButton* m_clearButton = nullptr;
    QGraphicsOpacityEffect* m_clearButtonOpacity = nullptr;
    QPointer<VQX3Popover> m_popover;
};
