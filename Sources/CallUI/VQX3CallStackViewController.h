#pragma once

#include <QString>
#include <QWidget>

// The list of current calls under the main window's content; empty (no height)
// without calls.
class VQX3CallStackViewController : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallStackViewController");
    explicit VQX3CallStackViewController(QWidget* parent = nullptr);
};
