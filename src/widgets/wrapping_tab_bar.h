#pragma once

#include <QStringList>
#include <QTabWidget>
#include <QWidget>
#include <vector>

namespace qvr::widgets {

// Tabs on as many rows as the width needs, so that every caption is in view (a QTabBar keeps
// one row and scrolls it). The bar only chooses: the owner shows the chosen page on
// currentChanged. Rows keep their places when another tab is chosen, so a tab stays where
// the user saw it.
class WrappingTabBar : public QWidget {
    Q_OBJECT
public:
    explicit WrappingTabBar(QWidget* parent = nullptr);

    int addTab(const QString& text) { return insertTab(count(), text); }
    int insertTab(int index, const QString& text);
    void removeTab(int index);
    int count() const { return int(m_texts.size()); }
    QString tabText(int index) const { return m_texts.value(index); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // Where a tab is drawn, in the bar's coordinates.
    QRect tabRect(int index) const;
    // The tab under a point of the bar; -1 when none.
    int tabAt(const QPoint& point) const;
    int rowCount() const { return m_rows; }

    // The bar's height follows its width (it is fixed to the rows the width needs) rather
    // than being asked for by width: a layout would size the window for one tab a row.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForRows(int width) const;

signals:
    void currentChanged(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize tabSize(int index) const;
    // Tab rectangles for a width, and the number of rows they take.
    std::vector<QRect> placeTabs(int width, int* rows) const;
    void placeTabs();

    QStringList m_texts;
    std::vector<QRect> m_rects;
    int m_rows = 0;
    int m_current = -1;
    int m_hovered = -1;
};

// A tab widget whose captions are shown by a WrappingTabBar instead of its own row, which is
// hidden and takes no room. Tabs added to it appear in the bar, and the two keep one current
// tab whichever the user (or Ctrl+Tab) changes.
class WrappedTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit WrappedTabWidget(WrappingTabBar* captions, QWidget* parent = nullptr);

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;

private:
    WrappingTabBar* m_captions;
};

} // namespace qvr::widgets
