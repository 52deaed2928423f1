/*
 * Builds the call details page out of child widgets and controls its heights; it holds no call
 * data itself. The constructor makes the widgets first, taking the table of grouped calls from the
 * delegate, then styles each part, stacks the parts in the scrolled document and connects the
 * buttons. The order matters, because the setup steps work on widgets that createViews has made.
 * Afterwards the owner writes texts through the accessors and calls the update and visibility
 * methods, which turn texts, a row count and flags into the fixed heights that the column follows.
 */
#include "VQX3CallLogDetailsView.h"

#include "VQX3CallHistoryImages.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include "Platform/Foundation/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor theme(const QString& key) { return VQX3ColorExtension::colorForKeyPath(key); }

// Gives a widget a solid background from a theme colour. Child widgets do not fill their
// background by default, so the palette change needs the auto-fill flag to show. The alpha runs
// from 0 to 1.
void fill(QWidget* view, const QString& colourKey, double alpha = 1.0) {
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    QColor colour = theme(colourKey);
    colour.setAlphaF(alpha);
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
}

// Sets two roles because the helper serves both kinds of widget: labels draw their text with
// WindowText, push buttons with ButtonText.
void setTextColour(QWidget* view, const QString& colourKey) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, theme(colourKey));
    palette.setColor(QPalette::ButtonText, theme(colourKey));
    view->setPalette(palette);
}

// The image with a tint over its opaque parts.
QImage tinted(const QImage& image, const QColor& colour) {
    // Works on a copy in a format with an alpha channel, so the caller's image stays as it was.
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceIn keeps the alpha already in the image and replaces its colour, so transparent pixels
    // stay transparent and the icon keeps its shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), colour);
    return result;
}

} // namespace

// The delegate is asked for its table and its permissions while this constructor runs, so it must
// be able to answer before it has received the finished view.
VQX3CallLogDetailsView::VQX3CallLogDetailsView(VQX3CallLogDetailsViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), m_delegate(delegate) {
    setObjectName(VQX3AutomationCallLogDetailsViewIdentifier);
    createViews();
    setupScrollView();
    setupTopView();
    setupTableView();
    setupBridgedLineView();
    setupEndpointSectionView();
    setupBottomButtonView();
    setupVerticalConstraint();
    prepareActions();
}

VQX3CallLogDetailsView::~VQX3CallLogDetailsView() = default;

int VQX3CallLogDetailsView::topContactViewHeight(bool hasNumber, bool hasType) {
    // With both lines the result is 38 + 12 + 12 = 62, with one of them 50. The name-only 38 is
    // also what the avatar needs: 28 plus the 5-point margins above and below.
    return 38 + (hasNumber ? 12 : 0) + (hasType ? 12 : 0);
}

// The table is built on the first call and then reused. An unknown name gives 0 instead of an
// error, so a misspelt key silently removes a gap.
int VQX3CallLogDetailsView::metric(const QString& name) {
    static const QHash<QString, int> metrics{{QStringLiteral("margin"), 1},
                                             {QStringLiteral("topContactViewMargin"), 14},
                                             {QStringLiteral("presenceImageMargin"), 5},
                                             {QStringLiteral("bridgedLineViewMargin"), 8},
                                             {QStringLiteral("bridgedLineOwnerMargin"), 4},
                                             {QStringLiteral("headerSpacing"), 14},
                                             {QStringLiteral("topContactViewHorizontalMargin"), 5}};
    return metrics.value(name);
}

// The new label becomes a child of the text column widget, which must therefore exist before the
// first call.
QLabel* VQX3CallLogDetailsView::makeTopLine(const QString& automationId) {
    auto* line = new QLabel(m_topContanctViewCallLogDetails);
    line->setObjectName(automationId);
    line->setFont(VQX3FontExtension::defaultFontOfSize(QStringLiteral("VQX3DefaultFontSize")));
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->setTextInteractionFlags(Qt::NoTextInteraction);
    // An ignored width keeps a long name or address from setting a minimum width for the page; the
    // label takes whatever width the row has left.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextColour(line, QStringLiteral("VQX3BlueGray"));
    return line;
}

