/*
 * Draws the rows of a contact list and says how tall each is and which quick-action view it gets.
 * The kind of row, read from the index, decides the path in paint, and the drawing helpers take
 * the rest of what they show from the index's roles. The text of a hovered row ends where the
 * buttons begin, so painting and hoverViewRect measure the buttons through the same two width
 * functions, which ask the views made in createHoverView. Pictures are kept in mutable members,
 * since painting is const and happens often. Colours and fonts are looked up by key on each use.
 */
#include "VQX3ContactListRowDelegate.h"

#include "VQX3ContactListLayout.h"
#include "VQX3ContactRowState.h"
#include "VQX3ContactSearchHeaderRowView.h"
#include "VQX3ContactsListRowView.h"
#include "VQX3ContactsTableViewBaseDataProvider.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Presence/VQX3Presence.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3SearchHeaderGround.h"

#include <QLayout>
#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>

namespace {

using Kind = VQX3ContactListRow::Kind;
using Provider = VQX3ContactsTableViewBaseDataProvider;

QColor color(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

QFont font(const char* name, const char* size) {
    return VQX3FontExtension::fontForKeys(QString::fromLatin1(name), QString::fromLatin1(size));
}

// An index without a model has no data for the role, which reads as 0, so it comes out as
// whichever kind has that value. Callers that may get such an index check isValid as well.
Kind kindOf(const QModelIndex& index) { return Kind(index.data(Provider::KindRole).toInt()); }

// The chevron's pictures: "contact-expand-n" / "contact-hide-n" at rest, the white pair on a highlighted
// row and on the section headers.
QString chevronImageName(bool expanded, bool white) {
    if (white) {
        return expanded ? QStringLiteral("contact-list-chevron-white-hide")
                        : QStringLiteral("contact-list-chevron-white-show");
    }
    return expanded ? QStringLiteral("contact-hide-n") : QStringLiteral("contact-expand-n");
}

// Stands in for a chevron picture that could not be loaded. The open state is a "v", 8 wide and 4
// high, the closed one a ">", 4 wide and 8 high, both around the middle of the box. The painter's
// pen stays changed afterwards.
void drawChevronLines(QPainter* painter, const QRectF& box, bool expanded, const QColor& colour) {
    const QPointF c = box.center();
    QPolygonF arrow = expanded ? QPolygonF{{c.x() - 4, c.y() - 2}, {c.x(), c.y() + 2}, {c.x() + 4, c.y() - 2}}
                               : QPolygonF{{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}};
    painter->setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolyline(arrow);
}

// A contact row's lines: the top one always, the bottom one on a list's last row.
void drawSeparator(QPainter* painter, const QRect& rect, bool bottom) {
    painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color("VQX3White"));
    if (bottom) {
        // QRect::bottom() is top + height - 1, so this line covers the last pixel row inside the
        // row and does not touch the next one.
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color("VQX3White"));
    }
}

// The name as the list sorts it: the runs the contact marks bold drawn bold, the line
// cut with an ellipsis where it runs out of room.
void drawName(QPainter* painter, const QRect& area, int flags, const QString& name, const QVariantList& boldRanges,
              const QFont& font, const QFont& bold) {
    // The pieces in order, each plain or bold.
    QList<std::pair<QString, bool>> pieces;
    qsizetype at = 0;
    // The ranges must come in ascending order without overlap, since only the end of the last one
    // is remembered. "Anna Berg" with the range (5, 4) gives "Anna " plain and "Berg" bold, and at
    // ends at 9, the length, so no tail follows. With no ranges the whole name is one plain piece.
    for (const QVariant& range : boldRanges) {
        const QPoint r = range.toPoint(); // x the start, y the length
        if (r.x() > at) {
            pieces.append({name.mid(at, r.x() - at), false});
        }
        pieces.append({name.mid(r.x(), r.y()), true});
        at = r.x() + r.y();
    }
    if (at < name.size()) {
        pieces.append({name.mid(at), false});
    }
    int x = area.left();
    for (const auto& [text, isBold] : pieces) {
        // Bold and plain text differ in width, so each piece is measured in the font it is drawn
        // with. Otherwise the next piece would start too early or leave a gap.
        const QFontMetrics metrics(isBold ? bold : font);
        const int room = area.right() - x;
        if (room <= 0) {
            break;
        }
        // With 100 pixels of room and pieces of 60 and 70, the first is drawn whole and leaves 40,
        // and the second is cut with an ellipsis to fit these 40.
        const int width = metrics.horizontalAdvance(text);
        const QString shown = width <= room ? text : metrics.elidedText(text, Qt::ElideRight, room);
        painter->setFont(isBold ? bold : font);
        painter->drawText(QRect(x, area.top(), room, area.height()), flags, shown);
        // After a cut piece nothing more may follow, or text would appear behind the ellipsis.
        if (width > room) {
            break;
        }
        x += width;
    }
}

} // namespace

