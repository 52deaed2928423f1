/*
 * Paints the tutorial's pictures from a fixed table of slides and finds a slide's text again from
 * a picture's file name. Drawing goes through each slide and scale, derives one file name for both
 * folders and paints only the pictures that are not there yet. The table, the file names and the
 * key-word search depend on each other: the row's position gives the number, and its key word is
 * what the search looks for.
 */
#include "VQX3TutorialSlideArtist.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

namespace {

// The key word serves twice, as part of the file name and as the search term, so it has to suit
// both. The strings are literals that live as long as the program.
struct VQX3TutorialSlideText {
    const char* keyWord;
    const char* title;
    const char* text;
};

// The order of the rows matters: it numbers the files and emblems, and the search takes the first
// row that matches. A row inserted in the middle renumbers the later ones, so their existing
// pictures are no longer found under the new names and are drawn again.
const VQX3TutorialSlideText TutorialSlides[] = {
    {"Welcome", "Welcome to Vornu Lorimel", "Calls, meetings, messages and contacts in one place."},
    {"Presence", "Let people know", "Set your presence so that colleagues see when to reach you."},
    {"NxB", "Your dashboard", "Recent calls, meetings and messages at a glance."},
    {"Customize", "Make it yours", "Choose which sections the dashboard shows, and in which order."},
    {"Contacts", "Find anyone", "Search the directory and your address book from one field."},
    {"Group", "Keep groups", "Gather the people you work with into contact groups."},
    {"Video", "Face to face", "Turn any call into a video call with one click."},
    {"Meeting", "Join on time", "Meetings from your calendar are one click away."},
    {"Messaging", "Chat", "Send messages, pictures and files to people and groups."},
    {"Glimra", "Work together", "Share your screen and collaborate in the cloud."},
};

QColor slideThemeColor(const char* key, const QColor& fallback) {
    const QColor color = VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key));
    return color.isValid() ? color : fallback;
}

using VQX3TutorialSlideArtist::Palette;

