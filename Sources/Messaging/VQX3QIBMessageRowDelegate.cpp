/*
 * Paints the rows of a conversation's message list and answers where in a row its text, links,
 * file and send-failed text lie. paint reads the row's kind from the model and branches to a
 * notice, an animated emoji, or a bubble with a file over its text. The methods that answer for a
 * point or a place keep no record of what was painted: they work out the rectangles anew from the
 * row and the index, so a change to the layout in paint has to be made in them too. Movies, still
 * images and file previews are kept between paints.
 */
#include "VQX3QIBMessageRowDelegate.h"

#include "VQX3AnimatedEmojisHelper.h"
#include "VQX3AttachmentErrorIndicatorView.h"
#include "VQX3MessageAttachmentController.h"
#include "VQX3MessagingConversation.h"

#include "VQX3QIBMessagesDataProvider.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"

#include <QAbstractItemView>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>

namespace {
constexpr int kMargin = 12;
// The bubble's text sits 14 in from its sides and 10 from its top and bottom.
constexpr int kBubbleHorizontalPadding = 14;
constexpr int kBubbleVerticalPadding = 10;
constexpr int kBubbleRadius = 5;
// The height of the line with the sender and the time. paintSenderLine, messageText,
// fileMessageText and fileRowParts move the bubble down by it, so they have to share this one
// figure.
constexpr int kNameHeight = 16;
// The side of the type icon for a file without a controller; fileMessageText counts on it to find
// the text below the icon.
constexpr int kIconSize = 40;
// The largest side of an animated emoji; a low row gets a smaller one.
constexpr int kAnimojiSize = 56;

QColor rowTheme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

// The row's text laid out at the width as it is painted: the body's own attributes (its
// font, its links' colour and underline) over the row's font, line breaks as breaks.
std::unique_ptr<QTextLayout> layOutMessageText(const VQX3AttributedString& text, const QFont& font, qreal width) {
    QString laidOut = text.string();
    // QTextLayout breaks a line at a line separator, not at a plain newline. One character takes
    // the place of one, so the positions of the runs, the search hit and the links still fit the
    // text.
    laidOut.replace(QLatin1Char('\r'), QChar::LineSeparator).replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(laidOut, font);
    QTextOption option;
    // A long address without spaces is broken inside the word instead of running out of the
    // bubble.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const VQX3AttributedString::Run& run : text.runs()) {
        // Runs without attributes need no format: they take the font given to the layout.
        if (!run.attributes.properties().isEmpty()) {
            formats.append({int(run.location), int(run.length), run.attributes});
        }
    }
    // Set before the lines are made, because a run's font changes how much text fits on a line.
    layout->setFormats(formats);
    qreal height = 0;
    layout->beginLayout();
    // createLine answers an invalid line once the text is used up. The lines are stacked by their
    // own heights: with heights of 15, 18 and 15 they start at 0, 15 and 33. linkAt relies on
    // these positions.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // A very narrow row can leave a width of zero or less; one pixel is the least a line is
        // given.
        line.setLineWidth(std::max<qreal>(1, width));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    return layout;
}

// Draws the text wrapped at the width, with the current search hit highlighted.
void drawMessageText(QPainter* painter, const QRectF& rect, const VQX3AttributedString& text, const QVariant& highlight,
                     const QColor& color, const QFont& font) {
    const auto layout = layOutMessageText(text, font, rect.width());
    QList<QTextLayout::FormatRange> ranges;
    // The current search hit on a green ground.
    if (highlight.isValid()) {
        QTextLayout::FormatRange range;
        // The hit comes as a point, x being its start and y its length: (4, 3) marks three
        // characters from the fifth on. It is only a background handed to draw, so it does not
        // shift the text.
        range.start = highlight.toPoint().x();
        range.length = highlight.toPoint().y();
        range.format.setBackground(rowTheme("VQX3Green"));
        ranges.append(range);
    }
    // The pen colours the text whose run brings no colour of its own; links keep theirs.
    painter->setPen(color);
    layout->draw(painter, rect.topLeft(), ranges);
}

// The text a row paints: the provider's body with its links, or the plain body.
VQX3AttributedString paintedText(const QModelIndex& index, const QString& body) {
    const QVariant text = index.data(VQX3QIBMessagesDataProvider::BodyTextRole);
    return text.isValid() ? text.value<VQX3AttributedString>() : VQX3AttributedString(body);
}

