#pragma once

#include "Sources/Configuration/VQX3NexboardSettingsModel.h"

#include "Platform/Foundation/Notifications.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

inline const QString VQX3AutomationNexboardMenuCameraSettingsButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuCameraSettingsButtonIdentifier");
inline const QString VQX3AutomationNexboardMenuResetToDefaultsButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuResetToDefaultsButtonIdentifier");
inline const QString VQX3AutomationNexboardMenuSettingSectionDragImageViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuSettingSectionDragImageViewIdentifier");
inline const QString VQX3AutomationNexboardMenuSettingSectionHeaderContainerViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuSettingSectionHeaderContainerViewIdentifier");
inline const QString VQX3AutomationNexboardMenuSettingSectionTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuSettingSectionTitleTextFieldIdentifier");
inline const QString VQX3AutomationNexboardMenuSettingSectionVisibilityToggleButtonIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuSettingSectionVisibilityToggleButtonIdentifier");
inline const QString VQX3AutomationNexboardMenuStartWithCameraCheckBoxIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuStartWithCameraCheckBoxIdentifier");
inline const QString VQX3AutomationNexboardMenuTableViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuTableViewIdentifier");
inline const QString VQX3AutomationNexboardMenuTitleTextFieldIdentifier =
    QStringLiteral("VQX3AutomationNexboardMenuTitleTextFieldIdentifier");
inline const QString VQX3AutomationNexboardSettingsViewIdentifier =
    QStringLiteral("VQX3AutomationNexboardSettingsViewIdentifier");

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QSpacerItem;
class QVBoxLayout;
class VQX3ElidedLabel;
class VQX3HoverButton;
class VQX3MainWindowSession;
class VQX3NexboardSettingsSectionView;
class VQX3NexboardSettingsTableView;

class VQX3NexboardSettingsViewControllerDelegate {
public:
    virtual ~VQX3NexboardSettingsViewControllerDelegate() = default;
    virtual void shouldShowCalendarFiltersView() = 0;
};

class VQX3NexboardSettingsSectionViewDelegate {
public:
    virtual ~VQX3NexboardSettingsSectionViewDelegate() = default;
    virtual void sectionDidChangeEnable(bool enabled, int index) = 0;
    virtual void sectionDidChangeCalendarScope(qint64 scope, int index) = 0;
    virtual void shouldShowCalendarDetails() = 0;
    virtual bool isVisibilityToggleButtonEnabledForRow(int row) = 0;
    virtual bool isVisibilityToggleButtonHiddenForRow(int row) = 0;
    // The row's handle asks to move its section up (-1) or down (+1).
    virtual void sectionShouldMove(int index, int offset) = 0;
};

// One row of the options list: the drag handle, the section's title on a header whose
// colour says whether the section is shown, and the Show/Hide toggle. The meetings
// section's row may carry the calendar scope control below its header.
class VQX3NexboardSettingsSectionView : public QWidget {
    Q_OBJECT
public:
    // The rows' own identifiers, by which the list tells the two kinds apart.
    inline static const QString RowIdentifier = QStringLiteral("VQX3NexboardSettingsSectionRowIdentifier");
    inline static const QString CalendarRowIdentifier =
        QStringLiteral("VQX3NexboardSettingsCalendarSectionRowIdentifier");

    explicit VQX3NexboardSettingsSectionView(QWidget* parent = nullptr);
    virtual void configureWithSectionModel(const VQX3NexboardSectionModelPtr& section, int index,
                                           VQX3NexboardSettingsSectionViewDelegate* delegate);
    static QString titleForSectionType(qint64 type);
    virtual void markEnabled(bool enabled);
    void toggleVisibility();
    void updateVisibilityButtonAppearance();
    void updateVisibilityToggleButtonVisibility();
    // Adds the row the meetings section brings (its calendar scope control).
    void setExtensionView(QWidget* view);

    int index() const { return m_index; }
    VQX3NexboardSectionModelPtr sectionModel() const { return m_section; }
    QWidget* headerContainerView() const { return m_headerContainerView; }
    QToolButton* dragImageView() const { return m_dragImageView; }
    VQX3ElidedLabel* titleTextField() const { return m_titleTextField; }
    QPushButton* visibilityToggleButton() const { return m_visibilityToggleButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    VQX3NexboardSettingsSectionViewDelegate* delegate() const { return m_delegate; }

private:
    // The full title as a tool tip, only while the title is cut.
    void updateTitleToolTip();
    VQX3NexboardSettingsSectionViewDelegate* m_delegate = nullptr;
    VQX3NexboardSectionModelPtr m_section;
    int m_index = 0;
    QWidget* m_headerContainerView = nullptr;
    QToolButton* m_dragImageView = nullptr;
    VQX3ElidedLabel* m_titleTextField = nullptr;
    QPushButton* m_visibilityToggleButton = nullptr;
    QVBoxLayout* m_column = nullptr;
    QPoint m_pressPosition;
    bool m_pressOnHandle = false;
};

// The options list of the dashboard: the sections in display order, each to be
// dragged by its handle (or moved with the arrow keys on it), shown or hidden in the
// full client; the reset to the mode's default; the camera choices for joining
// meetings. Every change is saved at once and posted.
class VQX3NexboardSettingsViewController : public QWidget, public VQX3NexboardSettingsSectionViewDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3NexboardSettingsViewController");
    inline static const QString SectionPasteboardType =
        QStringLiteral("application/x-com.vornu.lorimel.nexboard-section");

