/*
 * Builds the content of the user popup from top to bottom: a header with picture, name and number,
 * an editable presence note, two slots for option rows and the sign-out button. setupLayout makes
 * the widgets, and the setters then fill them in. Focus events caught by the event filter,
 * together with the Return key, drive the note through its editing state; when editing ends, the
 * text goes to the delegate, which is also told of a sign-out click. Clicking the picture hides
 * the window that holds the view.
 */
#include "VQX3UserPopupView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3HoverTracking.h"
#include "Sources/Toolkit/VQX3NSLayoutConstraintExtension.h"

#include "Platform/Foundation/Localization.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int Margin = 14;
constexpr int Spacer = 14;
constexpr int InnerInset = 10;
constexpr int NoteHeight = 44;
// The header's lower edge lies this far below the note background's top.
constexpr int NoteOverlap = 30;

QColor themeColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// The theme gives the family; its own size is replaced by the design size after scaling.
QFont helvetica(int designPixels) {
    QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    font.setPixelSize(VQX3FontExtension::scaledPixelSize(designPixels));
    return font;
}

QFont defaultHelvetica() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
}

// A line cut at its end with an ellipsis where it is too long; its text stays whole.
class TailTruncatedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A minimum width of 0 lets the layout make the line narrower than its text, which is what
    // brings the ellipsis into play. The height stays that of the label.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QRect area = contentsRect();
        // The text is shortened only for drawing, at the current width, so a resize needs no other
        // work and text() still returns the full string.
        painter.drawText(area, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// The number line: cut at its end like the name lines, its whole text in the toolkit's
// custom tooltip.
class NumberLabel : public VQX3HoverTracking<TailTruncatedLabel> {
public:
    using VQX3HoverTracking<TailTruncatedLabel>::VQX3HoverTracking;
    void setCustomTooltip(const QString& tooltip) { m_tooltip.setText(tooltip); }
    QString customTooltip() const { return m_tooltip.text(); }

protected:
    // The tooltip follows the hover state and is cancelled as soon as the pointer leaves.
    void hoverDidBegin() override { m_tooltip.showFor(this); }
    void hoverDidEnd() override { m_tooltip.cancel(); }

private:
    VQX3HoverTooltip m_tooltip;
};

// Makes one header line and returns it as a plain QLabel. A caller that needs features of the
// actual type has to cast back, as the number setters do.
template <typename Label = TailTruncatedLabel>
QLabel* textLine(QWidget* parent, const QString& identifier, int pixelSize, const char* colorKey) {
    auto* label = new Label(parent);
    label->setObjectName(identifier);
    // Names and numbers are data: with automatic detection, a text that looks like markup would be
    // measured as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(helvetica(pixelSize));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The ignored width policy keeps a long text from asking for more room than the popup has.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, themeColor(colorKey));
    label->setPalette(colours);
    return label;
}

// The note: while it is not being edited, a note too long for the field ends in an
// ellipsis, as the name lines do; editing shows and scrolls the whole text.
class NoteField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent* event) override {
        const QRect area = contentsRect().adjusted(2, 0, -2, 0);
        // The normal painting is kept while the field has focus, so cursor and scrolling work, and
        // when it is empty, so the placeholder shows. It is also kept when the text fits: in
        // contents 200 wide the area is 196, so a text of 196 is drawn normally and one of 197 is
        // cut.
        if (hasFocus() || text().isEmpty() || fontMetrics().horizontalAdvance(text()) <= area.width()) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setFont(font());
        // The colour group is chosen by hand because this path bypasses QLineEdit's own drawing; a
        // disabled field must still look disabled.
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

QString unavailableText() {
    return VQX3LocalizedString("VQX3UserPopupWindow.presence.unavailable", "Presence service unavailable");
}

} // namespace

