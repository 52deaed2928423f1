// The gallery's third page: text views, fields and cells, custom buttons, the
// section, title and row views, the editable combo box and the grid.

#include "GalleryPages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3CustomButton.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3EditableComboBox.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3GridView.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/Toolkit/VQX3TextFieldCells.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "Sources/Toolkit/VQX3TextViews.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
using VQX3ColorExtension::colorForKeyPath;

QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    return box;
}

QWidget* column(std::initializer_list<QWidget*> widgets, int spacing = 4) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return box;
}

QWidget* dark(QWidget* content) {
    auto* box = new QWidget;
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, colorForKeyPath("VQX3NavyBlack"));
    box->setPalette(palette);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(content);
    return box;
}

VQX3AttributedString withLink(const QString& before, const QString& link, const QString& url, const QString& after) {
    VQX3AttributedString text(before);
    text.append(*VQX3NSAttributedStringExtension::hyperlinkWithString(link, QUrl(url)));
    text.append(VQX3AttributedString(after));
    return text;
}

QWidget* cellField(std::shared_ptr<VQX3TextCell> cell, const QString& text, Qt::Alignment alignment) {
    auto* field = new VQX3CellTextField(std::move(cell), text);
    field->setAlignment(alignment);
    field->setTextColor(colorForKeyPath("VQX3NavyBlack"));
    field->setAutoFillBackground(true);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Window, colorForKeyPath("VQX3White"));
    field->setPalette(palette);
    field->setFixedSize(150, 30);
    return field;
}

QWidget* gridCell(const QString& name, const QString& colorKey) {
    auto* label = new QLabel(name);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colorForKeyPath(colorKey));
    palette.setColor(QPalette::WindowText, colorForKeyPath("VQX3White"));
    label->setPalette(palette);
    return label;
}
} // namespace

