#pragma once

#include "VQX3Contact.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The contacts by dialable number. A packed number lives in one flat table probed
// linearly from the slot its code hashes to, so the usual lookup reads one or two
// neighbouring slots and compares one integer; a number kept as text goes to a hash by
// its text. The contacts are held, never referred to, so an answer handed out stays valid
// while the list changes. An iterator, as one of QHash, lasts until the next insertion or
// removal.
class VQX3DialableIndex {
public:
    using Value = std::shared_ptr<VQX3Contact>;

    class iterator {
    public:
        Value& value() const { return *m_value; }
        bool operator==(const iterator& other) const { return m_value == other.m_value; }

    private:
        friend class VQX3DialableIndex;
        explicit iterator(Value* value = nullptr) : m_value(value) {}
        Value* m_value;
    };
    using const_iterator = iterator;

    qsizetype size() const { return m_packedCount + m_texts.size(); }
    void clear();
    // Room for count numbers without growing.
    void reserve(qsizetype count);

    iterator find(const VQX3DialableKey& key);
    const_iterator constFind(const VQX3DialableKey& key) const { return iterator(lookup(key)); }
    iterator end() const { return iterator(); }
    const_iterator cend() const { return iterator(); }
    // The contact for a number: replaces the one it had.
    void insert(const VQX3DialableKey& key, Value value);
    void remove(const VQX3DialableKey& key);
    // The contact for a number, null when none.
    Value value(const VQX3DialableKey& key) const {
        const auto found = constFind(key);
        return found == cend() ? nullptr : found.value();
    }

private:
    struct Slot {
        quint64 code = 0; // 0 for a free slot
        Value value;
    };
    qsizetype home(quint64 code) const { return qsizetype((code * 0x9e3779b97f4a7c15ull) >> m_shift); }
    // The slot of a code, -1 when it has none.
    qsizetype slotOf(quint64 code) const;
    Value* lookup(const VQX3DialableKey& key) const;
    void rehash(qsizetype capacity);

    std::vector<Slot> m_slots; // empty, or a power of two at most three quarters used
    int m_shift = 64;
    qsizetype m_packedCount = 0;
    QHash<QString, Value> m_texts;
};
