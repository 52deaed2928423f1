#include "VQX3SheetPositioning.h"

#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace VQX3SheetPositioning {

namespace {
QHash<const QWidget*, Rule>& rules() {
    static QHash<const QWidget*, Rule> table;
    return table;
}
} // namespace

void setRule(QWidget* window, Rule rule) {
    if (!window) {
        return;
    }
    if (!rule) {
        rules().remove(window);
        return;
    }
    const bool known = rules().contains(window);
    rules().insert(window, std::move(rule));
    if (!known) {
        QObject::connect(window, &QObject::destroyed, [window] { rules().remove(window); });
    }
}

QRect proposedRect(const QRect& windowGeometry, const QSize& sheetSize) {
    return QRect(QPoint(windowGeometry.x() + (windowGeometry.width() - sheetSize.width()) / 2, windowGeometry.y()),
                 sheetSize);
}

QRect placeSheet(const QWidget* window, const QString& sheetIdentifier, const QSize& sheetSize) {
    if (!window) {
        return QRect(QPoint(), sheetSize);
    }
    const QRect geometry = window->geometry();
    QRect place = proposedRect(geometry, sheetSize);
    if (const auto it = rules().constFind(window); it != rules().cend()) {
        place = (*it)(sheetIdentifier, place);
        place.setSize(sheetSize);
    }
    // A sheet hangs from its window: it never starts above the window's top edge.
    place.moveTop(std::max(place.top(), geometry.top()));
    return place;
}

namespace {
// Lives with the sheet and watches its window.
class SheetHanger final : public QObject {
public:
    SheetHanger(QWidget* sheet, QWidget* window) : QObject(sheet), m_sheet(sheet), m_window(window) {
        window->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            place();
        }
        return false;
    }

private:
    void place() {
        if (m_sheet && m_window) {
            m_sheet->move(placeSheet(m_window, m_sheet->objectName(), m_sheet->size()).topLeft());
        }
    }

    QPointer<QWidget> m_sheet;
    QPointer<QWidget> m_window;
};
} // namespace

void hangFromWindow(QWidget* sheet, QWidget* window) {
    if (sheet && window) {
        new SheetHanger(sheet, window);
    }
}

} // namespace VQX3SheetPositioning
