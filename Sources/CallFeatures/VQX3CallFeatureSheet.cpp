/*
 * Lays out the frame of the small editor sheets and leaves their content to subclasses. The
 * constructor stacks header, an empty editor column, a dividing line and the buttons; addEditor
 * fills the column afterwards. It also extends two parallel lists, by which captionOf pairs an
 * editor with its caption and paintEvent finds the editors to outline. OK runs the subclass's
 * apply and Cancel runs reject. OK has to be enabled through okButton() before it can be clicked.
 */
#include "VQX3CallFeatureSheet.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

namespace {

QColor sheetColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }

// Lowers everything after the first letter, so the default "OK" appears as "Ok" and "CANCEL" as
// "Cancel".
QString capitalisedTitle(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1).toLower();
}

// Refuses an edit as a whole when the text it would give holds a control character;
// the editor then keeps its text.
class ControlCharacterValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Never answers Intermediate: a line editor would accept such text while typing but hold back
    // its Return signal. Empty text is acceptable.
    State validate(QString& input, int&) const override {
        return VQX3CallFeatureSheet::containsControlCharacter(input) ? Invalid : Acceptable;
    }
};

VQX3HoverButton* sheetButton(const QString& title, const QString& name, QWidget* parent) {
    auto* button = new VQX3HoverButton(parent);
    button->setObjectName(name);
    button->setButtonTitle(title);
    button->setAccessibleName(title);
    button->setNormalTitleColor(sheetColor(QStringLiteral("VQX3MidOrange")));
    button->setHoverTitleColor(sheetColor(QStringLiteral("VQX3White")));
    button->setDisabledTitleColor(sheetColor(QStringLiteral("VQX3DarkGray")));
    button->setFixedHeight(24);
    return button;
}

} // namespace

VQX3CallFeatureSheet::VQX3CallFeatureSheet(const QString& title, QWidget* host) : VQX3SheetViewController(host) {
    setObjectName(VQX3FeaturesManagerAlertIdentifier);
    setClearWindowBackground(true);
    setFixedWidth(260);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(8);
    m_sheetTitle = new VQX3TextLabel(title, this);
    m_sheetTitle->setObjectName(VQX3AutomationFeatureSheetTitleIdentifier);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(VQX3FontExtension::scaledPixelSize(13));
    m_sheetTitle->setFont(bold);
    m_sheetTitle->setTextColor(sheetColor(QStringLiteral("VQX3White")));
    m_sheetTitle->setFixedHeight(17);
    column->addWidget(m_sheetTitle);
    // The warning line: its picture 40 by 30 and the warning in the captions' font.
    m_headerAlertView = new QWidget(this);
    auto* alert = new QHBoxLayout(m_headerAlertView);
    alert->setContentsMargins(0, 0, 0, 0);
    alert->setSpacing(6);
    auto* picture = new VQX3ImageView(m_headerAlertView);
    picture->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("alert-error-emblem")));
    picture->setFixedSize(40, 30);
    alert->addWidget(picture, 0, Qt::AlignVCenter);
    m_headerTitleTextField = new QLabel(m_headerAlertView);
    QFont caption = font();
    caption.setBold(true);
    caption.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    m_headerTitleTextField->setFont(caption);
    QPalette warning = m_headerTitleTextField->palette();
    warning.setColor(QPalette::WindowText, sheetColor(QStringLiteral("VQX3White")));
    m_headerTitleTextField->setPalette(warning);
    m_headerTitleTextField->setWordWrap(true);
    alert->addWidget(m_headerTitleTextField, 1);
    column->addWidget(m_headerAlertView);
    // Has to come after the title, the warning line and its label exist, because it uses all
    // three.
    showNormalHeader();
    // Stays empty here but already takes its place between header and dividing line, so editors
    // added later appear above the buttons.
    m_editors = new QVBoxLayout;
    m_editors->setSpacing(4);
    column->addLayout(m_editors);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    // A plain widget does not paint its palette's window colour by itself; without this the line
    // would be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, sheetColor(QStringLiteral("VQX3White")));
    line->setPalette(palette);
    column->addWidget(line);
    auto* buttons = new QHBoxLayout;
    m_cancelButton = sheetButton(capitalisedTitle(VQX3LocalizedString("VQX3Common.cancel", "Cancel")),
                                 VQX3AutomationFeatureSheetCancelButtonIdentifier, this);
    m_okButton = sheetButton(capitalisedTitle(VQX3LocalizedString("VQX3Common.OK", "OK")),
                             VQX3AutomationFeatureSheetOKButtonIdentifier, this);
    m_okButton->setEnabled(false);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    column->addLayout(buttons);
    // apply is pure virtual and must not be called while this constructor runs; the lambda delays
    // it until a click, when the subclass is complete.
    connect(m_okButton, &QAbstractButton::clicked, this, [this] { apply(); });
    connect(m_cancelButton, &QAbstractButton::clicked, this, &VQX3CallFeatureSheet::reject);
}