// A notice's text and where it is drawn: joined and left rows in the message date
// font, subject and closed rows at the default size on a light bubble.
QFont noticeFont(VQX3MessageRowKind kind) {
    // participantsTextRect measures with this same font, so its rectangle fits what paintNoticeRow
    // draws.
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3QIBMessageDateLabelFontName"),
                                          kind == VQX3MessageRowKind::Participants
                                              ? QStringLiteral("VQX3QIBMessageDateLabelFontSize")
                                              : QStringLiteral("VQX3DefaultFontSize"));
}

// Subject and closed notices sit on a light bubble; the closed one reads in red.
void paintNoticeRow(QPainter* painter, const QRect& rect, VQX3MessageRowKind kind, const QString& body,
                    const QModelIndex& index) {
    QRect textRect = rect.adjusted(kMargin, 0, -kMargin, 0);
    if (kind == VQX3MessageRowKind::Subject || kind == VQX3MessageRowKind::Closed) {
        // In a row 400 wide and 40 high the bubble is 352 by 32, and the padding leaves 324 for
        // the text. Other notices have the row's width less the margins, 376.
        const QRect bubble = rect.adjusted(kMargin * 2, 4, -kMargin * 2, -4);
        QPainterPath path;
        path.addRoundedRect(bubble, 8, 8);
        painter->fillPath(path, rowTheme("VQX3OffWhite"));
        textRect = bubble.adjusted(kBubbleHorizontalPadding, 0, -kBubbleHorizontalPadding, 0);
    }
    QColor color = kind == VQX3MessageRowKind::Closed ? rowTheme("VQX3PresenceRed") : rowTheme("VQX3MidGray");
    // The joined names of several people: while the pointer rests on them, the row's
    // hover label lies over them and draws them dimmed.
    if (index.data(VQX3QIBMessagesDataProvider::HoveredRole).toBool()) {
        return;
    }
    painter->setPen(color);
    painter->setFont(noticeFont(kind));
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap, body);
}

QFont senderLineFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3QIBMessageDateLabelFontName"),
                                          QStringLiteral("VQX3QIBMessageDateLabelFontSize"));
}

QString sendFailedText() { return VQX3LocalizedString("VQX3FileSendFailed", "Send failed"); }

