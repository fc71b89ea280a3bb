#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qvr::checks {

enum class Severity {
    Error, // 错误: the documents or the exchange will be wrong
    Hint, // 提示: worth a look
};

// One thing wrong or doubtful in a dossier, and where it sits.
struct Finding {
    qint64 candidateId = 0;
    QString name;
    QString idNumber;
    QString table;
    QVariant row; // the row's 序号 (its place in the list for tables without one); null for one-row tables
    QString column;
    Severity severity = Severity::Error;
    QString message; // what is wrong and what is expected, in Chinese
};

using Findings = std::vector<Finding>;

// "错误" or "提示", as the user reads it.
QString severityText(Severity severity);

int errorCount(const Findings& findings);
int hintCount(const Findings& findings);

} // namespace qvr::checks
