#pragma once

#include "Sources/Video/VQX3GridSize.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;
class VQX3GridView;

inline const QString VQX3AutomationTileLayoutViewIdentifier = QStringLiteral("VQX3AutomationTileLayoutViewIdentifier");
inline const QString VQX3AutomationTileLayoutGridViewIdentifier =
    QStringLiteral("VQX3AutomationTileLayoutGridViewIdentifier");

// Equally shaped tiles (the remote video views of a call) in rows and columns that fit
// the view: the rows fill in list order, every row but the last holds the column
// count, and the arrangement follows the tiles coming and going and the view's size.
class VQX3TileLayoutView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3TileLayoutView");
    enum class LayoutMode : int { Automatic = 0, OneRow = 1, OneColumn = 2 };
    static constexpr double DefaultCellWidthToHeightRatio = 16.0 / 9.0;
    // Resizes closer together than this count as one drag of the window's edge.
    static constexpr int LiveResizeSettleMilliseconds = 150;

    explicit VQX3TileLayoutView(double cellWidthToHeightRatio = DefaultCellWidthToHeightRatio,
                                QWidget* parent = nullptr);
    ~VQX3TileLayoutView() override;

    double cellWidthToHeightRatio() const { return m_ratio; }
    void setCellWidthToHeightRatio(double ratio) { m_ratio = ratio; }
    LayoutMode layoutMode() const { return m_layoutMode; }
    void setLayoutMode(LayoutMode mode) { m_layoutMode = mode; }
    VQX3GridView* gridView() const { return m_gridView; }
    QWidget* contentHolderView() const;
    qint64 rowCount() const;
    qint64 columnCount() const;
    QList<QWidget*> allViews() const;

    void setViews(const QList<QWidget*>& views, bool animated = true);
    void addView(QWidget* view, bool animated = true);
    // The tile there leaves (and is released); a place outside the grid changes nothing.
    void removeViewAtRow(qint64 row, qint64 column, bool animated = true);
    void refreshLayoutAnimated(bool animated);
    void enumerateAllViewsUsingBlock(const std::function<void(QWidget*, qint64 row, qint64 column, bool* stop)>& block);
    VQX3GridSize gridSizeForElementCount(qint64 count) const;
    void fillGridWithViews(const QList<QWidget*>& views, qint64 rowCount, qint64 columnCount, bool animated);

    // How many times the grid was rebuilt from its tiles (a removal that only closes a
    // gap does not count).
    int fillCount() const { return m_fillCount; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Takes a tile out of its grid cell without destroying it.
    void keepView(QWidget* view);
    void layoutGridView();
    void setUp();
    void viewSizeDidChange(bool liveResize);

    double m_ratio;
    LayoutMode m_layoutMode = LayoutMode::Automatic;
    VQX3GridView* m_gridView = nullptr;
    QTimer* m_liveResizeEnd = nullptr;
    QPointer<QWidget> m_observedWindow;
    Qt::WindowStates m_windowStates;
    int m_fillCount = 0;
};
