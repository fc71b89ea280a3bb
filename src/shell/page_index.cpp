#include "page_index.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace qvr {

// Builds a page whose only content is a list widget filling it through a margin-free vertical
// layout.
TPageIndex::TPageIndex(QWidget* parent) : TBasePage(parent), m_list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

} // namespace qvr
