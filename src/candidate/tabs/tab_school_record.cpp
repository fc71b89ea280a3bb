/*
 * Runs the base tab's Create first, then sets the tab caption to 主要学历.
 */
#include "tab_school_record.h"

namespace qvr {

TTabSchoolRecord::TTabSchoolRecord(QWidget* parent) : TBaseTab(parent) {}

void TTabSchoolRecord::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("主要学历");
}

} // namespace qvr
