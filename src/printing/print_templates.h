#pragma once

#include <QByteArray>
#include <QString>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// The bytes of the template stored under `name` in 打印模板, or of the delivered database's
// when the working database has no row of that name. Throws qvr::Error naming the template
// when there is none or it holds no bytes.
QByteArray printTemplateBytes(data::Connection& connection, const QString& name);

// Writes the template stored under `name` in 打印模板 to a fresh temporary file with the
// given extension (".dot", ".xlt"), readable by the owner only, and returns its path. The
// caller removes the file. Throws qvr::Error naming the template when there is no
// such row or it holds no bytes; then no file is left behind.
QString extractPrintTemplate(data::Connection& connection, const QString& name, const QString& extension);

// The Word template stored under `name` as flat OpenDocument text (.fodt), ready to be filled
// as text before the office loads it. The office converts each stored content once per run;
// later calls reuse that. Throws qvr::Error naming the template when it is missing,
// office::OfficeError naming it when the office cannot read it as a text document.
QByteArray flatPrintTemplate(data::Connection& connection, const QString& name);
// The same for template bytes read before: the conversion runs in the calling thread's
// office and touches no database.
QByteArray flatPrintTemplate(const QString& name, const QByteArray& bytes);

} // namespace qvr::printing
