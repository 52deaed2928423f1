#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>

class QLineEdit;
class QLabel;
class VQX3HoverButton;
#include "Sources/Toolkit/VQX3Popover.h"

class VQX3PresentationOnlyModeCallbackViewControllerDelegate {
public:
    virtual ~VQX3PresentationOnlyModeCallbackViewControllerDelegate() = default;
    virtual void presentationOnlyModeCallBackDidCallActionWithCallbackNumber(const QString& number,
                                                                             const QVariant& item) = 0;
};

// Asks for the number to be called back on in presentation-only mode: offers the
// number used last and remembers the last five. Call is offered only with a number.
class VQX3PresentationOnlyModeCallbackNumberViewController : public QWidget {
    Q_OBJECT
public:
    explicit VQX3PresentationOnlyModeCallbackNumberViewController(const QString& description);
    ~VQX3PresentationOnlyModeCallbackNumberViewController() override;

    void
    setPresentationOnlyModeDelegate(std::weak_ptr<VQX3PresentationOnlyModeCallbackViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    QVariant item() const { return m_item; }
    void setItem(const QVariant& item) { m_item = item; }
    void showCallbackPopoverRelativeToRect(const QRectF& rect, QWidget* view);
    void callAction();
    void clearInputField();
    void setClearButtonVisibility(bool shown);

    QLineEdit* inputTextField() const { return m_inputTextField; }
    VQX3HoverButton* callButton() const { return m_callButton; }
    VQX3HoverButton* clearButton() const { return m_clearButton; }
    VQX3Popover* popover() const { return m_popover; }

private:
    void textDidChange();
    QString m_viewDescription;
    QVariant m_item;
    std::weak_ptr<VQX3PresentationOnlyModeCallbackViewControllerDelegate> m_delegate;
    QPointer<VQX3Popover> m_popover;
    QLabel* m_descriptionLabel = nullptr;
    QLineEdit* m_inputTextField = nullptr;
    VQX3HoverButton* m_clearButton = nullptr;
    VQX3HoverButton* m_callButton = nullptr;
};