VQX3ContactListRowDelegate::VQX3ContactListRowDelegate(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                                                       std::shared_ptr<VQX3VideoFeatureManager> videoGates,
                                                       QObject* parent)
    : VQX3RowDelegate(parent), m_audioGates(std::move(audioGates)), m_videoGates(std::move(videoGates)) {
    // The members are tested and not the parameters, which have been moved from and are empty by
    // now.
    Q_ASSERT(m_audioGates && m_videoGates);
}

// The number returned here is the one createHoverView understands, so the two must change
// together. -1 means the row gets no view.
int VQX3ContactListRowDelegate::hoverViewKind(const QModelIndex& index) const {
    switch (kindOf(index)) {
    case Kind::Contact:
    case Kind::GroupMember:
        // An index without a model also reads as some kind, so validity is tested before a view is
        // promised for it.
        return index.isValid() ? 0 : -1;
    case Kind::Group:
        return 1;
    case Kind::SearchHeader:
        // Only a finished section with more matches than it lists has a button.
        return index.data(Provider::MoreMatchesRole).toBool() && !index.data(Provider::LoadingRole).toBool() ? 2 : -1;
    default:
        return -1;
    }
}

VQX3RowHoverView* VQX3ContactListRowDelegate::createHoverView(int kind, QWidget* parent) const {
    if (kind == 0) {
        auto* view = new VQX3ContactsListRowView(m_audioGates, m_videoGates, parent);
        // The list holds guarded pointers, which turn null when a view is destroyed with its
        // parent. Dropping the null ones here keeps the list from growing as views come and go.
        m_contactRowViews.removeAll(nullptr);
        m_contactRowViews.append(view);
        return view;
    }
    if (kind == 1) {
        auto* view = new VQX3ContactGroupListRowView(m_audioGates, m_videoGates, parent);
        // contactButtonsWidth picks a contact view by its index, but for groups only the view made
        // last is remembered, and groupButtonsWidth measures that one.
        m_groupRowView = view;
        return view;
    }
    if (kind == 2) {
        return new VQX3ContactSearchHeaderRowView(parent);
    }
    return nullptr;
}

QRect VQX3ContactListRowDelegate::hoverViewRect(const QRect& rowRect, const QModelIndex& index) const {
    if (kindOf(index) == Kind::SearchHeader) {
        // The information button's place at the header's right end; the title stays the list's.
        const int width =
            VQX3ContactSearchHeaderRowView::InfoButtonSize + 2 * VQX3ContactSearchHeaderRowView::InfoButtonRightMargin;
        QRect rect = rowRect;
        // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 to 299 a width
        // of 28 gives a left edge of 272 and exactly 28 pixels. In a row narrower than the
        // button's place the view stops at the row's left edge.
        rect.setLeft(std::max(rowRect.left(), rowRect.right() + 1 - width));
        return rect;
    }
    // The 10 added for a group is the tile's inset at the right, which is taken off again below.
    // With 80 for the buttons in a row from 0 to 299, the left edge is 209 and the right edge
    // moves to 289, so the view ends with the tile and not with the row.
    const int width = kindOf(index) == Kind::Group ? groupButtonsWidth() + 10 : contactButtonsWidth(index);
    QRect rect = rowRect;
    rect.setLeft(std::max(rowRect.left(), rowRect.right() - width));
    if (kindOf(index) == Kind::Group) {
        rect.adjust(0, 4, -10, -4);
    }
    // One pixel is left free above and below. On a contact row this keeps the separator lines
    // visible, and on a group row it leaves a rim of the tile, as the 4 of the tile's own inset
    // are already off.
    return rect.adjusted(0, 1, 0, -1);
}

