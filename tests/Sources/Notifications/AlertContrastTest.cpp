// Every alert kind's texts read on what they are drawn on: each label and field is
// grabbed as a user sees it and its darkest or lightest ink is measured against the
// colour around it.
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/Notifications/VQX3ReadyMadeAlerts.h"

#include "Platform/Foundation/Error.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3TextViews.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace VQX3ReadyMadeAlerts;

QColor theme(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

double luminance(const QColor& color) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading {
    QColor background;   // the most frequent colour of the area
    double contrast = 1; // of the ink that stands out most from it
};

Reading readingOf(const QImage& area) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            ++counts[area.pixel(x, y) | 0xff000000u];
        }
    }
    Reading reading;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            reading.background = QColor::fromRgb(it.key());
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        reading.contrast = std::max(reading.contrast, contrast(QColor::fromRgb(it.key()), reading.background));
    }
    return reading;
}

// The widget as drawn over an opaque white page (sheets draw translucently).
QImage shotOf(QWidget* window) {
    const QPixmap pixmap = window->grab();
    QImage shot(pixmap.size(), QImage::Format_RGB32);
    shot.setDevicePixelRatio(pixmap.devicePixelRatio());
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, pixmap);
    return shot;
}

void save(const QImage& shot, const QString& name) {
    const QString dir = QDir::temp().filePath(QStringLiteral("lorimel-grabs"));
    QDir().mkpath(dir);
    shot.save(QDir(dir).filePath(name));
}

// Every shown label and field with text under the window reads at 3:1 at least.
void expectTextsRead(QWidget* window, const QImage& shot, const char* kind) {
    int checked = 0;
    auto check = [&](QWidget* widget, const QString& text) {
        if (text.isEmpty() || !widget->isVisibleTo(window) || widget->width() < 4 || widget->height() < 4) {
            return;
        }
        const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
        const Reading reading = readingOf(shot.copy(area));
        EXPECT_GE(reading.contrast, 3.0) << kind << ": \"" << text.left(30).toStdString() << "\" on "
                                         << reading.background.name().toStdString();
        ++checked;
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        check(label, label->text());
    }
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        check(field, field->text());
    }
    EXPECT_GT(checked, 0) << kind;
}

class AlertContrast : public ::testing::Test {
protected:
    AlertContrast() {
        host.setObjectName(VQX3MainWindowIdentifier);
        host.resize(480, 420);
        host.show();
        TestSupport::processEvents();
    }
    ~AlertContrast() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        TestSupport::processEvents();
    }
    VQX3BaseWindow host;
};

TEST_F(AlertContrast, TheStagingAlertsScrollingTextReadsLikeTheRestOfTheAlert) {
    QStringList lines;
    for (int i = 1; i <= 12; ++i) {
        lines << QStringLiteral("Person number %1").arg(i);
    }
    auto alert = showStagingViewAlert(VQX3AlertHandler::sharedInstance(), QStringLiteral("Some contacts were left out"),
                                      QStringLiteral("These people cannot be added:"),
                                      QStringLiteral("Add the others?"), lines.join(QLatin1Char('\n')), {});
    ASSERT_TRUE(alert && alert->isShown());
    TestSupport::processEvents();
    VQX3AlertView* panel = alert->panel();
    QScrollArea* scroll = panel->scrollView();
    ASSERT_NE(scroll, nullptr);
    auto* text = qobject_cast<VQX3IntrinsicallySizeableTextView*>(scroll->widget());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("Person number 1\nPerson number 2\n")));

    // The block's text has the alert's text colour and no fill of its own: the
    // alert's background shows through the block and its scroll area.
    EXPECT_EQ(text->palette().color(QPalette::Text), theme("VQX3AlertTextColorColor"));
    EXPECT_EQ(panel->messageLabel()->palette().color(QPalette::WindowText), text->palette().color(QPalette::Text));
    EXPECT_FALSE(text->autoFillBackground());
    EXPECT_FALSE(text->viewport()->autoFillBackground());
    EXPECT_FALSE(scroll->viewport()->autoFillBackground());

    const QImage shot = shotOf(&host);
    save(shot, QStringLiteral("staging-alert.png"));
    const QRect block(scroll->mapTo(&host, QPoint(0, 0)), scroll->viewport()->size());
    const Reading inBlock = readingOf(shot.copy(block));
    EXPECT_EQ(inBlock.background.name(), theme("VQX3AlertBackgroundColor").name());
    EXPECT_GE(inBlock.contrast, 4.5);
    const QRect message(panel->messageLabel()->mapTo(&host, QPoint(0, 0)), panel->messageLabel()->size());
    EXPECT_EQ(readingOf(shot.copy(message)).background, inBlock.background);
    expectTextsRead(&host, shot, "staging alert");
}

