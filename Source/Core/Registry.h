// The one registry shape of the library: entries in a vector indexed by ID,
// freed IDs on a stack reused most recently freed first, and the live IDs in
// creation order, which fixes the order of release, rebuild and free-unused
// passes. Lookups by an ID from outside go through Find, which fails cleanly
// on a stale, freed or out-of-range ID.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zelcore {

template <class Entry> class CRegistry {
  public:
    // The most recently freed ID, or a new one at the end; its entry is reset
    // to a default one and the ID joins the end of the live IDs.
    int Take()
    {
        int id;
        if (!m_FreeIDs.empty()) {
            id = m_FreeIDs.back();
            m_FreeIDs.pop_back();
            m_Slots[Index(id)] = SSlot();
        } else {
            id = static_cast<int>(m_Slots.size());
            m_Slots.emplace_back();
        }
        m_Slots[Index(id)].m_Live = true;
        m_LiveIDs.push_back(id);
        return id;
    }

    // Leaves the live IDs (the others keep their order) and joins the top of
    // the free stack; the entry keeps its contents until the ID is taken
    // again. A stale ID is ignored and gives false, so no ID is ever on the
    // free stack twice.
    bool Free(int id)
    {
        if (!IsLive(id)) return false;
        m_Slots[Index(id)].m_Live = false;
        m_LiveIDs.erase(std::find(m_LiveIDs.begin(), m_LiveIDs.end(), id));
        m_FreeIDs.push_back(id);
        return true;
    }

    bool IsLive(int id) const { return id >= 0 && Index(id) < m_Slots.size() && m_Slots[Index(id)].m_Live; }

    // Null for an ID that names no live entry.
    Entry* Find(int id) { return IsLive(id) ? &m_Slots[Index(id)].m_Entry : nullptr; }
    const Entry* Find(int id) const { return IsLive(id) ? &m_Slots[Index(id)].m_Entry : nullptr; }

    // Unchecked: for IDs taken from LiveIDs or checked before.
    Entry& operator[](int id) { return m_Slots[Index(id)].m_Entry; }
    const Entry& operator[](int id) const { return m_Slots[Index(id)].m_Entry; }

    const std::vector<int>& LiveIDs() const { return m_LiveIDs; }
    const std::vector<int>& FreeIDs() const { return m_FreeIDs; }
    // Slots ever taken, live or free: one past the highest ID.
    std::size_t Capacity() const { return m_Slots.size(); }

    // The free-unused pass: each live entry that inUse declines is handed to
    // release(id, entry) and its ID freed, in live order; the others keep
    // their order. release must not take or free IDs.
    template <class InUse, class Release> void FreeUnused(InUse inUse, Release release)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_LiveIDs.size(); ++i) {
            const int id = m_LiveIDs[i];
            SSlot& slot = m_Slots[Index(id)];
            if (inUse(static_cast<const Entry&>(slot.m_Entry))) {
                m_LiveIDs[kept++] = id;
                continue;
            }
            release(id, slot.m_Entry);
            slot.m_Live = false;
            m_FreeIDs.push_back(id);
        }
        m_LiveIDs.resize(kept);
    }

    // Calls f(id, entry) for every live entry in creation order; f must not
    // take or free IDs.
    template <class F> void ForEachLive(F f)
    {
        for (const int id : m_LiveIDs)
            f(id, m_Slots[Index(id)].m_Entry);
    }
    template <class F> void ForEachLive(F f) const
    {
        for (const int id : m_LiveIDs)
            f(id, m_Slots[Index(id)].m_Entry);
    }

    // Forgets every entry and ID; the next Take gives 0.
    void Clear()
    {
        m_Slots.clear();
        m_FreeIDs.clear();
        m_LiveIDs.clear();
    }

    void Reserve(std::size_t count)
    {
        m_Slots.reserve(count);
        m_FreeIDs.reserve(count);
        m_LiveIDs.reserve(count);
    }

  private:
    struct SSlot {
        Entry m_Entry{};
        bool m_Live = false;
    };

    static std::size_t Index(int id) { return static_cast<std::size_t>(id); }

    std::vector<SSlot> m_Slots;
    std::vector<int> m_FreeIDs;
    std::vector<int> m_LiveIDs;
};

} // namespace zelcore
