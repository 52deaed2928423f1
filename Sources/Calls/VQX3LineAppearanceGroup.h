#pragma once

#include <QList>
#include <QString>

#include <memory>

class KXLineAppearance;

// The bridged line appearances of one line owner, in the call service's order.
class VQX3LineAppearanceGroup {
public:
    explicit VQX3LineAppearanceGroup(QString lineOwnerAddress) : m_lineOwnerAddress(std::move(lineOwnerAddress)) {}

    QString lineOwnerAddress() const { return m_lineOwnerAddress; }
    QList<std::shared_ptr<KXLineAppearance>> lineAppearances() const { return m_lineAppearances; }
    void addLineAppearance(std::shared_ptr<KXLineAppearance> appearance) {
        m_lineAppearances.append(std::move(appearance));
    }

private:
    QString m_lineOwnerAddress;
    QList<std::shared_ptr<KXLineAppearance>> m_lineAppearances;
};