QSize VQX3ContactListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Asked of every row at a layout: a contact list answers its row's height at once.
    const QAbstractItemModel* model = index.model();
    // The cast is made once for each change of model instead of once for each row. The guarded
    // pointer turns null when its model is destroyed, so a new model that happens to get the same
    // address is still cast afresh.
    if (m_sizedModel.data() != model) {
        m_sizedModel = model;
        m_sizedProvider = qobject_cast<const VQX3ContactsTableViewBaseDataProvider*>(model);
    }
    // A model that is not the contacts provider answers through its size hint role. Without one
    // the height is -1, and the row falls back to 38 below.
    const int height = m_sizedProvider ? m_sizedProvider->layoutHeightOfRow(index.row())
                                       : index.data(Qt::SizeHintRole).toSize().height();
    // The width falls back to 320 when the option has no rectangle yet.
    return QSize(option.rect.width() > 0 ? option.rect.width() : 320, height > 0 ? height : 38);
}

QImage VQX3ContactListRowDelegate::presenceImage(KXPresenceState state) const {
    auto it = m_presenceImages.find(int(state));
    if (it == m_presenceImages.end()) {
        // A null picture is stored too, so a state without an icon is looked up once and not on
        // every paint.
        it = m_presenceImages.insert(int(state), VQX3Presence::imageForPresenceState(state));
    }
    return it.value();
}