QImage drawBackground(int index, double scale, const Palette& palette) {
    // The image has real pixels, 1280 by 800 at scale 2, while the painter is scaled to match. All
    // coordinates below therefore stay in the 640 by 400 slide space at every scale.
    QImage image(QSize(VQX3TutorialSlideArtist::SlideWidth, VQX3TutorialSlideArtist::SlideHeight) * scale,
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const QColor top = palette.ink;
    QLinearGradient gradient(0, 0, 0, VQX3TutorialSlideArtist::SlideHeight);
    gradient.setColorAt(0, top.lighter(125));
    gradient.setColorAt(1, top.darker(140));
    painter.fillRect(QRectF(0, 0, VQX3TutorialSlideArtist::SlideWidth, VQX3TutorialSlideArtist::SlideHeight), gradient);
    // Soft circles, placed differently on every slide.
    const QColor accent = palette.accent;
    painter.setPen(Qt::NoPen);
    // Position and size come from the indexes alone, so a slide looks the same each time it is
    // drawn. For index 2 and i 1 the radius is 60 + 35 * 3 = 165, x is 40 + 367 % 560 = 407 and y
    // is 30 + 211 % 340 = 241. Even circles take the accent colour, odd ones a fainter white.
    for (int i = 0; i < 4; ++i) {
        QColor circle = i % 2 == 0 ? accent : QColor(255, 255, 255);
        circle.setAlphaF(i % 2 == 0 ? 0.18 : 0.06);
        painter.setBrush(circle);
        const double radius = 60 + 35 * ((index + i) % 4);
        const double x = 40 + ((index * 97 + i * 173) % 560);
        const double y = 30 + ((index * 61 + i * 89) % 340);
        painter.drawEllipse(QPointF(x, y), radius, radius);
    }
    return image;
}

QImage drawForeground(int index, double scale, const Palette& palette) {
    const VQX3TutorialSlideText& slide = TutorialSlides[index];
    QImage image(QSize(VQX3TutorialSlideArtist::SlideWidth, VQX3TutorialSlideArtist::SlideHeight) * scale,
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. The background covers them with its gradient, but here
    // they must be cleared, as much of the picture stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    const QColor& white = palette.white;
    const QColor& accent = palette.accent;
    const QColor& ink = palette.ink;

    // A window-like card with the slide's number as its emblem.
    const QRectF card(170, 60, 300, 170);
    painter.setPen(Qt::NoPen);
    // The shadow has to be painted before the card, which then covers all but the strip 6 units
    // below it.
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(card.translated(0, 6), 14, 14);
    painter.setBrush(white);
    painter.drawRoundedRect(card, 14, 14);
    painter.setBrush(ink.lighter(150));
    // The bars get shorter downwards: 160, 130 and 100 wide, at y 110, 138 and 166.
    for (int line = 0; line < 3; ++line) {
        painter.drawRoundedRect(QRectF(card.left() + 110, card.top() + 50 + line * 28, 160 - line * 30, 12), 6, 6);
    }
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(card.left() + 60, card.top() + 85), 38, 38);
    QFont emblem(QStringLiteral("DejaVu Sans"));
    emblem.setBold(true);
    emblem.setPixelSize(34);
    painter.setFont(emblem);
    painter.setPen(white);
    // The 76 by 76 text box has the same centre as the circle, 22 + 38 = 60 and 47 + 38 = 85 from
    // the card's corner, so the number sits in its middle.
    painter.drawText(QRectF(card.left() + 22, card.top() + 47, 76, 76), Qt::AlignCenter, QString::number(index + 1));

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(30);
    painter.setFont(title);
    painter.setPen(white);
    painter.drawText(QRectF(20, 252, 600, 44), Qt::AlignCenter, QString::fromUtf8(slide.title));
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(17);
    painter.setFont(body);
    QColor soft = white;
    soft.setAlphaF(0.85);
    painter.setPen(soft);
    painter.drawText(QRectF(60, 300, 520, 60), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromUtf8(slide.text));
    return image;
}

// An existing file counts as done without being opened, so a changed text or palette shows only
// after the old file is deleted. The draw function runs only when a picture is really needed.
bool writeSlideIfMissing(const QString& path, const std::function<QImage()>& draw) {
    if (QFileInfo::exists(path)) {
        return true;
    }
    // Written beside its name and moved there whole: a start cut off while drawing leaves
    // no half picture that a later start would take as drawn.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !draw().save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The file name of a slide's picture in a variant: "03-NxB.png", "03-NxB@2x.png".
QString slideFileName(int index, double scale) {
    // Index 2 at scale 2 gives "03", "NxB" and "@2x.png". Every scale above 1 gets the same
    // ending, so two such scales would share one file and only the first would be drawn.
    return QStringLiteral("%1-%2%3")
        .arg(index + 1, 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(TutorialSlides[index].keyWord),
             scale > 1 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
}

} // namespace

namespace VQX3TutorialSlideArtist {

Palette Palette::fromTheme() {
    return Palette{slideThemeColor("VQX3BlueGray", QColor(0x31, 0x41, 0x52)),
                   slideThemeColor("VQX3MidOrange", QColor(0xf0, 0x8a, 0x24)),
                   slideThemeColor("VQX3White", QColor(255, 255, 255))};
}

bool drawSlides(const QString& rootFolder) { return drawSlides(rootFolder, Palette::fromTheme(), {1.0, 2.0}); }

bool drawSlides(const QString& rootFolder, const Palette& palette, const QList<double>& scales) {
    const QDir root(rootFolder);
    if (!root.mkpath(ForegroundsFolder) || !root.mkpath(BackgroundsFolder)) {
        return false;
    }
    bool written = true;
    for (int index = 0; index < int(std::size(TutorialSlides)); ++index) {
        for (const double scale : scales) {
            const QString name = slideFileName(index, scale);
            // The flag is tested last, so an earlier failure does not keep later pictures from
            // being written. Within a pair, a failed foreground does skip its background.
            written = writeSlideIfMissing(root.filePath(ForegroundsFolder + QLatin1Char('/') + name),
                                          [&] { return drawForeground(index, scale, palette); }) &&
                      writeSlideIfMissing(root.filePath(BackgroundsFolder + QLatin1Char('/') + name),
                                          [&] { return drawBackground(index, scale, palette); }) &&
                      written;
        }
    }
    return written;
}

QString foldedForMatching(const QString& text) {
    // Decomposition splits an accented letter into its base letter and a combining mark, which the
    // next step can then remove: "Vidéo" becomes "video". Without it the accent would be part of
    // the letter and stay.
    QString decomposed = text.normalized(QString::NormalizationForm_D);
    decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return decomposed.toCaseFolded();
}

SlideText slideTextForFileName(const QString& fileName) {
    // Only the last part of a path is searched, so a key word in a folder name does not count.
    const QString name = foldedForMatching(QFileInfo(fileName).fileName());
    for (const VQX3TutorialSlideText& slide : TutorialSlides) {
        if (name.contains(foldedForMatching(QString::fromLatin1(slide.keyWord)))) {
            return SlideText{QString::fromUtf8(slide.title), QString::fromUtf8(slide.text)};
        }
    }
    return {};
}

// It has to build names exactly as drawSlides does, or finished pictures would seem absent. An
// empty list of scales gives true, as there is nothing to look for.
bool hasSlides(const QString& rootFolder, const QList<double>& scales) {
    const QDir root(rootFolder);
    for (int index = 0; index < int(std::size(TutorialSlides)); ++index) {
        for (const double scale : scales) {
            const QString name = slideFileName(index, scale);
            if (!QFileInfo::exists(root.filePath(ForegroundsFolder + QLatin1Char('/') + name)) ||
                !QFileInfo::exists(root.filePath(BackgroundsFolder + QLatin1Char('/') + name))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace VQX3TutorialSlideArtist