QWidget* addTextPage() {
    QWidget* page = galleryPage("VQX3GalleryTextPage");
    auto* grid = new QGridLayout(page);

    // Text views.
    auto* noWrap = new VQX3TextView;
    noWrap->setPlainText("A long line that does not wrap but scrolls sideways past the edge\nSecond line");
    noWrap->setWordWrap(false);
    grid->addWidget(tile("VQX3TextView, wrapping off", noWrap, QSize(200, 70)), 0, 0);
    auto* copyView = new VQX3CopyTextView;
    withLink("Minutes are on ", "wiki.example.com", "https://wiki.example.com", " — copy gives plain text.")
        .setInDocument(copyView->document());
    QTextCursor selection = copyView->textCursor();
    selection.setPosition(15);
    selection.setPosition(31, QTextCursor::KeepAnchor);
    copyView->setTextCursor(selection);
    grid->addWidget(tile("VQX3CopyTextView, a selection", copyView, QSize(200, 70)), 0, 1);
    auto* notice = new VQX3UnselectableTextView;
    notice->setAttributedStringValue(
        withLink("No calendar is connected. Open ", "Settings", "https://example.com/settings", " to add one."));
    grid->addWidget(tile("VQX3UnselectableTextView", notice, QSize(200, 70)), 0, 2);
    auto* sizeable = new VQX3IntrinsicallySizeableTextView;
    sizeable->setPlainText("The call was ended by the other party.\nTry again later.");
    auto* sizeableHost = column({sizeable});
    grid->addWidget(tile("VQX3IntrinsicallySizeableTextView", sizeableHost, QSize(200, 70)), 0, 3);

    // Fields and cells.
    auto* hyperlink = new VQX3HyperlinkTextField;
    hyperlink->setStringValue("https://meet.example.com/ 42");
    auto* login =
        new VQX3LoginLabelTextField("Your administrator has not set up a server for this address. Enter it below.");
    login->setWidthLimit(200);
    grid->addWidget(tile("VQX3HyperlinkTextField, VQX3LoginLabelTextField", column({hyperlink, login}), QSize(200, 80)),
                    1, 0);
    auto* wrapping = new VQX3WrappingTextField;
    wrapping->setStringValue("Weekly planning, room 4.12 on the fourth floor");
    auto* search = new VQX3CustomSearchField;
    search->setPlaceholderText("Search contacts");
    grid->addWidget(tile("VQX3WrappingTextField, VQX3CustomSearchField", column({wrapping, search}), QSize(200, 80)), 1,
                    1);
    auto padded = std::make_shared<VQX3TextFieldCell>();
    padded->setPadding(12);
    auto centred = std::make_shared<VQX3TextFieldCell>();
    centred->setVerticallyCentered(true);
    grid->addWidget(
        tile("VQX3TextFieldCell padded 12, centred",
             column({cellField(padded, "Padded left", Qt::AlignLeft), cellField(centred, "Centred", Qt::AlignHCenter)}),
             QSize(200, 80)),
        1, 2);
    grid->addWidget(
        tile("VQX3VerticalAligmentTextFieldCell",
             column({cellField(std::make_shared<VQX3VerticalAligmentTextFieldCell>(), "At the bottom", Qt::AlignLeft)}),
             QSize(200, 80)),
        1, 3);

    // Buttons.
    auto* idle = new VQX3CustomButton("Sign In");
    auto* pressed = new VQX3CustomButton("Sign In");
    pressed->setDown(true);
    auto* cancel = new VQX3CustomButton("Cancel");
    cancel->setVQX3ButtonType(VQX3CustomButtonCell::Cancel);
    for (VQX3CustomButton* button : {idle, pressed, cancel}) {
        button->setFixedSize(62, 28);
    }
    grid->addWidget(tile("VQX3CustomButton idle, pressed, cancel", row({idle, pressed, cancel}, 4), QSize(200, 32)), 2,
                    0);
    auto* unchecked = new VQX3CustomCheckboxButton("Off");
    auto* checked = new VQX3CustomCheckboxButton("Remember me");
    checked->cell()->setSelectionImage(VQX3ToolkitImages::imageNamed("selected-normal"));
    checked->setChecked(true);
    grid->addWidget(tile("VQX3CustomCheckboxButtonCell off, on", row({unchecked, checked}), QSize(200, 32)), 2, 1);
    auto cell = std::make_shared<VQX3TextColorButtonCell>();
    QTextCharFormat white;
    white.setForeground(colorForKeyPath("VQX3White"));
    cell->setAttributedTitle(VQX3AttributedString("Next", white));
    auto* keeps = new VQX3HoverButton(cell);
    keeps->setNormalTitleColor(colorForKeyPath("VQX3White"));
    keeps->setDisabledTitleColor(colorForKeyPath("VQX3MidGray"));
    keeps->setButtonTitle("Next");
    keeps->setEnabled(false);
    keeps->setFixedSize(80, 24);
    auto* plainDisabled = new VQX3HoverButton;
    plainDisabled->setNormalTitleColor(colorForKeyPath("VQX3White"));
    plainDisabled->setDisabledTitleColor(colorForKeyPath("VQX3MidGray"));
    plainDisabled->setButtonTitle("Next");
    plainDisabled->setEnabled(false);
    plainDisabled->setFixedSize(80, 24);
    grid->addWidget(tile("Disabled: text-colour cell, plain", dark(row({keeps, plainDisabled})), QSize(200, 40)), 2, 2);
    auto* gridView = new VQX3GridView(16.0 / 9.0);
    gridView->addViewAtRow(gridCell("Alice", "VQX3MidBlue"), 0, false);
    gridView->addViewAtRow(gridCell("Bob", "VQX3NavyBlue"), 0, false);
    gridView->addViewAtRow(gridCell("Carol", "VQX3Azure"), 1, false);
    grid->addWidget(tile("VQX3GridView, 2 + 1", gridView, QSize(200, 110)), 2, 3, 2, 1);

    // Sections and rows.
    auto* section = new VQX3ContentTabSectionView;
    section->headerView()->setTitle("Today");
    section->headerView()->setImage(VQX3ToolkitImages::imageNamed("features-manager-disclosure-opened-n"));
    section->setContentViewSpacing(1);
    section->addContentView(VQX3LabelButtonItemView::viewWithTitle(
        "Go to portal", VQX3ToolkitImages::imageNamed("features-manager-disclosure-closed-h"), {}));
    section->addContentView(VQX3LabelButtonItemView::viewWithTitle(QString(), QImage(), {}));
    grid->addWidget(tile("VQX3ContentTabSectionView, header, rows", section, QSize(200, 100)), 3, 0);
    auto* titleView = new VQX3TitleView;
    titleView->setTitle("Join a meeting");
    titleView->setTitleFont(VQX3FontExtension::fontForKeys("VQX3HelveticaNeue", "VQX3Header2FontSize"));
    grid->addWidget(tile("VQX3TitleView (on a dark ground)", dark(titleView), QSize(200, 100)), 3, 1);
    grid->addWidget(tile("VQX3LabelWithValueView",
                         column({VQX3LabelWithValueView::viewWithTitle("Started", "Today 09:30"),
                                 VQX3LabelWithValueView::viewWithTitle("Duration", "42 min"),
                                 VQX3LabelWithValueView::viewWithTitle("Organiser", QString())}),
                         QSize(200, 100)),
                    3, 2);

    // Editable combo boxes: empty, typed with a clear button, disabled; and the list.
    auto* host = new QWidget;
    auto* hostColumn = new QVBoxLayout(host);
    hostColumn->setContentsMargins(0, 0, 0, 0);
    hostColumn->setSpacing(6);
    for (int state = 0; state < 3; ++state) {
        auto* combo = new VQX3EditableComboBoxViewController(state == 2, host);
        combo->setPlaceholderString(state == 2 ? "Search rooms" : "Meeting address");
        combo->setDataArray({"room1@example.com", "room2@example.com", "sales@example.com"});
        if (state == 1) {
            combo->setText("room1@example.com");
        }
        combo->setComboboxEnabled(true);
        combo->editableComboBoxView()->setFixedHeight(26);
        hostColumn->addWidget(combo->editableComboBoxView());
    }
    grid->addWidget(tile("VQX3EditableComboBoxView: empty, typed, search", host, QSize(200, 92)), 4, 0);
    auto* list = new VQX3CustomComboBoxMenu;
    list->setStringArray(
        std::make_shared<QStringList>(QStringList{"room1@example.com", "room2@example.com", "sales@example.com"}));
    list->reloadData();
    grid->addWidget(tile("Its suggestion list", list, QSize(200, 82)), 4, 1);
    auto* stacked = new VQX3HoverButton(std::make_shared<VQX3ImageTextButtonCell>());
    stacked->setNormalImage(VQX3ToolkitImages::imageNamed("dial-pad-search"));
    stacked->setNormalTitleColor(colorForKeyPath("VQX3NavyBlack"));
    stacked->setNormalBackgroundColor(colorForKeyPath("VQX3OffWhite"));
    stacked->setButtonTitle("Search");
    stacked->setFixedSize(64, 44);
    grid->addWidget(tile("VQX3ImageTextButtonCell", stacked, QSize(200, 44)), 4, 2);
    return page;
}