// The header: the picture over the popup's width, faded, behind the user's details.
class VQX3UserPopupView::Header : public QWidget {
public:
    explicit Header(QWidget* parent) : QWidget(parent) {
        setObjectName(VQX3AutomationUserPopupHeaderIdentifier);
        setFixedHeight(HeaderHeight);
    }
    // The picture is scaled to the header when the header is first drawn: the popup is
    // made with the main window, and most sessions never open it.
    void setBackground(const QImage& picture) {
        m_picture = picture;
        // Dropping the scaled copy makes the next paint build a new one; otherwise the old picture
        // would stay in the header.
        m_background = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Scaling happens once for each picture, and later paints reuse the result. With no
        // picture at all, the null image draws nothing.
        if (m_background.isNull() && !m_picture.isNull()) {
            // Filling the header (scaling mode 2), a larger picture drawn whole and a
            // smaller one on the full canvas (sizing mode 3).
            m_background = VQX3NSImageExtension::resizeImage(m_picture, QSizeF(PopupWidth, HeaderHeight),
                                                             VQX3NSImageExtension::ScalingMode::Fill, 3);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // At a quarter opacity the popup's light background shows through, which keeps the text on
        // top readable.
        painter.setOpacity(0.25);
        // Centres the picture in both directions. One that is 20 wider than the header starts at
        // -10, so equal parts are cut off left and right.
        painter.drawImage(QPoint((width() - m_background.width()) / 2, (height() - m_background.height()) / 2),
                          m_background);
    }

private:
    QImage m_picture;
    QImage m_background;
};

// The framed background of the note: the plain frame, and a stronger one while editing.
class VQX3UserPopupView::NoteBackground : public QWidget {
public:
    explicit NoteBackground(QWidget* parent) : QWidget(parent) {
        setObjectName(VQX3AutomationUserPopupNoteBackgroundIdentifier);
        setFixedHeight(NoteHeight);
    }
    void setActive(bool active) {
        m_active = active;
        // The frame picture is picked by m_active during painting, so a change shows only after a
        // repaint.
        update();
    }
    // "user_popup_window_note_background_active" while editing, else "..._normal".
    QString imageName() const {
        return m_active ? QStringLiteral("user_popup_window_note_background_active")
                        : QStringLiteral("user_popup_window_note_background_normal");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The frame's picture stretched over the area.
        painter.drawImage(QRectF(rect()), VQX3ToolkitImages::imageNamed(imageName()));
    }

private:
    bool m_active = false;
};

// Makes no widgets. setupLayout has to run before the name, number and note setters, which use the
// widgets without a check.
VQX3UserPopupView::VQX3UserPopupView(QWidget* parent) : QWidget(parent) {}

QWidget* VQX3UserPopupView::noteBackgroundImageView() const { return m_noteBackground; }

void VQX3UserPopupView::setupLayout() {
    // The header doubles as the sign that the layout exists, so a second call leaves the finished
    // view alone.
    if (m_header) {
        return;
    }
    setFixedWidth(PopupWidth);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorFromHexString(QStringLiteral("F1F3F5")));
    setPalette(background);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header comes before the note both in the column and in creation. Qt stacks later
    // siblings on top, so the note lies over the header where the two overlap.
    buildHeader(column);
    buildNote(column);
    // 3. The option rows: each slot shows one row and is 0 high while empty.
    auto* options = new QVBoxLayout;
    options->setContentsMargins(Margin, 0, Margin, 0);
    options->setSpacing(0);
    // The loop goes through the addresses of the two members, so both slots get the same setup and
    // the presence row stands above the call features.
    for (VQX3ContainerView** slot : {&m_presenceContainer, &m_callFeaturesContainer}) {
        *slot = new VQX3ContainerView(this);
        (*slot)->setEmptyContainerConstraintsArray(
            {VQX3NSLayoutConstraintExtension::constraintForConstantHeight(0, *slot)});
        options->addWidget(*slot);
    }
    column->addLayout(options);

    // 4. Sign-out, centred in its own 60-point area.
    m_logoutButton = new QPushButton(VQX3LocalizedString("VQX3UserPopupWindow.button.logout", "SIGN OUT"), this);
    m_logoutButton->setObjectName(VQX3AutomationDashboardLogoutButtonIdentifier);
    // The visible caption is in capitals; screen readers get it in ordinary spelling.
    m_logoutButton->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.signOut", "Sign Out"));
    m_logoutButton->setFlat(true);
    m_logoutButton->setFont(helvetica(15));
    QPalette signOutColours = m_logoutButton->palette();
    signOutColours.setColor(QPalette::ButtonText, themeColor("VQX3MidBlue"));
    m_logoutButton->setPalette(signOutColours);
    connect(m_logoutButton, &QPushButton::clicked, this, &VQX3UserPopupView::logoutButtonClickedAction);
    auto* signOutArea = new QHBoxLayout;
    // The area comes to 60 with a button 29 high: 14 + 29 + 17. Nothing here fixes the button's
    // height, so a larger font makes the area grow.
    signOutArea->setContentsMargins(0, 14, 0, 17);
    signOutArea->addWidget(m_logoutButton, 0, Qt::AlignHCenter);
    column->addLayout(signOutArea);
}

