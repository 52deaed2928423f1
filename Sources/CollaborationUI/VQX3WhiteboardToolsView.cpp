#include "VQX3WhiteboardToolsView.h"

#include "VQX3WhiteboardToolsDelegate.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Forwards the popovers' reports to the palette while it exists.
class PaletteForwarder : public VQX3PopoverDelegate {
public:
    explicit PaletteForwarder(VQX3WhiteboardToolsView* palette) : m_palette(palette) {}
    void popoverDidClose(VQX3Popover* popover) override {
        if (m_palette) {
            m_palette->popoverDidClose(popover);
        }
    }
    void popoverDidCloseByUserInteraction(VQX3Popover* popover) override {
        if (m_palette) {
            m_palette->popoverDidCloseByUserInteraction(popover);
        }
    }

private:
    QPointer<VQX3WhiteboardToolsView> m_palette;
};

QString imageBase(const QString& name) { return QStringLiteral("collaboration_whiteboard_") + name; }

// A palette button that also opens its popover on a right click or the menu key, so
// the variants are reachable without hovering.
class PopoverOpener : public QObject {
public:
    PopoverOpener(VQX3WhiteboardToolsView* palette, VQX3HoverButton* button)
        : QObject(button), m_palette(palette), m_button(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const bool menuKey =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Menu ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down);
        if (event->type() == QEvent::ContextMenu || menuKey) {
            m_palette->openPopoverForButton(m_button);
            return true;
        }
        return false;
    }

private:
    VQX3WhiteboardToolsView* m_palette;
    VQX3HoverButton* m_button;
};

using ToolOperation = void (VQX3WhiteboardToolsDelegate::*)();
using D = VQX3WhiteboardToolsDelegate;

// A button of the palette or of a popover: its picture, its identifier, its tooltip and
// what a click on it does; `closes` says whether the click closes the popovers it is in.
struct WhiteboardTool {
    const char* image;
    const QString* identifier;
    const char* tipKey;
    const char* tipText;
    ToolOperation operation;
    bool closes;
};

