/*
 * Lays out the unified search as a column of up to three rows beside a column with the Search and
 * Cancel buttons, and decides which rows, tooltips and Tab stops are in force. The constructor
 * builds the rows; the main field arrives later through setSearchTextField().
 * configureWithEnhancedSearch() then sets the main field's texts and the focus order at once, and
 * the rows' visibility at once or after a delay. The toggle's state, the stored configuration and
 * the plain placeholder are shared between these calls. The unnamed namespace holds the widget
 * builders and two button types made for cheap animation.
 */
#include "VQX3UnifiedSearchView.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ContentOpacity.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <memory>

namespace {

QImage image(const char* name) { return VQX3ToolkitImages::imageNamed(QString::fromLatin1(name)); }

// A template so that hover and toggle buttons share one builder. The exact size set here suits the
// filter rows; rowButton() loosens the width again for the main row.
template <typename Button>
Button* iconButton(QWidget* parent, const QString& objectName, const char* normal, const char* hover,
                   const QString& title) {
    auto* button = new Button(parent);
    button->setObjectName(objectName);
    button->setNormalImage(image(normal));
    button->setHoverImage(image(hover));
    button->setCustomToolTip(title); // also what a screen reader reads
    button->setAccessibleName(title);
    button->setFixedSize(VQX3UnifiedSearchView::ButtonWidth, VQX3UnifiedSearchView::RowHeight);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The row width of a main-row control that shows and hides by its width.
constexpr char RowWidthProperty[] = "lorimelRowWidth";

// A main-row button as wide as its row width, at the row height: the row gives it that
// width exactly, as it would a fixed one.
template <typename Button>
class RowWidthButton final : public Button {
public:
    using Button::Button;
    // The width is read from the dynamic property at each call, so a new value shows only after
    // updateGeometry() makes the layout ask again. setRowWidth() does both steps.
    QSize sizeHint() const override {
        return QSize(this->property(RowWidthProperty).toInt(), VQX3UnifiedSearchView::RowHeight);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

template <typename Button>
Button* rowButton(QWidget* parent, const QString& objectName, const char* normal, const char* hover,
                  const QString& title) {
    Button* button = iconButton<RowWidthButton<Button>>(parent, objectName, normal, hover, title);
    // Besides holding the width, the property is the mark by which setRowWidth() and rowWidth()
    // tell these buttons from ordinary controls.
    button->setProperty(RowWidthProperty, VQX3UnifiedSearchView::ButtonWidth);
    // iconButton() pinned the size with setFixedSize(). Opening the width limits lets the Fixed
    // policy take the width from sizeHint(), down to 0; the height stays pinned at RowHeight.
    button->setMinimumWidth(0);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// What the style draws of a text button, seen through a paint device of the button's own
// metrics: the label as one laid-out item (where it starts, its text, font and pen) and
// whether anything else was drawn or clipped on the way.
class LabelEngine final : public QPaintEngine {
public:
    // With every feature claimed, QPainter has no need to emulate opacity, transforms and the
    // like, so the drawing calls arrive much as the style made them.
    LabelEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is tracked here, because drawTextItem() reads the state it needs from the painter at
    // the moment of the call.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return User; }
    // A later item overwrites the values of an earlier one. That is harmless, as readLabel()
    // accepts the result only when the count is exactly 1.
    void drawTextItem(const QPointF& origin, const QTextItem& item) override {
        ++texts;
        baseline = origin;
        text = item.text();
        font = item.font();
        pen = painter()->pen();
        hints = painter()->renderHints();
        // The cached line is later drawn with its own opacity and without a clip, transform or
        // composition mode, so a label that used one of these cannot be reproduced from it. Once
        // false, the flag stays false.
        plain = plain && !painter()->hasClipping() && painter()->opacity() == 1.0 &&
                painter()->transform().isIdentity() &&
                painter()->compositionMode() == QPainter::CompositionMode_SourceOver;
    }
    // From here on, a line, shape or picture means the button is more than its label, which leaves
    // the painting to the style.
    void drawRects(const QRect*, int) override { plain = false; }
    void drawRects(const QRectF*, int) override { plain = false; }
    void drawLines(const QLine*, int) override { plain = false; }
    void drawLines(const QLineF*, int) override { plain = false; }
    void drawEllipse(const QRectF&) override { plain = false; }
    void drawEllipse(const QRect&) override { plain = false; }
    void drawPath(const QPainterPath&) override { plain = false; }
    void drawPoints(const QPointF*, int) override { plain = false; }
    void drawPoints(const QPoint*, int) override { plain = false; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { plain = false; }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { plain = false; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { plain = false; }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { plain = false; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { plain = false; }

    int texts = 0;
    bool plain = true;
    QPointF baseline;
    QString text;
    QFont font;
    QPen pen;
    QPainter::RenderHints hints;
};

// Reports the widget's own size, resolution and pixel ratio, so that the style measures and places
// the text as it would on the widget itself.
class LabelDevice final : public QPaintDevice {
public:
    explicit LabelDevice(const QWidget* widget) : m_widget(widget) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const yet has to hand out an engine that records what it
    // sees.
    mutable LabelEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return m_widget->width();
        case PdmHeight:
            return m_widget->height();
        case PdmWidthMM:
            return m_widget->widthMM();
        case PdmHeightMM:
            return m_widget->heightMM();
        case PdmNumColors:
            return m_widget->colorCount();
        case PdmDepth:
            return m_widget->depth();
        case PdmDpiX:
            return m_widget->logicalDpiX();
        case PdmDpiY:
            return m_widget->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_widget->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_widget->physicalDpiY();
        case PdmDevicePixelRatio:
            return m_widget->devicePixelRatio();
        case PdmDevicePixelRatioScaled:
            // Qt reads this metric as an integer scaled by a fixed factor, which preserves a ratio
            // such as 1.5; the plain metric above would cut it to 1.
            return int(m_widget->devicePixelRatioF() * devicePixelRatioFScale());
        }
        return 0;
    }
    // As a widget starts its painters: its font and its foreground.
    void initPainter(QPainter* painter) const override {
        // The style may draw with whatever pen and font the painter starts with, so these have to
        // match a painter opened on the widget, or the recorded look would differ from the real
        // one.
        painter->setPen(QPen(m_widget->palette().brush(m_widget->foregroundRole()), 1));
        painter->setBackground(m_widget->palette().brush(m_widget->backgroundRole()));
        painter->setFont(QFont(m_widget->font(), m_widget));
    }

private:
    const QWidget* m_widget;
};

// A text button that fades as it is drawn, at its content opacity: an opacity effect
// would render it off the screen on every frame of its fades. While the style draws the
// button as its label alone (flat, borderless, unclipped), the label's line is laid out
// once for the button's look and drawn again at each frame's opacity, where the style
// would lay the same text out anew on every frame of a fade or a move. The line goes
// with the button's hiding.
class FadingTextButton final : public QPushButton {
public:
    FadingTextButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
        // Marks the button as one that applies its content opacity itself, which paintEvent() does
        // on both of its paths.
        setProperty(VQX3UnifiedSearchView::DrawsAtContentOpacityProperty, true);
    }

protected:
    // Draws the cached line when labelFor() has one and otherwise lets the style paint the whole
    // control, at the same opacity either way. At an opacity of 0 or less it paints nothing and
    // does not build the label.
    void paintEvent(QPaintEvent*) override {
        const double opacity = VQX3ContentOpacity::of(this);
        if (opacity <= 0.0) {
            return;
        }
        QStyleOptionButton option;
        initStyleOption(&option);
        const Label* label = labelFor(option);
        if (!label) {
            QStylePainter painter(this);
            painter.setOpacity(opacity);
            painter.drawControl(QStyle::CE_PushButton, option);
            return;
        }
        QPainter painter(this);
        painter.setOpacity(opacity);
        painter.setRenderHints(label->hints);
        painter.setPen(label->pen);
        painter.setFont(label->layout->font());
        label->layout->draw(&painter, label->origin);
    }
    void hideEvent(QHideEvent* event) override {
        // Frees the layout and its cached glyphs while the button is out of sight; the next
        // visible paint reads the label again.
        m_label.reset();
        QPushButton::hideEvent(event);
    }

private:
    // What the label's drawing depends on.
    struct Look {
        // These members are compared one by one at each paint, and a difference in a single one,
        // such as a resize or the pointer entering, discards the label. Opacity is left out on
        // purpose, since it changes during a fade without altering the text's layout. The style is
        // compared by address and not followed.
        QSize size;
        QStyle::State state;
        QString text;
        QFont font;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Look&) const = default;
    };
    struct Label {
        Look look;
        std::unique_ptr<QTextLayout> layout; // null: the style draws more than one line
        QPointF origin;
        QPen pen;
        QPainter::RenderHints hints;
    };

    // A failed reading is cached as well: the Label stays with a null layout, so a button that the
    // style draws in a richer way is probed once for each look instead of at every paint. The null
    // result then sends paintEvent() to the style.
    const Label* labelFor(const QStyleOptionButton& option) {
        const Look look{size(), option.state, option.text, font(), palette().cacheKey(), style(), layoutDirection()};
        if (!m_label || !(m_label->look == look)) {
            m_label = std::make_unique<Label>(readLabel(option));
            m_label->look = look;
        }
        return m_label->layout ? m_label.get() : nullptr;
    }
    // Lets the style draw the button where nothing is drawn, to see what it draws.
    Label readLabel(const QStyleOptionButton& option) const {
        Label label;
        LabelDevice device(this);
        {
            // The inner block ends the painter before the device's records are read and before the
            // device itself goes away.
            QPainter painter(&device);
            style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        }
        const LabelEngine& seen = device.engine;
        // No text item or several, something drawn besides text, or an empty string: in each case
        // the label goes back without a layout, which means it cannot be replayed.
        if (seen.texts != 1 || !seen.plain || seen.text.isEmpty()) {
            return label;
        }
        // Laid out as the painter lays out a line of text in a rectangle.
        auto layout = std::make_unique<QTextLayout>(seen.text, seen.font, this);
        QTextOption textOption;
        textOption.setTextDirection(layoutDirection());
        textOption.setFlags(QTextOption::IncludeTrailingSpaces);
        layout->setTextOption(textOption);
        // Keeps the shaped glyphs after endLayout(), so that repeated draw() calls need not shape
        // the text again.
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            // Far wider than a button title, so the text cannot wrap for lack of room.
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
        }
        // The second createLine() must come before endLayout(). An invalid result means the first
        // line has used up the text; a valid one means there is more than a single line.
        const bool oneLine = line.isValid() && !layout->createLine().isValid();
        layout->endLayout();
        // Several glyph runs can arise when a fallback font supplies some of the characters. Such
        // text is left to the style, as is text that yields no glyphs.
        if (!oneLine || layout->glyphRuns().size() != 1) {
            return label;
        }
        // The engine recorded the baseline, while QTextLayout::draw() wants the layout's top left
        // corner. With a baseline at (12, 18), a line x of 0 and an ascent of 13, the origin is
        // (12, 5).
        label.origin = seen.baseline - QPointF(line.x(), line.ascent());
        label.pen = seen.pen;
        label.hints = seen.hints;
        label.layout = std::move(layout);
        return label;
    }

    std::unique_ptr<Label> m_label;
};

QPushButton* textButton(QWidget* parent, const QString& objectName, const QString& title) {
    auto* button = new FadingTextButton(title, parent);
    button->setObjectName(objectName);
    // Flat and, by the style sheet below, borderless, so that the style has little but the text to
    // draw. FadingTextButton needs that to use its cached line.
    button->setFlat(true);
    button->setAccessibleName(title);
    button->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 4px; }"
                                         "QPushButton:focus { text-decoration: underline; }")
                              .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")).name()));
    return button;
}

// A field's placeholder: the search font, "VQX3MidGray", cut at its end.
QFont placeholderFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                          QStringLiteral("VQX3SearchFieldFontSize"));
}

