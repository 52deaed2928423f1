#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

inline const QString VQX3AutomationTabBarSearchFieldIdentifier =
    QStringLiteral("VQX3AutomationTabBarSearchFieldIdentifier");

class QLineEdit;
class QPushButton;
class QLabel;
class VQX3ClickableTableViewDelegate;
class VQX3CustomComboBoxMenu;
class VQX3EditableComboBoxViewController;
class VQX3Popover;
class VQX3TextField;

// Both operations are optional.
class VQX3EditableComboBoxViewControllerDelegate {
public:
    virtual ~VQX3EditableComboBoxViewControllerDelegate() = default;
    virtual void editableComboBoxViewControllerDidFinishEditing(VQX3EditableComboBoxViewController*) {}
    virtual void editableComboBoxViewControllerDidChangeText(VQX3EditableComboBoxViewController*) {}
};

// A one-line input with a clear button and a show-list button at its right end; the
// search variant has a magnifier at its left end.
class VQX3EditableComboBoxView : public QWidget {
    Q_OBJECT
public:
    inline static const int ButtonWidth = 22;
    explicit VQX3EditableComboBoxView(bool forSearch = false, QWidget* parent = nullptr);

    VQX3TextField* inputTextField() const { return m_inputTextField; }
    QPushButton* clearTextFieldButton() const { return m_clearTextFieldButton; }
    QPushButton* showListButton() const { return m_showListButton; }
    QLabel* searchIndicator() const { return m_searchIndicator; }
    QWidget* textFieldContainer() const { return m_textFieldContainer; }
    // The clear button is 22 points wide in editable mode, collapsed otherwise.
    void setEditableMode(bool editable);
    bool editableMode() const { return m_editableMode; }

private:
    QPushButton* setupButtonWithNormalImaga(const QString& image, const QString& alternateImage);
    VQX3TextField* m_inputTextField = nullptr;
    QPushButton* m_clearTextFieldButton = nullptr;
    QPushButton* m_showListButton = nullptr;
    QLabel* m_searchIndicator = nullptr;
    QWidget* m_textFieldContainer = nullptr;
    bool m_editableMode = false;
};

class VQX3EditableComboBoxViewController : public QObject {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3EditableComboBoxViewController");
    explicit VQX3EditableComboBoxViewController(bool forSearch = false, QWidget* parent = nullptr);
    ~VQX3EditableComboBoxViewController() override;

    VQX3EditableComboBoxView* editableComboBoxView() const { return m_view; }
    VQX3CustomComboBoxMenu* comboBoxMenu() const { return m_comboBoxMenu; }
    VQX3Popover* menuPopover() const { return m_menuPopover.get(); }
    void setDelegate(std::weak_ptr<VQX3EditableComboBoxViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    double menuYOffset() const { return m_menuYOffset; }
    void setMenuYOffset(double offset) { m_menuYOffset = offset; }
    double menuXOffset() const { return m_menuXOffset; }
    void setMenuXOffset(double offset) { m_menuXOffset = offset; }
    double menuAditionalWidth() const { return m_menuAditionalWidth; }
    void setMenuAditionalWidth(double width) { m_menuAditionalWidth = width; }

    void setPlaceholderString(const QString& placeholder);
    void setComboboxEnabled(bool enabled);
    void setDataArray(const QStringList& data);
    // The live list the popup shows.
    std::shared_ptr<QStringList> dataArray() const { return m_itemList; }
    QString text() const;
    void setText(const QString& text);
    // The input while it is being edited (it has the keyboard focus), otherwise none.
    QLineEdit* textEditor() const;
    void clearTextFieldAction();
    void showListAction();
    void showContextMenuForItemCount(qint64 count);
    void tableViewDidClickedRow(qint64 row);
    bool showingList() const;

    // The list's anchor in the show-list button's top-left coordinates.
    static QRectF listAnchor(const QSizeF& button, double xOffset, double yOffset);

private:
    void controlTextDidChange();
    void noteComboBoxDidFinishEditing();
    void noteComboBoxDidChangeText();
    QString description() const;
    std::weak_ptr<VQX3EditableComboBoxViewControllerDelegate> m_delegate;
    double m_menuYOffset = 0;
    double m_menuXOffset = 0;
    double m_menuAditionalWidth = 0;
    // The view belongs to the parent it was made with; made without one, it is this
    // controller's until a parent takes it in (m_view observes it either way).
    QPointer<VQX3EditableComboBoxView> m_view;
    std::unique_ptr<VQX3EditableComboBoxView> m_parentlessView;
    // The list, in the popover's Qt tree.
    VQX3CustomComboBoxMenu* m_comboBoxMenu = nullptr;
    // A window of its own: the controller owns it.
    std::unique_ptr<VQX3Popover> m_menuPopover;
    std::shared_ptr<QStringList> m_itemList;
    std::shared_ptr<VQX3ClickableTableViewDelegate> m_tableDelegate;
};
