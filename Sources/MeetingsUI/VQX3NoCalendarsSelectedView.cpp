/*
 * Shows a centred hint with a link at its end for choosing a calendar. The constructor joins a
 * plain localized text and a hyperlink into one attributed string and gives it to a text view that
 * neither scrolls nor draws a frame. A click on the link reaches activateLink, which runs the
 * handler passed in at construction.
 */
#include "VQX3NoCalendarsSelectedView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3AttributedString.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Toolkit/VQX3TextViews.h"

#include <QTextCharFormat>
#include <QUrl>
#include <QVBoxLayout>

VQX3NoCalendarsSelectedView::VQX3NoCalendarsSelectedView(int topMargin, std::function<void()> openCalendarFilter,
                                                         QWidget* parent)
    : QWidget(parent), m_openCalendarFilter(std::move(openCalendarFilter)) {
    setObjectName(VQX3AutomationNoCalendarsSelectedViewIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topMargin, 0, 0);
    m_textView = new VQX3UnselectableTextView(this);
    m_textView->setObjectName(VQX3AutomationNoCalendarsSelectedTextViewIdentifier);
    // With the size fixed and both scroll bars off, text that needs more than 260 by 45 is cut
    // off, so longer translations have to be checked against this size.
    m_textView->setFixedSize(260, 45);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QFont font = VQX3FontExtension::fontForKeys(QString(), QStringLiteral("VQX3DefaultFontSize"));
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    const QString text = VQX3LocalizedString("VQX3MeetingsList.NoCalendars",
                                             "To join your next meeting with one click,\n select a calendar from "
                                             "following list:\n ");
    VQX3AttributedString value(text, format);
    const QString linkText = VQX3LocalizedString("VQX3MeetingsList.NoCalendarsSuffix", "select a calendar");
    // The address is a placeholder that makes the text a link. If no hyperlink can be built, the
    // hint appears without it.
    if (const auto link =
            VQX3NSAttributedStringExtension::hyperlinkWithString(linkText, QUrl(QStringLiteral("http://")), font)) {
        value.append(*link);
    }
    m_textView->setAttributedStringValue(value);
    m_textView->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // The address is ignored and the click goes to the handler instead.
    m_textView->setLinkOpener([this](const QUrl&) { activateLink(); });
    // Line breaks become spaces and runs of spaces collapse, so the default text reads "To join
    // your next meeting with one click, select a calendar from following list:", followed by a
    // space and "select a calendar".
    m_textView->setAccessibleName(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified() +
                                  QLatin1Char(' ') + linkText);
    layout->addWidget(m_textView, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);
}

// An empty handler makes the link do nothing.
void VQX3NoCalendarsSelectedView::activateLink() {
    if (m_openCalendarFilter) {
        m_openCalendarFilter();
    }
}
