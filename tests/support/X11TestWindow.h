#pragma once

#include <QColor>
#include <QRect>
#include <QStringList>

#include <memory>

// A plain window of another client on the test's X server: a given title, filled with
// one colour, and a record of the pointer and key events it receives ("press 1 at
// 10,20", "release 1", "key 38", "motion 5,6", all in window coordinates).
class X11TestWindow {
public:
    X11TestWindow(const QRect& frame, const QString& title, const QColor& colour);
    ~X11TestWindow();
    X11TestWindow(const X11TestWindow&) = delete;
    X11TestWindow& operator=(const X11TestWindow&) = delete;

    bool isValid() const;
    quint32 windowId() const;
    void fill(const QColor& colour);
    void unmap();
    void map();
    // Reads what arrived since the last call.
    QStringList takeEvents();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