void VQX3ContactListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect;
    // A row with its menu open keeps the hovered look although the pointer may have gone to the
    // menu. m_menuRow is -1 when no menu is open, which matches no valid row.
    const bool hovered = isHoveredIndex(index) || index.row() == m_menuRow;
    const QString title = index.data(Provider::TitleRole).toString();
    switch (kindOf(index)) {
    case Kind::Contact:
    case Kind::GroupMember:
        paintContact(painter, option, index, hovered);
        break;
    case Kind::Group:
        paintGroup(painter, rect, index, hovered);
        break;
    case Kind::SectionHeader: {
        painter->fillRect(rect, color("VQX3LightGray"));
        // The tile starts 10 below the row's top and runs to its bottom, so the grey ground shows
        // as a strip above and at both sides.
        const QRect tile = rect.adjusted(10, 10, -10, 0);
        painter->fillRect(tile, color("VQX3MidGray"));
        painter->setPen(color("VQX3White"));
        painter->setFont(font("VQX3DefaultBoldFontName", "VQX3DefaultFontSize"));
        // The 28 left free at the right hold the 24 wide chevron box drawn next, with a small gap
        // before it.
        painter->drawText(tile.adjusted(4, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        drawChevron(painter, QRectF(tile.right() - 24, tile.top(), 24, tile.height()),
                    index.data(Provider::ExpandedRole).toBool(), true, color("VQX3White"));
        break;
    }
    case Kind::SearchHeader: {
        VQX3SearchHeaderGround::paint(painter, rect);
        painter->setPen(color("VQX3BlueGray"));
        painter->setFont(font("VQX3HelveticaNeue", "VQX3DefaultFontSize"));
        painter->drawText(rect, Qt::AlignCenter, title);
        const QFontMetrics metrics(painter->font());
        // The title is centred by drawText, which does not tell where it begins, so its left edge
        // is worked out here from its width. This needs the painter's font to be set already. With
        // the middle at 150 and a title 80 wide it is 110, and the spinner's 18 wide box then runs
        // from 87 to 105.
        const int textLeft = rect.center().x() - metrics.horizontalAdvance(title) / 2;
        if (index.data(Provider::LoadingRole).toBool()) {
            // The spinner, 18 points, its right edge 5 points before the title: an open
            // ring that turns once a second while the search runs.
            static const QElapsedTimer clock = [] {
                QElapsedTimer started;
                started.start();
                return started;
            }();
            // One clock serves all spinners, so they turn in step, and the angle depends on the
            // time alone and not on how often the row is painted. After 250 ms the turn is 90
            // degrees. Nothing here asks for the next paint: the list view's timer does that.
            const int turn = int(clock.elapsed() % 1000) * 360 / 1000;
            painter->setPen(QPen(color("VQX3BlueGray"), 2));
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // Subtracting the turn from 90 therefore makes the ring go clockwise, with a quarter
            // of it always open. The box is 14 wide so that the 2 wide pen stays within the 18.
            painter->drawArc(QRectF(textLeft - 5 - 18 + 2, rect.center().y() - 9 + 2, 14, 14), (90 - turn) * 16,
                             270 * 16);
        } else if (index.data(Provider::MoreMatchesRole).toBool()) {
            // The information button's picture, where its button comes under the pointer.
            const QRectF info(rect.right() + 1 - 23, rect.center().y() - 9, 18, 18);
            if (m_infoImage.isNull()) {
                m_infoImage = VQX3ToolkitImages::imageNamed(QStringLiteral("searchbar-info-dark"));
            }
            const QImage& picture = m_infoImage;
            if (!picture.isNull()) {
                painter->drawImage(info, picture);
            } else {
                painter->setPen(QPen(color("VQX3BlueGray"), 1.4));
                painter->drawEllipse(info.adjusted(1, 1, -1, -1));
                painter->drawText(info, Qt::AlignCenter, QStringLiteral("i"));
            }
        }
        break;
    }
    case Kind::Error:
    case Kind::Message: {
        painter->fillRect(rect, color("VQX3White"));
        // An error row takes its text from the error role and a message row from the title, both
        // wrapped over several lines where needed.
        const bool error = kindOf(index) == Kind::Error;
        painter->setPen(error ? color("VQX3PresenceRed") : color("VQX3BlueGray"));
        painter->setFont(font("VQX3DefaultFontName", "VQX3DefaultMediumFontSize"));
        painter->drawText(rect.adjusted(10, 0, -10, 0), Qt::AlignCenter | Qt::TextWordWrap,
                          error ? index.data(Provider::ErrorRole).toString() : title);
        break;
    }
    case Kind::Placeholder: {
        // A new placeholder row view for the row each time, drawn in its place.
        painter->fillRect(rect, color("VQX3White"));
        VQX3PlaceholderRowView placeholder(title);
        placeholder.setAttribute(Qt::WA_DontShowOnScreen);
        placeholder.resize(rect.size());
        // The layout is run after the resize so that it spreads the children over the row's size.
        // No event loop turn comes between making the widget and rendering it that could do this
        // later.
        if (placeholder.layout()) {
            placeholder.layout()->activate();
        }
        // Only the children are asked for, not the widget's window background, for which the white
        // filled above stands in.
        placeholder.render(painter, rect.topLeft(), QRegion(), QWidget::DrawChildren);
        break;
    }
    }
    painter->restore();
}

int VQX3ContactListRowDelegate::contactTextRight(const QStyleOptionViewItem& option, const QModelIndex& index,
                                                 bool hovered) const {
    // Shared by name and note, so both end at the same place and give way together when the
    // buttons appear.
    const int right = option.rect.right() - 10;
    if (!hovered) {
        return right;
    }
    return right - contactButtonsWidth(index);
}

int VQX3ContactListRowDelegate::groupButtonsWidth() const {
    // The group view's buttons and chevron at their size; without the view, the room of all.
    if (m_groupRowView && m_groupRowView->layout()) {
        return m_groupRowView->layout()->minimumSize().width();
    }
    return VQX3ContactsListRowView::widthForButtons() + 10;
}

int VQX3ContactListRowDelegate::contactButtonsWidth(const QModelIndex& index) const {
    // The view on the row knows which of its buttons it shows; without it, the room of all.
    for (const auto& view : m_contactRowViews) {
        // The list can hold views of several lists and null pointers of destroyed ones, so each is
        // tested before its index is compared. A view counts only while it sits on this very row.
        if (view && view->index() == index) {
            return view->shownButtonsWidth();
        }
    }
    return VQX3ContactsListRowView::widthForButtons();
}

QImage VQX3ContactListRowDelegate::roundAvatar(const QImage& avatar, const QSize& size, qreal ratio,
                                               int renderHints) const {
    // The size is given in logical pixels, so 26 by 26 at a ratio of 1.5 becomes an image of 39 by
    // 39.
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    const auto found = m_roundAvatars.constFind(avatar.cacheKey());
    // The cache key stands for the picture's content, so a contact's new picture misses the cache
    // by itself. There is one entry for each picture: another size, ratio or set of render hints
    // makes the image again and replaces the entry.
    if (found != m_roundAvatars.constEnd() && found->image.size() == pixels &&
        found->image.devicePixelRatio() == ratio && found->renderHints == renderHints) {
        return found->image;
    }
    QImage round(pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that drawing below goes in logical units: a box 26 wide
    // then fills all 39 pixels at a ratio of 1.5.
    round.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and outside the circle nothing is drawn, so without
    // this fill the corners would show garbage.
    round.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before that is
        // copied into the cache and returned.
        QPainter painter(&round);
        painter.setRenderHints(QPainter::RenderHints(renderHints));
        const QRectF box(QPointF(0, 0), QSizeF(size));
        QPainterPath circle;
        circle.addEllipse(box);
        painter.setClipPath(circle);
        painter.drawImage(box, avatar);
    }
    // The pictures of the contacts on the lists, kept within bounds.
    if (m_roundAvatars.size() >= 512) {
        m_roundAvatars.clear();
    }
    m_roundAvatars.insert(avatar.cacheKey(), {round, renderHints});
    return round;
}

void VQX3ContactListRowDelegate::paintContact(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index, bool hovered) const {
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    // Hovering wins over selection. The fill comes before the separators, which it would otherwise
    // cover.
    painter->fillRect(rect, hovered ? color("VQX3MidOrange") : selected ? color("VQX3LightGray") : color("VQX3White"));
    drawSeparator(painter, rect, index.data(Provider::BottomSeparatorRole).toBool());
    const int indent = kindOf(index) == Kind::GroupMember ? 20 : 0;

    // The avatar, round, with the presence icon on its lower right.
    const QRectF avatarBox(rect.left() + 10 + indent, rect.center().y() - 13, 26, 26);
    const auto contact = index.data(Provider::ContactRole).value<VQX3ContactPtr>();
    // A row whose contact pointer is null still gets a picture, the default one, so the text keeps
    // its place.
    const QImage avatar = contact ? contact->avatarImage() : VQX3Contact::defaultAvatarImage();
    // Drawn at a point and not into a box: the image carries its pixel ratio and so comes out at
    // its logical size without being scaled again.
    painter->drawImage(avatarBox.topLeft(),
                       roundAvatar(avatar, avatarBox.size().toSize(), painter->device()->devicePixelRatioF(),
                                   int(painter->renderHints())));
    const auto presence = KXPresenceState(index.data(Provider::PresenceStateRole).toInt());
    if (presence != KXPresenceState::Unspecified && presence != KXPresenceState::NoPresence) {
        const QImage icon = presenceImage(presence);
        if (!icon.isNull()) {
            // The icon reaches one past the avatar at the right and below. For a row starting at 0
            // without indent the avatar ends at 36 and the icon covers 27 to 37.
            painter->drawImage(QRectF(avatarBox.right() - 9, avatarBox.bottom() - 9, 10, 10), icon);
        }
    }

    const QString name = index.data(Qt::DisplayRole).toString();
    const QString note = index.data(Provider::NoteRole).toString();
    const int textLeft = int(avatarBox.right()) + 10;
    const int textRight = contactTextRight(option, index, hovered);
    const QColor nameColour = hovered ? color("VQX3White") : color("VQX3BlueGray");
    const QColor noteColour = hovered ? color("VQX3White") : color("VQX3MidGray");
    // A contact with nothing to sort by (no name, e-mail address or number) in italics.
    const QString sorted = index.data(Provider::AttributedNameRole).toString();
    const bool sortable = index.data(Provider::SortableRole).toBool();
    const QFont nameFont = sortable ? font("VQX3DefaultFontName", "VQX3DefaultFontSize")
                                    : font("VQX3HelveticaNeueItalic", "VQX3DefaultFontSize");
    painter->setPen(nameColour);
    // Without a note the name sits in the middle.
    const QRect nameRect = note.isEmpty() ? QRect(textLeft, rect.top(), textRight - textLeft, rect.height())
                                          : QRect(textLeft, rect.top() + 3, textRight - textLeft, rect.height() / 2);
    // The bold ranges count characters of the text drawn here, so they have to fit the attributed
    // name, or the display name when that is empty.
    drawName(painter, nameRect, Qt::AlignLeft | (note.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom),
             sorted.isEmpty() ? name : sorted, index.data(Provider::BoldRangesRole).toList(), nameFont,
             font("VQX3DefaultBoldFontName", "VQX3DefaultFontSize"));
    if (!note.isEmpty()) {
        const QFont noteFont = font("VQX3DefaultFontName", "VQX3DefaultMediumFontSize");
        painter->setFont(noteFont);
        painter->setPen(noteColour);
        const QRect noteRect(textLeft, rect.top() + rect.height() / 2 + 1, textRight - textLeft, rect.height() / 2 - 3);
        painter->drawText(noteRect, Qt::AlignLeft | Qt::AlignTop,
                          QFontMetrics(noteFont).elidedText(note, Qt::ElideRight, noteRect.width()));
    }
    // A favourite shows its star also away from the pointer.
    if (!hovered && index.data(Provider::FavoriteRole).toBool()) {
        if (m_restingStar.isNull()) {
            m_restingStar = VQX3ToolkitImages::imageNamed(
                VQX3ContactRowState::contactButtonImageNames(VQX3ContactRowState::ContactButton::FavoriteResting)
                    .first);
        }
        // The star is 22 square and ends 12 before the row's right end.
        const QRect star(rect.right() - 34, rect.center().y() - 11, 22, 22);
        if (!m_restingStar.isNull()) {
            painter->drawImage(star, m_restingStar);
        } else {
            painter->setPen(color("VQX3MidOrange"));
            painter->setFont(font("VQX3DefaultFontName", "VQX3DefaultFontSize"));
            painter->drawText(star, Qt::AlignCenter, QStringLiteral("\u2605"));
        }
    }
}

void VQX3ContactListRowDelegate::drawChevron(QPainter* painter, const QRectF& box, bool expanded, bool white,
                                             const QColor& colour) const {
    const QString name = chevronImageName(expanded, white);
    auto cached = m_chevronImages.find(name);
    if (cached == m_chevronImages.end()) {
        // Stored under its name even when null, so a missing picture is searched for once and the
        // lines are drawn from then on.
        cached = m_chevronImages.insert(name, VQX3ToolkitImages::imageNamed(name));
    }
    if (cached->isNull()) {
        drawChevronLines(painter, box, expanded, colour);
        return;
    }
    // The picture is fitted to the box but to no more than 24 by 24, and smaller ones are
    // enlarged. One of 48 by 24 in a box of 24 by 30 becomes 24 by 12 and is centred.
    const QSizeF size = QSizeF(cached->size()).scaled(box.size().boundedTo(QSizeF(24, 24)), Qt::KeepAspectRatio);
    painter->drawImage(QRectF(QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2), size),
                       *cached);
}

