#pragma once

#include "VQX3ContactDetailsTextField.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

inline const QString VQX3AutomationContactDetailsEditableFieldViewInputTextFieldIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsEditableFieldViewInputTextFieldIdentifier");
inline const QString VQX3AutomationContactDetailsEditableFieldViewLineViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsEditableFieldViewLineViewIdentifier");
inline const QString VQX3AutomationContactDetailsEditableFieldViewRemoveTextButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsEditableFieldViewRemoveTextButtonIdentifier");

class QToolButton;

// Told of every change of a field's text the user makes.
class VQX3ContactDetailsEditableFieldViewDelegate {
public:
    virtual ~VQX3ContactDetailsEditableFieldViewDelegate() = default;
    virtual void didchangedValueInField() = 0;
};

// One text entry of the contact details pane (names, company, address, manager,
// department), read-only or editable: a borderless input with a clear button and an
// underline that show only while the text is edited, a length limit applied to what
// the user types, and a plain or red "required" placeholder.
class VQX3ContactDetailsEditableFieldView : public QWidget, private VQX3ContactDetailsTextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int DefaultMaxLength = 256;

    explicit VQX3ContactDetailsEditableFieldView(QWidget* parent = nullptr);
    // The text cut to at most maxLength UTF-16 units at the last whole character.
    static QString truncatedText(const QString& text, int maxLength);

    VQX3ContactDetailsTextField* inputTextField() const { return m_inputTextField; }
    QToolButton* removeTextButton() const { return m_removeTextButton; }
    QWidget* lineView() const { return m_lineView; }

    void setDelegate(VQX3ContactDetailsEditableFieldViewDelegate* delegate) { m_delegate = delegate; }
    // A tag owners use to tell their fields apart (0 first name, 1 last name, ...).
    void setType(unsigned type) { m_type = type; }
    unsigned type() const { return m_type; }

    // Shows the text as it is (the limit applies to the next change); a null text is ignored.
    void setString(const QString& text);
    QString stringValue() const;
    int length() const { return int(stringValue().size()); }
    int count() const { return length(); }
    void setPlaceholderString(const QString& text);
    void setRequiredPlaceholderString(const QString& text);
    // True: the plain placeholder; false: the red "required" one, where one was given.
    void updateRequired(bool filled);
    bool showsRequiredPlaceholder() const { return m_showsRequired; }
    void setFontColor(const QColor& color);
    void setFontType(const QFont& font);
    void setMaxLength(int length) { m_maxLength = std::max(0, length); }
    int maxLength() const { return m_maxLength; }
    void editable(bool editable);
    bool isEditable() const;
    // A disabled field can be neither edited nor selected, and its edit display stays.
    void setDisabled(bool disabled);
    bool isDisabled() const { return m_disabled; }
    // Shows or hides the clear button and the underline (not while disabled).
    void inEditMode(bool editing) override;
    bool isShowingEditDecorations() const { return m_editing; }
    // The clear button: empties the text and reports it once.
    void removeText();

    // The Tab-key chain: the input is what takes the focus; a disabled input is skipped.
    bool keyNavigationEnabled() const;
    QWidget* firstKeyView() const { return m_inputTextField; }
    void setNextKeyNavigatableObject(VQX3ContactDetailsEditableFieldView* next);
    VQX3ContactDetailsEditableFieldView* nextKeyNavigatableObject() const { return m_next; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChangedByUser();

    VQX3ContactDetailsTextField* m_inputTextField = nullptr;
    QToolButton* m_removeTextButton = nullptr;
    QWidget* m_lineView = nullptr;
    VQX3ContactDetailsEditableFieldViewDelegate* m_delegate = nullptr;
    QPointer<VQX3ContactDetailsEditableFieldView> m_next;
    int m_maxLength = DefaultMaxLength;
    QString m_placeholderStringValue;
    QString m_requiredPlaceholderStringValue;
    QString m_accessibleTitle;
    QFont m_textfieldFont;
    bool m_disabled = false;
    bool m_editing = false;
    bool m_showsRequired = false;
    unsigned m_type = 0;
};
