/*
 * Builds the 所属党派 tab, a list of up to three party rows. The party is chosen by name from the
 * parties dictionary, and the chosen name is stored in 党派名称. A hidden look-back combo bound to the
 * same field turns that name back into the party's ID. When 党派名称 changes, followField and
 * takePartyId copy the ID into 党派ID.
 */
#include "party_tab.h"

#include "list_tab_parts.h"

#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "widgets/db_editors.h"
#include "widgets/popup_editors.h"

#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

PartyTab::PartyTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame
        = buildListTab(*this, *layout, QStringLiteral("Party"), QString(),
                       {column("序号", 40), column("党派名称", 172), column("参加日期", 96), column("党内职务", 96)},
                       makeListButtons());
    m_partySource = frame.source;
    // Sequence numbers in this list start at 1.
    frame.sequenceEdit->setMinimum(1);
    EditorForm& form = frame.form;
    form.nameLookup("partyNameList", "党派", "党派名称", &DataModule::shared().partiesSource());
    form.date("joinDateEdit", "参加日期", "参加日期");
    form.text("partyPostEdit", "党内职务", "党内职务");

    // The look-back is keyed by 名称 and shows ID, and it is bound to 党派名称, so its display text is
    // the ID of the party whose name the current row holds. It is hidden and set by the program
    // only, so the user never edits it.
    m_partyIdLookBack = new widgets::DBLookupComboBox(this);
    m_partyIdLookBack->setObjectName(QStringLiteral("partyIdLookBack"));
    m_partyIdLookBack->setByProgramOnly = true;
    m_partyIdLookBack->setToolTip(QStringLiteral("根据党派名称反查党派ID"));
    m_partyIdLookBack->setListSource(&DataModule::shared().partiesSource(), QStringLiteral("名称"),
                                     QStringLiteral("ID"));
    m_partyIdLookBack->setDataBinding(m_partySource, QStringLiteral("党派名称"));
    m_partyIdLookBack->hide();
    // Connected after the look-back's own binding, so that it already shows the new ID.
    connect(m_partySource, &data::DataSource::fieldChanged, this, &PartyTab::followField);
}

void PartyTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("所属党派"));
    setListDataSet(m_partySource->dataSet());
    setMaxRows(3);
}

void PartyTab::followField(data::Field* field)
{
    // Only changes to 党派名称 matter; a null field or any other field is ignored.
    if (field && field->fieldName() == QStringLiteral("党派名称"))
        takePartyId();
}

// For a dictionary name whose ID is 3, the look-back shows "3" and 党派ID becomes 3. An empty
// display text returns and leaves 党派ID unchanged. edit() is called only when the row is not
// already in edit state, because setValue needs it.
void PartyTab::takePartyId()
{
    const QString id = m_partyIdLookBack->displayText().trimmed();
    data::DataSet* party = m_partySource->dataSet();
    if (id.isEmpty() || !party)
        return;
    if (!party->isEditing())
        party->edit();
    party->field(QStringLiteral("党派ID")).setValue(id.toInt());
}

} // namespace qvr