// The null check matters for the main field, which may not have been set yet. The font applies to
// typed text too, since a line edit has one font for both.
void applyPlaceholder(QLineEdit* field, const QString& title) {
    if (!field) {
        return;
    }
    QPalette colours = field->palette();
    colours.setColor(QPalette::PlaceholderText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    field->setPalette(colours);
    field->setFont(placeholderFont());
    field->setPlaceholderText(title);
}

// A field's custom tooltip; a plain field takes it as its tooltip.
void setFieldTooltip(QLineEdit* field, const QString& tooltip) {
    // qobject_cast gives null for a null field, so a missing field falls through both branches and
    // nothing is set.
    if (auto* custom = qobject_cast<VQX3TextField*>(field)) {
        custom->setCustomTooltip(tooltip);
    } else if (field) {
        field->setToolTip(tooltip);
    }
}

QLineEdit* rowField(QWidget* parent, const QString& objectName) {
    auto* field = new VQX3TextField(parent);
    field->setObjectName(objectName);
    field->setFrame(false);
    field->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3SearchFieldFontSize")));
    // The transparent background lets the row container's rounded fill show through behind the
    // text.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                             .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")).name()));
    return field;
}

QWidget* rowContainer(QWidget* parent, const QString& objectName) {
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    row->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the row's object name so that the fill and the rounded corners do not
    // spread to the field and buttons inside it.
    row->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 4px; }")
                           .arg(objectName, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name()));
    row->setFixedHeight(VQX3UnifiedSearchView::RowHeight);
    // buildFilterRows() casts the row's layout back to QHBoxLayout without a check, so the type
    // made here must not change on its own.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return row;
}

} // namespace

