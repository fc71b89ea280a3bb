#pragma once

#include <QVariant>
#include <vector>

namespace qvr::data {

// One row held by a dataset. `lazy` marks large values not yet fetched from the database.
struct Record {
    enum class Status { Unmodified, Inserted, Modified };

    quint64 id = 0; // the row's bookmark, unique within its dataset
    quint64 order = 0; // natural order: load order, then insert order
    std::vector<QVariant> values;
    std::vector<bool> lazy;

    // Change log of client datasets.
    Status status = Status::Unmodified;
    std::vector<QVariant> original;
    std::vector<bool> originalLazy;
    quint64 changeSequence = 0;
};

} // namespace qvr::data
