#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

class VQX3HoverButton;
class VQX3Popover;
class VQX3PopoverDelegate;
class QWidget;

// The popover of the history's menus: a column of entries that turn orange under the
// pointer, each calling back with its index. It is open from its showing until it
// closes, however it closes, and that closing posts
// "VQX3ContactContextMenuDidCloseNotification" once.
class VQX3CallLogMenuPopover {
public:
    struct Names {
        QString window;  // the popover's object name
        QString content; // its content's object name, when any
        QString item;    // an entry's object name, followed by its index
        int minimumWidth = 200;
    };

    VQX3CallLogMenuPopover() = default;
    ~VQX3CallLogMenuPopover();
    VQX3CallLogMenuPopover(const VQX3CallLogMenuPopover&) = delete;
    VQX3CallLogMenuPopover& operator=(const VQX3CallLogMenuPopover&) = delete;

    // Makes the popover afresh with one entry per title.
    void build(const Names& names, const QStringList& titles, std::function<void(qsizetype index)> chosen);
    VQX3Popover* window() const;
    const QList<VQX3HoverButton*>& buttons() const { return m_buttons; }
    bool isOpen() const { return m_open; }
    void setOpen(bool open) { m_open = open; }
    void showRelativeToRect(const QRect& rect, QWidget* view);
    void close();

private:
    QPointer<VQX3Popover> m_window;
    std::shared_ptr<VQX3PopoverDelegate> m_closeWatch;
    QList<VQX3HoverButton*> m_buttons;
    bool m_open = false;
    bool m_closing = false;
};
