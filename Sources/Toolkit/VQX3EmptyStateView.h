#pragma once

#include <QWidget>

class VQX3TextLabel;

// A themed empty screen with a title and a short line under it, centred: what a
// screen shows while it has nothing else to show.
class VQX3EmptyStateView : public QWidget {
    Q_OBJECT
public:
    VQX3EmptyStateView(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    QString title() const;
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VQX3TextLabel* m_title = nullptr;
    VQX3TextLabel* m_subtitle = nullptr;
};