// Looks at category, not at visibility: a tab (Cc) is found, and so is a pasted left-to-right
// mark, U+200E (Cf), which the user could not see. Ordinary spaces pass.
bool VQX3CallFeatureSheet::containsControlCharacter(const QString& text) {
    for (const QChar c : text) {
        const auto category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format) {
            return true;
        }
    }
    return false;
}

QLineEdit* VQX3CallFeatureSheet::addEditor(const QString& caption, const QString& objectName, const QString& text) {
    auto* label = new VQX3TextLabel(caption, this);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    label->setFont(bold);
    label->setTextColor(sheetColor(QStringLiteral("VQX3White")));
    label->setFixedHeight(16);
    m_editors->addWidget(label);
    auto* editor = new QLineEdit(text, this);
    editor->setObjectName(objectName);
    editor->setAccessibleName(caption);
    // The validator judges later edits, not the text the editor starts with. The editor is its
    // parent and deletes it, since setValidator does not take ownership.
    editor->setValidator(new ControlCharacterValidator(editor));
    QFont regular = font();
    regular.setPixelSize(VQX3FontExtension::scaledPixelSize(12));
    editor->setFont(regular);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, sheetColor(QStringLiteral("VQX3NavyBlack")));
    palette.setColor(QPalette::Text, sheetColor(QStringLiteral("VQX3White")));
    palette.setColor(QPalette::Highlight, sheetColor(QStringLiteral("VQX3Azure")));
    editor->setPalette(palette);
    m_editors->addWidget(editor);
    // Both lists must grow together: captionOf relies on equal positions.
    m_editorFields << editor;
    m_editorCaptions << label;
    return editor;
}

// Gives null for an editor that addEditor did not make.
VQX3TextLabel* VQX3CallFeatureSheet::captionOf(QLineEdit* editor) const {
    const qsizetype index = m_editorFields.indexOf(editor);
    return index >= 0 ? m_editorCaptions.at(index) : nullptr;
}

void VQX3CallFeatureSheet::showNormalHeader() {
    m_headerTitleTextField->setText(QStringLiteral(""));
    m_sheetTitle->show();
    m_headerAlertView->hide();
}

// Title and warning are exchanged, never shown together. The warning row needs at least 30 pixels
// for its picture, against 17 for the title.
void VQX3CallFeatureSheet::showHeaderAlertWithText(const QString& text) {
    m_sheetTitle->hide();
    m_headerTitleTextField->setText(text);
    m_headerAlertView->show();
}

QString VQX3CallFeatureSheet::numberTooltip(const QString& number, bool editable) {
    if (editable) {
        // An empty result removes the tooltip: 15 characters give none, 16 give the whole number.
        // The limit counts characters and does not measure the field.
        return number.size() >= 16 ? number : QString();
    }
    QString tooltip = VQX3LocalizedString("VQX3FeaturesManagerAutodialNumberTooltip",
                                          "The autodial number is only editable by your admin.");
    if (number.size() >= 16) {
        tooltip += QStringLiteral("\n") + number;
    }
    return tooltip;
}

// Either editor may be null. The tooltips are a snapshot, so this has to be called again after a
// text or the field's width changes.
void VQX3CallFeatureSheet::updateTooltip(QLineEdit* label, QLineEdit* number, bool numberEditable) {
    if (number) {
        number->setToolTip(numberTooltip(number->text(), numberEditable));
    }
    if (label) {
        // The whole label when it is wider than its field.
        const QFontMetrics metrics(label->font());
        label->setToolTip(metrics.horizontalAdvance(label->text()) > label->contentsRect().width() ? label->text()
                                                                                                   : QString());
    }
}

void VQX3CallFeatureSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor background = sheetColor(QStringLiteral("VQX3NavyBlack"));
    background.setAlphaF(0.9);
    painter.fillRect(rect(), background);
    // The lines at the sides and under each editor.
    painter.setPen(QPen(sheetColor(QStringLiteral("VQX3MidGray")), 1));
    for (const QLineEdit* editor : std::as_const(m_editorFields)) {
        // A hidden editor keeps its old geometry, and its lines would otherwise be drawn around
        // nothing.
        if (editor->isHidden()) {
            continue;
        }
        // The editors are children of the sheet, so their geometry is already in the painter's
        // coordinates. An editor at (14, 50) of 232 by 20 gives a left line at x 13 and a bottom
        // line at y 70, each one pixel outside the editor, which would paint over them.
        const QRect r = editor->geometry().adjusted(-1, 0, 0, 1);
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
}
