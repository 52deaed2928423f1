/*
 * Sets up the settings window's title, closing keys and background, and keeps the pane header's
 * title within its label's width. setTitle stores the full text and refit works out from it what
 * to show; resizeEvent calls refit again, so a title cut in a narrow pane regains its words when
 * the pane widens. fittedTitle does the wrapping and cutting from its arguments alone and touches
 * no member.
 */
#include "VQX3ConfigurationWindow.h"

#include "Sources/Toolkit/VQX3Accessibility.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QFontMetrics>
#include <QTextLayout>

VQX3ConfigurationWindow::VQX3ConfigurationWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3ConfigurationWindowIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3ConfigurationUtils.settingsWindowTitleKey", "Vornu Lorimel Settings"));
    setAccessibleName(windowTitle());
    VQX3Accessibility::closeWithKeys(this);
    QPalette colours = palette();
    colours.setColor(QPalette::Window,
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DefaultBackgroundColor")));
    setPalette(colours);
    // A child widget paints its palette's Window colour only with this on, so the colour set above
    // also holds when this widget is embedded in another.
    setAutoFillBackground(true);
}

VQX3ConfigurationViewWithSettings::VQX3ConfigurationViewWithSettings(QWidget* parent) : QWidget(parent) {
    m_configurationTitleLabel = new QLabel(this);
    m_configurationTitleLabel->setWordWrap(true);
    m_configurationTitleLabel->setAlignment(Qt::AlignCenter);
    // Ignored keeps a long title's size hint from forcing the pane wider: the width comes from
    // outside and the text is fitted to it.
    m_configurationTitleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void VQX3ConfigurationViewWithSettings::setTitle(const QString& title) {
    m_title = title;
    m_configurationTitleLabel->setAccessibleName(title);
    refit();
    if (m_lineView) {
        m_lineView->show();
    }
}

void VQX3ConfigurationViewWithSettings::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refit();
}

void VQX3ConfigurationViewWithSettings::refit() {
    const int width = m_configurationTitleLabel->width();
    const QString shown = width > 0 ? fittedTitle(m_title, m_configurationTitleLabel->font(), width) : m_title;
    m_configurationTitleLabel->setText(shown);
    // The tooltip carries the full title whenever the shown text differs from it. That includes a
    // title that only wrapped, since its break is now a newline.
    m_configurationTitleLabel->setToolTip(shown == m_title ? QString() : m_title);
    const QFontMetrics metrics(m_configurationTitleLabel->font());
    const int lines = shown.count(QLatin1Char('\n')) + 1;
    m_configurationTitleLabel->setMinimumHeight(lines * metrics.lineSpacing());
}

QString VQX3ConfigurationViewWithSettings::fittedTitle(const QString& title, const QFont& font, int width,
                                                       int maximumLines) {
    if (title.isEmpty() || width <= 0 || maximumLines <= 0) {
        return title;
    }
    QTextLayout layout(title, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = 0;
    bool leftOver = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // One more valid line than allowed proves that text is left over: with maximumLines 2, the
        // third line finds two stored and ends the loop, with lastStart still at the second line's
        // start.
        if (lines.size() == maximumLines) {
            leftOver = true;
            break;
        }
        lastStart = line.textStart();
        lines << title.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (!leftOver) {
        // A single word wider than the line is cut too.
        const QFontMetrics metrics(font);
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last()) > width) {
            lines.last() = metrics.elidedText(lines.last(), Qt::ElideRight, width);
        }
        return lines.join(QLatin1Char('\n'));
    }
    // The rest of the text from the last shown line on, cut to the width.
    const QFontMetrics metrics(font);
    // simplified turns newlines and runs of spaces into single spaces, so the remainder stays on
    // one line. lines has an entry here, because maximumLines is at least 1 and the loop stored
    // that many.
    lines.last() = metrics.elidedText(title.mid(lastStart).simplified(), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}
