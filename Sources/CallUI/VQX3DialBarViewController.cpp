#include "VQX3DialBarViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

VQX3DialBarViewController::VQX3DialBarViewController(QWidget* parent) : QWidget(parent) {
    setObjectName(ClassName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    m_searchField = new QLineEdit(this);
    m_searchField->setObjectName(QStringLiteral("VQX3AutomationDialBarSearchField"));
    const QString placeholder = VQX3LocalizedString("VQX3DialBar.searchPlaceholder", "Search or dial");
    m_searchField->setPlaceholderText(placeholder);
    m_searchField->setAccessibleName(placeholder);
    m_searchField->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3SearchFieldFontSize")));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->addAction(
        QIcon(QPixmap::fromImage(VQX3ToolkitImages::imageNamed(QStringLiteral("dial-pad-search")))),
        QLineEdit::LeadingPosition);
    m_searchField->setStyleSheet(
        QStringLiteral(
            "QLineEdit { border: 1px solid %1; border-radius: 4px; padding: 3px 6px; background: %2; color: %3; }")
            .arg(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")).darker(110).name(),
                 VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")).name(),
                 VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")).name()));
    row->addWidget(m_searchField, 1);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] {
        const QString number = m_searchField->text().trimmed();
        if (m_dialHandler && isDialable(number)) {
            m_searchField->clear();
            m_dialHandler(number);
        }
    });
    m_dialPadButton = new VQX3HoverButton(this);
    m_dialPadButton->setObjectName(QStringLiteral("VQX3AutomationDialBarDialPadButton"));
    const QString dialPad = VQX3LocalizedString("VQX3MainMenuDialPadItemTitle", "Dial Pad");
    m_dialPadButton->setButtonTitle(QStringLiteral("\u2237"));
    m_dialPadButton->setAccessibleName(dialPad);
    m_dialPadButton->setCustomToolTip(dialPad);
    m_dialPadButton->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                            QStringLiteral("VQX3DefaultLargeFontSize")));
    m_dialPadButton->setNormalTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    m_dialPadButton->setHoverTitleColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
    m_dialPadButton->setFixedSize(28, 28);
    row->addWidget(m_dialPadButton);
}

bool VQX3DialBarViewController::isDialable(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return false;
    }
    if (trimmed.contains(QLatin1Char('@'))) {
        return !trimmed.contains(QLatin1Char(' ')) && !trimmed.startsWith(QLatin1Char('@')) &&
               !trimmed.endsWith(QLatin1Char('@'));
    }
    bool digit = false;
    for (const QChar c : trimmed) {
        if (c.isDigit()) {
            digit = true;
        } else if (!QStringLiteral("+*#,()-. ").contains(c)) {
            return false;
        }
    }
    return digit;
}

void VQX3DialBarViewController::cancelSearch() { m_searchField->clear(); }

void VQX3DialBarViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
}
