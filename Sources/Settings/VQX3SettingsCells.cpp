/*
 * Builds the row widgets of the settings lists. The helpers at the top give the cells a common
 * look: rowWithSeparator puts a cell's controls above a thin line, setTitleEnabled dims a title
 * and setOpacity lightens a hovered button. In the cell with a field and a button, changes and
 * clicks go to a weakly held delegate, which can answer by enabling the button; in the phone cell
 * the typed number goes through a handler that can replace it. Each setEnabled here works on the
 * inner controls and colours, not on the cell widget itself.
 */
#include "VQX3SettingsCells.h"

#include "Sources/Toolkit/VQX3TextFields.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ProgressIndicator.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace VQX3SettingsCellLook {

void setTitleEnabled(QWidget* title, bool enabled) {
    if (!title) {
        return;
    }
    QColor color = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    // The colour is looked up afresh on each call, so repeated calls do not fade it further:
    // disabled is always 0.4 of full opacity, about 102 of 255.
    color.setAlphaF(enabled ? 1.0 : 0.4);
    QPalette palette = title->palette();
    // Labels draw with WindowText and edit fields with Text, so setting both lets one helper serve
    // either kind of widget. The rest of the widget's palette is kept.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    title->setPalette(palette);
}

VQX3LineView* makeSeparator(QWidget* parent) {
    auto* line = new VQX3LineView(parent);
    line->setObjectName(VQX3AutomationRowSeparatorViewIdentifier);
    line->setFixedHeight(1);
    line->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    return line;
}

QFont labelFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
}

} // namespace VQX3SettingsCellLook

namespace {

QVBoxLayout* rowWithSeparator(QWidget* cell, QLayout* content, VQX3LineView** separator) {
    // Passing the cell installs the column as its layout, so the cell must not have one yet. The
    // content layout must come without a parent, since addLayout takes it over.
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(0);
    // The stretch of 1 gives the spare height to the content, which keeps the separator at the
    // bottom edge however tall the row is.
    column->addLayout(content, 1);
    *separator = VQX3SettingsCellLook::makeSeparator(cell);
    column->addWidget(*separator);
    return column;
}

void setOpacity(QWidget* widget, double alpha) {
    // The effect is made once and reused, so a hover only changes a number. The widget owns the
    // effect and has room for one: an effect of another type would be deleted and replaced here.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

} // namespace

// --- Button

VQX3CellWithButton::VQX3CellWithButton(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithButtonIdentifier);
    auto* row = new QHBoxLayout;
    m_button = new VQX3HoverButton(this);
    m_button->setObjectName(VQX3AutomationCellWithButtonButtonIdentifier);
    m_button->setMinimumHeight(26);
    m_button->setFocusPolicy(Qt::StrongFocus);
    // Equal stretches on both sides keep the button centred at its own width.
    row->addStretch(1);
    row->addWidget(m_button);
    row->addStretch(1);
    rowWithSeparator(this, row, &m_rowSeparatorView);
}

void VQX3CellWithButton::setRowSeparatorVisibility(bool visible) { m_rowSeparatorView->setVisible(visible); }

// QWidget::setEnabled is not virtual, so this hides it: called on the cell type it reaches the
// button alone, but through a QWidget pointer it would disable the whole cell.
void VQX3CellWithButton::setEnabled(bool enabled) { m_button->setEnabled(enabled); }

// The value is stored as well as applied, so the current alpha can be known without looking at the
// graphics effect.
void VQX3CellWithButton::setButtonAlpha(double alpha) {
    m_buttonAlpha = alpha;
    setOpacity(m_button, alpha);
}

// The whole row reacts to the pointer, not just the button: 0.7 on entering and back to 1.0 on
// leaving.
void VQX3CellWithButton::enterEvent(QEnterEvent* event) {
    setButtonAlpha(0.7);
    QWidget::enterEvent(event);
}