// The palette's tools from top to bottom (the colour picker comes last).
const WhiteboardTool kPaletteTools[] = {
    {"select", &VQX3AutomationWhiteboardToolsViewMoveButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.move",
     "Selection", &D::moveClicked, false},
    {"stamp", &VQX3AutomationWhiteboardToolsViewArrowButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.stamp", "Stamp",
     &D::arrowClicked, false},
    {"pencil", &VQX3AutomationWhiteboardToolsViewPencilButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.pencil",
     "Pen", &D::pencilClicked, false},
    {"marker", &VQX3AutomationWhiteboardToolsViewMarkerButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.marker",
     "Marker", &D::markerClicked, false},
    {"line1", &VQX3AutomationWhiteboardToolsViewLineButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.line", "Line",
     &D::lineClicked, true},
    {"rectangleoutlined", &VQX3AutomationWhiteboardToolsViewSquareButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.square", "Rectangle", &D::squareClicked, true},
    {"circleoutlined", &VQX3AutomationWhiteboardToolsViewCircleButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.circle", "Circle", &D::circleClicked, true},
    {"textsmall", &VQX3AutomationWhiteboardToolsViewTextButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.text",
     "Text", &D::textClicked, true},
    {"eraser", &VQX3AutomationWhiteboardToolsViewEraseButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.eraser",
     "Delete", &D::eraserClicked, true},
    {"move", &VQX3AutomationWhiteboardToolsViewMoveAreaButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.moveArea",
     "Move", &D::moveAreaClicked, false},
};
enum PaletteTool { LineTool = 4, SquareTool = 5, CircleTool = 6, TextTool = 7, EraseTool = 8 };

// The popovers' variants; their names are what the palette buttons' tooltips say.
const WhiteboardTool kVariantTools[] = {
    {"line1", &VQX3AutomationWhiteboardToolsViewLinePopoverButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.lineThin",
     "Thin line", &D::lineClicked, true},
    {"line3", &VQX3AutomationWhiteboardToolsViewLineMediumButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.lineMedium", "Medium line", &D::lineMediumClicked, true},
    {"line5", &VQX3AutomationWhiteboardToolsViewLineBigButtonIdentifier, "VQX3WhiteboardToolsView.toolTip.lineThick",
     "Thick line", &D::lineBigClicked, true},
    {"rectangleoutlined", &VQX3AutomationWhiteboardToolsViewSquarePopoverButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.squareOutlined", "Outlined rectangle", &D::squareClicked, true},
    {"rectanglefilled", &VQX3AutomationWhiteboardToolsViewSquareFilledButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.squareFilled", "Filled rectangle", &D::squareFilledClicked, true},
    {"circleoutlined", &VQX3AutomationWhiteboardToolsViewCirclePopoverButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.circleOutlined", "Outlined circle", &D::circleClicked, true},
    {"circlefilled", &VQX3AutomationWhiteboardToolsViewCircleFilledButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.circleFilled", "Filled circle", &D::circleFilledClicked, true},
    {"textsmall", &VQX3AutomationWhiteboardToolsViewTextPopoverButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.textSmall", "Small text", &D::textClicked, true},
    {"textmedium", &VQX3AutomationWhiteboardToolsViewTextMediumButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.textMedium", "Medium text", &D::textMediumClicked, true},
    {"textlarge", &VQX3AutomationWhiteboardToolsViewTextLargeButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.textLarge", "Large text", &D::textBigClicked, true},
    {"eraser", &VQX3AutomationWhiteboardToolsViewEraserPopoverButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.eraseSelection", "Delete selection", &D::eraserClicked, true},
    {"eraserarea", &VQX3AutomationWhiteboardToolsViewEraseAreaButtonIdentifier,
     "VQX3WhiteboardToolsView.toolTip.eraseAll", "Delete all", &D::clearWhiteboard, true},
};

// The popovers in the order they are attached: the palette tool each opens from, its
// identifier and its variants (a run of kVariantTools).
struct VariantPopover {
    int tool;
    const QString* identifier;
    qsizetype first;
    qsizetype count;
};
const VariantPopover kVariantPopovers[] = {
    {TextTool, &VQX3AutomationWhiteboardToolsViewTextPopoverIdentifier, 7, 3},
    {CircleTool, &VQX3AutomationWhiteboardToolsViewCirclePopoverIdentifier, 5, 2},
    {SquareTool, &VQX3AutomationWhiteboardToolsViewSquarePopoverIdentifier, 3, 2},
    {LineTool, &VQX3AutomationWhiteboardToolsViewLinePopoverIdentifier, 0, 3},
    {EraseTool, &VQX3AutomationWhiteboardToolsViewErasePopoverIdentifier, 10, 2},
};

} // namespace

VQX3WhiteboardToolsView::VQX3WhiteboardToolsView(VQX3WhiteboardToolsDelegate* delegate,
                                                 std::shared_ptr<KXActiveParticipant> localParticipant, QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_localParticipant(std::move(localParticipant)) {
    setObjectName(VQX3AutomationWhiteboardToolsViewIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3WhiteboardToolsView.accessibilityName", "Whiteboard tools"));
    setFixedSize(PaletteSize);
    m_popoverDelegate = std::make_shared<PaletteForwarder>(this);
    localParticipantDidChangeRole();
    m_roleToken = NotificationCenter::defaultCenter().addObserver(
        VQX3ActiveParticipantDidChangeRoleNotification, [this](const Notification& notification) {
            if (m_localParticipant &&
                notification.object.value<std::shared_ptr<KXActiveParticipant>>() == m_localParticipant) {
                localParticipantDidChangeRole();
            }
        });
    setCursor(Qt::ArrowCursor);
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);

    QList<VQX3HoverButton*> tools;
    for (const WhiteboardTool& tool : kPaletteTools) {
        tools.append(
            makeButton(imageBase(tool.image), *tool.identifier, VQX3LocalizedString(tool.tipKey, tool.tipText), true));
    }
    m_colorPickerButton = makeButton(
        QStringLiteral("collaboration-wb-toolb-color"), VQX3AutomationWhiteboardToolsViewColorPickerButtonIdentifier,
        VQX3LocalizedString("VQX3WhiteboardToolsView.toolTip.changeColor", "Color picker"), true);
    QList<VQX3HoverButton*> variants;
    for (const WhiteboardTool& tool : kVariantTools) {
        variants.append(
            makeButton(imageBase(tool.image), *tool.identifier, VQX3LocalizedString(tool.tipKey, tool.tipText), false));
    }
    // The variants carry no tooltip, except the two of the erase popover; a screen
    // reader names every one of them.
    for (qsizetype i = 0; i < variants.size(); ++i) {
        auto* variant = variants.at(i);
        if (variant->objectName() != VQX3AutomationWhiteboardToolsViewEraserPopoverButtonIdentifier &&
            variant->objectName() != VQX3AutomationWhiteboardToolsViewEraseAreaButtonIdentifier) {
            const QString name = variant->customToolTip();
            variant->setCustomToolTip(QString());
            variant->setAccessibleName(name);
        }
    }
    for (qsizetype i = 0; i < tools.size(); ++i) {
        connectTool(tools.at(i), kPaletteTools[i].operation, kPaletteTools[i].closes);
    }
    for (qsizetype i = 0; i < variants.size(); ++i) {
        connectTool(variants.at(i), kVariantTools[i].operation, true);
    }

    // "V:|-8-[separator]-8-[move]-2-[arrow]-2-…-2-[colorPicker]-5-|"
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 5);
    column->setSpacing(2);
    auto* grip = new QLabel(this);
    grip->setPixmap(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-wb-toolb-holder"))));
    column->addWidget(grip, 0, Qt::AlignHCenter);
    column->addSpacing(6);
    for (auto* button : tools) {
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addWidget(m_colorPickerButton, 0, Qt::AlignHCenter);
    column->addStretch(1);

    for (const VariantPopover& popover : kVariantPopovers) {
        attachPopover(tools.at(popover.tool),
                      createPopoverWithButtons(*popover.identifier, variants.mid(popover.first, popover.count)));
    }
    attachPopover(m_colorPickerButton, createColorPickerPopover());
}

// A click runs the tool's operation; a variant (and a tool with variants) closes its
// popover, and so does the palette button the popover opened from.
void VQX3WhiteboardToolsView::connectTool(VQX3HoverButton* button, void (VQX3WhiteboardToolsDelegate::*operation)(),
                                          bool closes) {
    connect(button, &QAbstractButton::clicked, this, [this, operation, button, closes] {
        if (closes) {
            for (const auto& entry : m_popoverButtons) {
                const bool ownPopover =
                    entry.button == button ||
                    (entry.popover->subViewController() && entry.popover->subViewController()->isAncestorOf(button));
                if (ownPopover) {
                    entry.popover->closePopover();
                }
            }
        }
        if (m_delegate) {
            (m_delegate->*operation)();
        }
    });
}

VQX3WhiteboardToolsView::~VQX3WhiteboardToolsView() {
    for (const auto& entry : m_popoverButtons) {
        delete entry.popover;
    }
}

VQX3HoverButton* VQX3WhiteboardToolsView::makeButton(const QString& image, const QString& objectName,
                                                     const QString& tooltip, bool onPalette) {
    auto* button = new VQX3HoverButton(onPalette ? this : nullptr);
    button->setObjectName(objectName);
    button->setNormalImage(VQX3ToolkitImages::imageNamed(image + (image.startsWith("collaboration_") ? "_n" : "-n")));
    button->setHoverImage(VQX3ToolkitImages::imageNamed(image + (image.startsWith("collaboration_") ? "_h" : "-h")));
    button->setButtonType(VQX3HoverButton::Toggle);
    button->setNormalBackgroundColor(Qt::transparent);
    button->setFixedSize(24, onPalette ? 23 : 24);
    button->setCustomToolTip(tooltip);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

VQX3Popover* VQX3WhiteboardToolsView::createPopoverWithButtons(const QString& identifier,
                                                               const QList<VQX3HoverButton*>& buttons) {
    auto* popover = new VQX3Popover;
    popover->setObjectName(identifier);
    popover->setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    popover->setArrowBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    popover->setChosenEdge(VQX3PopoverPlacement::Left);
    popover->setDefaultEdge(VQX3PopoverPlacement::Left);
    popover->setEdgeMask(VQX3PopoverPlacement::Left | VQX3PopoverPlacement::Right);
    popover->setClosesWhenResignsKey(true);
    popover->setArrowWidth(10);
    popover->setArrowHeight(10);
    popover->setPopoverDelegate(m_popoverDelegate);
    auto* content = new QWidget;
    content->setAccessibleName(buttons.first()->customToolTip().isEmpty() ? buttons.first()->accessibleName()
                                                                          : buttons.first()->customToolTip());
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(2, 3, 2, 3);
    row->setSpacing(2);
    for (auto* button : buttons) {
        button->setParent(content);
        row->addWidget(button);
    }
    content->setFixedSize(2 + 26 * static_cast<int>(buttons.size()), 30);
    popover->setSubViewController(content);
    return popover;
}

VQX3Popover* VQX3WhiteboardToolsView::createColorPickerPopover() {
    auto* popover = new VQX3Popover;
    popover->setObjectName(VQX3AutomationWhiteboardToolsViewColorPickerPopoverIdentifier);
    popover->setPopoverBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    popover->setArrowBackgroundColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
    popover->setChosenEdge(VQX3PopoverPlacement::Left);
    popover->setDefaultEdge(VQX3PopoverPlacement::Left);
    popover->setEdgeMask(VQX3PopoverPlacement::Left);
    popover->setClosesWhenResignsKey(true);
    popover->setArrowWidth(10);
    popover->setArrowHeight(10);
    popover->setPopoverDelegate(m_popoverDelegate);
    auto* content = new QWidget;
    content->setFixedSize(111, 111);
    m_colorIndicator = new QLabel(content);
    m_colorIndicator->setPixmap(
        QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("collaboration-wb-toolb-selected"))));
    m_colorIndicator->setFixedSize(12, 12);
    m_colorIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    popover->setSubViewController(content);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            const int number = 4 * column + row + 1;
            const QColor color =
                VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ColorPickerColor%1").arg(number));
            auto* swatch = new VQX3WhiteboardToolsColorView(color, this, m_colorIndicator, content);
            swatch->setObjectName(VQX3AutomationWhiteboardToolsViewColorButtonIdentifier + QString::number(number));
            swatch->setAccessibleName(VQX3LocalizedString("VQX3WhiteboardToolsView.colorName", "Color %d")
                                          .replace("%d", QString::number(number)));
            swatch->move(3 + 27 * column, 3 + 27 * row);
            m_colorButtons.append(swatch);
        }
    }
    // Colour 4 is the first pick: the canvas starts with it.
    m_colorButtons[DefaultColorNumber - 1]->addSelectedIndicator();
    return popover;
}

void VQX3WhiteboardToolsView::attachPopover(VQX3HoverButton* button, VQX3Popover* popover) {
    m_popoverButtons.append({button, popover});
    QPointer<VQX3HoverButton> guard(button);
    button->setMouseEnteredCallback([this, guard] {
        if (guard) {
            openPopoverForButton(guard);
        }
    });
    button->installEventFilter(new PopoverOpener(this, button));
}

VQX3Popover* VQX3WhiteboardToolsView::popoverForButton(VQX3HoverButton* button) const {
    for (const auto& entry : m_popoverButtons) {
        if (entry.button == button) {
            return entry.popover;
        }
    }
    return nullptr;
}

QList<VQX3Popover*> VQX3WhiteboardToolsView::popovers() const {
    QList<VQX3Popover*> result;
    for (const auto& entry : m_popoverButtons) {
        result.append(entry.popover);
    }
    return result;
}

int VQX3WhiteboardToolsView::popoverEdge(double paletteX, double paletteWidth, double superviewWidth) {
    return paletteX > superviewWidth / 2.0 - paletteWidth / 2.0 ? VQX3PopoverPlacement::Left
                                                                : VQX3PopoverPlacement::Right;
}

void VQX3WhiteboardToolsView::openPopoverForButton(VQX3HoverButton* button) {
    VQX3Popover* popover = popoverForButton(button);
    if (!popover) {
        return;
    }
    if (button->objectName() == VQX3AutomationWhiteboardToolsViewEraseButtonIdentifier && !m_canEraseWhiteboard) {
        return;
    }
    const double superWidth = parentWidget() ? parentWidget()->width() : 0;
    // Towards the middle of the canvas: left of the button in its right half.
    popover->setChosenEdge(x() > superWidth / 2.0 ? VQX3PopoverPlacement::Left : VQX3PopoverPlacement::Right);
    popover->setDefaultEdge(VQX3PopoverPlacement::Right);
    popover->setEdgeMask(popoverEdge(x(), width(), superWidth));
    popover->showRelativeToRect(QRectF(button->rect()).translated(2, 0), button);
}

void VQX3WhiteboardToolsView::setPickedColor(const QColor& color) {
    m_pickedColor = color;
    if (auto* popover = popoverForButton(m_colorPickerButton); popover && popover->isVisible()) {
        popover->closePopover();
    }
    m_colorPickerButton->setNormalBackgroundColor(color);
    m_colorPickerButton->setHoverBackgroundColor(color);
    m_colorPickerButton->update();
    if (m_delegate) {
        m_delegate->colorChanged(color);
    }
}

bool VQX3WhiteboardToolsView::canErase(const KXActiveParticipant* participant) {
    return participant && (participant->isLecturer() || participant->isModerator() || participant->isPresenter());
}

void VQX3WhiteboardToolsView::localParticipantDidChangeRole() {
    m_canEraseWhiteboard = canErase(m_localParticipant.get());
}

void VQX3WhiteboardToolsView::popoverDidClose(VQX3Popover*) {
    if (m_delegate) {
        m_delegate->shouldRefreshCursorRect();
    }
}

void VQX3WhiteboardToolsView::popoverDidCloseByUserInteraction(VQX3Popover* popover) { popoverDidClose(popover); }

void VQX3WhiteboardToolsView::closeAllPopovers() {
    for (const auto& entry : m_popoverButtons) {
        if (entry.popover->isVisible()) {
            entry.popover->closePopover();
        }
    }
}

void VQX3WhiteboardToolsView::show() {
    if (isHidden()) {
        m_opacity->setOpacity(0.0);
    }
    QWidget::show();
    raise();
    fadeTo(1.0);
}

void VQX3WhiteboardToolsView::hide() {
    closeAllPopovers();
    if (isHidden()) {
        return;
    }
    fadeTo(0.0);
}

void VQX3WhiteboardToolsView::removeFromCanvas() {
    closeAllPopovers();
    if (m_fade) {
        m_fade->disconnect(this);
        m_fade->stop();
    }
    m_opacity->setOpacity(1.0);
    QWidget::hide();
}

double VQX3WhiteboardToolsView::alphaValue() const { return isHidden() ? 0.0 : m_opacity->opacity(); }

void VQX3WhiteboardToolsView::fadeTo(double alpha) {
    if (m_fade) {
        m_fade->disconnect(this);
        m_fade->stop();
    }
    if (qFuzzyCompare(m_opacity->opacity(), alpha) && alpha > 0) {
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(FadeMs);
    fade->setStartValue(m_opacity->opacity());
    fade->setEndValue(alpha);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_opacity->setOpacity(value.toDouble()); });
    connect(fade, &QVariantAnimation::finished, this, [this, alpha] {
        if (alpha <= 0) {
            // Faded out, it takes no clicks; the next showing fades in from nothing.
            QWidget::hide();
        }
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QPoint VQX3WhiteboardToolsView::clampedOrigin(const QPointF& proposed, const QSizeF& superviewSize,
                                              const QSizeF& size) {
    // The margins hold from the bottom-left origin of the canvas's scroll view: 40
    // points above its bottom, 15 below its top.
    const double W = superviewSize.width();
    const double H = superviewSize.height();
    double x = std::max(proposed.x(), 15.0);
    double y = std::max(H - proposed.y() - size.height(), 40.0);
    if (x + size.width() > W - 15) {
        x = W - 15 - size.width();
    }
    if (y + size.height() > H - 15) {
        y = H - 15 - size.height();
    }
    x = std::trunc(x);
    y = std::trunc(y);
    return QPoint(static_cast<int>(x), static_cast<int>(std::trunc(H - y - size.height())));
}

void VQX3WhiteboardToolsView::setFrameOrigin(const QPointF& origin) {
    const QSizeF superSize = parentWidget() ? QSizeF(parentWidget()->size()) : QSizeF(size());
    move(clampedOrigin(origin, superSize, QSizeF(size())));
}

void VQX3WhiteboardToolsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 3, 3);
    painter.fillPath(path, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray")));
}

void VQX3WhiteboardToolsView::mousePressEvent(QMouseEvent* event) {
    m_lastDragLocation = event->position();
    QWidget::mousePressEvent(event);
}

void VQX3WhiteboardToolsView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !parentWidget()) {
        return;
    }
    const QPointF location = mapToParent(event->position());
    setFrameOrigin(location - m_lastDragLocation);
    if (m_delegate) {
        m_delegate->toolsViewDidDrag();
    }
}
