#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>

inline const QString VQX3AutomationInstantConnectionTableViewIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionTableViewIdentifier");
inline const QString VQX3AutomationInstantConnectionEndpointRowIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionEndpointRowIdentifier");
inline const QString VQX3AutomationInstantConnectionFillerRowIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionFillerRowIdentifier");
inline const QString VQX3AutomationInstantConnectionSeparatorRowIdentifier =
    QStringLiteral("VQX3AutomationInstantConnectionSeparatorRowIdentifier");

class QLabel;

// One call endpoint of the quick-connect card: a preferred marker, the endpoint's
// category (its type name) with an icon, and its address. The row under the pointer is
// highlighted; a click (or the accessibility press) selects it.
class VQX3InstantConnectionWidgetContactItemTableRowView : public QAbstractButton {
public:
    inline static const QString Identifier = QStringLiteral("VQX3InstantConnectionWidgetContactItemTableRowView");
    static constexpr int RowHeight = 25;
    inline static const QString PreferredNormalImageName = QStringLiteral("instconn-default-mid_orange");
    inline static const QString PreferredHighlightedImageName = QStringLiteral("instconn-default-white");

    explicit VQX3InstantConnectionWidgetContactItemTableRowView(QWidget* parent = nullptr);

    QString categoryName() const { return m_categoryName; }
    void setCategoryName(const QString& name);
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isPreferred() const { return m_preferred; }
    void setPreferred(bool preferred);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    QImage categoryNormalImage() const { return m_categoryNormalImage; }
    void setCategoryNormalImage(const QImage& image);
    QImage categoryHighlightedImage() const { return m_categoryHighlightedImage; }
    void setCategoryHighlightedImage(const QImage& image);

    QLabel* preferredIndicatorImageView() const { return m_preferredIndicatorImageView; }
    QLabel* categoryImageView() const { return m_categoryImageView; }
    QLabel* categoryLabel() const { return m_categoryLabel; }
    QLabel* textLabel() const { return m_textLabel; }
    // The colours and pictures of the highlighted or plain state.
    void updateState();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleName();

    QString m_categoryName;
    QString m_text;
    bool m_preferred = false;
    bool m_highlighted = false;
    QImage m_categoryNormalImage;
    QImage m_categoryHighlightedImage;
    QLabel* m_preferredIndicatorImageView;
    QLabel* m_categoryImageView;
    QLabel* m_categoryLabel;
    QLabel* m_textLabel;
};

// A row without an endpoint: an invisible filler that keeps the list three rows high,
// or the thin separator under the endpoints.
class VQX3InstantConnectionWidgetSeparatorTableRowView : public QWidget {
public:
    inline static const QString Identifier = QStringLiteral("VQX3InstantConnectionWidgetSeparatorTableRowView");
    static constexpr int FillerHeight = 25;
    static constexpr int SeparatorHeight = 8;

    VQX3InstantConnectionWidgetSeparatorTableRowView(bool filler, QWidget* parent = nullptr);
    bool isFiller() const { return m_filler; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_filler;
};

// The card's endpoint list. Clicks act at once, also while the popover's window is not
// the active one; the endpoint row under the pointer is highlighted as it moves.
class VQX3InstantConnectionTableView : public QWidget {
public:
    explicit VQX3InstantConnectionTableView(QWidget* parent = nullptr);

    // Replaces the rows (the list takes them).
    void setRows(const QList<QWidget*>& rows);
    const QList<QWidget*>& rows() const { return m_rows; }
    // The row at a point of the list, or -1.
    int rowAtPoint(const QPoint& point) const;
    // Highlights the endpoint row at the point, and no other.
    void mouseMoved(const QPoint& point);
    // A selected row: its index.
    std::function<void(int row)> selectionDidChange;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> m_rows;
};
