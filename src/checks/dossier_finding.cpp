/*
 * Turns a severity into the word users read and counts findings by severity; hintCount counts
 * every finding that is not an error as a hint.
 */
#include "dossier_finding.h"

#include <algorithm>

namespace qvr::checks {

QString severityText(Severity severity)
{
    return severity == Severity::Error ? QStringLiteral("错误") : QStringLiteral("提示");
}

int errorCount(const Findings& findings)
{
    return int(std::count_if(findings.begin(), findings.end(),
                             [](const Finding& f) { return f.severity == Severity::Error; }));
}

int hintCount(const Findings& findings)
{
    return int(findings.size()) - errorCount(findings);
}

} // namespace qvr::checks
