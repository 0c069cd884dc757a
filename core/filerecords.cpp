#include "core/filerecords.h"

#include "platform/names.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace {

// Plain code-unit order of the exact names; a shorter name before a longer one that begins with it.
inline int compareExact(const QString &a, const QString &b)
{
    return QStringView(a).compare(QStringView(b), Qt::CaseSensitive);
}

} // namespace

int CompareFileRecords(const tagLSFILNFO &a, const tagLSFILNFO &b, int mode)
{
    switch (mode) {
    case SORT_NAME:
        return platform::compareFoldedAZ(a.strName, b.strName) < 0 ? 1 : 0;
    case SORT_NAME_DESC:
        return platform::compareFoldedAZ(a.strName, b.strName) > 0 ? 1 : 0;
    case SORT_SIZE:
        if (a.nSize != b.nSize)
            return a.nSize < b.nSize ? 1 : 0;
        return compareExact(a.strName, b.strName) > 0 ? 1 : 0;
    case SORT_SIZE_DESC:
        if (a.nSize != b.nSize)
            return a.nSize > b.nSize ? 1 : 0;
        return compareExact(a.strName, b.strName) > 0 ? 1 : 0;
    case SORT_TIME:
        if (a.tLastWrite != b.tLastWrite)
            return a.tLastWrite < b.tLastWrite ? 1 : 0;
        return compareExact(a.strName, b.strName) > 0 ? 1 : 0;
    case SORT_TIME_DESC:
        if (a.tLastWrite != b.tLastWrite)
            return a.tLastWrite > b.tLastWrite ? 1 : 0;
        return compareExact(a.strName, b.strName) > 0 ? 1 : 0;
    default:
        return 0;
    }
}

namespace {

// What the sort moves instead of records: the compared key of one record and its index. The name a
// comparison reads (folded for the name orders, exact for the size and time ties) stands in one
// buffer for the whole sort; its first code units are packed into the integers, so that most
// comparisons never reach the buffer. Packing puts the first unit highest and pads a short name with
// zeros: a difference in the packed units is always the order of the names themselves.
struct SortKey
{
    uint64_t k0;    // name orders: units 0 to 3; size and time orders: the value, sign bit flipped
    uint64_t k1;    // name orders: units 4 to 7; size and time orders: units 0 to 3
    uint32_t offset; // of the name in the buffer
    uint32_t length; // of the name, in code units
    uint32_t index;  // of the record, from lo
};

uint64_t packUnits(const char16_t *s, uint32_t length, uint32_t from)
{
    uint64_t v = 0;
    for (uint32_t i = from; i < from + 4; ++i)
        v = (v << 16) | (i < length ? s[i] : 0);
    return v;
}

class KeyedSort
{
public:
    KeyedSort(const tagLSFILNFO *records, qsizetype count, int mode)
        : m_mode(mode)
        , m_names(mode == SORT_NAME || mode == SORT_NAME_DESC)
        , m_prefix(m_names ? 8 : 4)
    {
        qsizetype total = 0;
        for (qsizetype i = 0; i < count; ++i)
            total += records[i].strName.size();
        m_ok = total <= qsizetype(UINT32_MAX) && count <= qsizetype(UINT32_MAX);
        if (!m_ok)
            return;
        m_text.reset(new char16_t[size_t(total) + 1]);
        m_keys.reset(new SortKey[size_t(count)]);
        char16_t *out = m_text.get();
        for (qsizetype i = 0; i < count; ++i) {
            const tagLSFILNFO &r = records[i];
            const char16_t *name = reinterpret_cast<const char16_t *>(r.strName.utf16());
            const auto length = uint32_t(r.strName.size());
            for (uint32_t k = 0; k < length; ++k) {
                const char16_t c = name[k];
                out[k] = m_names && c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
            }
            SortKey &key = m_keys[i];
            key.offset = uint32_t(out - m_text.get());
            key.length = length;
            key.index = uint32_t(i);
            if (m_names) {
                key.k0 = packUnits(out, length, 0);
                key.k1 = packUnits(out, length, 4);
            } else {
                const int64_t value = mode == SORT_SIZE || mode == SORT_SIZE_DESC ? r.nSize : r.tLastWrite;
                key.k0 = uint64_t(value) ^ (uint64_t(1) << 63);
                key.k1 = packUnits(out, length, 0);
            }
            out += length;
        }
    }

    bool ok() const { return m_ok; }

