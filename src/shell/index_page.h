#pragma once

#include "base_page.h"

class QListWidget;

namespace qvr {

// The home page: one list view, without columns, filling the page.
class IndexPage : public BasePage {
    Q_OBJECT
public:
    explicit IndexPage(QWidget* parent = nullptr);

private:
    QListWidget* m_list;
};

} // namespace qvr
