#pragma once

#include "data/engine/sql_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// The whole result of one query: its column names and its rows, in query order.
struct QueryRows {
    QStringList fields;
    QList<QList<QVariant>> rows;

    bool isEmpty() const { return rows.isEmpty(); }
    // The value of a column in a row as document text; empty when there is no such row.
    QString text(int row, const QString& field) const;
};

QueryRows readRows(data::Connection& connection, const QString& sql, const data::Params& params = {});

// A value as the documents print it: numbers in decimal, Null as the empty text.
QString valueText(const QVariant& value);

// Missing or only spaces.
bool isBlank(const QString& text);

} // namespace qvr::printing
