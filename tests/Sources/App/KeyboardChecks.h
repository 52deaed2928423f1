#pragma once

// What a keyboard user and a screen reader meet in a window: the stops Tab makes, the
// controls that could take them, and the controls a reader could not name in words.

#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace KeyboardChecks {

// A control is seen when it, and every container up to its window, is shown with an area.
inline bool seen(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0) {
            return false;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return true;
}

inline QString describe(const QWidget* widget) {
    if (!widget) {
        return QStringLiteral("(nothing)");
    }
    QString name;
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget))) {
        name = face->text(QAccessible::Name);
    }
    return QStringLiteral("%1 '%2' (%3)")
        .arg(QString::fromLatin1(widget->metaObject()->className()), name, widget->objectName());
}

// The controls of the window that Tab may stop on: shown, enabled, taking Tab.
inline QSet<QWidget*> tabControls(QWidget* window) {
    QSet<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
            !widget->focusProxy() && seen(widget)) {
            controls.insert(widget);
        }
    }
    return controls;
}

struct Round {
    QList<QWidget*> stops; // from the first after the start until back at the start
    QStringList faults;    // stops out of sight, in another window, or met twice
    bool cameBack = false;
};

// Tab (or Shift+Tab) from the start until the focus comes back to it.
inline Round tabRound(QWidget* start, bool backwards = false, int limit = 120) {
    Round round;
    QWidget* window = start->window();
    start->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    TestSupport::runUntil([&] { return start->hasFocus(); }, 2000);
    for (int i = 0; i < limit; ++i) {
        QWidget* from = QApplication::focusWidget();
        QTest::keyClick(from ? from : window, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        TestSupport::processEvents();
        QWidget* focus = QApplication::focusWidget();
        if (focus == start) {
            round.cameBack = true;
            return round;
        }
        if (!focus || focus->window() != window) {
            round.faults << QStringLiteral("stop %1 left the window: %2").arg(i).arg(describe(focus));
            return round;
        }
        if (!seen(focus)) {
            round.faults << QStringLiteral("stop %1 cannot be seen: %2").arg(i).arg(describe(focus));
        }
        if (round.stops.contains(focus)) {
            round.faults << QStringLiteral("stop %1 met twice: %2").arg(i).arg(describe(focus));
            return round;
        }
        round.stops << focus;
    }
    return round;
}

// Walks a window with Tab and Shift+Tab from the start: every stop is seen and met once,
// every control that takes Tab is met, and Shift+Tab goes the same way back. The
// failures, in words.
inline QStringList keyboardFaults(QWidget* start) {
    QStringList faults;
    const Round forward = tabRound(start);
    faults << forward.faults;
    if (!forward.cameBack) {
        faults << QStringLiteral("Tab did not come back to %1").arg(describe(start));
    }
    QSet<QWidget*> missed = tabControls(start->window());
    missed.remove(start);
    for (QWidget* stop : forward.stops) {
        missed.remove(stop);
    }
    for (QWidget* control : missed) {
        faults << QStringLiteral("Tab never reaches %1").arg(describe(control));
    }
    Round backward = tabRound(start, true);
    faults << backward.faults;
    std::reverse(backward.stops.begin(), backward.stops.end());
    if (forward.cameBack && backward.stops != forward.stops) {
        faults << QStringLiteral("Shift+Tab does not go the way back");
    }
    return faults;
}

inline QString plain(const QString& text) {
    return (Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text).simplified();
}

// The words a person sees on a control: its title, its tooltip, a label's text.
inline QStringList wordsShown(QWidget* widget) {
    QStringList words;
    if (auto* hover = qobject_cast<VQX3HoverButton*>(widget)) {
        words << hover->buttonTitle() << hover->customToolTip();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        words << QString(button->text()).remove(QLatin1Char('&'));
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        words << label->text();
    } else if (auto* drawn = qobject_cast<VQX3TextLabel*>(widget)) {
        words << drawn->text();
    }
    words << widget->toolTip();
    QStringList shown;
    for (const QString& word : words) {
        // A glyph drawn as a title ("X", "+") is a picture, not words.
        if (plain(word).size() > 1) {
            shown << plain(word);
        }
    }
    return shown;
}

// An automation label spelled out: the component's name, then the element's, every word
// capitalised ("Call Stack Pause Call", "Conference Leave", "Lobby Count"). Names in
// words read as the control's action or content ("Resume call", "Start My Meeting").
inline bool looksLikeIdentifier(const QString& name) {
    static const QStringList components{QStringLiteral("Call"),        QStringLiteral("Conference"),
                                        QStringLiteral("Participant"), QStringLiteral("Lobby"),
                                        QStringLiteral("Dashboard"),   QStringLiteral("Roster"),
                                        QStringLiteral("Contact"),     QStringLiteral("Alert")};
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.size() >= 2 && components.contains(words.first()) &&
           std::all_of(words.begin(), words.end(), [](const QString& word) {
               return word.size() > 1 && word.at(0).isUpper() && word.at(1).isLower();
           });
}

// The shown controls of the window a screen reader could not name in words: no name, an
// automation identifier for a name, or a name other than the words the control shows
// (unless those words are its value). Menus read as menus of named items.
inline QStringList namingFaults(QWidget* window) {
    QStringList faults;
    const QSet<QAccessible::Role> controls{QAccessible::Button,       QAccessible::CheckBox, QAccessible::RadioButton,
                                           QAccessible::EditableText, QAccessible::ComboBox, QAccessible::List,
                                           QAccessible::Table,        QAccessible::Tree,     QAccessible::MenuItem,
                                           QAccessible::PopupMenu,    QAccessible::Slider,   QAccessible::SpinBox,
                                           QAccessible::PageTab,      QAccessible::Link,     QAccessible::StaticText};
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        if (!face || !face->isValid() || face->state().invisible) {
            return;
        }
        auto* widget = qobject_cast<QWidget*>(face->object());
        if (widget && !seen(widget)) {
            return;
        }
        const QString name = face->text(QAccessible::Name).simplified();
        if (widget && controls.contains(face->role())) {
            const QStringList shown = wordsShown(widget);
            const QString value = plain(face->text(QAccessible::Value));
            const bool isLabel = face->role() == QAccessible::StaticText;
            QString fault;
            if (name.isEmpty()) {
                // A picture or an empty label says nothing to read.
                fault = isLabel && shown.isEmpty() ? QString() : QStringLiteral("has no name");
            } else if (name == widget->objectName() || name.startsWith(QLatin1String("VQX3"))) {
                fault = QStringLiteral("is named by its automation identifier");
            } else if (!shown.contains(name, Qt::CaseInsensitive) && !shown.contains(value, Qt::CaseInsensitive) &&
                       looksLikeIdentifier(name)) {
                fault = QStringLiteral("is read '%1' but shows '%2'").arg(name, shown.join(QStringLiteral(" / ")));
            }
            if (!fault.isEmpty()) {
                faults << describe(widget) + QLatin1Char(' ') + fault;
            }
        }
        for (int i = 0; i < face->childCount(); ++i) {
            walk(face->child(i));
        }
    };
    walk(QAccessible::queryAccessibleInterface(window));
    return faults;
}

// The menu's entries as a screen reader reads them; empty unless it reads as a menu.
inline QStringList menuEntries(QWidget* menu) {
    QStringList entries;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
    if (!face || face->role() != QAccessible::PopupMenu) {
        return entries;
    }
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (child && child->role() == QAccessible::MenuItem) {
            entries << child->text(QAccessible::Name);
        } else if (child && child->role() != QAccessible::Separator) {
            entries << QStringLiteral("(not an item)");
        }
    }
    return entries;
}

} // namespace KeyboardChecks