// Makes one button of the bottom part, whose container must exist already because it becomes the
// parent. The title doubles as the name for screen readers.
QPushButton* VQX3CallLogDetailsView::makeActionButton(const QString& title, const QString& colourKey,
                                                      const QString& automationId) {
    auto* button = new QPushButton(title, m_bottomButtonView);
    button->setObjectName(automationId);
    button->setAccessibleName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    fill(button, QStringLiteral("VQX3White"));
    setTextColour(button, colourKey);
    button->setFixedHeight(ButtonHeight);
    return button;
}

void VQX3CallLogDetailsView::createViews() {
    m_scrollView = new VQX3ScrollView(this);
    m_scrollView->setObjectName(VQX3AutomationCallLogDetailsScrollViewIdentifier);
    // The arrows scroll the details while it has the focus; a screen reader names it.
    m_scrollView->setAccessibleName(VQX3LocalizedString("VQX3CallLogDetailsView.accessibility", "Call details"));
    // Made without a parent; setupScrollView hands it to the scroll area, which then owns it.
    m_scrollDocumentView = new QWidget;
    m_scrollDocumentView->setObjectName(VQX3AutomationCallLogDetailsDocumentViewIdentifier);
    m_topContactView = new QWidget(m_scrollDocumentView);
    m_topContanctViewCallLogDetails = new QWidget(m_topContactView);
    m_avatarImage = new VQX3RoundImageView(m_topContactView);
    m_avatarImage->setObjectName(VQX3AutomationCallLogsAvatarIdentifier);
    m_presenceImage = new VQX3RoundImageView(m_topContactView);
    m_presenceImage->setObjectName(VQX3AutomationCallLogsPresenceIdentifier);
    m_callLogRemoteAddress = makeTopLine(VQX3AutomationCallLogsRemoteAddressLabelIdentifier);
    m_callLogOriginAddress = makeTopLine(VQX3AutomationCallLogsOriginAddressLabelIdentifier);
    m_callLogOriginAddressType = makeTopLine(VQX3AutomationCallLogsOriginAddressTypeLabelIdentifier);
    m_bridgedLineView = new QWidget(m_scrollDocumentView);
    m_bridgedLineOwner = new QLabel(m_bridgedLineView);
    m_bridgedLineOwner->setObjectName(VQX3AutomationCallLogsBridgedLineOwnerLabelIdentifier);
    m_bridgedLineImage = new QLabel(m_bridgedLineView);
    // The owner supplies the table. An empty widget takes its place when there is none, so the
    // later steps can use m_logsView without a null check.
    m_logsView = m_delegate ? m_delegate->logsView() : nullptr;
    if (!m_logsView) {
        m_logsView = new QWidget;
    }
    // Reparenting passes ownership of the table to this view's widget tree, so it is deleted
    // together with the page.
    m_logsView->setParent(m_scrollDocumentView);
    m_endpointSectionView = new QWidget(m_scrollDocumentView);
    m_endpointSectionView->setObjectName(VQX3AutomationCallLogDetailsEndpointSectionViewIdentifier);
    m_bottomButtonView = new QWidget(m_scrollDocumentView);
    m_createContactBottomBorderView = new QWidget(m_bottomButtonView);
    m_addToGroupBottomBorderView = new QWidget(m_bottomButtonView);
    m_createNewContactButton =
        makeActionButton(VQX3LocalizedString("VQX3CreateNewContact", "Create new contact"),
                         QStringLiteral("VQX3MidBlue"), VQX3AutomationCallLogsCreateNewContactButtonIdentifier);
    m_addToGroupButton =
        makeActionButton(VQX3LocalizedString("VQX3ContactGroupAddToGroup", "Add to Group"),
                         QStringLiteral("VQX3MidBlue"), VQX3AutomationCallLogsAddToGroupButtonIdentifier);
    m_removeCallHistoryButton =
        makeActionButton(VQX3LocalizedString("VQX3RemoveFromCallHistory", "Remove from call history"),
                         QStringLiteral("VQX3PresenceRed"), VQX3AutomationCallLogsRemoveCallHistoryButtonIdentifier);
    m_addToGroupComboBox = new VQX3CustomComboBox(m_bottomButtonView);
    m_addToGroupComboBox->setObjectName(VQX3AutomationCallLogsAddToGroupComboBoxIdentifier);

    // Copies the pointers, so it has to come after the widgets have been made. viewNamed gives
    // null for a name that is not listed here, such as the group combo box.
    m_viewDictionary = {{QStringLiteral("topContactView"), m_topContactView},
                        {QStringLiteral("bridgedLineView"), m_bridgedLineView},
                        {QStringLiteral("scrollView"), m_scrollView},
                        {QStringLiteral("logsView"), m_logsView},
                        {QStringLiteral("endpointSectionView"), m_endpointSectionView},
                        {QStringLiteral("bottomButtonView"), m_bottomButtonView},
                        {QStringLiteral("createContactBottomBorderView"), m_createContactBottomBorderView},
                        {QStringLiteral("addToGroupBottomBorderView"), m_addToGroupBottomBorderView},
                        {QStringLiteral("avatarImage"), m_avatarImage},
                        {QStringLiteral("presenceImage"), m_presenceImage},
                        {QStringLiteral("callLogRemoteAddress"), m_callLogRemoteAddress},
                        {QStringLiteral("callLogOriginAddress"), m_callLogOriginAddress},
                        {QStringLiteral("callLogOriginAddressType"), m_callLogOriginAddressType},
                        {QStringLiteral("bridgedLineOwner"), m_bridgedLineOwner},
                        {QStringLiteral("bridgedLineImage"), m_bridgedLineImage},
                        {QStringLiteral("createNewContactButton"), m_createNewContactButton},
                        {QStringLiteral("removeCallHistoryButton"), m_removeCallHistoryButton},
                        {QStringLiteral("addToGroupButton"), m_addToGroupButton},
                        {QStringLiteral("scrollDocumentView"), m_scrollDocumentView},
                        {QStringLiteral("topContanctViewCallLogDetails"), m_topContanctViewCallLogDetails}};
}

