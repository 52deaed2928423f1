#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QLabel;

// One row of the application picker: the window's icon and its title, marked orange
// while it is the chosen window and lit under the pointer.
class VQX3SelectSharingApplicationRowView : public QWidget {
    Q_OBJECT

public:
    inline static const QString ClassName = QStringLiteral("VQX3SelectSharingApplicationRowView");
    static constexpr int RowHeight = 38;

    VQX3SelectSharingApplicationRowView(const QImage& icon, const QString& title, QWidget* parent = nullptr);

    bool isChosen() const { return m_chosen; }
    // Marks or unmarks the row; its background follows.
    void setChosen(bool chosen);
    void changeHighlightedColor(const QColor& colour);
    QColor highlightedColor() const { return m_background; }

    QLabel* applicationIconImageView() const { return m_applicationIconImageView; }
    QLabel* applicationTitleTextField() const { return m_applicationTitleTextField; }
    QString title() const { return m_title; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void elideTitle();

    QLabel* m_applicationIconImageView = nullptr;
    QLabel* m_applicationTitleTextField = nullptr;
    QString m_title;
    QColor m_background = Qt::transparent;
    bool m_chosen = false;
};
