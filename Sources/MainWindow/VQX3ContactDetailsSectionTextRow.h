#pragma once

#include <QImage>
#include <QWidget>

#include <any>

inline const QString VQX3AutomationContactDetailsSectionTextRowIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionTextRowIdentifier");
inline const QString VQX3AutomationContactDetailsSectionTextRowValueIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionTextRowValueIdentifier");
inline const QString VQX3AutomationContactDetailsSectionTextRowActionIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionTextRowActionIdentifier");

class VQX3ContactDetailsSectionTextRow;
class VQX3ElidedLabel;
class VQX3HoverButton;

// Told of a click on a text row's button, with the object the owner attached to the row.
class VQX3ContactDetailsSectionTextRowDelegate {
public:
    virtual ~VQX3ContactDetailsSectionTextRowDelegate() = default;
    virtual void contactDetailsSectionTextRow(VQX3ContactDetailsSectionTextRow* row, const std::any& object) = 0;
};

// One row of a text section: a text cut at the tail and, when the row is given an image,
// a 40-point button at its right end that reports the row's object to the delegate.
class VQX3ContactDetailsSectionTextRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int LeftMargin = 35;
    static constexpr int Padding = 8;
    static constexpr int ButtonWidth = 40;
    // The standard space between the last element and the row's right edge.
    static constexpr int RightMargin = 20;

    explicit VQX3ContactDetailsSectionTextRow(bool inEditMode, QWidget* parent = nullptr);

    VQX3ElidedLabel* textValueField() const { return m_textValueField; }
    VQX3HoverButton* actionButton() const { return m_actionButton; }
    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int index) { m_rowIndex = index; }
    const std::any& object() const { return m_object; }
    void setObject(std::any object) { m_object = std::move(object); }
    VQX3ContactDetailsSectionTextRowDelegate* delegate() const { return m_delegate; }
    void setDelegate(VQX3ContactDetailsSectionTextRowDelegate* delegate) { m_delegate = delegate; }
    // Kept for the owner; the row looks the same either way.
    bool inEditMode() const { return m_inEditMode; }
    void setEditMode(bool inEditMode) { m_inEditMode = inEditMode; }

    void configureWithString(const QString& text) { configureWithString(text, QImage()); }
    // A null image gives the button no width.
    void configureWithString(const QString& text, const QImage& actionButtonImage);
    // The button's action.
    void actionButtonClicked();

private:
    VQX3ElidedLabel* m_textValueField = nullptr;
    VQX3HoverButton* m_actionButton = nullptr;
    int m_rowIndex = 0;
    std::any m_object;
    VQX3ContactDetailsSectionTextRowDelegate* m_delegate = nullptr;
    bool m_inEditMode = false;
};