void VQX3CallLogDetailsView::setupScrollView() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The document is kept as wide as the viewport, so switching the horizontal bar off leaves
    // nothing out of reach sideways.
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setWidget(m_scrollDocumentView);
    // The document starts at the top and takes its height from its content.
    m_scrollView->setAlignment(Qt::AlignTop);
    fill(m_scrollView->viewport(), QStringLiteral("VQX3LightGray"));
    fill(m_scrollDocumentView, QStringLiteral("VQX3LightGray"));
}

void VQX3CallLogDetailsView::setupTopView() {
    fill(m_topContactView, QStringLiteral("VQX3White"));
    // This is the height for the name alone; updateTopContanctViewLayout sets the real one once
    // the texts are known.
    m_topContactView->setFixedHeight(38);
    m_avatarImage->setFixedSize(28, 28);
    m_presenceImage->setFixedSize(14, 14);
    const int margin = metric(QStringLiteral("topContactViewMargin"));
    const int inner = metric(QStringLiteral("topContactViewHorizontalMargin"));
    auto* lines = new QVBoxLayout(m_topContanctViewCallLogDetails);
    lines->setContentsMargins(inner, 0, inner, 0);
    lines->setSpacing(0);
    // Equal stretches above and below centre the lines. For the name alone, 38 minus the margins
    // leaves 28, and an 18-point line gets 5 points on each side.
    lines->addStretch(1);
    lines->addWidget(m_callLogRemoteAddress);
    lines->addWidget(m_callLogOriginAddress);
    lines->addWidget(m_callLogOriginAddressType);
    lines->addStretch(1);
    auto* row = new QHBoxLayout(m_topContactView);
    row->setContentsMargins(margin, inner, 0, inner);
    row->setSpacing(inner);
    row->addWidget(m_avatarImage, 0, Qt::AlignTop);
    row->addWidget(m_topContanctViewCallLogDetails, 1);
    // The presence badge sits on the avatar's top right.
    m_presenceImage->raise();
    // The badge belongs to no layout. It gets its place in updateTopContanctViewLayout, so it
    // stays hidden until the owner has something to show.
    m_presenceImage->hide();
}

