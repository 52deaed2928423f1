#pragma once

#include <QCoreApplication>
#include <QDrag>
#include <QEvent>
#include <QList>
#include <QObject>

// Keeps the drags that end while it lives, for a look at them afterwards: the headless
// platform ends a drag at once, and the drag deletes itself later, often before a test
// has seen it. The kept drags go with the keeper.
class DragKeeper : public QObject {
public:
    DragKeeper() { QCoreApplication::instance()->installEventFilter(this); }
    ~DragKeeper() override {
        QCoreApplication::instance()->removeEventFilter(this);
        qDeleteAll(m_drags);
    }
    DragKeeper(const DragKeeper&) = delete;
    DragKeeper& operator=(const DragKeeper&) = delete;

    // The ended drags, oldest first.
    const QList<QDrag*>& drags() const { return m_drags; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DeferredDelete) {
            if (auto* drag = qobject_cast<QDrag*>(watched); drag && !m_drags.contains(drag)) {
                drag->setParent(nullptr);
                m_drags << drag;
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QDrag*> m_drags;
};