void VQX3CellWithButton::leaveEvent(QEvent* event) {
    setButtonAlpha(1.0);
    QWidget::leaveEvent(event);
}

// --- Label

VQX3CellWithLabel::VQX3CellWithLabel(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithLabelIdentifier);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(this);
    m_label->setObjectName(VQX3AutomationCellWithLabelTextIdentifier);
    m_label->setWordWrap(true);
    // Plain text keeps QLabel from detecting markup in the text and drawing it as formatting.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(VQX3SettingsCellLook::labelFont());
    row->addWidget(m_label, 1);
    rowWithSeparator(this, row, &m_rowSeparatorView);
}

void VQX3CellWithLabel::setRowSeparatorVisibility(bool visible) { m_rowSeparatorView->setVisible(visible); }

// Only the colour changes, as a label has nothing to switch off. The constructor does not set it,
// so the label keeps its inherited colour until the first call.
void VQX3CellWithLabel::setEnabled(bool enabled) { VQX3SettingsCellLook::setTitleEnabled(m_label, enabled); }

// --- Pop-up

VQX3CellWithPopUpButton::VQX3CellWithPopUpButton(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithPopUpButtonIdentifier);
    auto* row = new QHBoxLayout;
    m_menuItemLabel = new QLabel(this);
    // Titles can come from outside (a follower's display name): shown as written.
    m_menuItemLabel->setTextFormat(Qt::PlainText);
    m_menuItemLabel->setWordWrap(true);
    m_menuItemLabel->setFont(VQX3SettingsCellLook::labelFont());
    m_comboBox = new VQX3CustomComboBox(this);
    // This is the floor for short titles; fitComboBoxToItsTitles raises it when the titles need
    // more room.
    m_comboBox->setMinimumWidth(MinimumComboBoxWidth);
    m_comboBox->setFixedHeight(24);
    m_comboBox->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(m_menuItemLabel, 1);
    row->addWidget(m_comboBox);
    rowWithSeparator(this, row, &m_rowSeparatorView);
    VQX3SettingsCellLook::setTitleEnabled(m_menuItemLabel, true);
}

void VQX3CellWithPopUpButton::setMenuLabel(const QString& text) {
    m_menuItemLabel->setText(text);
    // The label is a separate widget, so the combo box needs the text as its own name for a screen
    // reader to announce what is being chosen.
    m_comboBox->setAccessibleName(text);
}

void VQX3CellWithPopUpButton::fitComboBoxToItsTitles() {
    // The width is taken from the constant, not from the present minimum, so the box can become
    // narrower again when long titles give way to short ones. The titles are measured at the time
    // of the call, so fill them in first.
    m_comboBox->setMinimumWidth(std::max(MinimumComboBoxWidth, m_comboBox->widthForTitles()));
}

void VQX3CellWithPopUpButton::setRowSeparatorVisibility(bool visible) { m_rowSeparatorView->setVisible(visible); }

void VQX3CellWithPopUpButton::setEnabled(bool enabled) {
    // Kept for setHoverHighlight, which reads it so that a greyed-out row does not light up under
    // the pointer.
    m_enabled = enabled;
    VQX3SettingsCellLook::setTitleEnabled(m_menuItemLabel, enabled);
    m_comboBox->setEnabled(enabled);
}

void VQX3CellWithPopUpButton::setHoverHighlight(bool highlighted) {
    if (m_enabled) {
        m_comboBox->setHoverHighlight(highlighted);
    }
}

void VQX3CellWithPopUpButton::enterEvent(QEnterEvent* event) {
    setHoverHighlight(true);
    QWidget::enterEvent(event);
}

void VQX3CellWithPopUpButton::leaveEvent(QEvent* event) {
    setHoverHighlight(false);
    QWidget::leaveEvent(event);
}

// --- Text field