TEST_F(AlertContrast, EachAlertKindsTextsReadOnTheirBackground) {
    auto& handler = VQX3AlertHandler::sharedInstance();
    {
        auto alert = handler.showAlertWithTitle(
            QStringLiteral("Connection problem"), QStringLiteral("The phone service could not be reached."),
            QStringList{QStringLiteral("Retry"), QStringLiteral("Dismiss")}, VQX3MainWindowIdentifier,
            VQX3AlertHandler::emblemForImageType(VQX3AlertImageType::Caution), {});
        ASSERT_TRUE(alert && alert->isShown());
        TestSupport::processEvents();
        const QImage shot = shotOf(&host);
        save(shot, QStringLiteral("alert-main.png"));
        expectTextsRead(&host, shot, "main alert");
        handler.closeAllAlerts();
    }
    {
        auto alert =
            showCredentialAlert(handler, QStringLiteral("Sign in"), QStringLiteral("Enter your password."), true,
                                QStringLiteral("SIGN IN"), QStringLiteral("CANCEL"), QStringLiteral("someone"),
                                QStringLiteral("secret"), VQX3MainWindowIdentifier, [](qint64, bool) {}, {});
        ASSERT_TRUE(alert && alert->isShown());
        TestSupport::processEvents();
        const QImage shot = shotOf(&host);
        save(shot, QStringLiteral("alert-credentials.png"));
        expectTextsRead(&host, shot, "credential alert");
        handler.closeAllAlerts();
    }
    {
        auto alert =
            showProxyCredentialAlert(handler, QStringLiteral("someone"), QStringLiteral("secret"),
                                     QStringLiteral("proxy.example.test"), std::nullopt, VQX3MainWindowIdentifier, {});
        ASSERT_TRUE(alert && alert->isShown());
        TestSupport::processEvents();
        const QImage shot = shotOf(&host);
        save(shot, QStringLiteral("alert-proxy.png"));
        expectTextsRead(&host, shot, "proxy alert");
        handler.closeAllAlerts();
    }
    {
        // The "Don't show me this again" check box reads like the message above it.
        auto alert = std::make_shared<VQX3Alert>(
            QStringLiteral("Call controls locked"), QStringLiteral("Another application uses the headset."), QString(),
            QList<VQX3AlertButtonModel>{VQX3AlertButtonModel(QStringLiteral("Dismiss"))}, [](qint64, bool) {},
            [](qint64) {});
        ASSERT_TRUE(handler.showAlert(alert, VQX3MainWindowIdentifier));
        TestSupport::processEvents();
        const QImage shot = shotOf(&host);
        save(shot, QStringLiteral("alert-checkbox.png"));
        expectTextsRead(&host, shot, "check-box alert");
        QWidget* checkbox = alert->panel()->checkboxButton();
        ASSERT_NE(checkbox, nullptr);
        const Reading reading = readingOf(shot.copy(QRect(checkbox->mapTo(&host, QPoint(0, 0)), checkbox->size())));
        EXPECT_GE(reading.contrast, 4.5) << "check box on " << reading.background.name().toStdString();
        handler.closeAllAlerts();
    }
    {
        auto progress = handler.showProgressAlertWithTitle(QStringLiteral("Signing in"), QStringLiteral("Please wait."),
                                                           true, VQX3MainWindowIdentifier);
        ASSERT_NE(progress, nullptr);
        TestSupport::processEvents();
        const QImage shot = shotOf(&host);
        save(shot, QStringLiteral("alert-progress.png"));
        expectTextsRead(&host, shot, "progress alert");
        handler.closeAllAlerts();
    }
    {
        VQX3InputAlertViewController input;
        input.setTitle(QStringLiteral("Forward calls to"));
        input.setInputValue(QStringLiteral("+1 555 0100"));
        input.setFixedViewWidth(260);
        input.show();
        TestSupport::processEvents();
        const QImage shot = shotOf(&input);
        save(shot, QStringLiteral("alert-input.png"));
        expectTextsRead(&input, shot, "input alert");
    }
}

} // namespace
