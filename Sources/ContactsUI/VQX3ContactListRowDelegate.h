#pragma once

#include "Sources/Toolkit/VQX3RowList.h"

#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>

class VQX3AudioFeatureManager;
class VQX3VideoFeatureManager;
class VQX3ContactsTableViewBaseDataProvider;
class QAbstractItemModel;
class VQX3ContactGroupListRowView;
class VQX3ContactsListRowView;

// Paints every row of the contact lists from its index alone: contact rows (avatar,
// presence, name, note, the resting favourite star), group rows (an inset tile with the
// name, the member count and the chevron), section headers, search headers, error and
// notice rows and placeholders. The row under the pointer gets the quick-action view of
// its kind.
class VQX3ContactListRowDelegate : public VQX3RowDelegate {
    Q_OBJECT
public:
    // The rows' call buttons follow the given audio and video gates (non-null).
    VQX3ContactListRowDelegate(std::shared_ptr<VQX3AudioFeatureManager> audioGates,
                               std::shared_ptr<VQX3VideoFeatureManager> videoGates, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Kind 0 the contact rows' view, 1 the group rows', 2 a search header's information button.
    int hoverViewKind(const QModelIndex& index) const override;
    VQX3RowHoverView* createHoverView(int kind, QWidget* parent) const override;
    QRect hoverViewRect(const QRect& rowRect, const QModelIndex& index) const override;

    // Where a contact row's name and note end: 10 before the row's right end, or, while
    // the quick actions are on the row, 10 before the room their shown buttons take.
    int contactTextRight(const QStyleOptionViewItem& option, const QModelIndex& index, bool hovered) const;

    // Whether the row's menu is open (painted as hovered).
    void setMenuRow(int row) { m_menuRow = row; }

private:
    void paintContact(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                      bool hovered) const;
    void paintGroup(QPainter* painter, const QRect& rect, const QModelIndex& index, bool hovered) const;
    // The chevron's picture for the state, centred in the box; lines in the colour when it is missing.
    void drawChevron(QPainter* painter, const QRectF& box, bool expanded, bool white, const QColor& colour) const;
    QImage presenceImage(KXPresenceState state) const;

    // The room the contact rows' quick actions take on the row they are on.
    int contactButtonsWidth(const QModelIndex& index) const;
    // The room a group row's buttons and chevron take at the tile's right end.
    int groupButtonsWidth() const;

    // A contact's avatar cut round at the size and the pixel ratio it is drawn at, made
    // once for each picture rather than scaled and clipped on every paint of its row.
    QImage roundAvatar(const QImage& avatar, const QSize& size, qreal ratio, int renderHints) const;

    mutable QHash<int, QImage> m_presenceImages;
    // The contact list last sized (a layout asks every row's size of one model).
    mutable QPointer<const QAbstractItemModel> m_sizedModel;
    mutable const VQX3ContactsTableViewBaseDataProvider* m_sizedProvider = nullptr;
    struct RoundAvatar {
        QImage image;
        int renderHints = 0;
    };
    mutable QHash<qint64, RoundAvatar> m_roundAvatars;
    mutable QImage m_infoImage;
    mutable QHash<QString, QImage> m_chevronImages;
    mutable QImage m_restingStar;
    // The contact rows' views this delegate made (one a list it serves).
    mutable QList<QPointer<VQX3ContactsListRowView>> m_contactRowViews;
    mutable QPointer<VQX3ContactGroupListRowView> m_groupRowView;
    const std::shared_ptr<VQX3AudioFeatureManager> m_audioGates;
    const std::shared_ptr<VQX3VideoFeatureManager> m_videoGates;
    int m_menuRow = -1;
};
