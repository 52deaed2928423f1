#include "VQX3Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QSet>
#include <QWidget>

namespace {

class AnnouncementView;

// The views alive, so that the accessibility factory knows one by its address alone:
// it is asked about every object, some of them half made or going.
QSet<const QObject*>& liveViews() {
    static QSet<const QObject*> views;
    return views;
}

class AnnouncementView : public QWidget {
public:
    explicit AnnouncementView(QWidget* window) : QWidget(window) {
        liveViews().insert(this);
        setObjectName(VQX3AutomationAnnouncementIdentifier);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        lower();
    }
    ~AnnouncementView() override { liveViews().remove(this); }
    QString text;
};

// A notification to the accessibility bus, named with the announcement's text.
class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(AnnouncementView* view) : QAccessibleWidget(view, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name || kind == QAccessible::Description) {
            return static_cast<const AnnouncementView*>(widget())->text;
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* announcementFactory(const QString&, QObject* object) {
    if (object && liveViews().contains(object)) {
        return new AnnouncementAccessible(static_cast<AnnouncementView*>(object));
    }
    return nullptr;
}

AnnouncementView* findView(QWidget* window) {
    if (!window) {
        return nullptr;
    }
    for (QObject* child : window->children()) {
        if (liveViews().contains(child)) {
            return static_cast<AnnouncementView*>(child);
        }
    }
    return nullptr;
}

} // namespace

namespace VQX3Announcement {

QWidget* hostWindow() {
    // A window that stays: a panel or card that goes with the change it announces (an
    // incoming call's card once answered) would take the announcement with it.
    const auto lasting = [](QWidget* window) {
        return window && window->isVisible() && !window->isMinimized() &&
               (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog);
    };
    QWidget* active = QApplication::activeWindow();
    if (lasting(active)) {
        return active;
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (lasting(window)) {
            return window;
        }
    }
    if (active) {
        return active;
    }
    for (QWidget* window : windows) {
        if (window->isVisible() && !window->isMinimized() && window->windowType() != Qt::Popup &&
            window->windowType() != Qt::ToolTip) {
            return window;
        }
    }
    return nullptr;
}

QWidget* announcementView(QWidget* window) {
    if (!window) {
        return nullptr;
    }
    if (AnnouncementView* view = findView(window)) {
        return view;
    }
    static const bool installed = [] {
        QAccessible::installFactory(announcementFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto* view = new AnnouncementView(window);
    view->show();
    return view;
}

QString lastAnnouncement(QWidget* window) {
    const AnnouncementView* view = findView(window);
    return view ? view->text : QString();
}

void announce(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    auto* view = static_cast<AnnouncementView*>(announcementView(hostWindow()));
    if (!view) {
        return;
    }
    view->text = text;
    QAccessibleEvent named(view, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    // Screen readers speak a notification when it is shown.
    QAccessibleEvent shown(view, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace VQX3Announcement