VQX3CellWithTextField::VQX3CellWithTextField(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(VQX3AutomationCellWithTextFieldIdentifier);
    auto* row = new QHBoxLayout;
    m_menuItemLabel = new QLabel(this);
    // Titles can come from outside (a follower's display name): shown as written.
    m_menuItemLabel->setTextFormat(Qt::PlainText);
    m_menuItemLabel->setWordWrap(true);
    // A fixed width lines up the fields of text rows stacked above each other; longer titles wrap
    // within it.
    m_menuItemLabel->setFixedWidth(130);
    // The line edit exists for each kind and holds the value. Secure only changes how it is
    // displayed, and Hyperlink adds a second widget that mirrors it.
    m_field = new QLineEdit(this);
    m_field->setObjectName(VQX3AutomationConfigurationTextFieldIdentifier);
    if (kind == Kind::Secure) {
        m_field->setEchoMode(QLineEdit::Password);
    }
    row->addWidget(m_menuItemLabel);
    row->addWidget(m_field, 1);
    if (kind == Kind::Hyperlink) {
        m_hyperlinkField = new VQX3HyperlinkTextField(this);
        m_hyperlinkField->setObjectName(VQX3AutomationConfigurationHyperlinkTextFieldIdentifier);
        // The link starts hidden, so a new row shows the editable field until setEnabled(false)
        // swaps the two.
        m_hyperlinkField->hide();
        row->addWidget(m_hyperlinkField, 1);
        // Every change of the text is drawn again as the link.
        connect(m_field, &QLineEdit::textChanged, m_hyperlinkField,
                [link = m_hyperlinkField](const QString& text) { link->setStringValue(text); });
    }
    rowWithSeparator(this, row, &m_rowSeparatorView);
    VQX3SettingsCellLook::setTitleEnabled(m_menuItemLabel, true);
    m_forwarder = new VQX3TabKeyForwarder(m_field, this);
}

void VQX3CellWithTextField::setMenuLabel(const QString& text) {
    // A null string becomes an empty one, so the label is never handed a null text.
    m_menuItemLabel->setText(text.isNull() ? QString(QLatin1String("")) : text);
    // A name the field already has is kept, whether it was set from outside or by an earlier call
    // here; the link field takes each new label.
    if (m_field->accessibleName().isEmpty()) {
        m_field->setAccessibleName(text);
    }
    if (m_hyperlinkField) {
        m_hyperlinkField->setAccessibleName(text);
    }
}

void VQX3CellWithTextField::setRowSeparatorVisibility(bool visible) { m_rowSeparatorView->setVisible(visible); }

void VQX3CellWithTextField::setEnabled(bool enabled) {
    m_field->setEnabled(enabled);
    // In a hyperlink row one of the two widgets is shown at a time: the editor while the row is
    // enabled, the link while it is disabled. They share a place in the layout, so showing both
    // would split the width.
    if (m_hyperlinkField) {
        m_hyperlinkField->setEnabled(enabled);
        m_field->setVisible(enabled);
        m_hyperlinkField->setVisible(!enabled);
    }
    VQX3SettingsCellLook::setTitleEnabled(m_menuItemLabel, enabled);
}

// isEnabled also counts the parents, so a field inside a disabled container reports false and is
// not offered as a Tab stop.
bool VQX3CellWithTextField::keyNavigationEnabled() const { return m_field->isEnabled(); }

void VQX3CellWithTextField::setNextKeyNavigatableObject(VQX3TabKeyNavigatable* next) {
    m_next = next;
    // The navigation interface need not be a widget, so the cast is made at run time. It gives
    // null both for a null next and for an object that is not a QWidget.
    m_forwarder->setNext(next, dynamic_cast<QWidget*>(next));
}

// --- Spinner

