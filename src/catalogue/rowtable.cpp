/*
 * Manages the growth of the text pool, whose size never exceeds its capacity, and looks up fields
 * by name.
 */
#include "catalogue/rowtable.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace lancador {

void TextPool::Free::operator()(char16_t* p) const {
    std::free(p);
}

void TextPool::reallocate(std::size_t capacity) {
    auto* grown =
        static_cast<char16_t*>(std::realloc(m_data.get(), std::max<std::size_t>(capacity, 1) * sizeof(char16_t)));
    if (!grown)
        throw std::bad_alloc();
    // realloc has already disposed of the old block, so the pointer is released, not freed again;
    // on failure above, the pool still owns it.
    m_data.release();
    m_data.reset(grown);
    m_capacity = capacity;
}

char16_t* TextPool::reserveAtEnd(std::size_t n) {
    // Doubling keeps repeated appends cheap. Growing may move the block, so pointers from data()
    // do not outlive this call.
    if (m_capacity - m_size < n)
        reallocate(std::max(m_capacity * 2, m_size + n));
    return m_data.get() + m_size;
}

void TextPool::append(const char16_t* units, std::size_t n) {
    std::memcpy(reserveAtEnd(n), units, n * sizeof(char16_t));
    commit(n);
}

void TextPool::shrinkToFit() {
    if (m_capacity > m_size)
        reallocate(m_size);
}

int RowTable::fieldIndex(QStringView name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}
} // namespace lancador