// Buttons from rowButton() take the width through their property; a control without it, such as
// the progress indicator, is simply pinned to the width.
void VQX3UnifiedSearchView::setRowWidth(QWidget* control, int width) {
    if (!control->property(RowWidthProperty).isValid()) {
        control->setFixedWidth(width);
        return;
    }
    // An unchanged width is skipped, so repeated calls with the same value cause no further layout
    // pass.
    if (control->property(RowWidthProperty).toInt() != width) {
        control->setProperty(RowWidthProperty, width);
        control->updateGeometry();
    }
}

// For a rowButton() control this is the width asked for, which may run ahead of the geometry until
// the layout has been applied. Other controls report their actual width.
int VQX3UnifiedSearchView::rowWidth(const QWidget* control) {
    const QVariant width = control->property(RowWidthProperty);
    return width.isValid() ? width.toInt() : control->width();
}

// Computed from the arguments alone. Without enhancedEnabled the toggle's state does not count.
// With the toggle on and both location and department set, the chain is main field, location,
// department, Search, Cancel, toggle; with the toggle off it is main field, Cancel, toggle.
QList<VQX3UnifiedSearchView::Control>
VQX3UnifiedSearchView::focusChain(const VQX3UnifiedSearchEnhancedConfiguration& configuration, bool toggleOn,
                                  bool enhancedEnabled) {
    if (!enhancedEnabled) {
        return {Control::MainField, Control::Toggle};
    }
    if (!toggleOn) {
        return {Control::MainField, Control::CancelButton, Control::Toggle};
    }
    QList<Control> chain{Control::MainField};
    if (configuration.hasLocation) {
        chain << Control::LocationField;
    }
    if (configuration.hasDepartment) {
        chain << Control::DepartmentField;
    }
    chain << Control::SearchButton << Control::CancelButton << Control::Toggle;
    return chain;
}

