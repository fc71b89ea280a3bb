#pragma once

#include "base_page.h"

class QListWidget;

namespace qvr {

// The home page: one list view, without columns, filling the page.
class TPageIndex : public TBasePage {
    Q_OBJECT
public:
    explicit TPageIndex(QWidget* parent = nullptr);

private:
    QListWidget* m_list;
};

} // namespace qvr
