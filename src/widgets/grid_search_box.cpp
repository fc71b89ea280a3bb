/*
 * Filters a grid by typed text and keeps a group box caption counting shown and all rows. Each
 * text change installs or clears the grid's row test. Each change of rows, state or dataset in the
 * grid's data source rewrites the caption.
 */
#include "grid_search_box.h"

#include "db_grid.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"

#include <QGroupBox>

namespace qvr::widgets {

using namespace qvr::data;

GridSearchBox::GridSearchBox(DBGrid* grid, QStringList fieldNames, QWidget* parent)
    : QLineEdit(parent), m_grid(grid), m_fieldNames(std::move(fieldNames))
{
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, this, &GridSearchBox::search);
    // The counts change with every load, deletion and search.
    if (DataSource* source = grid->dataSource()) {
        for (auto signal : {&DataSource::rowsChanged, &DataSource::stateChanged, &DataSource::dataSetChanged})
            connect(source, signal, this, &GridSearchBox::showCounts);
    }
}

void GridSearchBox::countInCaption(QGroupBox* box)
{
    m_captionBox = box;
    const QString caption = box->title();
    // Splits at the first full-width opening bracket; with none, the whole title is the head and
    // the tail is empty.
    const qsizetype bracket = caption.indexOf(QChar(u'（'));
    m_captionHead = bracket < 0 ? caption : caption.left(bracket);
    m_captionTail = bracket < 0 ? QString() : caption.mid(bracket);
    showCounts();
}

void GridSearchBox::search(const QString& text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty()) {
        m_grid->setRowTest({});
        return;
    }
    // The test holds copies of the trimmed text and the field list, so typing " li " keeps a row
    // whose name field holds "Li".
    m_grid->setRowTest([wanted, fields = m_fieldNames](const DataSet::RowValues& valueOf) {
        return std::any_of(fields.begin(), fields.end(), [&](const QString& field) {
            return valueOf(field).toString().contains(wanted, Qt::CaseInsensitive);
        });
    });
}

int GridSearchBox::shownCount() const
{
    const DataSet* ds = m_grid->dataSource() ? m_grid->dataSource()->dataSet() : nullptr;
    return ds && ds->active() ? ds->recordCount() : 0;
}

int GridSearchBox::allCount() const
{
    const DataSet* ds = m_grid->dataSource() ? m_grid->dataSource()->dataSet() : nullptr;
    // Rows hidden by the row test are added back: with 10 rows and 3 matching, the caption reads
    // 3/10.
    return ds && ds->active() ? ds->recordCount() + ds->hiddenByRowTest() : 0;
}

void GridSearchBox::showCounts()
{
    // Does nothing before countInCaption has run, or after the box is destroyed.
    if (m_captionBox)
        m_captionBox->setTitle(
            QStringLiteral("%1（%2/%3）%4").arg(m_captionHead).arg(shownCount()).arg(allCount()).arg(m_captionTail));
}

} // namespace qvr::widgets
