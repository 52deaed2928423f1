#pragma once

#include <QLineEdit>

// Told, at the moment the user clicks into the field, whether it can be edited.
class VQX3ContactDetailsTextFieldDelegate {
public:
    virtual ~VQX3ContactDetailsTextFieldDelegate() = default;
    virtual void inEditMode(bool editing) = 0;
};

// The input of every editable field of the contact details: it reports a click with its
// own editability before handling it, and scrolls itself into sight when the keyboard
// focus comes to it, so Tab through the long form keeps the field in view.
class VQX3ContactDetailsTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit VQX3ContactDetailsTextField(QWidget* parent = nullptr);

    void setTextFieldDelegate(VQX3ContactDetailsTextFieldDelegate* delegate) { m_textFieldDelegate = delegate; }
    VQX3ContactDetailsTextFieldDelegate* textFieldDelegate() const { return m_textFieldDelegate; }
    bool isEditable() const { return !isReadOnly(); }
    // What the field shows: its whole text while it has the focus, else the text cut at
    // the tail with an ellipsis when it is longer than the field.
    QString displayedText() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;
    void scrollToVisible();

    VQX3ContactDetailsTextFieldDelegate* m_textFieldDelegate = nullptr;
};
