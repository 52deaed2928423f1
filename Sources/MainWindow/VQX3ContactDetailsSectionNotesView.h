#pragma once

#include <QPlainTextEdit>
#include <QWidget>

inline const QString VQX3AutomationContactDetailsSectionNotesViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionNotesViewIdentifier");

inline const QString VQX3AutomationContactDetailsSectionNotesViewRemoveTextButtonIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionNotesViewRemoveTextButtonIdentifier");
inline const QString VQX3AutomationContactDetailsSectionNotesViewLineViewIdentifier =
    QStringLiteral("VQX3AutomationContactDetailsSectionNotesViewLineViewIdentifier");

class QToolButton;
class VQX3ElidedLabel;

// The wrapping text of the notes: at most maxLength characters (what is pasted beyond is
// cut where a character ends), as high as its lines, read-only but selectable where the
// notes may not be changed.
class VQX3ContactDetailsNotesTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int DefaultMaxLength = 1024;

    explicit VQX3ContactDetailsNotesTextField(QWidget* parent = nullptr);
    // Shows the text as it is: the limit applies to what the user types or pastes.
    void setNotesText(const QString& text);
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }
    QSize sizeHint() const override;
    // Any width: the text wraps to what the pane gives it.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void keepToMaxLength();
    void updateHeight();

    int m_maxLength = DefaultMaxLength;
    int m_textHeight = 0;
    bool m_settingText = false;
};

// The notes section of the contact details: a grey header above one wrapping text field
// with the contact's notes, editable only when the section is made so. Nobody is told of
// typing: the owner reads notes() when it saves. The section can collapse to no height.
class VQX3ContactDetailsSectionNotesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int HeaderMargin = 14;
    static constexpr int NotesLeftMargin = 35;
    static constexpr int NotesRightMargin = 8;
    static constexpr int NotesVerticalMargin = 13;
    static constexpr int NotesMinimumHeight = 44;

    explicit VQX3ContactDetailsSectionNotesView(bool editModeActive, QWidget* parent = nullptr);

    bool editModeActive() const { return m_editModeActive; }
    QWidget* headerView() const { return m_headerView; }
    VQX3ElidedLabel* headerLabel() const { return m_headerLabel; }
    QWidget* notesView() const { return m_notesView; }
    VQX3ContactDetailsNotesTextField* notesTextField() const { return m_notesTextField; }
    // As in every field of the pane: a clear button and an underline that show only while
    // the notes are edited.
    QToolButton* removeTextButton() const { return m_removeTextButton; }
    QWidget* lineView() const { return m_lineView; }
    bool isShowingEditDecorations() const { return m_editing; }

    // The title, shown in capitals.
    void setHeader(const QString& text);
    void setNotesPlaceholderString(const QString& text);
    // A null text leaves the notes as they are.
    void setNotes(const QString& text);
    QString notes() const;
    // True collapses the section to no height; false shows it again, its text unchanged.
    void setViewHidden(bool hidden);
    bool isViewHidden() const { return m_viewHidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void inEditMode(bool editing);

    bool m_editModeActive = false;
    bool m_editing = false;
    QToolButton* m_removeTextButton = nullptr;
    QWidget* m_lineView = nullptr;
    bool m_viewHidden = false;
    QWidget* m_headerView = nullptr;
    VQX3ElidedLabel* m_headerLabel = nullptr;
    QWidget* m_notesView = nullptr;
    VQX3ContactDetailsNotesTextField* m_notesTextField = nullptr;
};
