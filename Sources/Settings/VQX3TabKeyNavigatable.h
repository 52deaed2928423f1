#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A settings row that takes part in the Tab order of the settings table: while
// keyNavigationEnabled() it offers firstKeyView() to the Tab key, and the Tab key in its
// last field moves on to the next row's first field.
class VQX3TabKeyNavigatable {
public:
    virtual ~VQX3TabKeyNavigatable() = default;
    virtual bool keyNavigationEnabled() const = 0;
    virtual QWidget* firstKeyView() const = 0;
    virtual VQX3TabKeyNavigatable* nextKeyNavigatableObject() const = 0;
    virtual void setNextKeyNavigatableObject(VQX3TabKeyNavigatable* next) = 0;
};

// The rule behind the Tab chain of a table of count rows: the nearest row after (or,
// reverse, before) start, wrapping around, whose cell navigable() accepts; back at the
// start it is the start row when adopts() holds for it, otherwise -1.
namespace VQX3SettingsKeyNavigation {

int nextRow(int row, int count);
int previousRow(int row, int count);
int closestNavigableRow(int start, int count, bool reverse, const std::function<bool(int)>& navigable,
                        const std::function<bool(int)>& adopts);

} // namespace VQX3SettingsKeyNavigation

// Moves the focus on Tab from the last field of a row to the next row's first field.
class VQX3TabKeyForwarder : public QObject {
public:
    VQX3TabKeyForwarder(QWidget* lastField, VQX3TabKeyNavigatable* owner);
    void setNext(VQX3TabKeyNavigatable* next, QWidget* nextOwner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VQX3TabKeyNavigatable* m_next = nullptr;
    QPointer<QWidget> m_nextOwner;
};
