#pragma once

#include <QList>
#include <QWidget>

#include <memory>

class QVBoxLayout;
class VQX3BLACallView;
class VQX3CallSession;
class VQX3LineAppearanceGroup;
class VQX3TextLabel;

// One bridged line: the owner and the number of calls on the line over the list of
// those calls. A call belongs to the line when its line owner is the line's owner (the
// two addresses compared once normalised, never as parts of each other) and it runs on
// one of the line's appearances.
class VQX3BLAItemViewController : public QWidget {
    Q_OBJECT
public:
    inline static constexpr int HeaderHeight = 39;

    explicit VQX3BLAItemViewController(std::shared_ptr<VQX3LineAppearanceGroup> group, QWidget* parent = nullptr);

    std::shared_ptr<VQX3LineAppearanceGroup> lineAppearanceGroup() const { return m_group; }
    QList<VQX3BLACallView*> callViews() const { return m_callViews; }
    // 39 for the header, plus 22 per call.
    double contentViewHeight() const;
    static bool sessionBelongsToGroup(const VQX3CallSession& session, const VQX3LineAppearanceGroup& group);
    // Reads the calls on the line again; true when they changed.
    bool updateLineAppearanceCalls();

private:
    std::shared_ptr<VQX3LineAppearanceGroup> m_group;
    QList<std::shared_ptr<VQX3CallSession>> m_calls;
    QList<VQX3BLACallView*> m_callViews;
    VQX3TextLabel* m_countTextField = nullptr;
    QVBoxLayout* m_callsLayout = nullptr;
};
