// The slot bookkeeping every registry of the library shares: entries in a
// vector indexed by ID, freed IDs on a stack reused most recently freed first,
// and the live IDs in creation order, which fixes the order of release,
// rebuild and free-unused passes.
#pragma once

#include <vector>

namespace zelcore {

// The most recently freed ID, or a new one at the end; its entry is reset to a
// default one and the ID joins the live IDs.
template <class Id, class Entry>
Id TakeSlot(std::vector<Entry>& entries, std::vector<Id>& freeIds, std::vector<Id>& liveIds)
{
    Id id;
    if (!freeIds.empty()) {
        id = freeIds.back();
        freeIds.pop_back();
        entries[static_cast<std::size_t>(id)] = Entry();
    } else {
        id = static_cast<Id>(entries.size());
        entries.emplace_back();
    }
    liveIds.push_back(id);
    return id;
}

// The free-unused pass: each live entry that inUse declines is handed to
// release and its ID freed, in live order; the others keep their order.
template <class Id, class Entry, class InUse, class Release>
void FreeUnusedSlots(std::vector<Entry>& entries, std::vector<Id>& freeIds, std::vector<Id>& liveIds, InUse inUse,
                     Release release)
{
    std::size_t kept = 0;
    for (Id id : liveIds) {
        Entry& entry = entries[static_cast<std::size_t>(id)];
        if (inUse(entry)) {
            liveIds[kept++] = id;
            continue;
        }
        release(id, entry);
        freeIds.push_back(id);
    }
    liveIds.resize(kept);
}

} // namespace zelcore