int VQX3UnifiedSearchView::heightForConfiguration(const VQX3UnifiedSearchEnhancedConfiguration& configuration) {
    // Counts flags, not visible widgets, so the height is known before the rows are shown. Three
    // rows have two gaps, hence the one RowSpacing taken off below. With no flag set the result is
    // one RowHeight, for the main row that then stays.
    const int rows =
        std::max(1, int(configuration.hasName) + int(configuration.hasLocation) + int(configuration.hasDepartment));
    return rows * (RowHeight + RowSpacing) - RowSpacing;
}

VQX3UnifiedSearchView::VQX3UnifiedSearchView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationUnifiedSearchViewIdentifier);
    // The view and its main row draw nothing of their own: when the dial bar's slide
    // changes their width, only what they uncover is drawn again, and their controls
    // (the field) redraw what changes in them.
    setAttribute(Qt::WA_StaticContents);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // "Search" and "Cancel" stand 22 points right of the rows.
    grid->setHorizontalSpacing(22);
    grid->setVerticalSpacing(0);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(RowSpacing);
    stack->setContentsMargins(0, 0, 0, 0);
    // The two builders create the containers that are put into the stack right after, so they have
    // to run first.
    buildMainRow();
    buildFilterRows();
    stack->addWidget(m_searchFieldContainer);
    stack->addWidget(m_searchLocationFieldContainer);
    stack->addWidget(m_searchDepartmentFieldContainer);
    // Spans both grid rows, so that the next column can hold Search in the upper one and Cancel in
    // the lower one.
    grid->addLayout(stack, 0, 0, 2, 1);

    buildButtonColumn(grid);

    m_placeHolderString = VQX3LocalizedString("VQX3MainWindowController.searchFieldPlaceholder", "name or number");
    // Kept apart from m_placeHolderString, which changes to the name prompt during a search by
    // name; this copy is what the field returns to afterwards.
    m_plainPlaceholder = m_placeHolderString;
    // Comes last because it uses the toggle without a null check and sets the focus policy of the
    // fields and buttons built above.
    configureFocusChainEnhancedSearchDisable();
}