void VQX3CallLogDetailsView::setupTableView() {
    // The table takes no room until the owner reports a row count. The fixed vertical policy keeps
    // the column from stretching it.
    m_logsView->setFixedHeight(0);
    m_logsView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VQX3CallLogDetailsView::setupBridgedLineView() {
    fill(m_bridgedLineView, QStringLiteral("VQX3White"));
    m_bridgedLineView->setFixedHeight(BridgedLineHeight);
    m_bridgedLineOwner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_bridgedLineOwner->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                               QStringLiteral("VQX3DefaultMediumFontSize")));
    setTextColour(m_bridgedLineOwner, QStringLiteral("VQX3MidGray"));
    m_bridgedLineImage->setFixedSize(16, 22);
    m_bridgedLineImage->setPixmap(
        QPixmap::fromImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("bla-call-log"))));
    auto* row = new QHBoxLayout(m_bridgedLineView);
    row->setContentsMargins(0, 0, metric(QStringLiteral("bridgedLineViewMargin")), 0);
    row->setSpacing(metric(QStringLiteral("bridgedLineOwnerMargin")));
    // The label takes all the spare width and aligns its text right, so the owner's name ends next
    // to the icon.
    row->addWidget(m_bridgedLineOwner, 1, Qt::AlignVCenter);
    row->addWidget(m_bridgedLineImage, 0, Qt::AlignVCenter);
}

// Only prepares an empty layout. The details screen adds its address sections through layout(), so
// the layout must exist before the screen is filled.
void VQX3CallLogDetailsView::setupEndpointSectionView() {
    auto* layout = new QVBoxLayout(m_endpointSectionView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void VQX3CallLogDetailsView::setupBottomButtonView() {
    fill(m_bottomButtonView, QStringLiteral("VQX3White"));
    // These are starting states, taken from the delegate during construction; a missing delegate
    // leaves both buttons disabled. Later permission changes are applied by the owner through the
    // button accessors.
    m_createNewContactButton->setEnabled(m_delegate && m_delegate->createNewContactAllowed());
    m_removeCallHistoryButton->setEnabled(m_delegate && m_delegate->removeCallLogsAllowed());
    // "Add to Group" carries a chevron right of its title.
    const QImage chevron = tinted(VQX3CallHistoryImages::imageNamed(QStringLiteral("contact-list-chevron-white-show")),
                                  theme(QStringLiteral("VQX3MidBlue")));
    m_addToGroupButton->setIcon(QIcon(QPixmap::fromImage(chevron)));
    // A button draws its icon before the title in reading direction, so the reversed direction
    // puts the chevron on the right whatever the language.
    m_addToGroupButton->setLayoutDirection(Qt::RightToLeft);
    for (QWidget* border : {m_createContactBottomBorderView, m_addToGroupBottomBorderView}) {
        fill(border, QStringLiteral("VQX3LightGray"));
        border->setFixedHeight(1);
    }
    auto* column = new QVBoxLayout(m_bottomButtonView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_createNewContactButton);
    column->addWidget(m_createContactBottomBorderView);
    // Centred, the button keeps its own preferred width instead of filling the row, so the chevron
    // stays close to the title.
    column->addWidget(m_addToGroupButton, 0, Qt::AlignHCenter);
    column->addWidget(m_addToGroupBottomBorderView);
    column->addWidget(m_removeCallHistoryButton);
    // The group menu's anchor: hidden, moved where the menu should open.
    m_addToGroupComboBox->hide();
}

// Stacks the parts from top to bottom. The 1-point spacings are separate items of the column, so
// they remain when the part beside them is collapsed or empty.
void VQX3CallLogDetailsView::setupVerticalConstraint() {
    auto* column = new QVBoxLayout(m_scrollDocumentView);
    const int margin = metric(QStringLiteral("margin"));
    column->setContentsMargins(0, 0, 0, margin);
    column->setSpacing(0);
    column->addWidget(m_topContactView);
    column->addWidget(m_bridgedLineView);
    column->addSpacing(margin);
    column->addWidget(m_logsView);
    column->addSpacing(margin);
    column->addWidget(m_endpointSectionView);
    column->addSpacing(margin);
    column->addWidget(m_bottomButtonView);
    // When the viewport is taller than the content, the stretch takes the extra height and the
    // parts stay together at the top.
    column->addStretch(1);
}

// Clicks go straight to the delegate. It is a raw pointer that is tested for null only, so it has
// to outlive the view.
void VQX3CallLogDetailsView::prepareActions() {
    connect(m_removeCallHistoryButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->didClickRemoveCallLog();
        }
    });
    connect(m_createNewContactButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->didClickCreateNewContact();
        }
    });
    connect(m_addToGroupButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->didClickAddToGroup();
        }
    });
}

