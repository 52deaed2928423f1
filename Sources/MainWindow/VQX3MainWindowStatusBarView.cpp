#include "VQX3MainWindowStatusBarView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TextFields.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
QFont barFont() {
    return VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
}
} // namespace

VQX3MainWindowStatusBarView::VQX3MainWindowStatusBarView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationMainWindowStatusBarViewIdentifier);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ButtonMargins, 0, ButtonMargins, 0);
    row->setSpacing(ButtonSpacing);
    m_statusImage = new VQX3ImageView(this);
    m_statusImage->setFixedSize(12, 12);
    m_statusNote = new VQX3WrappingTextField(this);
    m_statusNote->setObjectName(VQX3AutomationMainWindowStatusBarViewStatusNoteIdentifier);
    m_statusNote->setEditable(false);
    m_statusNote->setSelectable(false);
    m_statusNote->setDrawsBackground(false);
    m_statusNote->setUsesSingleLineTruncatingTail(true);
    m_statusNote->setFrameShape(QFrame::NoFrame);
    m_statusNote->setAlignment(Qt::AlignLeft);
    m_statusNote->setFont(barFont());
    QPalette notePalette = m_statusNote->palette();
    notePalette.setColor(QPalette::Text, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_statusNote->setPalette(notePalette);
    // A long note is cut before the buttons give way.
    m_statusNote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_changeButton = new VQX3HoverButton(this);
    m_changeButton->setObjectName(VQX3AutomationStatusBarChangeButtonIdentifier);
    const QString change = VQX3LocalizedString("VQX3MainWindowStatusBarChangeButtonTitle", "Change");
    m_changeButton->setButtonTitle(change);
    m_changeButton->setAccessibleName(change);
    m_changeButton->setFont(barFont());
    m_changeButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_changeButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightBlue")));
    m_closeButton = new VQX3HoverButton(this);
    m_closeButton->setObjectName(VQX3AutomationStatusBarCloseButtonIdentifier);
    m_closeButton->setButtonTitle(QStringLiteral("X"));
    m_closeButton->setAccessibleName(VQX3LocalizedString("VQX3Common.Close", "Close"));
    m_closeButton->setFont(barFont());
    m_closeButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_closeButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightBlue")));
    row->addWidget(m_statusImage);
    row->addWidget(m_statusNote, 1, Qt::AlignVCenter);
    row->addWidget(m_changeButton);
    row->addWidget(m_closeButton);
}

void VQX3MainWindowStatusBarView::setStringNote(const QString& note) {
    m_statusNote->setToolTip(note);
    m_statusNote->setStringValue(QStringLiteral("\"%1\"").arg(note));
    m_statusNote->setAccessibleName(m_statusNote->stringValue());
}

void VQX3MainWindowStatusBarView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (onMouseDown) {
        onMouseDown();
    }
}

void VQX3MainWindowStatusBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3IceBlue")));
}