void VQX3UserPopupView::buildNote(QVBoxLayout* column) {
    // 2. The note, in its frame, its middle on the header's lower edge; hidden until
    // the controller first reports the presence service.
    // The area keeps its room while the frame is hidden.
    auto* noteHolder = new QWidget(this);
    // The holder has the fixed height and the frame inside it is what gets hidden, so the option
    // rows below do not jump when the note appears.
    noteHolder->setFixedHeight(NoteHeight);
    auto* noteArea = new QHBoxLayout(noteHolder);
    noteArea->setContentsMargins(Margin, 0, Margin, 0);
    m_noteBackground = new NoteBackground(noteHolder);
    auto* noteRow = new QHBoxLayout(m_noteBackground);
    noteRow->setContentsMargins(InnerInset, 0, InnerInset, 0);
    m_noteField = new NoteField(m_noteBackground);
    m_noteField->setObjectName(VQX3AutomationUserPopupNoteFieldIdentifier);
    m_noteField->setFrame(false);
    m_noteField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_noteField->setFont(defaultHelvetica());
    QPalette clear = m_noteField->palette();
    // The field's own background would cover the frame picture painted by its parent.
    clear.setColor(QPalette::Base, Qt::transparent);
    m_noteField->setPalette(clear);
    m_noteField->setPlaceholderText(VQX3LocalizedString("VQX3UserPopupWindow.note.placeholder", "What are you up to?"));
    m_noteField->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.note.accessibleName", "Presence note"));
    // Focus changes reach eventFilter this way, and they are what begins the editing state.
    m_noteField->installEventFilter(this);
    // Return ends the editing as well. A later loss of focus then finds m_editing false and does
    // not report the note a second time.
    connect(m_noteField, &QLineEdit::returnPressed, this, &VQX3UserPopupView::controlTextDidEndEditing);
    noteRow->addWidget(m_noteField);
    noteArea->addWidget(m_noteBackground);
    // Negative spacing pulls the note up over the header: of its 44 in height, 30 lie on the
    // header and 14 below it.
    column->addSpacing(-NoteOverlap);
    column->addWidget(noteHolder);
    m_noteBackground->hide();
}

void VQX3UserPopupView::buildHeader(QVBoxLayout* column) {
    // 1. The header: the round picture at the left, then the name lines and the number.
    m_header = new Header(this);
    auto* details = new QHBoxLayout(m_header);
    // Half the height left over goes above the picture and half below, which centres it: a header
    // of 100 with a picture of 60 would give 20 each.
    details->setContentsMargins(Margin, (HeaderHeight - AvatarSize) / 2, Margin, (HeaderHeight - AvatarSize) / 2);
    details->setSpacing(Spacer);
    m_avatarButton = new QToolButton(m_header);
    m_avatarButton->setObjectName(VQX3AutomationUserPopupAvatarButtonIdentifier);
    // Named for what a click does: avatarButtonClicked hides the popup's window.
    m_avatarButton->setAccessibleName(VQX3LocalizedString("VQX3UserPopupWindow.avatar.accessibleName", "Close"));
    m_avatarButton->setAutoRaise(true);
    m_avatarButton->setFixedSize(AvatarSize, AvatarSize);
    m_avatarButton->setIconSize(QSize(AvatarSize, AvatarSize));
    m_avatarButton->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    connect(m_avatarButton, &QToolButton::clicked, this, &VQX3UserPopupView::avatarButtonClicked);
    details->addWidget(m_avatarButton);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 5);
    texts->setSpacing(0);
    m_nameUpper = textLine(m_header, VQX3AutomationDashboardDisplayNameUpperPartIdentifier, 21, "VQX3BlueGray");
    m_nameLower = textLine(m_header, VQX3AutomationDashboardDisplayNameLowerPartIdentifier, 21, "VQX3BlueGray");
    m_number = textLine<NumberLabel>(m_header, VQX3AutomationDashboardEndpointNumberIdentifier, 13, "VQX3MidBlue");
    texts->addWidget(m_nameUpper);
    texts->addWidget(m_nameLower);
    // The stretch takes up the free height, so the name lines stay at the top and the number at
    // the bottom.
    texts->addStretch(1);
    texts->addWidget(m_number);
    details->addLayout(texts, 1);
    column->addWidget(m_header);
    // The header's summary for screen readers.
    m_name = new QLabel(this);
    m_name->setObjectName(VQX3AutomationUserPopupNameIdentifier);
    m_name->hide();
    // Puts in the default picture until a real one is given. It must come after the header and the
    // avatar button are made, as both are filled by it.
    setAvatarImage(QImage());
}

// A null image stands for the default picture. If that cannot be loaded either, or the header is
// not built yet, the call changes nothing.
void VQX3UserPopupView::setAvatarImage(const QImage& image) {
    const QImage shown =
        image.isNull() ? VQX3ToolkitImages::imageNamed(QStringLiteral("presence-avatar-default")) : image;
    if (shown.isNull() || !m_header) {
        return;
    }
    // Only the button gets the round cut; the header takes the uncut picture, since it has to fill
    // a rectangle.
    m_avatarButton->setIcon(
        QIcon(QPixmap::fromImage(VQX3NSImageExtension::roundImage(shown, QSizeF(AvatarSize, AvatarSize)))));
    m_header->setBackground(shown);
}