VQX3CellWithSpinner::VQX3CellWithSpinner(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithSpinnerIdentifier);
    auto* row = new QHBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(VQX3AutomationCellWithSpinnerLabelIdentifier);
    m_label->setAlignment(Qt::AlignCenter);
    m_spinner = new VQX3ProgressIndicator(this);
    m_spinner->setColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    m_spinner->setFixedSize(16, 16);
    // The label and the spinner are centred as a pair, and this cell has no separator below them.
    row->addStretch(1);
    row->addWidget(m_label);
    row->addWidget(m_spinner);
    row->addStretch(1);
    m_spinner->startAnimation();
}

void VQX3CellWithSpinner::setSpinnerVisibility(bool visible) {
    if (visible) {
        m_spinner->startAnimation();
    } else {
        m_spinner->setVisible(false);
    }
}

// --- Text field and button

VQX3CellWithTextFieldAndButton::VQX3CellWithTextFieldAndButton(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithTextFieldAndButtonIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4, 10, 4);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setFont(VQX3SettingsCellLook::labelFont());
    VQX3SettingsCellLook::setTitleEnabled(m_titleLabel, true);
    auto* row = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setObjectName(VQX3AutomationCellWithTextFieldAndButtonTextFieldIdentifier);
    m_button = new VQX3HoverButton(this);
    m_button->setObjectName(VQX3AutomationCellWithTextFieldAndButtonButtonIdentifier);
    m_button->setFocusPolicy(Qt::StrongFocus);
    m_button->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    m_button->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_button->setDisabledTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    // The button starts disabled and stays so until setActionButtonEnabled is called, typically by
    // an owner that has looked at the text.
    m_button->setEnabled(false);
    row->addWidget(m_field, 1);
    row->addWidget(m_button);
    column->addWidget(m_titleLabel);
    column->addLayout(row);
    // textChanged fires for typing and for setText alike, so the delegate also hears of values set
    // by the program. Once the delegate is gone, lock gives null and changes and clicks are
    // dropped.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (auto delegate = m_delegate.lock()) {
            delegate->cellWithTextFieldAndButtonDidChangeTextFieldValue(*this, text);
        }
    });
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (auto delegate = m_delegate.lock()) {
            delegate->cellWithTextFieldAndButtonDidClickedButton(*this);
        }
    });
}

void VQX3CellWithTextFieldAndButton::configure(const QString& title, const QString& buttonTitle) {
    m_titleLabel->setText(title);
    m_field->setAccessibleName(title);
    m_button->setButtonTitle(buttonTitle);
}

void VQX3CellWithTextFieldAndButton::setTextFieldValue(const QString& text) {
    const QString shown = text.isNull() ? QString(QLatin1String("")) : text;
    // QLineEdit stays silent when the text does not change, so the signal is sent by hand and the
    // delegate hears of each call. Setting null on a new field compares empty with empty and still
    // reports an empty text, which lets the delegate decide the button's state at the start.
    if (m_field->text() == shown) {
        emit m_field->textChanged(shown);
    } else {
        m_field->setText(shown);
    }
}

void VQX3CellWithTextFieldAndButton::setActionButtonEnabled(bool enabled) { m_button->setEnabled(enabled); }

double VQX3CellWithTextFieldAndButton::buttonOpacity() const {
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_button->graphicsEffect());
    // The effect is created at the first hover over an enabled button; before that the button is
    // drawn fully opaque.
    return effect ? effect->opacity() : 1.0;
}

// The pointer over the row lightens an enabled button; a disabled one keeps its look.
void VQX3CellWithTextFieldAndButton::enterEvent(QEnterEvent* event) {
    if (m_button->isEnabled()) {
        setOpacity(m_button, 0.7);
    }
    QWidget::enterEvent(event);
}

void VQX3CellWithTextFieldAndButton::leaveEvent(QEvent* event) {
    if (m_button->isEnabled()) {
        setOpacity(m_button, 1.0);
    }
    QWidget::leaveEvent(event);
}

// --- Certificate

