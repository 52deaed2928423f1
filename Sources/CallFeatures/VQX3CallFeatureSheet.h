#pragma once

#include "Sources/Windows/VQX3SheetViewController.h"

#include <QList>
#include <QString>

inline const QString VQX3AutomationFeatureSheetTitleIdentifier =
    QStringLiteral("VQX3AutomationFeatureSheetTitleIdentifier");
inline const QString VQX3AutomationFeatureSheetCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationFeatureSheetCancelButtonIdentifier");
inline const QString VQX3AutomationFeatureSheetOKButtonIdentifier =
    QStringLiteral("VQX3AutomationFeatureSheetOKButtonIdentifier");

class QLabel;
class QLineEdit;
class QVBoxLayout;
class VQX3HoverButton;
class VQX3TextLabel;

// The frame of the panel's small editors: a dark sheet with a bold title over the
// editors and OK and Cancel below; OK starts disabled. Sheet and window carry the
// feature panel's alert identifier, so alerts raised while it is open find it and not
// the main window; the window is clear, so that the sheet's own dark, slightly
// transparent background is all that shows.
class VQX3CallFeatureSheet : public VQX3SheetViewController {
    Q_OBJECT
public:
    VQX3CallFeatureSheet(const QString& title, QWidget* host);

    VQX3HoverButton* okButton() const { return m_okButton; }
    VQX3HoverButton* cancelButton() const { return m_cancelButton; }
    VQX3TextLabel* sheetTitleTextField() const { return m_sheetTitle; }
    // The warning line that takes the title's place: its picture and text.
    QWidget* headerAlertView() const { return m_headerAlertView; }
    QLabel* headerTitleTextField() const { return m_headerTitleTextField; }

    // The header's two states: the sheet's title, or the warning line with a text.
    void showNormalHeader();
    void showHeaderAlertWithText(const QString& text);

    // A single-line editor that refuses any edit holding a control character
    // (categories Cc and Cf), under a bold caption.
    QLineEdit* addEditor(const QString& caption, const QString& objectName, const QString& text);
    // The bold caption over an editor made by addEditor.
    VQX3TextLabel* captionOf(QLineEdit* editor) const;
    static bool containsControlCharacter(const QString& text);
    // The tooltip of an editable number from 16 characters on; a number the user may
    // not change says so, with the number on a second line from 16 characters on.
    static QString numberTooltip(const QString& number, bool editable);

protected:
    void paintEvent(QPaintEvent* event) override;
    // The tooltips of the label and number editors as their texts now are.
    void updateTooltip(QLineEdit* label, QLineEdit* number, bool numberEditable);
    QVBoxLayout* editorsLayout() const { return m_editors; }
    virtual void apply() = 0;

private:
    VQX3TextLabel* m_sheetTitle = nullptr;
    QWidget* m_headerAlertView = nullptr;
    QLabel* m_headerTitleTextField = nullptr;
    QVBoxLayout* m_editors = nullptr;
    QList<QLineEdit*> m_editorFields;
    QList<VQX3TextLabel*> m_editorCaptions;
    VQX3HoverButton* m_okButton = nullptr;
    VQX3HoverButton* m_cancelButton = nullptr;
};