void VQX3UserPopupView::setUserFirstName(const QString& firstName, const QString& lastName) {
    m_nameUpper->setText(firstName);
    m_nameLower->setText(lastName);
    // Trimming after the join removes the space left by an empty part: "Ann" and "" give "Ann", ""
    // and "Lee" give "Lee".
    const QString whole = QStringList{firstName, lastName}.join(QLatin1Char(' ')).trimmed();
    m_name->setText(whole);
    m_name->setAccessibleName(whole);
    m_header->setAccessibleName(whole);
}

void VQX3UserPopupView::setUserNumberString(const QString& number) {
    m_number->setText(number);
    if (!number.isEmpty()) {
        // The cast holds because buildHeader makes this label with textLine<NumberLabel>; if
        // another type were used there, this would be undefined behaviour.
        static_cast<NumberLabel*>(m_number)->setCustomTooltip(number);
        m_number->setAccessibleName(number);
    }
}

QString VQX3UserPopupView::numberTooltip() const { return static_cast<NumberLabel*>(m_number)->customTooltip(); }

// A missing value and an empty one differ. No value shows the unavailable message in a disabled
// field, while an empty string is a real, empty note: the field is enabled and its placeholder
// shows.
void VQX3UserPopupView::setNoteString(const std::optional<QString>& note) {
    const QString text = note.value_or(unavailableText());
    m_noteField->setText(text);
    // The field may cut a long note with an ellipsis, so the tooltip holds the whole text.
    m_noteField->setToolTip(text);
    m_noteField->setEnabled(note.has_value());
}

QString VQX3UserPopupView::noteString() const { return m_noteField->text(); }

// Changes only the look: the frame picture and the text colour. Whether the note is being edited
// is tracked separately in m_editing.
void VQX3UserPopupView::setNoteFieldActive(bool active) {
    m_noteActive = active;
    m_noteBackground->setActive(active);
    QPalette colours = m_noteField->palette();
    colours.setColor(QPalette::Text, themeColor(active ? "VQX3Black" : "VQX3MidBlue"));
    colours.setColor(QPalette::PlaceholderText, themeColor("VQX3MidBlue"));
    m_noteField->setPalette(colours);
}

void VQX3UserPopupView::setPresenceServiceAvailable(bool available, const std::optional<QString>& note) {
    m_noteField->setEnabled(available);
    // An available service without a note is passed on as an empty string; passing the missing
    // value through would make setNoteString show the unavailable message.
    setNoteString(available ? std::optional<QString>(note.value_or(QString())) : std::nullopt);
    // buildNote left the frame hidden, so the first report, good or bad, is what brings it into
    // view.
    setPresenceServiceVisible(true);
}

void VQX3UserPopupView::setSipServiceAvailable(bool available, const std::optional<QString>& note) {
    setNoteString(available ? note.value_or(QString())
                            : VQX3LocalizedString("VQX3UserPopupWindow.presence.notsignedin", "Not signed in"));
}

void VQX3UserPopupView::setPresenceServiceVisible(bool) { m_noteBackground->show(); }

void VQX3UserPopupView::avatarButtonClicked() {
    // The view sits inside the popup's window, and it is that window which must go. A view that is
    // itself the top-level window is left showing.
    if (QWidget* shown = window(); shown && shown != this) {
        shown->hide();
    }
}

void VQX3UserPopupView::logoutButtonClickedAction() {
    if (m_delegate) {
        m_delegate->logoutButtonClicked();
    }
}

void VQX3UserPopupView::controlTextDidBeginEditing() {
    // Marks that a note is in progress; without it controlTextDidEndEditing would return and not
    // report the text.
    m_editing = true;
    setNoteFieldActive(true);
}

void VQX3UserPopupView::controlTextDidEndEditing() {
    // Return and loss of focus can both come for one edit, and only the first gets past this
    // check.
    if (!m_editing) {
        return;
    }
    // The state is reset before the delegate is called, so if the delegate's work takes the focus
    // from the field, the resulting call returns at once. The text is reported even when it was
    // not changed.
    m_editing = false;
    setNoteFieldActive(false);
    if (m_delegate) {
        m_delegate->presenceNoteDidChange(m_noteField->text());
    }
}

bool VQX3UserPopupView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_noteField) {
        if (event->type() == QEvent::FocusIn) {
            // Getting the focus is what counts as starting to edit, whether by mouse or by
            // keyboard, before a single character is typed.
            controlTextDidBeginEditing();
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // A menu that opens over the popup does not end the editing.
            controlTextDidEndEditing();
        }
    }
    // The filter only looks on: the event goes on to the field, which needs it for its cursor and
    // selection.
    return QWidget::eventFilter(watched, event);
}