void VQX3ContactListRowDelegate::paintGroup(QPainter* painter, const QRect& rect, const QModelIndex& index,
                                            bool hovered) const {
    painter->fillRect(rect, color("VQX3White"));
    drawSeparator(painter, rect, index.data(Provider::BottomSeparatorRole).toBool());
    // The same inset is allowed for in hoverViewRect, which lays the buttons over this tile. The
    // two must change together.
    const QRect tile = rect.adjusted(10, 4, -10, -4);
    painter->fillRect(tile, hovered ? color("VQX3MidOrange") : color("VQX3OffWhite"));
    const QColor text = hovered ? color("VQX3White") : color("VQX3BlueGray");
    // The group picture: two people on a grey disc.
    const QRectF avatarBox(tile.left() + 8, tile.center().y() - 13, 26, 26);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color("VQX3MidGray"));
    painter->drawEllipse(avatarBox);
    painter->setBrush(color("VQX3White"));
    // Each person is a round head and the upper half of a 12 wide circle as shoulders, half a turn
    // being 180 sixteenfold degrees. With the disc's left edge at 0 the shoulders cover 3 to 15
    // and 11 to 23, so they overlap and read as a pair.
    for (double cx : {avatarBox.left() + 9.0, avatarBox.left() + 17.0}) {
        painter->drawEllipse(QRectF(cx - 3, avatarBox.top() + 6, 6, 6));
        painter->drawPie(QRectF(cx - 6, avatarBox.top() + 14, 12, 12), 0, 180 * 16);
    }
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString count = QStringLiteral(" (%1)").arg(index.data(Provider::ElementsRole).toLongLong());
    // The disc was drawn with no pen, and text drawn without one would not show.
    painter->setPen(text);
    const QFont nameFont = font("VQX3DefaultFontName", "VQX3DefaultFontSize");
    painter->setFont(nameFont);
    const int left = int(avatarBox.right()) + 10;
    // At rest 30 are kept free, since the chevron's box starts 28 before the tile's right end.
    // When hovered the buttons need their full width.
    const int right = tile.right() - (hovered ? groupButtonsWidth() : 30);
    const QFontMetrics metrics(nameFont);
    // Only the name is shortened. With 200 of room and a count 30 wide the name gets 170, so the
    // member count stays readable. In a very narrow row the room is held at 0 rather than going
    // negative.
    const QString shown =
        metrics.elidedText(name, Qt::ElideRight, std::max(0, right - left - metrics.horizontalAdvance(count)));
    painter->drawText(QRect(left, tile.top(), right - left, tile.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      shown + count);
    // The white chevron on the orange tile; a selected group keeps the resting one, which its
    // off-white tile would hide if white.
    drawChevron(painter, QRectF(tile.right() - 28, tile.top(), 24, tile.height()),
                index.data(Provider::ExpandedRole).toBool(), hovered, text);
}
