#include "VQX3ContactDetailsSectionNotesView.h"

#include "VQX3ContactDetailsEditableFieldView.h"
#include "VQX3ContactDetailsSectionEditView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3ElidedLabel.h"

#include "Platform/Foundation/Localization.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QVBoxLayout>

VQX3ContactDetailsNotesTextField::VQX3ContactDetailsNotesTextField(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_settingText) {
            keepToMaxLength();
        }
        updateHeight();
    });
    updateHeight();
}

void VQX3ContactDetailsNotesTextField::setNotesText(const QString& text) {
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
}

void VQX3ContactDetailsNotesTextField::setMaxLength(int length) { m_maxLength = std::max(0, length); }

void VQX3ContactDetailsNotesTextField::keepToMaxLength() {
    const QString text = toPlainText();
    if (text.size() <= m_maxLength) {
        return;
    }
    const QString kept = VQX3ContactDetailsEditableFieldView::truncatedText(text, m_maxLength);
    const QSignalBlocker blocker(document());
    QTextCursor cursor(document());
    cursor.setPosition(int(kept.size()));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QTextCursor end = textCursor();
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
}

void VQX3ContactDetailsNotesTextField::updateHeight() {
    // The field grows with its wrapped lines; the section around it follows.
    const int lines = std::max(1, int(document()->size().height()));
    const int height = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin()) + 2;
    if (height != m_textHeight) {
        m_textHeight = height;
        setFixedHeight(height);
        updateGeometry();
    }
}

QSize VQX3ContactDetailsNotesTextField::sizeHint() const {
    return {QPlainTextEdit::sizeHint().width(), std::max(m_textHeight, fontMetrics().lineSpacing())};
}

void VQX3ContactDetailsNotesTextField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    updateHeight();
}

VQX3ContactDetailsSectionNotesView::VQX3ContactDetailsSectionNotesView(bool editModeActive, QWidget* parent)
    : QWidget(parent), m_editModeActive(editModeActive) {
    setObjectName(VQX3AutomationContactDetailsSectionNotesViewIdentifier);
    m_headerView = VQX3ContactDetailsSectionMakeHeaderView(this);
    m_headerLabel = VQX3ContactDetailsSectionMakeHeaderLabel(m_headerView);
    auto* header = new QHBoxLayout(m_headerView);
    header->setContentsMargins(HeaderMargin, 0, HeaderMargin, 0);
    header->addWidget(m_headerLabel, 1, Qt::AlignVCenter);

    m_notesView = new QWidget(this);
    m_notesView->setMinimumHeight(NotesMinimumHeight);
    m_notesTextField = new VQX3ContactDetailsNotesTextField(m_notesView);
    m_notesTextField->setReadOnly(!editModeActive);
    // Read-only notes can still be selected and copied.
    m_notesTextField->setTextInteractionFlags(
        editModeActive ? Qt::TextEditorInteraction : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_notesTextField->installEventFilter(this);

    m_removeTextButton = new QToolButton(m_notesView);
    m_removeTextButton->setObjectName(VQX3AutomationContactDetailsSectionNotesViewRemoveTextButtonIdentifier);
    m_removeTextButton->setAutoRaise(true);
    const QImage clear = VQX3ToolkitImages::imageNamed(QStringLiteral("login-x"));
    m_removeTextButton->setIcon(clear.isNull() ? style()->standardIcon(QStyle::SP_LineEditClearButton)
                                               : QIcon(QPixmap::fromImage(clear)));
    m_removeTextButton->setIconSize(QSize(16, 16));
    m_removeTextButton->setAccessibleName(VQX3LocalizedString("VQX3ContactDetails.clearField", "Clear"));
    m_removeTextButton->setFocusPolicy(Qt::NoFocus);
    QSizePolicy keep = m_removeTextButton->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_removeTextButton->setSizePolicy(keep);
    connect(m_removeTextButton, &QToolButton::clicked, this, [this] {
        m_notesTextField->clear();
        m_notesTextField->setToolTip(QString());
    });
    m_lineView = new QWidget(m_notesView);
    m_lineView->setObjectName(VQX3AutomationContactDetailsSectionNotesViewLineViewIdentifier);
    m_lineView->setFixedHeight(1);
    QPalette line = m_lineView->palette();
    line.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    m_lineView->setPalette(line);
    connect(m_notesTextField->document(), &QTextDocument::contentsChanged, this,
            [this] { m_notesTextField->setToolTip(m_notesTextField->toPlainText()); });

    auto* inner = new QVBoxLayout(m_notesView);
    inner->setContentsMargins(NotesLeftMargin, NotesVerticalMargin, NotesRightMargin, NotesVerticalMargin);
    inner->setSpacing(1);
    auto* field = new QHBoxLayout;
    field->setContentsMargins(0, 0, 0, 0);
    field->setSpacing(0);
    field->addWidget(m_notesTextField, 1);
    field->addWidget(m_removeTextButton, 0, Qt::AlignVCenter);
    inner->addLayout(field);
    inner->addWidget(m_lineView);
    inEditMode(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_headerView);
    column->addWidget(m_notesView);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VQX3ContactDetailsSectionNotesView::inEditMode(bool editing) {
    m_editing = editing;
    m_removeTextButton->setVisible(editing);
    m_lineView->setAutoFillBackground(editing);
    m_lineView->update();
}

bool VQX3ContactDetailsSectionNotesView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_notesTextField) {
        if (event->type() == QEvent::FocusIn) {
            inEditMode(m_editModeActive);
        } else if (event->type() == QEvent::FocusOut) {
            inEditMode(false);
        } else if (event->type() == QEvent::MouseButtonPress) {
            inEditMode(m_editModeActive);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3ContactDetailsSectionNotesView::setHeader(const QString& text) {
    m_headerLabel->setText(text.toUpper());
    m_notesTextField->setAccessibleName(text);
}

void VQX3ContactDetailsSectionNotesView::setNotesPlaceholderString(const QString& text) {
    m_notesTextField->setPlaceholderText(text);
}

void VQX3ContactDetailsSectionNotesView::setNotes(const QString& text) {
    if (text.isNull()) {
        return;
    }
    m_notesTextField->setNotesText(text);
}

QString VQX3ContactDetailsSectionNotesView::notes() const { return m_notesTextField->toPlainText(); }

void VQX3ContactDetailsSectionNotesView::setViewHidden(bool hidden) {
    // The views stay where they are, so the section opens again as it was.
    m_viewHidden = hidden;
    if (hidden) {
        setFixedHeight(0);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    m_headerView->setVisible(!hidden);
    m_notesView->setVisible(!hidden);
}