    // The session (non-null) answers the user whose layout this is, the preferences it
    // is stored in, the client's mode and the windows the camera settings open in.
    VQX3NexboardSettingsViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                       VQX3NexboardSettingsViewControllerDelegate* delegate, QWidget* parent = nullptr);
    ~VQX3NexboardSettingsViewController() override;

    VQX3NexboardSettingsModelPtr settingsModel() const { return m_settingsModel; }
    void initializeModelWithDefaults(bool reset);
    void saveNexboardSettings();
    void reloadData();
    void resetLayout();
    void cameraSettingsButtonClicked();
    void startWithCameraButtonClicked();
    void setNexboardVideoCalling(bool videoCalling);
    void updateCameraCheckBoxVisibility();

    // Where a section dragged from one row lands for a drop at a row (0 up to the
    // number of rows, a drop between rows).
    static int insertionIndexForDrop(int draggedIndex, int dropRow);
    // Moves the dragged section to the drop row, reloads and saves; the drop always
    // succeeds.
    bool acceptDrop(int draggedIndex, int dropRow);
    // Whether a drag may start at this point of the list (only on a row's handle).
    bool canDragRowAtPoint(const QPoint& point) const;
    // The drop row for a point of the list: before the row whose middle lies below it.
    // While a row is dragged, the rows are taken where they stood before the gap opened
    // and without the dragged one; a point in the gap keeps its drop row.
    int dropRowForPoint(const QPoint& point) const;
    // Drags a row pressed at a point of the list, when the list lets a drag start there
    // (canDragRowsWithIndexes): beginRowDrag, the platform's drag, endRowDrag. Answers
    // whether the drag ran.
    bool startDragOfRow(int index, const QPoint& pointInTable);
    // While a row is dragged it leaves its place, and a gap of its height opens where it
    // would land: at first its own place, then where the pointer moves it.
    void beginRowDrag(int index);
    void dragMovedToPoint(const QPoint& point);
    // A drop at a point of the list moves the dragged row there (after this event).
    void dropDraggedRowAtPoint(const QPoint& point);
    void endRowDrag();
    // The drop row the gap stands before, or -1 when no row is dragged.
    int dropGapRow() const { return m_dropGapRow; }
    QWidget* dropGapView() const { return m_dropGap; }

    QList<VQX3NexboardSettingsSectionView*> rows() const;
    VQX3NexboardSettingsTableView* tableView() const { return m_tableView; }
    QPushButton* resetToDefaultsButton() const { return m_resetToDefaultsButton; }
    VQX3HoverButton* cameraSettingsButton() const { return m_cameraSettingsButton; }
    QCheckBox* startWithCameraCheckBox() const { return m_startWithCameraCheckBox; }
    // The room the check box takes under the camera settings: 28 above it and 40 for it
    // while video is provisioned, none otherwise.
    int startWithCameraCheckBoxTopMargin() const;
    int startWithCameraCheckboxHeight() const;
    QLabel* titleTextField() const { return m_titleTextField; }

    // --- VQX3NexboardSettingsSectionViewDelegate --------------------------------------
    void sectionDidChangeEnable(bool enabled, int index) override;
    void sectionDidChangeCalendarScope(qint64 scope, int index) override;
    void shouldShowCalendarDetails() override;
    bool isVisibilityToggleButtonEnabledForRow(int row) override;
    bool isVisibilityToggleButtonHiddenForRow(int row) override;
    void sectionShouldMove(int index, int offset) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the settings follow: the layout's changes from elsewhere, video calling and the configuration.
    void observeNotifications();
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    VQX3NexboardSettingsViewControllerDelegate* m_settingsDelegate = nullptr;
    VQX3NexboardSettingsModelPtr m_settingsModel;
    QLabel* m_nexboardOptionTextField = nullptr;
    QLabel* m_titleTextField = nullptr;
    VQX3NexboardSettingsTableView* m_tableView = nullptr;
    QVBoxLayout* m_tableLayout = nullptr;
    QPushButton* m_resetToDefaultsButton = nullptr;
    VQX3HoverButton* m_cameraSettingsButton = nullptr;
    QCheckBox* m_startWithCameraCheckBox = nullptr;
    QSpacerItem* m_startWithCameraCheckBoxTopMargin = nullptr;
    QVBoxLayout* m_cameraColumn = nullptr;
    QList<QPointer<VQX3NexboardSettingsSectionView>> m_rows;
    int m_draggedIndex = -1;
    // Moves the gap to stand before the drop row (in the table's layout, before that
    // row's frame); -1 closes it.
    void showDropGap(int dropRow);
    QPointer<QWidget> m_dropGap;
    int m_dropGapRow = -1;
    std::vector<ObserverToken> m_observers;
};
