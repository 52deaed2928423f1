#include "VQX3ContactDetailsEditableFieldView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"

#include <QEvent>
#include <QIcon>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QToolButton>
#include <QVBoxLayout>

VQX3ContactDetailsEditableFieldView::VQX3ContactDetailsEditableFieldView(QWidget* parent) : QWidget(parent) {
    m_lineView = new QWidget(this);
    m_lineView->setObjectName(VQX3AutomationContactDetailsEditableFieldViewLineViewIdentifier);
    m_lineView->setFixedHeight(1);
    m_lineView->setAutoFillBackground(true);
    QPalette line = m_lineView->palette();
    line.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_lineView->setPalette(line);

    m_removeTextButton = new QToolButton(this);
    m_removeTextButton->setObjectName(VQX3AutomationContactDetailsEditableFieldViewRemoveTextButtonIdentifier);
    m_removeTextButton->setAutoRaise(true);
    // The clear button's picture is the application's "login-x".
    const QImage clear = VQX3ToolkitImages::imageNamed(QStringLiteral("login-x"));
    m_removeTextButton->setIcon(clear.isNull() ? style()->standardIcon(QStyle::SP_LineEditClearButton)
                                               : QIcon(QPixmap::fromImage(clear)));
    m_removeTextButton->setIconSize(QSize(16, 16));
    m_removeTextButton->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.clearField", "Clear"));
    m_removeTextButton->setFocusPolicy(Qt::NoFocus);
    connect(m_removeTextButton, &QToolButton::clicked, this, &VQX3ContactDetailsEditableFieldView::removeText);

    m_inputTextField = new VQX3ContactDetailsTextField(this);
    m_inputTextField->setObjectName(VQX3AutomationContactDetailsEditableFieldViewInputTextFieldIdentifier);
    m_inputTextField->setFrame(false);
    m_inputTextField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_inputTextField->setTextFieldDelegate(this);
    // The field gives way to its neighbours (its text and placeholder are cut at the tail)
    // and keeps its one-line height.
    m_inputTextField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_inputTextField->setMinimumWidth(0);
    m_inputTextField->installEventFilter(this);
    m_textfieldFont = VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize"));
    connect(m_inputTextField, &QLineEdit::textEdited, this, &VQX3ContactDetailsEditableFieldView::textChangedByUser);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_inputTextField, 1);
    row->addWidget(m_removeTextButton, 0, Qt::AlignVCenter);
    column->addLayout(row);
    column->addWidget(m_lineView);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    editable(false);
    inEditMode(false);
}

QString VQX3ContactDetailsEditableFieldView::truncatedText(const QString& text, int maxLength) {
    if (text.size() <= maxLength) {
        return text;
    }
    // Cut where a character ends, never inside an emoji or a surrogate pair.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(std::max(0, maxLength));
    if (!finder.isAtBoundary()) {
        finder.toPreviousBoundary();
    }
    return text.left(std::max<qsizetype>(0, finder.position()));
}

void VQX3ContactDetailsEditableFieldView::setString(const QString& text) {
    if (text.isNull()) {
        return;
    }
    m_inputTextField->setText(text);
    m_inputTextField->setCursorPosition(0);
    setToolTip(text);
}

QString VQX3ContactDetailsEditableFieldView::stringValue() const { return m_inputTextField->text(); }

void VQX3ContactDetailsEditableFieldView::setPlaceholderString(const QString& text) {
    m_placeholderStringValue = text;
    m_showsRequired = false;
    QPalette colours = m_inputTextField->palette();
    colours.setColor(QPalette::PlaceholderText, palette().color(QPalette::PlaceholderText));
    m_inputTextField->setPalette(colours);
    m_inputTextField->setPlaceholderText(text);
    if (m_inputTextField->accessibleName().isEmpty() || m_inputTextField->accessibleName() == m_accessibleTitle) {
        m_accessibleTitle = text;
        m_inputTextField->setAccessibleName(text);
    }
}

void VQX3ContactDetailsEditableFieldView::setRequiredPlaceholderString(const QString& text) {
    if (text.isNull()) {
        return;
    }
    m_requiredPlaceholderStringValue = text;
    m_showsRequired = true;
    QColor red = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed"));
    red.setAlphaF(0.6);
    QPalette colours = m_inputTextField->palette();
    colours.setColor(QPalette::PlaceholderText, red);
    m_inputTextField->setPalette(colours);
    m_inputTextField->setPlaceholderText(text);
}

void VQX3ContactDetailsEditableFieldView::updateRequired(bool filled) {
    if (filled) {
        setPlaceholderString(m_placeholderStringValue);
    } else {
        setRequiredPlaceholderString(m_requiredPlaceholderStringValue);
    }
}

void VQX3ContactDetailsEditableFieldView::setFontColor(const QColor& color) {
    QPalette colours = m_inputTextField->palette();
    colours.setColor(QPalette::Text, color);
    m_inputTextField->setPalette(colours);
}

void VQX3ContactDetailsEditableFieldView::setFontType(const QFont& font) {
    m_inputTextField->setFont(font);
    m_textfieldFont = font;
}

void VQX3ContactDetailsEditableFieldView::editable(bool editable) {
    m_inputTextField->setReadOnly(!editable);
    m_inputTextField->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
}

bool VQX3ContactDetailsEditableFieldView::isEditable() const { return !m_inputTextField->isReadOnly(); }

void VQX3ContactDetailsEditableFieldView::setDisabled(bool disabled) {
    m_disabled = disabled;
    m_inputTextField->setReadOnly(disabled || m_inputTextField->isReadOnly());
    if (!disabled) {
        editable(true);
    }
    m_inputTextField->setEnabled(!disabled);
}

void VQX3ContactDetailsEditableFieldView::inEditMode(bool editing) {
    if (m_disabled) {
        return;
    }
    m_editing = editing;
    // Hidden decorations keep their room, so the text does not move when they show.
    QSizePolicy keep = m_removeTextButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_removeTextButton->setSizePolicy(keep);
    m_removeTextButton->setVisible(editing);
    m_lineView->setAutoFillBackground(editing);
    m_lineView->update();
}

void VQX3ContactDetailsEditableFieldView::removeText() {
    m_inputTextField->setText(QString());
    textChangedByUser();
}

void VQX3ContactDetailsEditableFieldView::textChangedByUser() {
    const QString text = m_inputTextField->text();
    if (text.size() > m_maxLength) {
        const int cursor = m_inputTextField->cursorPosition();
        const QString kept = truncatedText(text, m_maxLength);
        m_inputTextField->setText(kept);
        m_inputTextField->setCursorPosition(std::min(cursor, int(kept.size())));
    }
    if (m_delegate) {
        m_delegate->didchangedValueInField();
    }
    setToolTip(m_inputTextField->text());
}

bool VQX3ContactDetailsEditableFieldView::keyNavigationEnabled() const { return m_inputTextField->isEnabled(); }

void VQX3ContactDetailsEditableFieldView::setNextKeyNavigatableObject(VQX3ContactDetailsEditableFieldView* next) {
    m_next = next;
    if (next && next->firstKeyView()) {
        QWidget::setTabOrder(m_inputTextField, next->firstKeyView());
    }
}

bool VQX3ContactDetailsEditableFieldView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_inputTextField) {
        if (event->type() == QEvent::FocusIn && isEditable()) {
            inEditMode(true);
        } else if (event->type() == QEvent::FocusOut) {
            inEditMode(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}