// The sender (or the user) and the time in small grey over the bubble, with what failed;
// answers the top of what comes under it.
int paintSenderLine(QPainter* painter, const QRect& rect, int top, const QModelIndex& index, bool own, bool failed,
                    bool lineHidden = false) {
    painter->setFont(senderLineFont());
    painter->setPen(rowTheme("VQX3MidGray"));
    const auto kind = VQX3MessageRowKind(index.data(VQX3QIBMessagesDataProvider::KindRole).toInt());
    // An own file that could not be sent says so beside its bubble; its line is empty.
    if (kind == VQX3MessageRowKind::OutgoingAttachment &&
        index.data(VQX3QIBMessagesDataProvider::FailedRole).toBool()) {
        // Nothing is drawn here, but the line's height is still used up, so the bubble stays where
        // fileRowParts expects it.
        painter->setFont(VQX3MessageTextMeasurer::messageFont());
        return top + kNameHeight;
    }
    const QString line = own ? index.data(VQX3QIBMessagesDataProvider::UserAndTimeRole).toString()
                             : index.data(VQX3QIBMessagesDataProvider::SenderRole).toString() + QLatin1Char(' ') +
                                   index.data(VQX3QIBMessagesDataProvider::TimeRole).toString();
    const QRect lineRect(rect.left() + kMargin, top, rect.width() - 2 * kMargin, kNameHeight);
    // A hidden line comes here only for an own text that failed: the user and time stay away,
    // while the failure is still written and the height still taken.
    if (!lineHidden) {
        painter->drawText(lineRect, (own ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, line);
    }
    if (failed) {
        painter->setPen(rowTheme("VQX3PresenceRed"));
        // Drawn in the rectangle that sendFailedButtonRect answers to others too, so the text and
        // the place it is looked for cannot drift apart.
        painter->drawText(VQX3QIBMessageRowDelegate::sendFailedButtonRect(rect, index),
                          Qt::AlignRight | Qt::AlignVCenter, sendFailedText());
    }
    // The caller goes on with the message font: paintAttachment takes its line height and the
    // cutting of names from the painter's font.
    painter->setFont(VQX3MessageTextMeasurer::messageFont());
    return top + kNameHeight;
}

// The sender's round picture beside the bubble, with the presence dot of a sender the
// contacts know.
void paintSenderAvatar(QPainter* painter, const QRectF& avatarRect, const QModelIndex& index) {
    const QImage avatar = index.data(VQX3QIBMessagesDataProvider::AvatarRole).value<QImage>();
    if (!avatar.isNull()) {
        // The round clip must end with the picture. The presence dot sits at the corner of the
        // square, outside the circle, and would be cut away, as would the bubble painted later.
        painter->save();
        QPainterPath round;
        round.addEllipse(avatarRect);
        painter->setClipPath(round);
        painter->drawImage(avatarRect, avatar);
        painter->restore();
    }
    const QImage presence = index.data(VQX3QIBMessagesDataProvider::PresenceImageRole).value<QImage>();
    if (!presence.isNull()) {
        painter->drawImage(VQX3QIBMessageRowDelegate::presenceDotRect(avatarRect), presence);
    }
}

// The bubble is as wide as its longest line, up to the text width; a file's leaves room
// beside it for the name, the size and what failed.
int messageBubbleWidth(const QString& body, int textWidth, bool file,
                       const QFont& font = VQX3MessageTextMeasurer::messageFont()) {
    int natural = 0;
    const QFontMetrics metrics(font);
    for (const QString& line : QString(body).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        // The text on one line and 12 more, as the bubble's text view is sized.
        natural = std::max(natural, metrics.horizontalAdvance(line) + 12);
    }
    if (file) {
        // A file asks for at least 300 even with a short or empty text, but the text width still
        // limits it: with 250 available the bubble is 278 wide.
        natural = std::max(natural, 300);
    }
    // An empty body comes to 12 + 28 = 40 and is raised to 60.
    return std::max(60, std::min(textWidth, natural) + 2 * kBubbleHorizontalPadding);
}

// A file's bubble: its preview and the state of its transfer (or its type's icon), and
// beside it the name over the size and what failed. Answers the bubble's bottom.
int paintAttachment(QPainter* painter, const QRectF& textRect, const QModelIndex& index,
                    VQX3MessageAttachmentController* controller, QCache<QString, QImage>& previews,
                    const VQX3QIBMessageRowDelegate::FileRowParts& parts) {
    const QString name = index.data(VQX3QIBMessagesDataProvider::FileNameRole).toString();
    QRect iconRect(int(textRect.left()), int(textRect.top()), kIconSize, kIconSize);
    if (controller) {
        // With a controller the preview takes the square from fileRowParts instead of the small
        // icon's place, so the painting and the callers of fileRowParts agree on it.
        iconRect = parts.attachmentBubble;
        QImage preview;
        if (const QString location = controller->previewLocation(); !location.isEmpty()) {
            // Reading and scaling the picture at each paint would be slow, so it is kept by its
            // location. It is scaled to cover twice the bubble: for a side of 100, a picture of
            // 800 by 400 becomes 400 by 200. The cache owns the image made here and may drop
            // others to hold it.
            if (!previews.contains(location)) {
                previews.insert(
                    location, new QImage(QImage(location).scaled(iconRect.size() * 2, Qt::KeepAspectRatioByExpanding)));
            }
            preview = *previews.object(location);
        }
        controller->bubble().paint(*painter, iconRect, preview);
    } else if (const QImage icon =
                   VQX3ToolkitImages::imageNamed(VQX3QIBMessagingManager::notificationImageForAttachment(name));
               !icon.isNull()) {
        painter->drawImage(iconRect, icon);
    }
    const QRectF sideRect = controller ? parts.besideBubble
                                       : QRectF(iconRect.right() + 8, iconRect.top(),
                                                textRect.right() - iconRect.right() - 8, iconRect.height());
    const int lineHeight = painter->fontMetrics().height();
    QStringList nameLines = controller ? controller->fileSizeAndNameText().split(QLatin1Char('\n')) : QStringList{};
    // Splitting an empty text still gives one empty line, hence the test of the joined lines.
    // Without any text from the controller, the model's file name is shown.
    if (nameLines.join(QString()).isEmpty()) {
        nameLines = QStringList{name};
    }
    // The name over the size, both in grey.
    painter->setPen(rowTheme("VQX3MidGray"));
    qreal lineTop = sideRect.top();
    for (const QString& line : nameLines) {
        // Long lines are cut in the middle, so that both the start of a name and its extension
        // stay readable.
        painter->drawText(QRectF(sideRect.left(), lineTop, sideRect.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop,
                          painter->fontMetrics().elidedText(line, Qt::ElideMiddle, int(sideRect.width())));
        lineTop += lineHeight;
    }
    if (controller) {
        VQX3AttachmentErrorIndicatorView indicator;
        indicator.setErrorTitle(controller->errorButtonTitle());
        indicator.paint(*painter, parts.errorButton);
    }
    // The bottom of a QRect is its last pixel row, top + height - 1; fileMessageText repeats this
    // sum for the plain icon.
    return iconRect.bottom();
}
} // namespace

VQX3QIBMessageRowDelegate::VQX3QIBMessageRowDelegate(VQX3QIBMessagesDataProvider* provider,
                                                     std::shared_ptr<VQX3ConfigFactory> preferences, QObject* parent)
    : QStyledItemDelegate(parent), m_provider(provider), m_preferences(std::move(preferences)) {}

// Called from paint, so what it loads is kept: one movie or one still for an image name, shared by
// the rows that show it. A null image, for a name without a file, tells paint to draw nothing.
QImage VQX3QIBMessageRowDelegate::animatedEmojiImageForBody(const QString& body) const {
    const auto conversation = m_provider ? m_provider->messagingConversation() : nullptr;
    const QVariant entry = conversation ? conversation->emojisDict().value(body) : QVariant();
    const QString imageName = entry.isValid() ? entry.toString() : QString();
    if (VQX3AnimatedEmojisHelper::isAnimatedEmojiDisabled(m_preferences.get())) {
        // The setting can change while a movie runs; the next paint of one of its rows then pauses
        // it and shows the still.
        if (auto movie = m_movies.value(imageName)) {
            movie->setPaused(true);
        }
        if (!m_stills.contains(imageName)) {
            m_stills.insert(imageName, VQX3AnimatedEmojisHelper::retrieveStaticAnimojiFromImageName(imageName));
        }
        return m_stills.value(imageName);
    }
    const QString path = VQX3AnimatedEmojisHelper::pathForImageNamed(imageName);
    if (path.isEmpty()) {
        return {};
    }
    QPointer<QMovie>& movie = m_movies[imageName];
    if (!movie) {
        // The delegate is the movie's parent and deletes it with itself. The cast is needed
        // because this method is const, as paint is.
        movie = new QMovie(path, QByteArray(), const_cast<VQX3QIBMessageRowDelegate*>(this));
        // The view to repaint is the delegate's parent. If the parent is not an item view, no
        // repaint is asked for, and the movie pauses at a following frame unless something else
        // draws the row.
        const QPointer<QAbstractItemView> view = qobject_cast<QAbstractItemView*>(parent());
        // Drawing a row puts the name into m_drawnMovies, a new frame takes it out and asks for a
        // repaint, and that repaint puts it back. Once the row is scrolled away nothing puts it
        // back, and the next frame stops the movie.
        connect(movie, &QMovie::frameChanged, this, [this, imageName, view] {
            // A frame nobody drew pauses the image until a row draws it again.
            if (!m_drawnMovies.remove(imageName)) {
                if (auto paused = m_movies.value(imageName)) {
                    paused->setPaused(true);
                }
                return;
            }
            if (view) {
                view->viewport()->update();
            }
        });
        // start() shows its first frame before it returns, so the name has to be in the set
        // already, or the movie would be paused at once.
        m_drawnMovies.insert(imageName);
        movie->start();
    } else if (movie->state() == QMovie::Paused) {
        movie->setPaused(false);
    }
    // Put in again after start(), whose first frame has just taken the name out.
    m_drawnMovies.insert(imageName);
    return movie->currentImage();
}

bool VQX3QIBMessageRowDelegate::isAnimatingImageNamed(const QString& imageName) const {
    const auto movie = m_movies.value(imageName);
    return movie && movie->state() == QMovie::Running;
}

QRectF VQX3QIBMessageRowDelegate::senderAvatarRect(const QRect& row, int contentTop) {
    // The bubble of someone else's message starts 36 from the row's left (the margin and 24 more),
    // which leaves 28 for the picture from here on.
    return QRectF(row.left() + 8, contentTop, SenderAvatarSize, SenderAvatarSize);
}

QRectF VQX3QIBMessageRowDelegate::presenceDotRect(const QRectF& avatar) {
    // The dot lies in the picture's lower right corner and reaches one pixel beyond it on both
    // sides.
    return QRectF(avatar.right() - PresenceDotSize + 1, avatar.bottom() - PresenceDotSize + 1, PresenceDotSize,
                  PresenceDotSize);
}

QRectF VQX3QIBMessageRowDelegate::errorIndicatorRect(const QRectF& besideBubble) {
    // Along the bottom of the area beside the file, moved left by the indicator's own margin.
    return QRectF(besideBubble.left() - VQX3AttachmentErrorIndicatorView::Margin,
                  besideBubble.bottom() - ErrorIndicatorHeight, besideBubble.width(), ErrorIndicatorHeight);
}

VQX3QIBMessageRowDelegate::FileRowParts VQX3QIBMessageRowDelegate::fileRowParts(const QRect& row,
                                                                                const QModelIndex& index) {
    const auto kind = VQX3MessageRowKind(index.data(VQX3QIBMessagesDataProvider::KindRole).toInt());
    const bool own = VQX3QIBMessagesDataProvider::isOwnKind(kind);
    const QString body = index.data(VQX3QIBMessagesDataProvider::BodyRole).toString();
    // A row 150 high at the top of the view, with its sender line: the bubble starts at 4 + 16 =
    // 20 and is 149 - 20 - 6 = 123 high. The padding leaves 103 from 30 on, shared by the file and
    // the text under it.
    const int top = row.top() + 4 + (index.data(VQX3QIBMessagesDataProvider::HideTimeRole).toBool() ? 0 : kNameHeight);
    const int width = messageBubbleWidth(body, VQX3QIBMessagesDataProvider::textWidthForTable(row.width(), own), true);
    // Own bubbles keep the margin to the right edge and grow to the left; the others start 36 from
    // the left, beside the sender's picture.
    const int left = own ? row.right() - kMargin - width : row.left() + kMargin + 24;
    const QRectF bubble(left, top, width, row.bottom() - top - 6);
    const QRectF textRect = bubble.adjusted(kBubbleHorizontalPadding, kBubbleVerticalPadding, -kBubbleHorizontalPadding,
                                            -kBubbleVerticalPadding);
    FileRowParts parts;
    parts.attachmentBubble = attachmentBubbleRect(textRect);
    parts.besideBubble = QRectF(parts.attachmentBubble.right() + 8, parts.attachmentBubble.top(),
                                textRect.right() - parts.attachmentBubble.right() - 8, parts.attachmentBubble.height());
    parts.errorButton = errorIndicatorRect(parts.besideBubble);
    return parts;
}

QRect VQX3QIBMessageRowDelegate::attachmentBubbleRect(const QRectF& contentRect) {
    // A square as high as the content allows, up to AttachmentBubbleSize, but never under 40: a
    // content height of 20 still gives 40.
    const int side = std::max(40, std::min(AttachmentBubbleSize, int(contentRect.height())));
    return QRect(int(contentRect.left()), int(contentRect.top()), side, side);
}

QRect VQX3QIBMessageRowDelegate::participantsTextRect(const QRect& row, const QModelIndex& index) {
    const auto kind = VQX3MessageRowKind(index.data(VQX3QIBMessagesDataProvider::KindRole).toInt());
    if (kind != VQX3MessageRowKind::Participants) {
        return {};
    }
    const QString body = index.data(VQX3QIBMessagesDataProvider::BodyRole).toString();
    // The same inset, font and flags as in paintNoticeRow, so that a label laid over this
    // rectangle covers the painted names, wrapped lines included.
    return QFontMetrics(noticeFont(kind))
        .boundingRect(row.adjusted(kMargin, 0, -kMargin, 0), Qt::AlignCenter | Qt::TextWordWrap, body);
}

VQX3QIBMessageRowDelegate::MessageText VQX3QIBMessageRowDelegate::messageText(const QRect& row,
                                                                              const QModelIndex& index) const {
    const auto kind = VQX3MessageRowKind(index.data(VQX3QIBMessagesDataProvider::KindRole).toInt());
    // Other kinds answer an empty rectangle, which linkAt takes as the sign to try
    // fileMessageText.
    if (kind != VQX3MessageRowKind::OutgoingMessage && kind != VQX3MessageRowKind::IncomingMessage) {
        return {};
    }
    // The same places as the row's painting: the sender's line, then the bubble.
    const bool own = kind == VQX3MessageRowKind::OutgoingMessage;
    const bool failed = own && index.data(VQX3QIBMessagesDataProvider::FailedRole).toBool();
    int top = row.top() + 4;
    // A failed own text needs the line's height even when its time is hidden, since paint writes
    // the failure there.
    if (!index.data(VQX3QIBMessagesDataProvider::HideTimeRole).toBool() || failed) {
        top += kNameHeight;
    }
    // A rule set on the delegate goes before the provider's own; paint makes the same choice, and
    // the two have to stay alike.
    const int textWidth = m_textWidthRule ? m_textWidthRule(row.width(), own)
                                          : VQX3QIBMessagesDataProvider::textWidthForTable(row.width(), own);
    const QVariant fontValue = index.data(VQX3QIBMessagesDataProvider::BodyFontRole);
    MessageText text;
    text.font = fontValue.isValid() ? fontValue.value<QFont>() : VQX3MessageTextMeasurer::messageFont();
    const QString body = index.data(VQX3QIBMessagesDataProvider::BodyRole).toString();
    const int bubbleWidth = messageBubbleWidth(body, textWidth, false, text.font);
    const int bubbleLeft = own ? row.right() - kMargin - bubbleWidth : row.left() + kMargin + 24;
    const QRectF bubble(bubbleLeft, top, bubbleWidth, row.bottom() - top - 6);
    text.rect = bubble.adjusted(kBubbleHorizontalPadding, kBubbleVerticalPadding, -kBubbleHorizontalPadding,
                                -kBubbleVerticalPadding);
    text.fill = own ? rowTheme("VQX3LightOrangeColor") : rowTheme("VQX3OffWhite");
    return text;
}

VQX3QIBMessageRowDelegate::MessageText VQX3QIBMessageRowDelegate::fileMessageText(const QRect& row,
                                                                                  const QModelIndex& index) const {
    const auto kind = VQX3MessageRowKind(index.data(VQX3QIBMessagesDataProvider::KindRole).toInt());
    if (kind != VQX3MessageRowKind::OutgoingAttachment && kind != VQX3MessageRowKind::IncomingAttachment) {
        return {};
    }
    // The same places as the row's painting: the bubble under the sender's line, the
    // file at its top and the text below it.
    const bool own = kind == VQX3MessageRowKind::OutgoingAttachment;
    // Unlike messageText, this asks nothing about failure: a file that failed says so beside its
    // preview and takes no additional line for it.
    const int top = row.top() + 4 + (index.data(VQX3QIBMessagesDataProvider::HideTimeRole).toBool() ? 0 : kNameHeight);
    const int textWidth = m_textWidthRule ? m_textWidthRule(row.width(), own)
                                          : VQX3QIBMessagesDataProvider::textWidthForTable(row.width(), own);
    const QVariant fontValue = index.data(VQX3QIBMessagesDataProvider::BodyFontRole);
    MessageText text;
    text.font = fontValue.isValid() ? fontValue.value<QFont>() : VQX3MessageTextMeasurer::messageFont();
    const QString body = index.data(VQX3QIBMessagesDataProvider::BodyRole).toString();
    const int bubbleWidth = messageBubbleWidth(body, textWidth, true, text.font);
    const int bubbleLeft = own ? row.right() - kMargin - bubbleWidth : row.left() + kMargin + 24;
    const QRectF bubble(bubbleLeft, top, bubbleWidth, row.bottom() - top - 6);
    text.rect = bubble.adjusted(kBubbleHorizontalPadding, kBubbleVerticalPadding, -kBubbleHorizontalPadding,
                                -kBubbleVerticalPadding);
    // The same question as in paint: with a controller the file shows a preview bubble, without
    // one the small type icon, and the text starts at a different height.
    const bool controlled = m_attachmentLookup && m_attachmentLookup(index);
    const int fileBottom =
        controlled ? fileRowParts(row, index).attachmentBubble.bottom() : int(text.rect.top()) + kIconSize - 1;
    // With the content starting at 30, the plain icon covers 30 to 69 and the text begins at 77, 8
    // below the icon's last row as in paint.
    text.rect.setTop(fileBottom + 8);
    text.fill = own ? rowTheme("VQX3LightOrangeColor") : rowTheme("VQX3OffWhite");
    return text;
}

QUrl VQX3QIBMessageRowDelegate::linkAt(const QRect& row, const QModelIndex& index, const QPoint& point) const {
    MessageText text = messageText(row, index);
    if (text.rect.isEmpty()) {
        text = fileMessageText(row, index);
    }
    // For rows that carry neither a message nor a file text both rectangles are empty, and an
    // empty one contains no point.
    if (!text.rect.contains(point)) {
        return {};
    }
    const VQX3AttributedString body = paintedText(index, index.data(VQX3QIBMessagesDataProvider::BodyRole).toString());
    // Laid out again with the text, font and width of the painting, so the lines break at the same
    // places and the point meets the character seen there.
    const auto layout = layOutMessageText(body, text.font, text.rect.width());
    const QPointF at = point - text.rect.topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // The space to the right of a line's last character belongs to no link, although it lies
        // in the text's rectangle.
        if (at.y() < line.y() || at.y() >= line.y() + line.height() || at.x() > line.naturalTextWidth()) {
            continue;
        }
        // CursorOnCharacter answers the character under the point. The nearest gap between
        // characters would give the following one for the right half of a letter, and miss a link
        // at its last letter.
        const int position = line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
        const QTextCharFormat attributes = body.attributesAtIndex(position);
        // Plain text answers an empty address, just like a point outside the text.
        return attributes.isAnchor() ? QUrl(attributes.anchorHref()) : QUrl();
    }
    return {};
}

