#pragma once

#include <QString>

namespace qvr::data {
class DataModule;
}

namespace qvr::candidate {

// What the settings choose: the nominating channel, the selection department and the
// nominating unit's data.
struct NominationChoice {
    int channel = 0;
    int department = 0;
    bool namedUnit = false;
    QString unitName;
    QString unitHead;
    QString materialChecker;

    // The academicians' channel nominates without a department and without a unit.
    bool hasDepartment() const { return channel != 1; }
    bool hasNamedUnit() const { return hasDepartment() && namedUnit; }
};

// The nomination settings and the rows that follow them. Each call is one transaction:
// on failure nothing is written, the settings store shows the database again and the
// error goes on.
class NominationSettings {
public:
    explicit NominationSettings(data::DataModule& data) : m_data(data) { }

    // Stores the choice and moves the committee's and the selection unit's rows to the
    // department.
    void store(const NominationChoice& choice);
    // Writes the stored channel and department into every candidate, and with a named unit
    // the unit's data too.
    void applyToCandidates(const NominationChoice& choice);

private:
    int storedInteger(const QString& key);

    data::DataModule& m_data;
};

} // namespace qvr::candidate
