#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStringList>

class QGroupBox;

namespace qvr::widgets {

class DBGrid;

// A search box over a grid: as the user types, the grid shows only the rows whose text in
// one of the given fields holds what is typed (blanks around it ignored, letters in either
// case); an empty box shows every row. A group box's caption can count the rows shown and
// all rows.
class GridSearchBox : public QLineEdit {
    Q_OBJECT
public:
    GridSearchBox(DBGrid* grid, QStringList fieldNames, QWidget* parent = nullptr);

    // The caption counts after its first words, "候选人列表（N/M）", and keeps what followed
    // them: "候选人列表（N/M）（按住Ctrl键可进行多选操作）".
    void countInCaption(QGroupBox* box);
    int shownCount() const;
    int allCount() const;

private:
    void search(const QString& text);
    void showCounts();

    DBGrid* m_grid;
    QStringList m_fieldNames;
    QPointer<QGroupBox> m_captionBox;
    QString m_captionHead;
    QString m_captionTail;
};

} // namespace qvr::widgets
