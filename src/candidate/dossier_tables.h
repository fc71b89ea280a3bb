#pragma once

#include <QString>
#include <vector>

namespace qvr {

// One table of a candidate's dossier as the editor loads it.
struct DossierTable {
    QString stem; // the name of its dataset, by which the tabs find it ("Party", "Candidate", ...)
    QString table; // the table in the database
    QString sql; // the candidate's rows, the candidate's ID as :ID
    bool numbered; // a list whose rows carry 序号 1..n
};

// The fourteen tables, in the order their changes are written.
const std::vector<DossierTable>& dossierTables();

// The stem of a dossier table, or an empty text for any other table.
QString stemOfDossierTable(const QString& table);

} // namespace qvr
