// The toolkit gallery: shows the toolkit's views on one page, themed from the shipped
// tables. With a file argument it writes a PNG of the page and quits.

#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3LinkLabel.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Toolkit/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3NSImageExtension.h"
#include "Sources/Toolkit/VQX3NSString.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"
#include "Sources/Toolkit/VQX3Tables.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
using VQX3ColorExtension::colorForKeyPath;

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(VQX3FontExtension::fontForKeys("VQX3HelveticaNeueBold", "VQX3DefaultSmallFontSize"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorForKeyPath("VQX3BlueGray"));
    label->setPalette(palette);
    return label;
}

QWidget* tile(const QString& title, QWidget* content, QSize size = QSize(200, 110)) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(caption(title));
    content->setFixedSize(size);
    layout->addWidget(content);
    return box;
}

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
    painter.drawEllipse(QRectF(50, 62, 60, 60));
    return image;
}

QWidget* buildPage() {
    auto* page = new QWidget;
    page->setObjectName("VQX3GalleryPage");
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, colorForKeyPath("VQX3DefaultBackgroundColor"));
    palette.setColor(QPalette::WindowText, colorForKeyPath("VQX3NavyBlack"));
    page->setPalette(palette);
    page->setFont(VQX3FontExtension::fontForKeys("VQX3DefaultFontName", "VQX3DefaultFontSize"));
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
    auto* content = new QLabel(VQX3NSDate::formattedDateTimeString(QDateTime::currentDateTime()));
    content->setAlignment(Qt::AlignCenter);
    content->setAutoFillBackground(true);
    QPalette contentPalette = content->palette();
    contentPalette.setColor(QPalette::Window, colorForKeyPath("VQX3IceBlue"));
    content->setPalette(contentPalette);
    container->addSubview(content);
    grid->addWidget(tile("VQX3ContainerView", container, QSize(110, 110)), 1, 3);

    auto* model = new QStandardItemModel(4, 1, page);
    const QStringList rows = {"Alex Moreau", "Priya Natarajan", "+1 (800) 555-1234",
                              VQX3NSString::fileSizeStringForSize(1536)};
    for (int i = 0; i < rows.size(); ++i) {
        model->setItem(i, 0, new QStandardItem(rows.at(i)));
    }
    auto* table = new VQX3ClickableTableView;
    table->setModel(model);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->selectRow(1);
    grid->addWidget(tile("VQX3ClickableTableView", table, QSize(200, 130)), 2, 0);

    auto* clip = new VQX3CenteredClipView(colorForKeyPath("VQX3LightGray"));
    auto* document = new QLabel;
    document->setPixmap(QPixmap::fromImage(VQX3NSImageExtension::roundImage(avatar(), QSizeF(64, 64))));
    document->resize(64, 64);
    clip->setDocumentView(document);
    grid->addWidget(tile("VQX3CenteredClipView", clip, QSize(200, 130)), 2, 1);

    auto* scroll = new VQX3ScrollView;
    auto* long_ = new QLabel(QStringList(12, "Scrolls, then hands the wheel on").join('\n'));
    scroll->setWidget(long_);
    grid->addWidget(tile("VQX3ScrollView", scroll, QSize(200, 130)), 2, 2);

    auto* blur = new VQX3BlurView;
    auto* blurred = new QLabel(blur);
    blurred->setPixmap(QPixmap::fromImage(avatar()));
    blur->setBlurValue(8);
    grid->addWidget(tile("VQX3BlurView", blur, QSize(160, 100)), 2, 3);

    auto* tinted = new QLabel;
    QImage icon(48, 48, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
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
    grid->addWidget(tile("VQX3LinkLabel", links, QSize(420, 50)), 3, 2, 1, 2);
    return page;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget* page = buildPage();
    page->resize(900, 640);
    page->show();
    if (argc > 1) {
        QApplication::processEvents();
        const bool saved = page->grab().save(QString::fromLocal8Bit(argv[1]), "png");
        delete page;
        return saved ? 0 : 1;
    }
    const int result = app.exec();
    delete page;
    return result;
}
