/*
 * A hash table with linear probing for keys that have a packed code, with a separate text map for
 * keys whose code is 0. Code 0 also marks a free slot, which is why such keys can't live in the
 * table. Capacity is a power of two, so a mask wraps the probe around the end. Inserting can
 * rehash and removing can shift entries, so pointers to table values don't survive either.
 */
#include "VQX3DialableIndex.h"

#include <bit>

void VQX3DialableIndex::clear() {
    m_slots.clear();
    m_shift = 64;
    m_packedCount = 0;
    m_texts.clear();
}

void VQX3DialableIndex::reserve(qsizetype count) {
    // Leaves the load below three quarters: 11 entries give 11 + 3 + 1 = 15, rounded up to 16
    // slots, while 12 give 17 and so 32.
    const auto wanted = qsizetype(std::bit_ceil(quint64(count + count / 3 + 1)));
    if (wanted > qsizetype(m_slots.size())) {
        rehash(std::max<qsizetype>(wanted, 16));
    }
}

qsizetype VQX3DialableIndex::slotOf(quint64 code) const {
    if (m_slots.empty()) {
        return -1;
    }
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    // The loop has no other end than a hit or a free slot; the load limit in insert guarantees
    // that a free one exists.
    for (qsizetype i = home(code);; i = (i + 1) & mask) {
        const quint64 held = m_slots[size_t(i)].code;
        if (held == code) {
            return i;
        }
        if (held == 0) {
            return -1;
        }
    }
}

VQX3DialableIndex::Value* VQX3DialableIndex::lookup(const VQX3DialableKey& key) const {
    if (key.packedCode() == 0) {
        const auto found = m_texts.constFind(key.text());
        return found == m_texts.cend() ? nullptr : const_cast<Value*>(&found.value());
    }
    const qsizetype slot = slotOf(key.packedCode());
    return slot < 0 ? nullptr : const_cast<Value*>(&m_slots[size_t(slot)].value);
}

VQX3DialableIndex::iterator VQX3DialableIndex::find(const VQX3DialableKey& key) {
    if (key.packedCode() == 0) {
        const auto found = m_texts.find(key.text());
        return iterator(found == m_texts.end() ? nullptr : &found.value());
    }
    return iterator(lookup(key));
}

void VQX3DialableIndex::insert(const VQX3DialableKey& key, Value value) {
    if (key.packedCode() == 0) {
        if (!key.text().isEmpty()) {
            m_texts.insert(key.text(), std::move(value));
        }
        return;
    }
    // Replacing comes before the growth check, so overwriting a value neither rehashes nor changes
    // the count.
    if (Value* held = lookup(key)) {
        *held = std::move(value);
        return;
    }
    // Grown before it is more than three quarters full.
    if ((m_packedCount + 1) * 4 > qsizetype(m_slots.size()) * 3) {
        // With 16 slots the 12th entry fits (48 > 48 is false) and the 13th doubles the table (52
        // > 48). An empty table starts at 16.
        rehash(std::max<qsizetype>(qsizetype(m_slots.size()) * 2, 16));
    }
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    qsizetype i = home(key.packedCode());
    while (m_slots[size_t(i)].code != 0) {
        i = (i + 1) & mask;
    }
    m_slots[size_t(i)] = Slot{key.packedCode(), std::move(value)};
    ++m_packedCount;
}

void VQX3DialableIndex::remove(const VQX3DialableKey& key) {
    if (key.packedCode() == 0) {
        m_texts.remove(key.text());
        return;
    }
    qsizetype hole = slotOf(key.packedCode());
    if (hole < 0) {
        return;
    }
    // The slots after the hole up to the next free one move back into it where their
    // home allows, so that no probe stops early at the freed slot.
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    for (qsizetype next = (hole + 1) & mask; m_slots[size_t(next)].code != 0; next = (next + 1) & mask) {
        // Example with 16 slots, hole 14 and next 1: an entry with home 15 stays, as its probe
        // never crosses the hole, while one with home 14 moves back.
        const qsizetype wanted = home(m_slots[size_t(next)].code);
        // The slot stays when its home lies cyclically after the hole, up to itself.
        const bool stays = hole <= next ? hole < wanted && wanted <= next : hole < wanted || wanted <= next;
        if (!stays) {
            m_slots[size_t(hole)] = std::move(m_slots[size_t(next)]);
            hole = next;
        }
    }
    // The last hole, not necessarily the slot first found, is the one freed.
    m_slots[size_t(hole)] = Slot{};
    --m_packedCount;
}

void VQX3DialableIndex::rehash(qsizetype capacity) {
    std::vector<Slot> old(static_cast<size_t>(capacity));
    old.swap(m_slots);
    // Must be set before home is used below, as it belongs to the new capacity: 16 slots give 64 -
    // 4 = 60.
    m_shift = 64 - std::countr_zero(quint64(capacity));
    const qsizetype mask = capacity - 1;
    for (auto& slot : old) {
        if (slot.code == 0) {
            continue;
        }
        qsizetype i = home(slot.code);
        // Codes are already unique, so the first free slot will do without comparing.
        while (m_slots[size_t(i)].code != 0) {
            i = (i + 1) & mask;
        }
        m_slots[size_t(i)] = std::move(slot);
    }
}
