// The toolkit gallery: shows the toolkit's views on one page, themed from the shipped
// tables. With a file argument it writes a PNG of each page and quits.

#include "GalleryPages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3MenuItemViews.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3MenuTableCells.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Toolkit/VQX3PlainButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"
#include "Sources/Toolkit/VQX3SectionControllers.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include "Sources/Toolkit/VQX3StatefulIconMenuItemView.h"
#include "Sources/Toolkit/VQX3Switch.h"
#include "Sources/Toolkit/VQX3Tables.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "Sources/Toolkit/VQX3ToggledPopover.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
using VQX3ColorExtension::colorForKeyPath;

// Returns a label without a parent; tile() hands it to a box through the layout. The palette is
// copied, changed and set back because a widget's own palette can only be read, not edited in
// place. Setting font and text colour here makes the caption keep them instead of inheriting those
// of the page.
QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(VQX3FontExtension::fontForKeys("VQX3HelveticaNeueBold", "VQX3DefaultSmallFontSize"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorForKeyPath("VQX3BlueGray"));
    label->setPalette(palette);
    return label;
}

} // namespace

// Boxes a caption above the content. Both get the box as parent through the layout, so the caller
// passes a content widget it no longer has to delete. With margins of 8 on each side, content 200
// wide gives a box at least 216 wide.
QWidget* tile(const QString& title, QWidget* content, QSize size) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(caption(title));
    // The fixed size overrides what the content would ask for and any fixed size it had before, so
    // a grid cell wider or taller than the tile can't stretch the view on show. Callers that need
    // certain sizes inside a tile set them on children of the content.
    content->setFixedSize(size);
    layout->addWidget(content);
    return box;
}

// Font and palette set here pass down to child widgets that don't set their own, so plain labels
// on a page take the theme without further code. The caller owns the returned page and must delete
// it.
QWidget* galleryPage(const QString& objectName) {
    auto* page = new QWidget;
    page->setObjectName(objectName);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, colorForKeyPath("VQX3DefaultBackgroundColor"));
    palette.setColor(QPalette::WindowText, colorForKeyPath("VQX3NavyBlack"));
    page->setPalette(palette);
    page->setFont(VQX3FontExtension::fontForKeys("VQX3DefaultFontName", "VQX3DefaultFontSize"));
    return page;
}