QRect VQX3QIBMessageRowDelegate::sendFailedButtonRect(const QRect& row, const QModelIndex& index) {
    const auto kind = VQX3MessageRowKind(index.data(VQX3QIBMessagesDataProvider::KindRole).toInt());
    const bool file = kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment;
    // Only an own message that failed and is not a file has this text; for the rest the empty
    // rectangle means there is nothing to draw or hit.
    if (!VQX3QIBMessagesDataProvider::isMessageKind(kind) || !VQX3QIBMessagesDataProvider::isOwnKind(kind) || file ||
        !index.data(VQX3QIBMessagesDataProvider::FailedRole).toBool()) {
        return {};
    }
    // Right-aligned left of the user and time (in their place while the line is hidden),
    // on the sender line at the row's top.
    const QFontMetrics metrics(senderLineFont());
    const bool lineHidden = index.data(VQX3QIBMessagesDataProvider::HideTimeRole).toBool();
    const int lineWidth =
        lineHidden ? 0 : metrics.horizontalAdvance(index.data(VQX3QIBMessagesDataProvider::UserAndTimeRole).toString());
    const QRect lineRect(row.left() + kMargin, row.top() + 4, row.width() - 2 * kMargin, kNameHeight);
    const int width = metrics.horizontalAdvance(sendFailedText());
    // In a row 400 wide starting at 0 the line ends at 387. With a user and time of 90 the text
    // ends at 387 - 98 = 289, and with a width of 60 it starts at 230. With the line hidden it
    // ends at 379.
    const int right = lineRect.right() - (lineWidth + 8);
    return QRect(right - width + 1, lineRect.top(), width, kNameHeight);
}

