/*
 * Builds the party tab: a Party list of at most three rows whose editors store the party by name,
 * plus a hidden lookup that maps that name back to the party's ID. Each change of 党派名称 reaches
 * fieldChanged. That calls LCBPartyIDPropertiesEditValueChanged, which copies the ID the hidden
 * lookup now displays into 党派ID.
 */
#include "party_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/data_module.h"
#include "widgets/db_editors.h"
#include "widgets/popup_editors.h"

#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

PartyTab::PartyTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("Party"), QString(),
                                      {column("序号", 40), column("党派名称", 172), column("参加日期", 96), column("党内职务", 96)},
                                      makeListButtons());
    DSParty = frame.source;
    DBGridParty = frame.grid;
    SESeq = frame.SESeq;
    // Party rows are numbered from 1.
    SESeq->setMinimum(1);
    EditorForm& form = frame.form;
    // The visible lookup stores the party's name in 党派名称, not its ID.
    LCBPartyName = form.nameLookup("LCBPartyName", "党派", "党派名称", &DataModule::shared().partiesSource());
    DEJoinDate = form.date("DEJoinDate", "参加日期", "参加日期");
    TEPartyDuty = form.text("TEPartyDuty", "党内职务", "党内职务");

    LCBPartyID = new widgets::DBLookupComboBox(this);
    LCBPartyID->setObjectName(QStringLiteral("LCBPartyID"));
    LCBPartyID->tag = 1; // never edited by the user
    LCBPartyID->setToolTip(QStringLiteral("根据党派名称反查党派ID"));
    // Bound to 党派名称 over the parties list, so its displayed text is the ID of the party whose 名称
    // matches that name.
    LCBPartyID->setListSource(&DataModule::shared().partiesSource(), QStringLiteral("名称"), QStringLiteral("ID"));
    LCBPartyID->setDataBinding(DSParty, QStringLiteral("党派名称"));
    LCBPartyID->hide();
    // Connected after the look-back's own binding, so that it already shows the new ID.
    connect(DSParty, &data::DataSource::fieldChanged, this, &PartyTab::fieldChanged);
}

void PartyTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("所属党派");
    FTabDataSet = DSParty->dataSet();
    FMaxRecord = 3;
}

void PartyTab::fieldChanged(data::Field* field)
{
    if (field && field->fieldName() == QStringLiteral("党派名称"))
        LCBPartyIDPropertiesEditValueChanged();
}

void PartyTab::LCBPartyIDPropertiesEditValueChanged()
{
    // Example: a name that matches the party with ID 3 makes the look-back display "3", so 党派ID
    // becomes 3. An unknown name leaves the text empty and 党派ID unchanged.
    const QString id = LCBPartyID->displayText().trimmed();
    data::DataSet* party = DSParty->dataSet();
    if (id.isEmpty() || !party)
        return;
    // Puts a browsing row into edit so the new 党派ID becomes part of the row's pending change.
    if (!party->isEditing())
        party->edit();
    party->fieldByName(QStringLiteral("党派ID")).setValue(id.toInt());
}

} // namespace qvr