    // The same partitioning as on the records themselves, on the keys: so the order that comes out
    // is the very one.
    void sort(qsizetype lo, qsizetype hi)
    {
        SortKey *k = m_keys.get();
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            std::swap(k[mid], k[lo]);
            qsizetype last = lo;
            for (qsizetype i = lo + 1; i <= hi; ++i) {
                if (before(k[i], k[lo])) {
                    ++last;
                    std::swap(k[last], k[i]);
                }
            }
            std::swap(k[lo], k[last]);
            if (last - lo < hi - last) {
                sort(lo, last - 1);
                lo = last + 1;
            } else {
                sort(last + 1, hi);
                hi = last - 1;
            }
        }
    }

    // Puts the records in the order of the sorted keys, following each cycle of the permutation, so
    // every record is moved once and none is copied.
    void apply(tagLSFILNFO *records, qsizetype count)
    {
        SortKey *k = m_keys.get();
        for (qsizetype i = 0; i < count; ++i) {
            if (k[i].index == uint32_t(i))
                continue;
            tagLSFILNFO held = std::move(records[i]);
            qsizetype j = i;
            for (;;) {
                const qsizetype from = k[j].index;
                k[j].index = uint32_t(j);
                if (from == i) {
                    records[j] = std::move(held);
                    break;
                }
                records[j] = std::move(records[from]);
                j = from;
            }
        }
    }

private:
    // Code-unit order of the two names, of which the packed units are known to be equal.
    int compareTails(const SortKey &a, const SortKey &b) const
    {
        const uint32_t skip = std::min({a.length, b.length, m_prefix});
        const std::u16string_view ta(m_text.get() + a.offset + skip, a.length - skip);
        const std::u16string_view tb(m_text.get() + b.offset + skip, b.length - skip);
        return ta.compare(tb);
    }

    // CompareFileRecords on the keys.
    bool before(const SortKey &a, const SortKey &b) const
    {
        switch (m_mode) {
        case SORT_NAME:
            if (a.k0 != b.k0)
                return a.k0 < b.k0;
            if (a.k1 != b.k1)
                return a.k1 < b.k1;
            return compareTails(a, b) < 0;
        case SORT_NAME_DESC:
            if (a.k0 != b.k0)
                return a.k0 > b.k0;
            if (a.k1 != b.k1)
                return a.k1 > b.k1;
            return compareTails(a, b) > 0;
        case SORT_SIZE:
        case SORT_TIME:
            if (a.k0 != b.k0)
                return a.k0 < b.k0;
            break;
        case SORT_SIZE_DESC:
        case SORT_TIME_DESC:
            if (a.k0 != b.k0)
                return a.k0 > b.k0;
            break;
        default:
            return false;
        }
        // Equal sizes or times: descending exact names, in both directions.
        if (a.k1 != b.k1)
            return a.k1 > b.k1;
        return compareTails(a, b) > 0;
    }

    const int m_mode;
    const bool m_names;
    const uint32_t m_prefix; // code units packed into the key integers
    bool m_ok = false;
    std::unique_ptr<char16_t[]> m_text;
    std::unique_ptr<SortKey[]> m_keys;
};

// The records themselves, compared with CompareFileRecords: for ranges too large for the keys.
void sortRecords(tagLSFILNFO *r, qsizetype lo, qsizetype hi, int mode)
{
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        std::swap(r[mid], r[lo]);
        qsizetype last = lo;
        for (qsizetype i = lo + 1; i <= hi; ++i) {
            if (CompareFileRecords(r[i], r[lo], mode) == 1) {
                ++last;
                std::swap(r[last], r[i]);
            }
        }
        std::swap(r[lo], r[last]);
        if (last - lo < hi - last) {
            sortRecords(r, lo, last - 1, mode);
            lo = last + 1;
        } else {
            sortRecords(r, last + 1, hi, mode);
            hi = last - 1;
        }
    }
}

} // namespace

void SortFileRecords(FileRecordArray &records, qsizetype lo, qsizetype hi, int mode)
{
    // The partitioning is the classic one with the middle element as pivot. The smaller side recurses
    // and the larger one loops, so the stack stays logarithmic whatever the input; the order produced
    // is the same as recursing into both sides in turn. It runs on keys built once per sort, and the
    // records are moved into their places at the end.
    if (lo >= hi)
        return;
    tagLSFILNFO *r = records.data() + lo;
    const qsizetype count = hi - lo + 1;
    KeyedSort keyed(r, count, mode);
    if (!keyed.ok()) {
        sortRecords(records.data(), lo, hi, mode);
        return;
    }
    keyed.sort(0, count - 1);
    keyed.apply(r, count);
}
