#pragma once

#include "Platform/Desktop/AppcastUpdater.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Tells the user that a newer version is available: its version, its release notes
// (as plain text; nothing of them is loaded or run) and a button that opens its web page
// (https only). Installing is left to the distribution's package manager.
class VQX3UpdateAvailableWindow : public QDialog {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UpdateAvailableWindow");

    VQX3UpdateAvailableWindow(const AppcastItem& item, const QString& currentVersion, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* versionLabel() const { return m_versionLabel; }
    QPlainTextEdit* notesView() const { return m_notesView; }
    QPushButton* linkButton() const { return m_linkButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    // The page the link button opens; empty when the item has no https page.
    QUrl linkURL() const { return m_linkURL; }

    // Release notes as plain text: markup removed, entities decoded.
    static QString plainTextNotes(const QString& notes);
    // The item's page, else its release notes' page, when it is an https address.
    static QUrl pageOfItem(const AppcastItem& item);

private:
    QLabel* m_titleLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QPlainTextEdit* m_notesView = nullptr;
    QPushButton* m_linkButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QUrl m_linkURL;
};
