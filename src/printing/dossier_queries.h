#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qvr::printing {

// One repeated section of the personal information document: its placeholders are
// "$name$field index$" for index 0 to slotCount - 1; the query takes the candidate as :id.
struct DossierSection {
    QString name;
    int slotCount;
    QString sql;
    QStringList fields;
};

// The seven sections in the order they are filled.
const QList<DossierSection>& dossierSections();

} // namespace qvr::printing
