/*
 * Owns objects in one shared table and hands out integers for them: a handle is a slot's index
 * plus kFirstHandle.
 */
#include "kit/handles.h"

#include <vector>

namespace {

struct Entry {
    HandleKind kind;
    std::unique_ptr<HandleObject> object;
};

std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}

// Handles start well above small integers so that a stray 0, 1 or loop
// index is never mistaken for one.
constexpr int kFirstHandle = 0x1000;

}  // namespace

int HandleAdd(HandleKind kind, std::unique_ptr<HandleObject> object) {
    if (!object) return -1;
    auto& table = Table();
    // The lowest empty slot is refilled first: with 0x1000 and 0x1001 added and 0x1000 released,
    // the next add returns 0x1000 again.
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i].object) {
            table[i] = Entry{kind, std::move(object)};
            return kFirstHandle + static_cast<int>(i);
        }
    }
    table.push_back(Entry{kind, std::move(object)});
    return kFirstHandle + static_cast<int>(table.size() - 1);
}

HandleObject* HandleFind(int handle, HandleKind kind) {
    auto& table = Table();
    if (handle < kFirstHandle) return nullptr;
    const size_t index = static_cast<size_t>(handle - kFirstHandle);
    if (index >= table.size()) return nullptr;
    Entry& entry = table[index];
    // An emptied slot or another kind gives null; a found object stays owned by the table.
    if (!entry.object || entry.kind != kind) return nullptr;
    return entry.object.get();
}

void HandleRelease(int handle) {
    auto& table = Table();
    if (handle < kFirstHandle) return;
    const size_t index = static_cast<size_t>(handle - kFirstHandle);
    // The slot itself stays, since erasing it would shift later entries and change their handles.
    if (index < table.size()) table[index].object.reset();
}

// Numbering restarts at kFirstHandle after this.
void HandleReleaseAll() { Table().clear(); }