namespace {
// Draws the sample picture used by the image tiles, 160 by 100 pixels. A new QImage holds
// undefined pixels, so the gradient has to cover the whole rectangle before the two shapes are
// drawn on it.
QImage avatar() {
    QImage image(160, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 160, 100);
    gradient.setColorAt(0, colorForKeyPath("VQX3Azure"));
    gradient.setColorAt(1, colorForKeyPath("VQX3NavyBlue"));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(colorForKeyPath("VQX3OffWhite"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(80, 40), 18, 18);
    // The upper circle, given by centre and radii, spans y 22 to 58. This one is given by its
    // rectangle and spans y 62 to 122, so the image edge at 100 cuts off its lower 22 pixels and
    // leaves a head and shoulders.
    painter.drawEllipse(QRectF(50, 62, 60, 60));
    return image;
}

QWidget* buildPage() {
    QWidget* page = galleryPage("VQX3GalleryPage");
    // The grid makes each tile a child of the page, so deleting the page frees them. Cells are
    // numbered by hand, four columns to a row, and rows 0 to 3 are full; a new tile needs a new
    // row, or it would lie on top of another.
    auto* grid = new QGridLayout(page);

    auto* line = new VQX3LineView;
    line->setBackgroundColorKey("VQX3MidBlue");
    grid->addWidget(tile("VQX3LineView", line, QSize(200, 6)), 0, 0);
    grid->addWidget(tile("VQX3CircleView", new VQX3CircleView(colorForKeyPath("VQX3MidOrange"))), 0, 1);
    auto* corners = new VQX3RoundCornersView;
    grid->addWidget(tile("VQX3RoundCornersView", corners), 0, 2);
    auto* round = new VQX3RoundImageView;
    round->setImage(avatar());
    round->setBorderColor(colorForKeyPath("VQX3MidBlue"));
    round->setBorderWidth(3);
    grid->addWidget(tile("VQX3RoundImageView", round, QSize(110, 110)), 0, 3);

    // The host has no layout, so the label and the cover are placed by hand on the same rectangle.
    // Siblings stack in the order they join their parent: the label must come first for the cover
    // to lie above it.
    auto* coverHost = new QWidget;
    auto* coverContent = new QLabel("Camera preview");
    coverContent->setParent(coverHost);
    coverContent->setGeometry(0, 0, 200, 110);
    // As the device settings lay it over a preview that cannot run: opaque.
    auto* cover = new VQX3CoverView(std::nullopt, "The camera is in use by another application",
                                    colorForKeyPath("VQX3White"), colorForKeyPath("VQX3BlueGray"), 1.0, coverHost);
    cover->setGeometry(0, 0, 200, 110);
    grid->addWidget(tile("VQX3CoverView", coverHost), 1, 0);

    auto* overlayHost = new QLabel("Staging area");
    overlayHost->setAlignment(Qt::AlignCenter);
    VQX3OverlayView::addOverlayToView(overlayHost);
    grid->addWidget(tile("VQX3OverlayView", overlayHost), 1, 1);

    grid->addWidget(tile("VQX3PlaceholderView", new VQX3PlaceholderView("No recent calls")), 1, 2);

    auto* container = new VQX3ContainerView;
    // This text comes from the clock, so the tile differs from run to run and two saved pictures
    // of the page can't be expected to match here.
    auto* content = new QLabel(VQX3NSDate::formattedDateTimeString(QDateTime::currentDateTime()));
    content->setAlignment(Qt::AlignCenter);
    // A child widget doesn't paint its palette's Window colour by itself; without this the colour
    // set below would not show.
    content->setAutoFillBackground(true);
    QPalette contentPalette = content->palette();
    contentPalette.setColor(QPalette::Window, colorForKeyPath("VQX3IceBlue"));
    content->setPalette(contentPalette);
    container->addSubview(content);
    grid->addWidget(tile("VQX3ContainerView", container, QSize(110, 110)), 1, 3);

    // The page is the model's parent because a Qt view doesn't take ownership of its model. The
    // table refers to it for as long as the page lives.
    auto* model = new QStandardItemModel(4, 1, page);
    const QStringList rows = {"Alex Moreau", "Priya Natarajan", "+1 (800) 555-1234",
                              VQX3NSString::fileSizeStringForSize(1536)};
    for (int i = 0; i < rows.size(); ++i) {
        // The model takes ownership of each item. Its four rows were fixed at construction and
        // match the four strings; a longer list would make setItem grow the model.
        model->setItem(i, 0, new QStandardItem(rows.at(i)));
    }
    auto* table = new VQX3ClickableTableView;
    table->setModel(model);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // Has to follow setModel, which gives the view a new selection model and so drops an earlier
    // selection. Row 1 is the second string, counted from zero.
    table->selectRow(1);
    grid->addWidget(tile("VQX3ClickableTableView", table, QSize(200, 130)), 2, 0);

    auto* clip = new VQX3CenteredClipView(colorForKeyPath("VQX3LightGray"));
    auto* document = new QLabel;
    document->setPixmap(QPixmap::fromImage(VQX3NSImageExtension::roundImage(avatar(), QSizeF(64, 64))));
    document->resize(64, 64);
    clip->setDocumentView(document);
    grid->addWidget(tile("VQX3CenteredClipView", clip, QSize(200, 130)), 2, 1);

    auto* scroll = new VQX3ScrollView;
    // Twelve copies of the line joined by eleven line breaks. The text has to be taller than the
    // 130-pixel tile for there to be something to scroll, which holds once a line is higher than
    // about 11 pixels.
    auto* long_ = new QLabel(QStringList(12, "Scrolls, then hands the wheel on").join('\n'));
    scroll->setWidget(long_);
    grid->addWidget(tile("VQX3ScrollView", scroll, QSize(200, 130)), 2, 2);

    auto* blur = new VQX3BlurView;
    auto* blurred = new QLabel(blur);
    // The sample picture is 160 by 100, the same as the size given to this tile, so the whole of
    // it fits.
    blurred->setPixmap(QPixmap::fromImage(avatar()));
    blur->setBlurValue(8);
    grid->addWidget(tile("VQX3BlurView", blur, QSize(160, 100)), 2, 3);

    auto* tinted = new QLabel;
    QImage icon(48, 48, QImage::Format_ARGB32_Premultiplied);
    // Clears the undefined pixels of the new image, so that only the triangle drawn next is
    // opaque.
    icon.fill(Qt::transparent);
    {
        // The braces end the painter's life before the image is read below. An image should not be
        // used as a source while a painter is still active on it.
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.drawPolygon(QPolygonF({QPointF(8, 8), QPointF(40, 24), QPointF(8, 40)}));
    }
    tinted->setPixmap(
        QPixmap::fromImage(VQX3NSImageExtension::imageTintedWithColor(icon, colorForKeyPath("VQX3Green"))));
    grid->addWidget(tile("imageTintedWithColor", tinted, QSize(60, 60)), 3, 0);
    auto* dragHandle = new VQX3DragableView;
    auto* handleLine = new VQX3LineView(dragHandle);
    handleLine->setBackgroundColorKey("VQX3SeparatorColor");
    VQX3NSViewExtension::fitView(handleLine, 4);
    grid->addWidget(tile("VQX3DragableView", dragHandle, QSize(200, 12)), 3, 1);

    VQX3LinkLabel* links = VQX3NSTextFieldExtensions::label();
    QTextCharFormat location;
    location.setFont(VQX3FontExtension::fontForKeys("VQX3HelveticaNeue", "VQX3DefaultFontSize"));
    location.setForeground(colorForKeyPath("VQX3BlueGray"));
    VQX3NSTextFieldExtensions::setAttributedStringValueWithLinks(
        links, VQX3AttributedString("Room <4B>: https://meet.example.com/r/4b or sip:room4b@example.com", location),
        VQX3LineBreakMode::ByWordWrapping);
    // Takes one row and two columns, 2 and 3, because the label is 420 wide, more than twice the
    // width of the usual tile.
    grid->addWidget(tile("VQX3LinkLabel", links, QSize(420, 50)), 3, 2, 1, 2);
    return page;
}
// The controls on a second page: buttons, switches, fields, combo box, menus, popover frames.
QWidget* addControlsPage() {
    QWidget* page = galleryPage("VQX3GalleryControlsPage");
    // Laid out by hand like the first page. Rows 0 to 5 are full, with the menu tile covering
    // columns 0 and 1 of row 3, so a further tile goes into row 6.
    auto* grid = new QGridLayout(page);

    // Makes a new button with the same look on each call, without a parent; the tile or row it is
    // added to takes it over. Callers then change only what their state needs, such as dropping
    // the images or disabling it.
    auto hoverButton = [](const QString& title) {
        auto* button = new VQX3HoverButton;
        button->setFont(VQX3FontExtension::fontForKeys("VQX3HelveticaNeue", "VQX3DefaultFontSize"));
        button->setNormalImage(VQX3ToolkitImages::imageNamed("dd_tick_hover"));
        button->setHoverImage(VQX3ToolkitImages::imageNamed("dd_tick_normal"));
        button->setDisabledImage(VQX3ToolkitImages::imageNamed("dd_tick_disabled"));
        button->setNormalBackgroundColor(colorForKeyPath("VQX3OffWhite"));
        button->setHoverBackgroundColor(colorForKeyPath("VQX3MidBlue"));
        button->setHoverTitleColor(colorForKeyPath("VQX3White"));
        button->setDisabledTitleColor(colorForKeyPath("VQX3MidGray"));
        button->setButtonTitle(title);
        return button;
    };
    grid->addWidget(tile("VQX3HoverButton normal", hoverButton("Call"), QSize(160, 32)), 0, 0);
    auto* hovered = hoverButton("Call");
    // Calls the enter handler directly, so the hover look appears in the picture without a pointer
    // over the button.
    hovered->handleMouseEntered();
    grid->addWidget(tile("VQX3HoverButton hover", hovered, QSize(160, 32)), 0, 1);
    // Disabled: the overlays draw the disabled image and title at full strength, one
    // button with an image only, one with a title only.
    auto* disabledImage = hoverButton(QString());
    disabledImage->setEnabled(false);
    disabledImage->setFixedSize(40, 32);
    auto* disabledTitle = hoverButton("Call");
    disabledTitle->setNormalImage(QImage());
    disabledTitle->setDisabledImage(QImage());
    disabledTitle->setEnabled(false);
    disabledTitle->setFixedSize(112, 32);
    // The two disabled buttons share one tile through this row. Their fixed widths and the spacing
    // fill it exactly: 40 + 8 + 112 = 160, so changing one of these numbers means changing
    // another.
    auto* disabled = new QWidget;
    auto* disabledRow = new QHBoxLayout(disabled);
    disabledRow->setContentsMargins(0, 0, 0, 0);
    disabledRow->setSpacing(8);
    disabledRow->addWidget(disabledImage);
    disabledRow->addWidget(disabledTitle);
    grid->addWidget(tile("VQX3HoverButton disabled", disabled, QSize(160, 32)), 0, 2);
    auto* toggle = new VQX3ToggleButton;
    toggle->setNormalImage(VQX3ToolkitImages::imageNamed("features-manager-disclosure-closed-h"));
    toggle->setAlternateNormalImage(VQX3ToolkitImages::imageNamed("features-manager-disclosure-opened-h"));
    toggle->setNormalBackgroundColor(colorForKeyPath("VQX3NavyBlack"));
    toggle->setAlternateBackgroundColor(colorForKeyPath("VQX3NavyBlue"));
    toggle->setState(true);
    grid->addWidget(tile("VQX3ToggleButton on", toggle, QSize(160, 32)), 0, 3);

    auto* rounded = new VQX3RoundedButton;
    rounded->setNormalBorderColor(colorForKeyPath("VQX3MidBlue"));
    rounded->setNormalTitleColor(colorForKeyPath("VQX3MidBlue"));
    rounded->setButtonTitle("Join meeting");
    grid->addWidget(tile("VQX3RoundedButton", rounded, QSize(160, 32)), 1, 0);
    auto* avatarButton = new VQX3UserAvatarButton;
    avatarButton->setNormalImage(VQX3NSImageExtension::resizeImage(avatar(), QSizeF(48, 48)));
    avatarButton->updateTitleAndImage();
    grid->addWidget(tile("VQX3UserAvatarButton", avatarButton, QSize(48, 48)), 1, 1);
    auto* switches = new QWidget;
    auto* switchRow = new QHBoxLayout(switches);
    switchRow->setContentsMargins(0, 0, 0, 0);
    // Each pass gives one of the states in the caption. State 0 is unchecked and enabled, 1 is
    // checked and enabled, 2 is unchecked and disabled. Three switches of 44 take 132 of the 160
    // pixels and leave 28 for the two gaps.
    for (int state = 0; state < 3; ++state) {
        auto* control = new VQX3Switch;
        control->setFixedSize(44, 22);
        control->setChecked(state == 1);
        control->setEnabled(state != 2);
        switchRow->addWidget(control);
    }
    grid->addWidget(tile("VQX3Switch off, on, disabled", switches, QSize(160, 32)), 1, 2);
    auto* field = new VQX3TextField;
    field->setText("alex.moreau@example.com");
    // Setting the text of a Qt line edit leaves the cursor at its end, and a text too long for the
    // field would then be scrolled to show its tail. Position 0 shows it from the start.
    field->setCursorPosition(0);
    grid->addWidget(tile("VQX3TextField", field, QSize(160, 26)), 1, 3);

    auto* hoverField = new VQX3HoverTextField("Forgot your password?");
    hoverField->setNormalTextColor(colorForKeyPath("VQX3MidBlue"));
    grid->addWidget(tile("VQX3HoverTextField", hoverField, QSize(160, 22)), 2, 0);
    auto* input = new VQX3InputView;
    input->setLabel("Server", "sip.example.com");
    grid->addWidget(tile("VQX3InputView", input, QSize(200, 30)), 2, 1);
    auto* combo = new VQX3CustomComboBox;
    combo->setComboBoxMenu(new VQX3CustomComboBoxMenu);
    combo->setItemsArray({"Built-in microphone", "USB headset", "Webcam microphone"}, "USB headset");
    combo->setEnabled(true);
    grid->addWidget(tile("VQX3CustomComboBox", combo, QSize(180, 24)), 2, 2);
    // The list is shown here as a plain tile instead of being opened from a combo box, so its rows
    // can be seen in the saved picture.
    auto* list = new VQX3CustomComboBoxMenu;
    auto items = std::make_shared<VQX3ComboBoxItems>();
    for (const char* title : {"Built-in microphone", "USB headset", "Webcam microphone"}) {
        items->append(std::make_shared<VQX3CustomComboBoxMenuItem>(title));
    }
    list->setDeviceArray(items);
    // Passes the very item object that is in the list, not a new one with the same title. The
    // current item is at index 1 and the hovered row at index 2, so the two looks fall on
    // different rows.
    list->setCurrrentValue(items->at(1));
    list->rowView(2)->handleMouseEntered();
    grid->addWidget(tile("VQX3CustomComboBoxMenu", list, QSize(180, 82)), 2, 3);

    // A menu as the flow controller shows it, embedded: every general row kind.
    static auto flow = VQX3MenuFlowController::make();
    auto root = VQX3MenuNode::make("root");
    // Builds a node from a title and a numeric row type; the type decides which kind of row the
    // menu shows. Rows are enabled unless the caller says otherwise, as it does just for "Video".
    // Descriptions, icons and feature state are added to the node afterwards.
    auto row = [](const QString& title, qint64 type, bool enabled = true) {
        VQX3MenuNode::Values values;
        values.title = title;
        values.type = type;
        values.enabled = enabled;
        return VQX3MenuNode::make(values);
    };
    auto header = row("Call", 2);
    auto basic = row("Add participant", 0);
    // The one node here with a child of its own, which shows how a row with a submenu looks. The
    // inner node is there only to make the list of children non-empty.
    basic->setChildren({row("Inner", 0)});
    auto icon = row("Share screen", 1);
    icon->setActiveIconName("dial-pad-search");
    auto described = row("Forward", 3);
    described->setMenuNodeDescription("to voicemail");
    auto ticked = row("Do not disturb", 5);
    ticked->setRepresentedFeatureEnabled(true);
    auto capability = row("Video", 4, false);
    capability->setRepresentedFeatureEnabled(true);
    auto checkDescribed = row("Line 1", 15);
    checkDescribed->setMenuNodeDescription("+1 800 555 0100");
    checkDescribed->setRepresentedFeatureEnabled(true);
    checkDescribed->setDrawSeparator(true);
    auto last = row("End call", 0);
    root->setChildren({header, basic, icon, described, ticked, capability, checkDescribed, last});
    // The flow controller is a static, so it outlives this function and the page that holds the
    // menu. Calling the function again would use the same one.
    auto* menu = new VQX3MenuTableViewController(root, flow);
    menu->refreshData();
    // The returned view is used without a check, so the row must exist: the refresh comes first
    // and the index must stay within the children set above. Counting from the header at 0, row 1
    // is "Add participant".
    menu->tableView()->viewAtRow(1)->updateStateWithHighlightedState(true);
    grid->addWidget(tile("VQX3MenuTableViewController", menu, QSize(252, 240)), 3, 0, 1, 2);

    // Builds a popover's frame as an ordinary widget, so that it can sit in a tile without a
    // popover being opened. The rectangle matches the tile size of 150 by 90; change both
    // together.
    auto framed = [](int edge) {
        auto* frame = new VQX3PopoverView(QRectF(0, 0, 150, 90), 18, 8, 0.5, edge);
        frame->setPopoverBackgroundColor(colorForKeyPath("VQX3NavyBlack"));
        frame->setCornerRadius(5);
        auto* label = new QLabel("Popover", frame);
        label->setAlignment(Qt::AlignCenter);
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, colorForKeyPath("VQX3White"));
        label->setPalette(labelPalette);
        // The label is 8 pixels smaller than the frame both ways and moves away from the side that
        // the edge names. For Right it spans x 8 to 150 and y 0 to 82; for Below, x 0 to 142 and y
        // 8 to 90.
        label->setGeometry(edge == VQX3PopoverPlacement::Right ? 8 : 0, edge == VQX3PopoverPlacement::Below ? 8 : 0,
                           142, 82);
        return frame;
    };
    grid->addWidget(tile("VQX3PopoverView below", framed(VQX3PopoverPlacement::Below), QSize(150, 90)), 3, 2);
    grid->addWidget(tile("VQX3PopoverView right", framed(VQX3PopoverPlacement::Right), QSize(150, 90)), 3, 3);

    // The parameter named hovered hides the button pointer of that name declared earlier on this
    // page. Hovering is applied while the button is still enabled, and setEnabled comes last; the
    // three calls below never ask for hovered and disabled together.
    auto plainButton = [](bool hovered, bool enabled) {
        auto* button = new VQX3PlainButton;
        button->setTitle("Dial");
        button->setNormalTitleColor(colorForKeyPath("VQX3White"));
        button->setHoverTitleColor(colorForKeyPath("VQX3White"));
        button->setDisabledTitleColor(colorForKeyPath("VQX3MidGray"));
        button->setNormalBackgroundColor(colorForKeyPath("VQX3MidBlue"));
        button->setHoverBackgroundColor(colorForKeyPath("VQX3NavyBlue"));
        button->setDisabledBackgroundColor(colorForKeyPath("VQX3LightGray"));
        if (hovered) {
            button->handleMouseEntered();
        }
        button->setEnabled(enabled);
        return button;
    };
    auto* plainButtons = new QWidget;
    auto* plainRow = new QHBoxLayout(plainButtons);
    plainRow->setContentsMargins(0, 0, 0, 0);
    plainRow->addWidget(plainButton(false, true));
    plainRow->addWidget(plainButton(true, true));
    plainRow->addWidget(plainButton(false, false));
    grid->addWidget(tile("VQX3PlainButton normal, hover, disabled", plainButtons, QSize(180, 28)), 4, 0);

    auto* bubble = VQX3DecoratedView::bubbleView();
    // The text's parent is the bubble's container view, not the bubble itself, and fitView is then
    // applied within that container.
    auto* bubbleText = new QLabel("Join with the meeting ID", bubble->containerView());
    bubbleText->setAlignment(Qt::AlignCenter);
    VQX3NSViewExtension::fitView(bubbleText, 0);
    grid->addWidget(tile("VQX3DecoratedView bubble", bubble, QSize(180, 50)), 4, 1);

    auto* menuItems = new QWidget;
    auto* itemColumn = new QVBoxLayout(menuItems);
    itemColumn->setContentsMargins(0, 0, 0, 0);
    itemColumn->setSpacing(0);
    auto* checkedItem = new VQX3StatefulIconMenuItemView("Line 1", QImage(), QImage(), {});
    checkedItem->setChecked(true);
    auto* hoveredItem =
        new VQX3StatefulIconMenuItemView("Revert automatically", VQX3ToolkitImages::imageNamed("dial-pad-search"),
                                         VQX3ToolkitImages::imageNamed("dial-pad-search"), {});
    hoveredItem->handleMouseEntered();
    auto* disabledItem = new VQX3StatefulIconMenuItemView("Line 2", QImage(), QImage(), {});
    disabledItem->setEnabled(false);
    for (QWidget* item : {static_cast<QWidget*>(checkedItem), static_cast<QWidget*>(hoveredItem),
                          static_cast<QWidget*>(disabledItem)}) {
        itemColumn->addWidget(item);
    }
    // Without margins or spacing, the three items have 72 pixels between them, 24 each if shared
    // equally.
    grid->addWidget(tile("VQX3StatefulIconMenuItemView", menuItems, QSize(180, 72)), 4, 2);

    auto* cells = new QWidget;
    auto* cellColumn = new QVBoxLayout(cells);
    cellColumn->setContentsMargins(0, 0, 0, 0);
    cellColumn->setSpacing(0);
    // Adds a cell to the column and returns it, so that a caller can go on to set more, as the
    // "Accounts" line does with its description. The column is captured by reference, so this must
    // not be kept beyond the function.
    auto cell = [&](const QString& title, bool active, bool hovered, bool arrow) {
        auto* view = new VQX3MenuTableCellView;
        view->setMenuLabel(title);
        view->setEnabled(true);
        view->setArrowVisibility(arrow);
        view->setActive(active);
        view->setRowSeparatorVisibility(true);
        if (hovered) {
            view->setHoverHighlight(true);
        }
        cellColumn->addWidget(view);
        return view;
    };
    cell("Audio", true, false, false);
    cell("Video", false, true, false);
    cell("Accounts", false, false, true)->setDescription("2");
    auto* buttonCell = new VQX3MenuTableButtonCellView;
    // The empty callback makes the button do nothing when pressed, as the gallery has no settings
    // to reset.
    buttonCell->configureWithConfigurationItem("Reset all settings", [] {});
    cellColumn->addWidget(buttonCell);
    grid->addWidget(tile("VQX3MenuTableCellView, button cell", cells, QSize(200, 132)), 4, 3);

    auto* sliders = new QWidget;
    auto* sliderColumn = new QVBoxLayout(sliders);
    sliderColumn->setContentsMargins(0, 0, 0, 0);
    // A small image of a single colour, one for each bar part of the scroller. The fill writes
    // every pixel, so it needs no clearing first, unlike the knob image below.
    auto bar = [](const char* key) {
        QImage image(6, 4, QImage::Format_ARGB32);
        image.fill(colorForKeyPath(key));
        return image;
    };
    QImage knob(12, 12, QImage::Format_ARGB32);
    knob.fill(Qt::transparent);
    {
        QPainter knobPainter(&knob);
        knobPainter.setRenderHint(QPainter::Antialiasing);
        knobPainter.setBrush(colorForKeyPath("VQX3White"));
        knobPainter.setPen(colorForKeyPath("VQX3MidGray"));
        // The one-pixel outline is centred on the edge of the ellipse. Starting at 0.5 with a
        // width of 11, the edge runs from 0.5 to 11.5 and the outline from 0 to 12, which just
        // fits the 12-pixel image; a rectangle from 0 to 12 would have its outline cut.
        knobPainter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    }
    auto* zoom = new VQX3ConfigurableScroller(knob, bar("VQX3LightGray"), bar("VQX3MidBlue"), bar("VQX3MidBlue"),
                                              bar("VQX3LightGray"));
    // The range goes before the value because a Qt slider holds its value to the range in force at
    // that moment. The default range ends at 99, so a value of 100 set first would be cut down.
    zoom->setRange(0, 100);
    zoom->setValue(40);
    zoom->setFixedHeight(16);
    sliderColumn->addWidget(zoom);
    auto* volume = new VQX3DeviceSettingsSlider;
    volume->setKnobImageName("dd_tick_hover");
    volume->setVolumeColorName("VQX3MidBlue");
    volume->setBackgroundColorName("VQX3LightGray");
    volume->setRange(0, 100);
    volume->setValue(70);
    volume->setFixedHeight(20);
    sliderColumn->addWidget(volume);
    // The fixed heights of 16 and 20 leave 8 of the tile's 44 pixels for the spacing between the
    // two sliders.
    grid->addWidget(tile("VQX3ConfigurableScroller, volume slider", sliders, QSize(180, 44)), 5, 0);
    auto* scrollers = new QWidget;
    auto* scrollerRow = new QHBoxLayout(scrollers);
    scrollerRow->setContentsMargins(0, 0, 0, 0);
    auto* roundKnob = new VQX3RoundKnobScroller;
    roundKnob->setKnobColor(colorForKeyPath("VQX3MidGray"));
    roundKnob->setKnobWidth(6);
    roundKnob->setCornerRadius(3);
    roundKnob->setRange(0, 100);
    // By Qt's scroll bar convention the page step is the visible part and the range is what
    // remains to be scrolled. A step of 40 with a range of 100 stands for content 140 long, of
    // which two sevenths are in view.
    roundKnob->setPageStep(40);
    roundKnob->setFixedSize(14, 60);
    scrollerRow->addWidget(roundKnob);
    auto* pill = new VQX3BackgroundlessScroller;
    pill->setKnobColor(colorForKeyPath("VQX3MidBlue"));
    pill->setRange(0, 100);
    pill->setPageStep(40);
    pill->setValue(30);
    // The widths of 14 and 140 add up to 154, which leaves 26 of the tile's 180 pixels for the gap
    // between the scrollers.
    pill->setFixedSize(140, 14);
    scrollerRow->addWidget(pill);
    grid->addWidget(tile("Round-knob and backgroundless scrollers", scrollers, QSize(180, 60)), 5, 1);
    auto* rounded2 = new VQX3RoundedButton;
    rounded2->setNormalBorderColor(colorForKeyPath("VQX3MidGray"));
    rounded2->setNormalTitleColor(colorForKeyPath("VQX3BlueGray"));
    rounded2->setButtonTitle("Cancel");
    grid->addWidget(tile("VQX3RoundedButton (at first)", rounded2, QSize(160, 32)), 5, 2);
    auto* actions = new QWidget;
    // Needed for the dark colour set below to be painted, since a child widget leaves its
    // background to its parent. The action titles are white and rely on it.
    actions->setAutoFillBackground(true);
    QPalette actionsPalette = actions->palette();
    actionsPalette.setColor(QPalette::Window, colorForKeyPath("VQX3NavyBlack"));
    actions->setPalette(actionsPalette);
    auto* actionColumn = new QVBoxLayout(actions);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(0);
    auto* section = new VQX3DisclosureViewController("Call forwarding", 0);
    section->setFixedHeight(34);
    actionColumn->addWidget(section);
    // Makes the same row twice, first idle and then busy, so both titles can be compared. The
    // section above takes 34 of the tile's 80 pixels, leaving 46 for the two rows.
    for (bool busy : {false, true}) {
        auto* search = new VQX3ContinuousActionController;
        search->setActionTitle("Search rooms");
        search->setProgressTitle("Searching...");
        search->setTitleColor(colorForKeyPath("VQX3White"));
        search->setInProgress(busy);
        actionColumn->addWidget(search);
    }
    grid->addWidget(tile("Disclosure section, continuous action idle and busy", actions, QSize(200, 80)), 5, 3);
    return page;
}
} // namespace

