#pragma once

#include "Sources/Toolkit/VQX3RowList.h"

class VQX3AudioFeatureManager;
class VQX3VideoFeatureManager;
class QTimer;
class QVariantAnimation;
class VQX3ContactsTableViewBaseDataProvider;

// The table of a contact list: the rows of its provider, painted by the contact row
// delegate. Rows drag out as contacts; a call of the call stack dropped on a contact row
// asks for its transfer; on the Favorites list (kind 1) dragged contacts drop on the
// list itself and re-rank. Double click or Return opens a contact's details, a right
// click or the menu key its menu; a click on a header or group row folds it.
class VQX3ContactListTableView : public VQX3RowListView {
    Q_OBJECT
public:
    inline static const QString AutomationIdentifier = QStringLiteral("VQX3AutomationContactListTableViewlIdentifier");
    // 0 the Contacts tab, 1 the Favorites tab.
    // The rows' call buttons follow the given audio and video gates (non-null).
    VQX3ContactListTableView(int kind, std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                             std::shared_ptr<VQX3VideoFeatureManager> videoGates, QWidget* parent = nullptr);

    void setProvider(VQX3ContactsTableViewBaseDataProvider* provider);
    VQX3ContactsTableViewBaseDataProvider* provider() const { return m_provider; }
    void doItemsLayout() override;
    int kind() const { return m_kind; }
    // Brings the window of the view forward for a right click on a row or a row's button;
    // false, and nothing done, while the window ignores right clicks.
    static bool takeRightClick(QWidget* view);
    // Where the pointer holds the drag image: vertically centred on the row the drag
    // left (in the viewport's top-left coordinates).
    static QPoint dragImageHotSpot(const QRect& rowFrame, const QPoint& pointer, const QSize& image);

    // The row a dragged call is over, which shows the drop overlay; -1 for none.
    int callDropRow() const { return m_callDropRow; }
    // The overlay's opacity now, and where it is going (1 shown, 0 gone).
    double callDropOverlayOpacity() const { return m_overlayOpacity; }
    double callDropOverlayTarget() const { return m_overlayTarget; }
    // Whether a search section's spinner is turning.
    bool isSpinnerTurning() const;

signals:
    // A section header (0 groups, 1 contacts) or a group row was clicked.
    void sectionHeaderActivated(int section);
    void groupRowActivated(int row);
    // A group row was right-clicked (or its menu key pressed): its menu, shown at the anchor.
    void groupMenuRequested(const QModelIndex& index, QWidget* anchor);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    // Whatever drag was in progress is over once the selection changes.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    bool activateRow(const QModelIndex& index);
    // Shows the drop overlay over a row (at once to full opacity), or fades it out over
    // 0.5 s and lets it go.
    void showCallDropOverlay(int row);
    void hideCallDropOverlay();

    int m_kind = 0;
    VQX3ContactsTableViewBaseDataProvider* m_provider = nullptr;
    int m_callDropRow = -1;
    double m_overlayOpacity = 0;
    double m_overlayTarget = 0;
    QVariantAnimation* m_overlayFade = nullptr;
    QTimer* m_spinnerTimer = nullptr;
};