// The main row: the dial bar's field with the direct actions and the toggle.
void VQX3UnifiedSearchView::buildMainRow() {
    m_searchFieldContainer = new QWidget(this);
    m_searchFieldContainer->setObjectName(VQX3AutomationUnifiedSearchMainRowIdentifier);
    m_searchFieldContainer->setAttribute(Qt::WA_StaticContents);
    auto* main = new QHBoxLayout(m_searchFieldContainer);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    // Kept so that setSearchTextField() can insert the field at index 0, to the left of the
    // controls added below.
    m_mainRowLayout = main;
    m_callAudioButton =
        rowButton<VQX3HoverButton>(m_searchFieldContainer, VQX3AutomationTabBarAudioButtonIdentifier, "us-voice-n",
                                   "us-voice-h", VQX3LocalizedString("VQX3UnifiedSearch.audioCall", "Audio Call"));
    m_callVideoButton =
        rowButton<VQX3HoverButton>(m_searchFieldContainer, VQX3AutomationTabBarVideoButtonIdentifier, "us-video-n",
                                   "us-video-h", VQX3LocalizedString("VQX3UnifiedSearch.videoCall", "Video Call"));
    m_imButton =
        rowButton<VQX3HoverButton>(m_searchFieldContainer, VQX3AutomationTabBarIMButtonIdentifier, "us-message-n",
                                   "us-message-h", VQX3LocalizedString("VQX3UnifiedSearch.message", "Message"));
    m_progressIndicator = new QProgressBar(m_searchFieldContainer);
    m_progressIndicator->setObjectName(VQX3AutomationUnifiedSearchProgressIndicatorIdentifier);
    // An empty range makes QProgressBar show a busy animation instead of a share done.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setFixedSize(15, 15);
    m_progressIndicator->setAccessibleName(VQX3LocalizedString("VQX3UnifiedSearch.searching", "Searching"));
    m_progressIndicator->hide();
    m_enhancedSearchButton = rowButton<VQX3ToggleButton>(
        m_searchFieldContainer, VQX3AutomationTabBarEnhancedSearchButtonIdentifier, "meethistdetails-open-h",
        "meethistdetails-open-h",
        VQX3LocalizedString("VQX3MainWindowController.openEnhancedSearchButtonTooltip", "Open Enhanced Search"));
    m_enhancedSearchButton->setCheckable(true);
    m_enhancedSearchButton->setAlternateNormalImage(image("meethistdetails-close-h"));
    m_enhancedSearchButton->setAlternateHoverImage(image("meethistdetails-close-h"));
    // The element type is spelled out because the pointers are of different classes, from which
    // the compiler could not deduce a common one. The order is that on screen, left to right.
    for (QWidget* w : std::initializer_list<QWidget*>{m_callAudioButton, m_callVideoButton, m_imButton,
                                                      m_progressIndicator, m_enhancedSearchButton}) {
        main->addWidget(w, 0, Qt::AlignVCenter);
    }
}

