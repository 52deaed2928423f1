#include "VQX3CallFeatureSheet.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

namespace {

QColor sheetColor(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }

QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1).toLower();
}

// Refuses an edit as a whole when the text it would give holds a control character;
// the editor then keeps its text.
class ControlCharacterValidator : public QValidator {
public:
    using QValidator::QValidator;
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

VQX3CallFeatureSheet::VQX3CallFeatureSheet(const QString& title, QWidget* host) : QDialog(host) {
    setObjectName(VQX3FeaturesManagerAlertIdentifier);
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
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
    m_editors = new QVBoxLayout;
    m_editors->setSpacing(4);
    column->addLayout(m_editors);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, sheetColor(QStringLiteral("VQX3White")));
    line->setPalette(palette);
    column->addWidget(line);
    auto* buttons = new QHBoxLayout;
    m_cancelButton = sheetButton(capitalised(VQX3LocalizedString("VQX3Common.cancel", "Cancel")),
                                 VQX3AutomationFeatureSheetCancelButtonIdentifier, this);
    m_okButton = sheetButton(capitalised(VQX3LocalizedString("VQX3Common.OK", "OK")),
                             VQX3AutomationFeatureSheetOKButtonIdentifier, this);
    m_okButton->setEnabled(false);
    buttons->addStretch(1);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_okButton);
    column->addLayout(buttons);
    connect(m_okButton, &QAbstractButton::clicked, this, [this] { apply(); });
    connect(m_cancelButton, &QAbstractButton::clicked, this, &QDialog::reject);
}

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
    return editor;
}

void VQX3CallFeatureSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor background = sheetColor(QStringLiteral("VQX3NavyBlack"));
    background.setAlphaF(0.9);
    painter.fillRect(rect(), background);
}
