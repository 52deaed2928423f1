#include "VQX3TabKeyNavigatable.h"

#include "Sources/Support/VQX3NumericHelpers.h"

#include <QKeyEvent>

namespace VQX3SettingsKeyNavigation {

// The toolkit's wrap-around steps; an empty list has no row to go to.
int nextRow(int row, int count) {
    return count > 0 && row >= 0 && row < count ? int(VQX3NextIndex(quint64(row), quint64(count))) : -1;
}

int previousRow(int row, int count) {
    return count > 0 && row >= 0 && row < count ? int(VQX3PreviousIndex(quint64(row), quint64(count))) : -1;
}

int closestNavigableRow(int start, int count, bool reverse, const std::function<bool(int)>& navigable,
                        const std::function<bool(int)>& adopts) {
    if (count <= 0 || start < 0 || start >= count) {
        return -1;
    }
    int row = reverse ? previousRow(start, count) : nextRow(start, count);
    while (row != start) {
        if (navigable(row)) {
            return row;
        }
        row = reverse ? previousRow(row, count) : nextRow(row, count);
    }
    return adopts(start) ? start : -1;
}

} // namespace VQX3SettingsKeyNavigation

VQX3TabKeyForwarder::VQX3TabKeyForwarder(QWidget* lastField, VQX3TabKeyNavigatable*) : QObject(lastField) {
    lastField->installEventFilter(this);
}

void VQX3TabKeyForwarder::setNext(VQX3TabKeyNavigatable* next, QWidget* nextOwner) {
    m_next = next;
    m_nextOwner = nextOwner;
}

bool VQX3TabKeyForwarder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && m_next &&
            m_nextOwner) {
            if (QWidget* target = m_next->firstKeyView()) {
                target->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