// The location and department rows.
void VQX3UnifiedSearchView::buildFilterRows() {
    // Hands its widgets back through references to the member pointers, so one builder serves both
    // filter rows. The location and department calls must each pass their own set of members.
    const auto makeRow = [this](const QString& rowName, const QString& fieldName, const QString& clearName,
                                QLineEdit*& field, VQX3HoverButton*& magnifier, VQX3HoverButton*& clear,
                                VQX3ToggleButton*& dismiss) {
        QWidget* row = rowContainer(this, rowName);
        auto* layout = static_cast<QHBoxLayout*>(row->layout());
        magnifier = iconButton<VQX3HoverButton>(row, QString(), "main-search", "main-search",
                                                VQX3LocalizedString("VQX3DialBar.search", "Search"));
        field = rowField(row, fieldName);
        clear = iconButton<VQX3HoverButton>(row, clearName, "us-clear-n", "us-clear-h",
                                            VQX3LocalizedString("VQX3DialBar.clearSearch", "Clear search"));
        // Made as the enhanced-search toggle is: open and close pictures by its state.
        dismiss = iconButton<VQX3ToggleButton>(
            row, QString(), "meethistdetails-open-h", "meethistdetails-open-h",
            VQX3LocalizedString("VQX3MainWindowController.hideEnhancedSearchButoonTooltip", "Hide Enhanced Search"));
        dismiss->setCheckable(true);
        dismiss->setAlternateNormalImage(image("meethistdetails-close-h"));
        dismiss->setAlternateHoverImage(image("meethistdetails-close-h"));
        dismiss->setState(true);
        layout->addWidget(magnifier);
        // The stretch of 1 gives the field the width left over by the buttons, including that of a
        // hidden one.
        layout->addWidget(field, 1);
        layout->addWidget(clear);
        layout->addWidget(dismiss);
        // The field starts out empty, so there is nothing to clear yet.
        clear->hide();
        return row;
    };
    m_searchLocationFieldContainer =
        makeRow(VQX3AutomationUnifiedSearchLocationRowIdentifier, VQX3AutomationTabBarSearchLocationFieldIdentifier,
                VQX3AutomationTabBarClearLocationButtonIdentifier, m_searchLocationTextField, m_searchLocationButton,
                m_clearLocationButton, m_locationEnhancedSearchButton);
    m_searchDepartmentFieldContainer =
        makeRow(VQX3AutomationUnifiedSearchDepartmentRowIdentifier, VQX3AutomationTabBarSearchDepartmentFieldIdentifier,
                VQX3AutomationTabBarClearDepartmentButtonIdentifier, m_searchDepartmentTextField,
                m_searchDepartmentButton, m_clearDepartmentButton, m_departmentEnhancedSearchButton);
    const QString location = VQX3LocalizedString("VQX3MainWindowController.searchFieldPlaceholderLocation", "Location");
    const QString department =
        VQX3LocalizedString("VQX3MainWindowController.searchFieldPlaceholderDepartment", "Department");
    applyPlaceholder(m_searchLocationTextField, location);
    m_searchLocationTextField->setAccessibleName(location);
    applyPlaceholder(m_searchDepartmentTextField, department);
    m_searchDepartmentTextField->setAccessibleName(department);
}

// "Search" at the top and "Cancel" at the bottom of one column right of the rows.
void VQX3UnifiedSearchView::buildButtonColumn(QGridLayout* grid) {
    m_searchRequestButton =
        textButton(this, VQX3AutomationTabBarSearchRequestButtonIdentifier,
                   VQX3LocalizedString("VQX3MainWindowController.searchRequestButtonTitle", "Search"));
    m_cancelButton = textButton(this, VQX3AutomationTabBarCancelButtonIdentifier,
                                VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel"));
    m_searchRequestButton->setFixedHeight(RowHeight);
    m_cancelButton->setFixedHeight(RowHeight);
    m_cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // "Search" 2 points below the top, "Cancel" 4 above the bottom.
    auto* top = new QVBoxLayout;
    top->setContentsMargins(0, 2, 0, 0);
    top->addWidget(m_searchRequestButton);
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 4);
    bottom->addWidget(m_cancelButton);
    // Each button is aligned to the outer edge of its own grid row, so extra height opens up
    // between them instead of moving them from the top and bottom.
    grid->addLayout(top, 0, 1, Qt::AlignTop);
    grid->addLayout(bottom, 1, 1, Qt::AlignBottom);
    // Spare width goes to the rows, while the button column keeps the width its titles need.
    grid->setColumnStretch(0, 1);
}