QSize VQX3QIBMessageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Asked of every row at a layout: the conversation's rows answer at once.
    const QSize size = m_provider && index.model() == m_provider ? m_provider->layoutSizeOfRow(index.row())
                                                                 : index.data(Qt::SizeHintRole).toSize();
    return size.isValid() ? size : QStyledItemDelegate::sizeHint(option, index);
}

void VQX3QIBMessageRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const auto kind = VQX3MessageRowKind(index.data(VQX3QIBMessagesDataProvider::KindRole).toInt());
    const QRect rect = option.rect;
    const QString body = index.data(VQX3QIBMessagesDataProvider::BodyRole).toString();
    // The ways out of this method restore the painter themselves, and a new one has to as well, or
    // the font, pen and hint would spill into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(VQX3MessageTextMeasurer::messageFont());
    if (kind == VQX3MessageRowKind::None) {
        painter->restore();
        return;
    }
    if (!VQX3QIBMessagesDataProvider::isMessageKind(kind)) {
        paintNoticeRow(painter, rect, kind, body, index);
        painter->restore();
        return;
    }
    const bool own = VQX3QIBMessagesDataProvider::isOwnKind(kind);
    const bool file = kind == VQX3MessageRowKind::OutgoingAttachment || kind == VQX3MessageRowKind::IncomingAttachment;
    // Null for rows without a file, without a lookup, or when the lookup knows none;
    // paintAttachment then draws the type's icon.
    const auto controller = file && m_attachmentLookup ? m_attachmentLookup(index) : nullptr;
    // An own text that was not sent has its red send-failed button over the bubble; a
    // file's row says what failed beside its bubble.
    const bool failed = own && !file && index.data(VQX3QIBMessagesDataProvider::FailedRole).toBool();
    // The sender and the time over the bubble, unless the row follows on the one before.
    int top = rect.top() + 4;
    if (!index.data(VQX3QIBMessagesDataProvider::HideTimeRole).toBool()) {
        top = paintSenderLine(painter, rect, top, index, own, failed);
        // The picture goes with the sender's line, so in a run of messages whose time is hidden
        // only the row that shows the line has it.
        if (!own) {
            paintSenderAvatar(painter, senderAvatarRect(rect, top), index);
        }
    } else if (failed) {
        top = paintSenderLine(painter, rect, top, index, own, failed, true);
    }
    if (kind == VQX3MessageRowKind::OutgoingAnimoji || kind == VQX3MessageRowKind::IncomingAnimoji) {
        const QImage image = animatedEmojiImageForBody(body);
        if (!image.isNull()) {
            // No bubble lies under the image, and it shrinks with the row: with the bottom at 59
            // and the top at 20 the side is 37 instead of 56.
            const int side = std::min(kAnimojiSize, std::max(0, rect.bottom() - top - 2));
            const int left = own ? rect.right() - kMargin - side : rect.left() + kMargin + 24;
            painter->drawImage(QRect(left, top, side, side), image);
        }
        painter->restore();
        return;
    }
    const int textWidth = m_textWidthRule ? m_textWidthRule(rect.width(), own)
                                          : VQX3QIBMessagesDataProvider::textWidthForTable(rect.width(), own);
    const QVariant fontValue = index.data(VQX3QIBMessagesDataProvider::BodyFontRole);
    const QFont bodyFont = fontValue.isValid() ? fontValue.value<QFont>() : VQX3MessageTextMeasurer::messageFont();
    const int bubbleWidth = messageBubbleWidth(body, textWidth, file, bodyFont);
    const int bubbleLeft = own ? rect.right() - kMargin - bubbleWidth : rect.left() + kMargin + 24;
    const QRectF bubble(bubbleLeft, top, bubbleWidth, rect.bottom() - top - 6);
    QPainterPath path;
    path.addRoundedRect(bubble, kBubbleRadius, kBubbleRadius);
    painter->fillPath(path, own ? rowTheme("VQX3LightOrangeColor") : rowTheme("VQX3OffWhite"));
    QRectF textRect = bubble.adjusted(kBubbleHorizontalPadding, kBubbleVerticalPadding, -kBubbleHorizontalPadding,
                                      -kBubbleVerticalPadding);
    if (file) {
        // The file takes the upper part of the bubble and the text keeps what is left: only the
        // top edge moves, the bottom stays at the padding.
        textRect.setTop(
            paintAttachment(painter, textRect, index, controller.get(), m_previews, fileRowParts(rect, index)) + 8);
    }
    drawMessageText(painter, textRect, paintedText(index, body),
                    index.data(VQX3QIBMessagesDataProvider::HighlightRangeRole), rowTheme("VQX3Black"), bodyFont);
    painter->restore();
}
