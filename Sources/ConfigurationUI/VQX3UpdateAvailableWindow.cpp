#include "VQX3UpdateAvailableWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocumentFragment>

namespace {

void nameUpdateWidget(QWidget* widget, const char* objectName, const QString& accessibleName) {
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(accessibleName);
}

} // namespace

QString VQX3UpdateAvailableWindow::plainTextNotes(const QString& notes) {
    return QTextDocumentFragment::fromHtml(notes).toPlainText().trimmed();
}

QUrl VQX3UpdateAvailableWindow::pageOfItem(const AppcastItem& item) {
    for (const QUrl& url : {item.infoURL, item.releaseNotesURL}) {
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
            return url;
        }
    }
    return QUrl();
}

VQX3UpdateAvailableWindow::VQX3UpdateAvailableWindow(const AppcastItem& item, const QString& currentVersion,
                                                     QWidget* parent)
    : QDialog(parent), m_linkURL(pageOfItem(item)) {
    const QString title = VQX3LocalizedString("VQX3UpdateAvailableWindow.title", "Update Available");
    setWindowTitle(title);
    nameUpdateWidget(this, "VQX3UpdateAvailableWindow", title);
    auto* column = new QVBoxLayout(this);
    m_titleLabel = new QLabel(
        VQX3LocalizedString("VQX3UpdateAvailableWindow.heading", "A new version of Vornu Lorimel is available."));
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    nameUpdateWidget(m_titleLabel, "VQX3UpdateAvailableWindowTitle", m_titleLabel->text());
    m_versionLabel = new QLabel(
        VQX3LocalizedString("VQX3UpdateAvailableWindow.version",
                            "Version %1 is available; you have %2. Install it with your system's package manager.")
            .arg(item.displayVersionString, currentVersion));
    m_versionLabel->setWordWrap(true);
    nameUpdateWidget(m_versionLabel, "VQX3UpdateAvailableWindowVersion", m_versionLabel->text());
    m_notesView = new QPlainTextEdit(plainTextNotes(item.itemDescription));
    m_notesView->setReadOnly(true);
    nameUpdateWidget(m_notesView, "VQX3UpdateAvailableWindowNotes",
                     VQX3LocalizedString("VQX3UpdateAvailableWindow.notes", "Release notes"));
    m_linkButton = new QPushButton(VQX3LocalizedString("VQX3UpdateAvailableWindow.link", "Open Download Page"));
    nameUpdateWidget(m_linkButton, "VQX3UpdateAvailableWindowLinkButton", m_linkButton->text());
    m_linkButton->setEnabled(!m_linkURL.isEmpty());
    m_closeButton = new QPushButton(VQX3LocalizedString("VQX3UpdateAvailableWindow.close", "Close"));
    nameUpdateWidget(m_closeButton, "VQX3UpdateAvailableWindowCloseButton", m_closeButton->text());
    m_closeButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_linkButton);
    buttons->addWidget(m_closeButton);
    column->addWidget(m_titleLabel);
    column->addWidget(m_versionLabel);
    column->addWidget(m_notesView, 1);
    column->addLayout(buttons);
    resize(460, 320);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_linkButton, &QPushButton::clicked, this, [this] {
        VQX3Log::info("[%@] Opening the update's page %@", ClassName,
                      VQX3RichObjectsDescriptions::maskedURLString(m_linkURL));
        QDesktopServices::openUrl(m_linkURL);
    });
}