// With embed the field becomes a child of the main row, which then owns it; without it the view
// refers to a field that stays where it is. Passing null clears the reference and leaves the
// previous field as it was.
void VQX3UnifiedSearchView::setSearchTextField(QLineEdit* field, bool embed) {
    m_searchTextField = field;
    if (!field) {
        return;
    }
    // A placeholder the field brings along replaces the default as the plain text; an empty one
    // leaves the default in place.
    if (!field->placeholderText().isEmpty()) {
        m_plainPlaceholder = field->placeholderText();
    }
    if (embed) {
        field->setParent(m_searchFieldContainer);
        m_mainRowLayout->insertWidget(0, field, 1);
        // QWidget::setParent() hides the widget it moves, so the field has to be shown again.
        field->show();
    }
    // The field is as wide as its placeholder needs, at least 100.
    const int width = QFontMetrics(field->font()).horizontalAdvance(m_plainPlaceholder);
    // A placeholder 140 wide gives a minimum of 145, one of 100 gives 105 and one of 80 gives 100.
    field->setMinimumWidth(width >= 100 ? width + 5 : 100);
    // Switches the toggle off and builds the Tab order again, now with the new field at its head.
    configureFocusChainEnhancedSearchDisable();
}

// The main field is null until setSearchTextField() has supplied one, so callers have to check the
// result.
QWidget* VQX3UnifiedSearchView::control(Control which) const {
    switch (which) {
    case Control::MainField:
        return m_searchTextField;
    case Control::LocationField:
        return m_searchLocationTextField;
    case Control::DepartmentField:
        return m_searchDepartmentTextField;
    case Control::SearchButton:
        return m_searchRequestButton;
    case Control::CancelButton:
        return m_cancelButton;
    case Control::Toggle:
        return m_enhancedSearchButton;
    }
    return nullptr;
}

