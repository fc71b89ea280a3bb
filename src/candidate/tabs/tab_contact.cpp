/*
 * Runs the base Create, then captions the tab 联系方式; nothing else is added.
 */
#include "tab_contact.h"

namespace qvr {

TTabContact::TTabContact(QWidget* parent) : TBaseTab(parent) {}

void TTabContact::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("联系方式");
}

} // namespace qvr
