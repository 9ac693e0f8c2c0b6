/*
 * Keeps one table of texts for the whole library, built by the first call and guarded by its own
 * mutex: lookups share the lock, while stores and removals hold it alone.
 */
#include "Txts.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

namespace {

struct Table {
    std::shared_mutex mutex;
    std::unordered_map<unsigned, std::wstring> texts;
};

// Built on first use, so that other libraries' static initialisation may fill it.
Table& GetTable() {
    static Table table;
    return table;
}

}  // namespace

namespace Txts {

std::wstring GetString(unsigned id) {
    Table& table = GetTable();
    std::shared_lock lock(table.mutex);
    const auto it = table.texts.find(id);
    // The text is copied out before the lock is released, so a later SetString or RemoveString
    // cannot affect it.
    return it == table.texts.end() ? std::wstring() : it->second;
}

void SetString(unsigned id, std::wstring text) {
    Table& table = GetTable();
    std::unique_lock lock(table.mutex);
    table.texts.insert_or_assign(id, std::move(text));
}

bool RemoveString(unsigned id) {
    Table& table = GetTable();
    std::unique_lock lock(table.mutex);
    return table.texts.erase(id) != 0;
}

}  // namespace Txts
