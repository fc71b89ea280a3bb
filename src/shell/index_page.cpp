#include "index_page.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace qvr {

IndexPage::IndexPage(QWidget* parent) : BasePage(parent), m_list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

} // namespace qvr