// Without an argument only the first page is built and shown, until its window is closed. The
// controls and text pages are built just for saving. The exit code is 0 when every picture was
// written and 1 when one failed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget* page = buildPage();
    page->resize(900, 640);
    page->show();
    if (argc > 1) {
        // Lets the pending show, layout and paint events run, so that the grab sees the page in
        // its final state.
        QApplication::processEvents();
        // The format is given by name, so the file is a PNG whatever its suffix.
        bool saved = page->grab().save(QString::fromLocal8Bit(argv[1]), "png");
        // Each further page goes to the file name with its suffix before ".png".
        auto savePage = [&](QWidget* extra, QSize size, const QString& suffix) {
            extra->resize(size);
            extra->show();
            QApplication::processEvents();
            QString file = QString::fromLocal8Bit(argv[1]);
            // "shots.png" has 9 characters, so the suffix goes in at 5 and gives
            // "shots-controls.png". A name without that ending, such as "shots", gets the suffix
            // at its end. The test is case-sensitive, so "shots.PNG" counts as having no ending.
            file.insert(file.endsWith(".png") ? file.size() - 4 : file.size(), suffix);
            // The save stands to the left of the && so that it runs even after an earlier page
            // failed; the other way round, one failure would skip the remaining files.
            saved = extra->grab().save(file, "png") && saved;
            // The lambda owns the page passed to it. Since each page is built as the argument of
            // its call, it is gone before the next one is made.
            delete extra;
        };
        savePage(addControlsPage(), QSize(980, 900), "-controls");
        savePage(addTextPage(), QSize(980, 760), "-text");
        // Widgets must be destroyed before the QApplication, which goes when main returns; the
        // page has no parent to delete it. The same holds after the event loop below.
        delete page;
        return saved ? 0 : 1;
    }
    const int result = app.exec();
    delete page;
    return result;
}