VQX3CellWithCertificate::VQX3CellWithCertificate(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithCertificateIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    // Each call adds its label below the previous one, so the order of the calls further down is
    // the order on screen.
    const auto label = [this, column](const QString& identifier) {
        auto* l = new QLabel(this);
        l->setObjectName(identifier);
        // Text given to these labels is read as markup, so it has to be escaped first, as
        // captionedText does.
        l->setTextFormat(Qt::RichText);
        l->setWordWrap(true);
        column->addWidget(l);
        return l;
    };
    m_subject = label(VQX3AutomationConfigurationCertificateSubjectTextFieldIdentifier);
    m_issuer = label(VQX3AutomationConfigurationCertificateIssuerTextFieldIdentifier);
    m_validity = label(QStringLiteral("VQX3CellWithCertificateValidity"));
    m_start = label(VQX3AutomationConfigurationCertificateDateStartTextFieldIdentifier);
    m_end = label(VQX3AutomationConfigurationCertificateDateEndTextFieldIdentifier);
    // The stretch takes up the spare height, so the lines stay together at the top.
    column->addStretch(1);
}

// Colours the caption up to the first colon and leaves the rest as it is. In "Valid from: 10:30"
// the colon is at index 10, so the first 11 characters turn grey and " 10:30" follows with its own
// colon untouched. Text without a colon is only escaped.
QString VQX3CellWithCertificate::captionedText(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString grey = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")).name();
    if (colon < 0) {
        return text.toHtmlEscaped();
    }
    // Both parts are escaped before they are put in, so signs such as an ampersand or an angle
    // bracket show as written. The three values go in with one arg call: with chained calls, a
    // "%3" inside the caption would itself be replaced.
    return QStringLiteral("<span style=\"color:%1\">%2</span>%3")
        .arg(grey, text.left(colon + 1).toHtmlEscaped(), text.mid(colon + 1).toHtmlEscaped());
}

// --- Other phone

VQX3CellWithTCDevice::VQX3CellWithTCDevice(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithTCDeviceIdentifier);
    auto* row = new QHBoxLayout;
    m_comboBox = new VQX3CustomComboBox(this);
    m_comboBox->setFixedSize(160, 24);
    m_comboBox->setFocusPolicy(Qt::StrongFocus);
    m_number = new QLineEdit(this);
    m_number->setObjectName(VQX3AutomationCellWithTCDeviceNumberIdentifier);
    row->addWidget(m_comboBox);
    row->addWidget(m_number, 1);
    rowWithSeparator(this, row, &m_rowSeparatorView);
    // textEdited fires only for the user's edits, so a number set by the program does not go
    // through the handler.
    connect(m_number, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
}

void VQX3CellWithTCDevice::setEnabled(bool enabled) {
    m_comboBox->setEnabled(enabled);
    m_number->setEnabled(enabled);
    m_number->setReadOnly(!enabled);
    QPalette palette = m_number->palette();
    // setColor without a group covers the active, inactive and disabled states, so the grey also
    // shows while the field is disabled, where Qt would otherwise use its own disabled colour.
    palette.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(enabled ? QStringLiteral("VQX3Black")
                                                                                 : QStringLiteral("VQX3MidGray")));
    m_number->setPalette(palette);
}

void VQX3CellWithTCDevice::setRowSeparatorVisibility(bool visible) { m_rowSeparatorView->setVisible(visible); }

// Lets the handler correct the number as it is typed: if it answers "12" to "12a", the field is
// rewritten to "12". Without a handler the typed text stands.
void VQX3CellWithTCDevice::controlTextDidChange() {
    if (!m_handler) {
        return;
    }
    const QString text = m_number->text();
    const QString answer = m_handler(text);
    // An unchanged answer leaves the field alone, because setText would move the cursor to the end
    // and clear the undo history while the user is typing.
    if (answer != text) {
        // Holds back textChanged during the rewrite, so other listeners on the field are not told
        // of the correction. It ends with this block.
        const QSignalBlocker blocker(m_number);
        m_number->setText(answer);
    }
}
