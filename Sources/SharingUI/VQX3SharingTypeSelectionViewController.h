#pragma once

#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "Sources/SharingUI/VQX3SelectSharingApplicationWindowViewController.h"

#include <functional>
#include <memory>

class KXSharingDisplay;
class QEnterEvent;
class QLabel;
class QVBoxLayout;
class VQX3Collaboration;

inline const QString VQX3AutomationConferenceSharingMenuIdentifier =
    QStringLiteral("VQX3AutomationConferenceSharingMenuIdentifier");
inline const QString VQX3AutomationSharingMenuHeaderTitleIdentifier =
    QStringLiteral("VQX3AutomationSharingMenuHeaderTitleIdentifier");
inline const QString VQX3AutomationConferenceSharingMenuNoDisplayIdentifier =
    QStringLiteral("VQX3AutomationConferenceSharingMenuNoDisplayIdentifier");
inline const QString VQX3AutomationConferenceSharingMenuStopSharingIdentifier =
    QStringLiteral("VQX3AutomationConferenceSharingMenuStopSharingIdentifier");
inline const QString VQX3AutomationSharingApplicationSelectionViewIdentifier =
    QStringLiteral("VQX3AutomationSharingApplicationSelectionViewIdentifier");
inline const QString VQX3AutomationConferenceSharingMenuPartOfTheScreenItemIdentifier =
    QStringLiteral("VQX3AutomationConferenceSharingMenuPartOfTheScreenItemIdentifier");
inline const QString VQX3AutomationConferenceSharingMenuAppWindowItemIdentifier =
    QStringLiteral("VQX3AutomationConferenceSharingMenuAppWindowItemIdentifier");
inline const QString VQX3AutomationConferenceSharingMenuWhiteboardSharingButtonIdentifier =
    QStringLiteral("VQX3AutomationConferenceSharingMenuWhiteboardSharingButtonIdentifier");
inline const QString VQX3AutomationConferenceSharingMenuDisplayItemIdentifier =
    QStringLiteral("VQX3AutomationConferenceSharingMenuDisplayItemIdentifier");

// One entry of the sharing-type menu: a thumbnail or picture, its title and a check mark
// for what is being shared. A disabled entry ignores clicks.
class VQX3SharingMenuItemView : public QPushButton {
    Q_OBJECT

public:
    VQX3SharingMenuItemView(const QString& title, const QImage& image, QWidget* parent = nullptr);
    void setEnable(bool enable) { setEnabled(enable); }
    std::shared_ptr<KXSharingDisplay> representedDisplay() const { return m_display; }
    void setRepresentedDisplay(std::shared_ptr<KXSharingDisplay> display) { m_display = std::move(display); }
    // Lit while the pointer is over an enabled entry.
    bool isHighlighted() const { return m_highlighted; }
    // Where the parts sit in an entry of the given size: the check mark (24 by 24), the
    // thumbnail (at most 70 wide, 6 clear above and below, its aspect kept) and the title
    // (121 from the left to 25 before the right), all centred vertically.
    static QRect checkmarkRect(const QSize& row);
    static QRect thumbnailRect(const QSize& row, const QSize& image);
    static QRect titleRect(const QSize& row, int titleHeight);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::shared_ptr<KXSharingDisplay> m_display;
    QString m_title;
    QImage m_image;
    bool m_highlighted = false;
};

// The menu's head while nothing is shared: the question alone, over a separator.
class VQX3SharingMenuHeaderView : public QWidget {
    Q_OBJECT

public:
    explicit VQX3SharingMenuHeaderView(QWidget* parent = nullptr);
    QLabel* titleTextField() const { return m_titleTextField; }

private:
    QLabel* m_titleTextField = nullptr;
};

// The menu's head while something is shared: who shares in orange above the question,
// over a separator.
class VQX3SharingMenuPresentingHeaderView : public QWidget {
    Q_OBJECT

public:
    explicit VQX3SharingMenuPresentingHeaderView(QWidget* parent = nullptr);
    QLabel* titleTextField() const { return m_titleTextField; }
    QLabel* subtitleTextField() const { return m_subtitleTextField; }

private:
    QLabel* m_titleTextField = nullptr;
    QLabel* m_subtitleTextField = nullptr;
};

// The menu's foot: Stop Sharing as a capsule under a separator.
class VQX3SharingMenuFooterView : public QWidget {
    Q_OBJECT

public:
    explicit VQX3SharingMenuFooterView(QWidget* parent = nullptr);
    QPushButton* titleTextField() const { return m_titleTextField; }

private:
    QPushButton* m_titleTextField = nullptr;
};

// The menu in which the presenter chooses what to share in a call: each display, a part
// of the screen, an application window or the whiteboard, and Stop Sharing while
// something is shared. Built once from the collaboration's state when it opens.
class VQX3SharingTypeSelectionViewController : public QWidget,
                                               public VQX3SelectSharingApplicationWindowViewControllerDelegate {
    Q_OBJECT

public:
    inline static const QString ClassName = QStringLiteral("VQX3SharingTypeSelectionViewController");
    static constexpr int Width = 266;

    explicit VQX3SharingTypeSelectionViewController(std::shared_ptr<VQX3Collaboration> collaboration,
                                                    QWidget* parent = nullptr);
    ~VQX3SharingTypeSelectionViewController() override;

    // The control that opened the menu: the application picker's popover hangs from it.
    void setFromView(QWidget* view) { m_fromView = view; }
    // What closes the window that shows the menu (the popover's close by default: the
    // top-level window of the menu).
    void setCloseHandler(std::function<void()> handler) { m_close = std::move(handler); }

    void startSharingDisplay(const std::shared_ptr<KXSharingDisplay>& display);
    void startPartOfScreenSharing();
    void showApplicationSharingSelectionView();
    void showWhiteboardSharing();
    void stopSharing();
    // Takes the application picker away; also run when the menu is released.
    void closeSelectSharingApplicationWindowView() override;
    bool isUserNotSharing() const;

    QString headerTitle() const;
    // The head of the menu: a VQX3SharingMenuHeaderView or a VQX3SharingMenuPresentingHeaderView.
    QWidget* headerView() const { return m_headerView; }
    VQX3SelectSharingApplicationWindowViewController* applicationPicker() const { return m_picker; }

private:
    void closeMenu();
    // The picker is shown in the conference window or in its own popover.
    bool isPickerShown() const;
    void addSharingHeader();
    void addDisplayEntries();
    void setupHeaderViewForContentSharingMenu();
    void setupPresentingHeaderViewForContentSharingMenu(const QString& title);
    void setupFooterViewForContentSharingMenu();
    VQX3SharingMenuItemView* addEntry(const QString& title, const QImage& image, bool enabled, bool checked,
                                      const QString& automationIdentifier);

    std::shared_ptr<VQX3Collaboration> m_collaboration;
    QList<std::shared_ptr<KXSharingDisplay>> m_displays;
    QVBoxLayout* m_itemsStackView = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_headerView = nullptr;
    QPointer<QWidget> m_fromView;
    QPointer<VQX3SelectSharingApplicationWindowViewController> m_picker;
    std::function<void()> m_close;
    QPointer<QWidget> m_applicationSharingSelectionPopover;
    // Set once the window that showed the menu has let it go while its picker was open:
    // the menu then lives on its own, as the picker's delegate, until the picker goes.
    bool m_keptForPicker = false;
};