void VQX3UnifiedSearchView::applyFocusChain(const QList<Control>& chain) {
    // The controls left out of the chain take no Tab focus; the chain runs in order.
    for (Control c : {Control::LocationField, Control::DepartmentField, Control::SearchButton, Control::CancelButton}) {
        if (QWidget* w = control(c)) {
            // ClickFocus still lets the mouse reach a control that Tab skips. The main field and
            // the toggle are not in this loop because both belong to each chain that focusChain()
            // returns.
            w->setFocusPolicy(chain.contains(c) ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        QWidget* from = control(chain[i]);
        QWidget* to = control(chain[i + 1]);
        // Qt links Tab stops only within one window. A field that was not embedded may sit in
        // another, and a pair with a missing field cannot be linked; both are skipped.
        if (from && to && from->window() == to->window()) {
            QWidget::setTabOrder(from, to);
        }
    }
}

// The texts, the focus order and the filter rows' dismiss buttons change at once. Just the rows'
// visibility and the rowsChanged() signal wait for the delay.
void VQX3UnifiedSearchView::configureWithEnhancedSearch(const VQX3UnifiedSearchEnhancedConfiguration& configuration,
                                                        double delay) {
    // Stored first, so that preferredEnhancedSearchHeight() gives the new height while the old
    // rows may still be up.
    m_configuration = configuration;
    setFieldTooltip(
        m_searchTextField,
        configuration.hasName
            ? VQX3LocalizedString("VQX3MainWindowController.searchFieldNameTooltip", "Search for someone by name")
            : VQX3LocalizedString("VQX3SearchField.tooltip", "Search for someone (F3) or enter a number to call"));
    m_placeHolderString = configuration.hasName
                              ? VQX3LocalizedString("VQX3MainWindowController.searchFieldPlaceholderName", "Name")
                              : m_plainPlaceholder;
    setPlaceholderTitle(m_placeHolderString);

    QList<QWidget*> hide;
    QList<QWidget*> show;
    // The main row gives way when location or department is asked for without a name. With no flag
    // set it stays, so there is at least one row to show.
    if (!configuration.hasName && (configuration.hasLocation || configuration.hasDepartment)) {
        hide << m_searchFieldContainer;
    } else {
        show << m_searchFieldContainer;
    }
    if (configuration.hasLocation) {
        show << m_searchLocationFieldContainer;
        // The toggle sits in the main row, so when that row is hidden the topmost filter row
        // offers its own dismiss button. With location and department but no name, it is the
        // location row that shows one.
        m_locationEnhancedSearchButton->setVisible(!configuration.hasName);
    } else {
        hide << m_searchLocationFieldContainer;
    }
    if (configuration.hasDepartment) {
        show << m_searchDepartmentFieldContainer;
        m_departmentEnhancedSearchButton->setVisible(!configuration.hasName && !configuration.hasLocation);
    } else {
        hide << m_searchDepartmentFieldContainer;
    }
    if (configuration.hasName) {
        configureFocusChainEnhancedSearchEnable(configuration);
    } else {
        configureFocusChainEnhancedSearchDisable();
    }
    // The view may be destroyed during the delay. The rows in both lists are its children, so this
    // one guard covers them too.
    const QPointer<VQX3UnifiedSearchView> guard(this);
    const auto apply = [guard, hide, show] {
        if (!guard) {
            return;
        }
        // Hiding comes before showing, so that rows going out and rows coming in are not up
        // together.
        for (QWidget* w : hide) {
            w->hide();
        }
        for (QWidget* w : show) {
            w->show();
        }
        guard->m_enhancedSearchButton->setEnabled(true);
        // Sent after the changes above, so that a receiver finds the rows in their new visibility.
        emit guard->rowsChanged();
    };
    if (delay > 0) {
        // Keeps the toggle from being clicked before the rows have caught up; apply() enables it
        // again.
        m_enhancedSearchButton->setEnabled(false);
        dispatchAfter(delay, apply);
    } else {
        apply();
    }
}

// Reads the toggle's state without changing it, so the state has to be set before this runs. The
// state picks both the tooltip and whether the filter fields and Search are Tab stops.
void VQX3UnifiedSearchView::configureFocusChainEnhancedSearchEnable(
    const VQX3UnifiedSearchEnhancedConfiguration& configuration) {
    const bool on = m_enhancedSearchButton->state();
    m_enhancedSearchButton->setCustomToolTip(
        on ? VQX3LocalizedString("VQX3MainWindowController.hideEnhancedSearchButoonTooltip", "Hide Enhanced Search")
           : VQX3LocalizedString("VQX3MainWindowController.openEnhancedSearchButtonTooltip", "Open Enhanced Search"));
    applyFocusChain(focusChain(configuration, on, true));
}

// Unlike its enabling counterpart, this forces the toggle off. The chain shrinks to the main field
// and the toggle, leaving the filter fields, Search and Cancel reachable by mouse alone.
void VQX3UnifiedSearchView::configureFocusChainEnhancedSearchDisable() {
    m_enhancedSearchButton->setCustomToolTip(
        VQX3LocalizedString("VQX3MainWindowController.openEnhancedSearchButtonTooltip", "Open Enhanced Search"));
    m_enhancedSearchButton->setState(false);
    applyFocusChain(focusChain({}, false, false));
}

// Follows the toggle's state at the time of the call, so it has to run again after the state
// changes. While the toggle is off, both filter fields get an empty tooltip.
void VQX3UnifiedSearchView::updateTextFieldsToolTip() {
    const bool on = m_enhancedSearchButton->state();
    VQX3Log::debug(QStringLiteral("[%@] Update text fields tooltip - enhancedSearchButton.state: %ld"), ClassName,
                   qint64(on));
    setFieldTooltip(m_searchLocationTextField,
                    on ? VQX3LocalizedString("VQX3MainWindowController.searchFieldLocationTooltip",
                                             "Search for someone by location")
                       : QString());
    setFieldTooltip(m_searchDepartmentTextField,
                    on ? VQX3LocalizedString("VQX3MainWindowController.searchFieldDepartmentTooltip",
                                             "Search for someone by department")
                       : QString());
}

// Has no effect without a main field. The title is not stored, so the next
// configureWithEnhancedSearch() replaces it.
void VQX3UnifiedSearchView::setPlaceholderTitle(const QString& title) { applyPlaceholder(m_searchTextField, title); }

// Answers for the configuration passed in last, even while its change of rows is still waiting for
// the delay.
int VQX3UnifiedSearchView::preferredEnhancedSearchHeight() const { return heightForConfiguration(m_configuration); }