void VQX3CallLogDetailsView::updateCallTableViewHeightWithRowCount(qsizetype rowCount) {
    // Three calls give 3 * 38 = 114, no calls give 0. This RowHeight and the one in the table
    // controller are separate constants and must stay equal, or the rows no longer fit the height.
    m_logsView->setFixedHeight(int(rowCount) * RowHeight);
}

// Works from the label texts, so it has to be called after they change; setting a text alone does
// not resize the top view.
void VQX3CallLogDetailsView::updateTopContanctViewLayout() {
    const bool hasNumber = !m_callLogOriginAddress->text().isEmpty();
    const bool hasType = !m_callLogOriginAddressType->text().isEmpty();
    m_callLogOriginAddress->setVisible(hasNumber);
    m_callLogOriginAddressType->setVisible(hasType);
    for (QLabel* line : {m_callLogRemoteAddress, m_callLogOriginAddress, m_callLogOriginAddressType}) {
        // Lines that share the space are 16 high, a single name 18. All three lines together need
        // 48, which fits the 52 left of 62 after the margins.
        line->setFixedHeight(hasNumber || hasType ? 16 : 18);
    }
    m_topContactView->setFixedHeight(topContactViewHeight(hasNumber, hasType));
    // The badge follows the avatar's top right corner.
    m_topContactView->layout()->activate();
    // The layout was activated just before because a changed height is otherwise applied later,
    // from the event loop, and the avatar would still report its old position.
    const QPoint corner = m_avatarImage->geometry().topRight();
    // With the avatar at x 14 and y 5, 28 wide, its right edge is 41. The 14-wide badge then goes
    // to x = 41 - 14 + 4 = 31 and y = 3, slightly over the corner.
    m_presenceImage->move(corner.x() - m_presenceImage->width() + 4, corner.y() - 2);
}

void VQX3CallLogDetailsView::setBridgedLineVisible(bool visible) {
    m_bridgedLineView->setFixedHeight(visible ? BridgedLineHeight : 0);
    m_bridgedLineView->setVisible(visible);
}

// The button and its border change together, otherwise a stray grey line would remain. With all
// three buttons the bottom part is 38 + 1 + 38 + 1 + 38 = 116 high; without this one it is 77.
void VQX3CallLogDetailsView::setAddToGroupButtonVisible(bool visible) {
    m_addToGroupButton->setFixedHeight(visible ? ButtonHeight : 0);
    m_addToGroupBottomBorderView->setFixedHeight(visible ? 1 : 0);
    m_addToGroupButton->setVisible(visible);
    m_addToGroupBottomBorderView->setVisible(visible);
}
